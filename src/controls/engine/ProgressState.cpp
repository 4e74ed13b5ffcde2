#include "controls/engine/ProgressState.h"

#include <algorithm>
#include <utility>

void ProgressState::SetText(std::string text)
{
    std::lock_guard<std::mutex> g(lock_);
    text_ = std::move(text);
}

std::string ProgressState::Text() const
{
    std::lock_guard<std::mutex> g(lock_);
    return text_;
}

void ProgressState::SetPos(int actual, int total)
{
    std::lock_guard<std::mutex> g(lock_);
    actual_ = actual;
    total_ = total;
}

void ProgressState::Set(std::string text, int actual, int total)
{
    std::lock_guard<std::mutex> g(lock_);
    text_ = std::move(text);
    actual_ = actual;
    total_ = total;
}

int ProgressState::Actual() const
{
    std::lock_guard<std::mutex> g(lock_);
    return actual_;
}

int ProgressState::Total() const
{
    std::lock_guard<std::mutex> g(lock_);
    return total_;
}

ProgressState::Snapshot ProgressState::Get() const
{
    std::lock_guard<std::mutex> g(lock_);
    return {text_, actual_, total_};
}

int ProgressState::FillLength(int actual, int total, int length)
{
    const std::int64_t l = std::max(length, 1);
    if (total <= 0)
        return 0;
    const std::int64_t p = static_cast<std::int64_t>(actual) * l / total;
    return static_cast<int>(std::clamp<std::int64_t>(p, 0, l));
}

int ProgressState::BusyLength(int length)
{
    return std::max(length & ~7, 1);
}

int ProgressState::BusyPosition(std::uint64_t monotonicMs, int length)
{
    const std::uint64_t l = static_cast<std::uint64_t>(BusyLength(length));
    return static_cast<int>((monotonicMs / kBusyStepMs) % (l + l / 4));
}

std::string ProgressState::PercentText(int actual, int total)
{
    const std::int64_t t = total <= 1 ? 1 : total;
    return std::to_string(static_cast<std::int64_t>(actual) * 100 / t) + " %";
}
