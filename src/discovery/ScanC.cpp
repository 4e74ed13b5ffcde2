#include "discovery/ScanC.h"

#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// (1,3) (9,220) (9,221) go first: the link files the last two under the
// serial number that the first reports. (9,8) goes last: its answer ends the
// reading. The enables (10,9) and (10,15) are read for the writes that follow.
constexpr int kReads[][2] = {{1, 3},  {9, 220}, {9, 221}, {15, 1}, {15, 2}, {1, 3},  {1, 5},
                             {1, 6},  {1, 13},  {1, 12},  {1, 23}, {1, 24}, {6, 6},  {9, 2},
                             {9, 6},  {9, 7},   {9, 9},   {10, 9}, {10, 15}, {9, 8}};
constexpr int kMinAnswers = 11;

} // namespace

ScanC::ScanC(IOCPPool& pool, ScanTiming timing) : link_(pool), timing_(timing)
{
    link_.WhenConChange = [this](ComClass::_CON_CHANGE c) { OnConChange(c); };
    link_.WhenI32 = [this](int cls, int obj, const std::vector<int>& v) { OnReadI32(cls, obj, v); };
    link_.WhenError = [this](int cls, int obj, int code) { OnError(cls, obj, code); };
    link_.WhenAck = [](int, int) {};
}

ScanC::~ScanC()
{
    // The link is the first member and so would be destroyed last: its
    // callbacks must be stopped while the record and its lock still exist.
    link_.Kill();
}

int ScanC::ClampTimeout(int timeoutMs)
{
    return std::clamp(timeoutMs, 500, 10000);
}

int ScanC::Scan(const std::string& ip, int port, DeviceInfo& out, int timeoutMs)
{
    done_ = false;
    answers_ = 0;
    const auto connectBudget = std::chrono::milliseconds(ClampTimeout(timeoutMs));
    {
        std::lock_guard<std::mutex> g(lock_);
        ip_ = ip;
        info_ = DeviceInfo();
        flashWrite_.clear();
        outputEnable_.clear();
        accepting_ = true;
    }
    auto finish = [this](int result) {
        std::lock_guard<std::mutex> g(lock_);
        accepting_ = false;
        return result;
    };
    if (link_.Connect(0, ip, port) < 0)
        return finish(-1);
    {
        std::unique_lock<std::mutex> g(lock_);
        if (!changed_.wait_for(g, connectBudget, [this] { return connected_.load(); })) {
            accepting_ = false;
            return -1;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timing_.settleMs));
    for (const auto& r : kReads)
        link_.Read(r[0], r[1], false);
    link_.Flush();
    {
        std::unique_lock<std::mutex> g(lock_);
        changed_.wait_for(g, std::chrono::milliseconds(timing_.answerMs), [this] { return done_.load(); });
    }
    if (!done_)
        return finish(-2);
    // The peer answered the last read with a valid frame: it speaks the
    // protocol, so it may now be told that it was found.
    SendWrites();
    const int answers = answers_;
    if (answers < kMinAnswers) {
        LogAt(LOG_WARNING, "ScanC::Scan: Error get not all requests Ip=" + ip + " Msgs=" + std::to_string(answers));
        return finish(-3);
    }
    std::lock_guard<std::mutex> g(lock_);
    accepting_ = false;
    std::vector<int> numbers;
    if (ParseIP(ip, numbers))
        info_.Con.SetEthernet(numbers);
    else
        LogAt(LOG_WARNING, "ConnString::Ethernet: Cant Parse IP");
    out = info_;
    return 0;
}

void ScanC::SendWrites()
{
    std::vector<int> flash, output;
    {
        std::lock_guard<std::mutex> g(lock_);
        flash = flashWrite_;
        output = outputEnable_;
    }
    // An enable switched for the greeting would cut a running show's sound
    // or leave its flash open: each is written as the device holds it.
    if (!flash.empty())
        link_.WriteI32(10, 9, flash.front(), false);
    if (!output.empty())
        link_.WriteI32(10, 15, output.front(), false);
    link_.Flush();
}

void ScanC::OnConChange(int change)
{
    std::string ip;
    {
        std::lock_guard<std::mutex> g(lock_);
        ip = ip_;
        if (change == ComClass::CON_CONNECTED)
            connected_ = true;
        else if (change == ComClass::CON_LOST)
            connected_ = false;
        else
            return;
    }
    changed_.notify_all();
    if (change == ComClass::CON_CONNECTED)
        LogAt(LOG_DEBUG, "ScanC::OnConChange: Connect " + ip);
    else
        LogAt(LOG_DEBUG, "ScanC::OnConChange: DisConnect" + ip);
}

void ScanC::OnReadI32(int cls, int obj, const std::vector<int>& values)
{
    LogAt(LOG_DEBUG, "ScanC::OnReadI32: id=" + std::to_string(cls) + " sid=" + std::to_string(obj));
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!accepting_ || values.empty())
            return;
        if (cls == 10 && (obj == 9 || obj == 15)) {
            (obj == 9 ? flashWrite_ : outputEnable_) = values;
            return;
        }
        if (!Store(cls, obj, values))
            return;
        ++answers_;
        if (cls == 9 && obj == 8)
            done_ = true;
    }
    changed_.notify_all();
}

bool ScanC::Store(int cls, int obj, const std::vector<int>& v)
{
    DeviceInfo& i = info_;
    const int first = v[0];
    switch (cls * 1000 + obj) {
    case 1003:
        i.Serial = first;
        return true;
    case 1005:
        i.Kennung = first;
        return true;
    case 1006:
        i.Mode = first;
        return true;
    case 1012:
        i.HwVersion = int(std::uint32_t(first) >> 16);
        i.SwVersion = first & 0xffff;
        return true;
    case 1023:
        i.Value1_23 = first;
        return true;
    case 1024:
        i.Value1_24 = first;
        return true;
    case 6006:
        // Any other count than two is not a MAC address; the answer still counts.
        if (v.size() == 2)
            i.Con.SetMacFromWords(std::uint32_t(v[0]), std::uint32_t(v[1]));
        return true;
    case 9002:
        i.Name = IntsToString(v, 0);
        return true;
    case 9006:
        i.TypeName = SplitNameNumberInts(v, i.TypeNumber);
        return true;
    case 9007:
        i.DevName = IntsToString(v, 0);
        return true;
    case 9008:
        i.UserName = IntsToString(v, 0);
        return true;
    case 9009:
        i.LibName = SplitNameNumberInts(v, i.LibNumber);
        return true;
    case 15001:
        i.ChainPos = first;
        return true;
    case 15002:
        i.Followers = first;
        return true;
    default:
        return false; // (1,13), (9,220), (9,221) and anything not asked for
    }
}

void ScanC::OnError(int cls, int obj, int code)
{
    if (cls == 0 && (obj == 0 || obj == 1))
        return;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!accepting_)
            return;
        if (cls == 9 && obj == 6) {
            // A device without a speaker library still identifies.
            info_.TypeName.clear();
            ++answers_;
            return;
        }
    }
    std::string ip;
    {
        std::lock_guard<std::mutex> g(lock_);
        ip = ip_;
    }
    LogAt(LOG_DEBUG, "ScanC::OnError: " + ip + " Obj(" + std::to_string(cls) + "," + std::to_string(obj) +
                         ") Errorcode=" + std::to_string(code));
}
