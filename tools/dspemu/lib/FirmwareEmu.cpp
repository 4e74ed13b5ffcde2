#include "dspemu/FirmwareEmu.h"

#include "foundation/ASPPacket.h"
#include "foundation/SecretSettings.h"

#include <algorithm>

namespace dspemu {

namespace {

// Own bit reversal, written apart from the program's, so that a fault in one
// does not hide in the comparison of the reassembled image.
std::uint32_t Reverse32(std::uint32_t w)
{
    std::uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
        if (w & (1u << i))
            r |= 1u << (31 - i);
    return r;
}

// The page a loader pair carries, or -1.
int PageOf(int cls, int obj)
{
    if (cls == 2 && obj >= 10 && obj <= 255)
        return obj - 10;
    if (cls == 3 && obj >= 0 && obj <= 255)
        return 246 + obj;
    if (cls == 4 && obj >= 0)
        return 502 + obj;
    return -1;
}

std::vector<std::uint8_t> Entry(int head, int cls, int obj, const std::int32_t* code)
{
    ASPFrameWriter w;
    std::uint8_t b[4];
    if (code) {
        ASPPutU32(b, std::uint32_t(*code));
        w.Add(head, cls, obj, b, 4);
    } else {
        w.Add(head, cls, obj);
    }
    return w.Finish();
}

} // namespace

FirmwareEmu::FirmwareEmu(EmuDevice& dev) : dev_(dev)
{
    ObjectStore& objects = dev_.Objects();
    const ObjectDef identity[] = {{1, 2, 0x18, 1, {}}, {1, 12, 0x18, 1, {}}, {1, 13, 0x18, 1, {}}};
    for (const ObjectDef& d : identity)
        if (!objects.Get(d.cls, d.obj))
            objects.Define(d);
    // Writes the loader does not take go on to the hook that was there before.
    previous_ = dev_.GetWriteHook();
    dev_.SetWriteHook([this](int cls, int obj, const std::uint8_t* data, int n) {
        return OnWrite(cls, obj, data, n) || (previous_ && previous_(cls, obj, data, n));
    });
}

FirmwareEmu::~FirmwareEmu()
{
    dev_.SetWriteHook(previous_);
    alive_->store(false);
    dev_.SetUpdateSession(false);
}

void FirmwareEmu::SetDelays(const Delays& d)
{
    std::lock_guard<std::mutex> g(lock_);
    delays_ = d;
}

void FirmwareEmu::FailNext(int cls, int obj, int count, Fault fault, std::int32_t code)
{
    std::lock_guard<std::mutex> g(lock_);
    scripts_[{cls, obj}] = {count, fault, code};
}

void FirmwareEmu::FailPages(int count, Fault fault, std::int32_t code)
{
    std::lock_guard<std::mutex> g(lock_);
    pageScript_ = {count, fault, code};
}

bool FirmwareEmu::ApplyFault(int cls, int obj, bool isPage, int& delay, std::vector<std::uint8_t>& frame, bool& drop)
{
    Script* s = nullptr;
    if (auto it = scripts_.find({cls, obj}); it != scripts_.end() && it->second.count > 0)
        s = &it->second;
    else if (isPage && pageScript_.count > 0)
        s = &pageScript_;
    if (!s)
        return false;
    s->count--;
    switch (s->fault) {
    case Fault::Error:
        frame = Entry(ASP_CMD_ERROR | ASP_TYPE_INT, cls, obj, &s->code);
        break;
    case Fault::Silence:
        frame.clear();
        break;
    case Fault::DropLink:
        frame.clear();
        drop = true;
        delay = 0;
        break;
    }
    return true;
}

bool FirmwareEmu::OnWrite(int cls, int obj, const std::uint8_t* data, int length)
{
    const int count = length / 4;
    const std::int32_t first = count > 0 ? std::int32_t(ASPGetU32(data)) : 0;
    std::vector<std::uint8_t> frame;
    int delay = 0;
    bool drop = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (cls == 10 && obj == 9) {
            loader_ = first == 1;
            // The same switch is written outside updates too (the identification
            // scan, library stores): a session begins with the loader's first write.
            if (!loader_)
                dev_.SetUpdateSession(false);
            return false; // the device keeps the value as well
        }
        if (!loader_ || cls < 2 || cls > 4)
            return false;
        dev_.SetUpdateSession(true);
        const int page = PageOf(cls, obj);
        const bool isPage = page >= 0;
        if (ApplyFault(cls, obj, isPage, delay, frame, drop)) {
            if (isPage)
                pageWrites_++;
        } else if (isPage) {
            pageWrites_++;
            std::int32_t code = 0;
            if (!erased_)
                code = ERR_FW_NOT_ERASED;
            else if (count > 64)
                code = ERR_FW_PAGE;
            if (code) {
                frame = Entry(ASP_CMD_ERROR | ASP_TYPE_INT, cls, obj, &code);
            } else {
                std::vector<std::uint32_t>& words = pages_[page];
                words.assign(std::size_t(count), 0);
                for (int i = 0; i < count; ++i)
                    words[std::size_t(i)] = ASPGetU32(data + 4 * i);
                frame = Entry(ASP_CMD_ACK | ASP_TYPE_INT, cls, obj, nullptr);
            }
            delay = delays_.pageMs;
        } else if (obj == 9) {
            const std::uint32_t guard = SecretSettings::Current()->EraseGuardValue();
            if (count == 1 && (first == 0 || std::uint32_t(first) == guard)) {
                erases_++;
                erased_ = true;
                erasedBoth_ = first != 0;
                pages_.clear();
                frame = Entry(ASP_CMD_ACK | ASP_TYPE_INT, cls, obj, nullptr);
            } else {
                const std::int32_t code = ERR_FW_GUARD;
                frame = Entry(ASP_CMD_ERROR | ASP_TYPE_INT, cls, obj, &code);
            }
            delay = delays_.eraseMs;
        } else if (obj == 5) {
            commits_++;
            loader_ = false;
            dev_.SetUpdateSession(false);
            // The new firmware reports its version, revision and date: the
            // updater compares both halves with the image, so a device that kept
            // its old version would never show the update as taken. A loader
            // that sent no version leaves the old one.
            std::vector<std::int32_t> hw = dev_.Objects().GetInts(1, 12);
            const std::uint32_t high = versionSent_ ? (std::uint32_t(version_) & 0xFFFFu) << 16
                                                    : std::uint32_t(hw.empty() ? 0 : hw[0]) & 0xFFFF0000u;
            const std::int32_t hwsw = std::int32_t(high | (std::uint32_t(revision_) & 0xFFFFu));
            dev_.Objects().SetInts(1, 12, {hwsw});
            dev_.Objects().SetInts(1, 13, {date_});
            frame = Entry(ASP_CMD_ACK | ASP_TYPE_INT, cls, obj, nullptr);
            delay = delays_.commitMs;
            cv_.notify_all();
        } else if (cls == 2 && obj >= 4 && obj <= 8) {
            if (obj == 4) {
                name_.clear();
                for (int i = 0; i < length && i < 16 && data[i]; ++i)
                    name_ += char(data[i]);
            } else if (obj == 6) {
                date_ = first;
            } else if (obj == 7) {
                version_ = first;
                versionSent_ = true;
            } else if (obj == 8) {
                revision_ = first;
            }
            frame = Entry(ASP_CMD_ACK | ASP_TYPE_INT, cls, obj, nullptr);
            delay = delays_.headerMs;
        } else {
            return false;
        }
    }
    if (!frame.empty() || drop)
        Schedule(delay, std::move(frame), drop);
    return true;
}

void FirmwareEmu::Schedule(int delayMs, std::vector<std::uint8_t> frame, bool drop)
{
    if (dev_.GetFaults().silent)
        return;
    std::chrono::steady_clock::time_point at;
    {
        std::lock_guard<std::mutex> g(lock_);
        at = std::max(std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), lastDue_);
        lastDue_ = at;
    }
    dev_.At(at, [dev = &dev_, alive = alive_, f = std::move(frame), drop]() mutable {
        if (!alive->load())
            return;
        if (drop)
            dev->ResetConnections();
        else
            dev->SendRaw(std::move(f));
    });
}

std::string FirmwareEmu::Image() const
{
    std::lock_guard<std::mutex> g(lock_);
    std::string out;
    if (pages_.empty())
        return out;
    const int last = pages_.rbegin()->first;
    for (int p = 0; p <= last; ++p) {
        auto it = pages_.find(p);
        const std::vector<std::uint32_t> zero(64, 0);
        for (std::uint32_t w : it == pages_.end() ? zero : it->second) {
            const std::uint32_t v = Reverse32(w);
            for (int j = 0; j < 4; ++j)
                out += char((v >> (8 * j)) & 0xFF);
        }
    }
    return out;
}

int FirmwareEmu::EraseCount() const
{
    std::lock_guard<std::mutex> g(lock_);
    return erases_;
}

bool FirmwareEmu::ErasedBoth() const
{
    std::lock_guard<std::mutex> g(lock_);
    return erasedBoth_;
}

int FirmwareEmu::PageWrites() const
{
    std::lock_guard<std::mutex> g(lock_);
    return pageWrites_;
}

int FirmwareEmu::Commits() const
{
    std::lock_guard<std::mutex> g(lock_);
    return commits_;
}

int FirmwareEmu::Date() const
{
    std::lock_guard<std::mutex> g(lock_);
    return date_;
}

int FirmwareEmu::Version() const
{
    std::lock_guard<std::mutex> g(lock_);
    return version_;
}

int FirmwareEmu::Revision() const
{
    std::lock_guard<std::mutex> g(lock_);
    return revision_;
}

std::string FirmwareEmu::Name() const
{
    std::lock_guard<std::mutex> g(lock_);
    return name_;
}

bool FirmwareEmu::WaitCommits(int n, int timeoutMs) const
{
    std::unique_lock<std::mutex> g(lock_);
    return cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return commits_ >= n; });
}

} // namespace dspemu
