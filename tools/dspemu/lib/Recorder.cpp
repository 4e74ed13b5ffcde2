#include "dspemu/Recorder.h"

#include <algorithm>
#include <cstdio>

namespace dspemu {

std::int32_t RecordedEntry::Int(std::size_t i) const
{
    if (payload.size() < 4 * (i + 1))
        return 0;
    std::uint32_t u = 0;
    for (int k = 0; k < 4; k++)
        u |= std::uint32_t(payload[4 * i + std::size_t(k)]) << (8 * k);
    return std::int32_t(u);
}

void Recorder::Add(RecordedEntry e)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        if (file_.is_open()) {
            file_ << Format(e, origin_) << '\n';
            file_.flush();
        }
        bytes_ += e.payload.size();
        entries_.push_back(std::move(e));
        if (entries_.size() > window_ || bytes_ > MAX_BYTES) {
            // A quarter at a time: the cost of moving the rest is spread over
            // the many entries added before the next trim.
            const std::size_t drop = std::max<std::size_t>(1, entries_.size() / 4);
            for (std::size_t i = 0; i < drop; i++)
                bytes_ -= entries_[i].payload.size();
            entries_.erase(entries_.begin(), entries_.begin() + long(drop));
            dropped_ += drop;
        }
    }
    changed_.notify_all();
}

void Recorder::SetWindow(std::size_t entries)
{
    std::lock_guard<std::mutex> g(lock_);
    window_ = std::clamp<std::size_t>(entries, 1, MAX_ENTRIES);
}

std::vector<RecordedEntry> Recorder::Snapshot() const
{
    std::lock_guard<std::mutex> g(lock_);
    return entries_;
}

std::size_t Recorder::Count() const
{
    std::lock_guard<std::mutex> g(lock_);
    return entries_.size();
}

std::size_t Recorder::Dropped() const
{
    std::lock_guard<std::mutex> g(lock_);
    return dropped_;
}

void Recorder::Clear()
{
    std::lock_guard<std::mutex> g(lock_);
    entries_.clear();
    bytes_ = 0;
}

bool Recorder::WaitFor(const std::function<bool(const std::vector<RecordedEntry>&)>& pred, int timeoutMs) const
{
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return pred(entries_); });
}

bool Recorder::SetFile(const std::string& path)
{
    std::lock_guard<std::mutex> g(lock_);
    if (file_.is_open())
        file_.close();
    if (path.empty())
        return true;
    file_.open(path, std::ios::out | std::ios::app);
    return file_.is_open();
}

std::string Recorder::Format(const RecordedEntry& e, std::chrono::steady_clock::time_point origin)
{
    char buf[160];
    long long us = std::chrono::duration_cast<std::chrono::microseconds>(e.time - origin).count();
    std::snprintf(
        buf, sizeof buf, "%lld.%03lld ms frame=%llu conn=%d head=0x%02X class=%d object=%d len=%zu data=", us / 1000,
        us % 1000, static_cast<unsigned long long>(e.frame), e.connection, e.head, e.cls, e.obj, e.payload.size());
    std::string line = buf;
    static const char* hex = "0123456789ABCDEF";
    for (std::uint8_t b : e.payload) {
        line += hex[b >> 4];
        line += hex[b & 15];
    }
    return line;
}

} // namespace dspemu
