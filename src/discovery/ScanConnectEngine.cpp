#include "discovery/ScanConnectEngine.h"

#include "foundation/ConnString.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Device texts come from the network: printable and bounded before they are
// shown or logged.
std::string Printable(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (out.size() >= 64)
            break;
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
    }
    return out;
}

std::string MacText(const ConnString& con)
{
    if (con.bytes.size() != 6)
        return {};
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", con.bytes[0], con.bytes[1], con.bytes[2],
                  con.bytes[3], con.bytes[4], con.bytes[5]);
    return buf;
}

} // namespace

ScanConnectEngine::ScanConnectEngine(IOCPPool& pool, ScanEngineUi& ui, ScanEngineConfig config, ScanEngineTiming timing)
    : pool_(pool), ui_(ui), config_(std::move(config)), timing_(timing)
{
}

ScanConnectEngine::~ScanConnectEngine()
{
    KillTimeCallback(this);
    {
        std::lock_guard<std::mutex> g(waitLock_);
        stopping_ = true;
    }
    waitCv_.notify_all();
    if (job_.joinable())
        job_.join();
    alive_.reset();
    state_ = IDLE;
    CloseScans();
}

int ScanConnectEngine::MaxScanCount()
{
    // Parallel scans of one batch: the system class gives it, so a weak system
    // is never flooded with connection attempts at once.
    return GetWindowsVersionClass();
}

void ScanConnectEngine::Post(std::function<void()> fn)
{
    std::weak_ptr<int> alive = alive_;
    PostToGui([alive, fn = std::move(fn)] {
        if (alive.lock())
            fn();
    });
}

void ScanConnectEngine::RunJob(std::function<void()> job)
{
    // The previous job has posted its last step and is returning.
    if (job_.joinable())
        job_.join();
    job_ = std::thread(std::move(job));
}

bool ScanConnectEngine::Pause(int ms)
{
    std::unique_lock<std::mutex> g(waitLock_);
    return !waitCv_.wait_for(g, std::chrono::milliseconds(std::max(ms, 0)), [this] { return stopping_.load(); });
}

bool ScanConnectEngine::StartAutoscan(const std::vector<std::string>& ips)
{
    const State s = state_;
    if (s == SCANNING || s == CREATING)
        return false;
    KillTimeCallback(this);
    CloseScans();
    addresses_ = ips;
    cancel_ = false;
    state_ = SCANNING;
    RunJob([this, ips] { AutoscanCB(ips); });
    return true;
}

void ScanConnectEngine::AutoscanCB(std::vector<std::string> ips)
{
    Post([this] { ui_.SetScanInput(false); });
    const int n = std::max(MaxScanCount(), 1);
    LogAt(LOG_DEBUG, "MAXScanCount=" + std::to_string(n));
    const int total = static_cast<int>(ips.size());
    progress_ = 0;
    invalid_ = 0;
    unreachable_ = 0;
    running_ = 0;
    peak_ = 0;
    Post([this, total] { ui_.SetProgress(0, total); });

    // n workers take the addresses in list order: never more than n
    // identifications at once, and no thread per address.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < std::min<int>(n, total); ++i)
        workers.emplace_back([&] {
            for (std::size_t k; !stopping_ && !cancel_ && (k = next++) < ips.size();)
                ConnectDevice(ips[k], timing_.connectTimeoutMs);
        });
    for (std::thread& t : workers)
        t.join();
    // A stopped scan has nothing more to settle: its end follows at once.
    if (!Pause(cancel_ ? 0 : timing_.endPauseMs))
        return;

    std::size_t count;
    {
        std::lock_guard<std::mutex> g(foundLock_);
        count = found_.size();
    }
    // The scan counts as ended when the GUI thread takes its end, so that
    // whoever sees WAITING also finds the continuation armed.
    // A stopped scan's bar stays where the scan stopped.
    const int reached = cancel_ ? progress_.load() : total;
    Post([this, total, count, reached] {
        state_ = WAITING;
        ui_.SetProgress(reached, total);
        ui_.SetScanInput(true);
        if (!config_.createAfterScan) {
            ui_.ScanDone(static_cast<int>(count));
            return;
        }
        ui_.AddLog(std::to_string(count) + " devices connected");
        SetTimeCallback(
            timing_.continuationMs, [this] { OnConnect(true); }, this);
    });
}

void ScanConnectEngine::ConnectDevice(const std::string& ip, int timeoutMs)
{
    ConnString con;
    std::vector<int> numbers;
    if (!ParseIP(ip, numbers) || con.SetEthernet(numbers) != 0)
        LogAt(LOG_WARNING, "ConnString::Ethernet: Cant Parse IP");
    std::shared_ptr<ScanC> scan;
    {
        std::lock_guard<std::mutex> g(scanLock_);
        if (scanned_.count(con.GetText())) {
            LogAt(LOG_WARNING, "Orvilla3::ConnectDevice: ERRORD " + ip + " already scanned");
            return;
        }
        scan = std::make_shared<ScanC>(pool_, timing_.scan);
        scanned_[con.GetText()] = scan;
    }
    DeviceInfo info;
    info.Kennung = -2;
    const int now = ++running_;
    for (int peak = peak_; now > peak && !peak_.compare_exchange_weak(peak, now);) {
    }
    const int result = scan->Scan(ip, config_.port, info, timeoutMs);
    --running_;

    if (!(config_.debugAccess && config_.debugAccess())) {
        if (info.Kennung == -1)
            LogAt(LOG_WARNING, "EasyScanC::ConnectDevice:  IP=" + ip + "  ERROR No ID");
        else if (info.Kennung >= 1 && info.Kennung != config_.manufacturerId)
            LogAt(LOG_WARNING, "EasyScanC::ConnectDevice:  IP=" + ip +
                                   "  ERROR Unmatching ID! Manufacturer ID: " + std::to_string(config_.manufacturerId) +
                                   ", Device ID: " + std::to_string(info.Kennung));
    }
    const int pos = ++progress_;
    const int total = static_cast<int>(addresses_.size());
    Post([this, pos, total] { ui_.SetProgress(pos, total); });
    if (result == 0) {
        AddFoundDevice(info);
        return;
    }
    (result == -1 ? unreachable_ : invalid_)++;
    LogAt(LOG_DEBUG, "EasyScanC::ConnectDevice: IP=" + ip + " error=" + std::to_string(result));
    // No handler will take this link over: a peer that keeps sending (or
    // merely keeps the connection) must not hold it, and a worker reading it,
    // until the next scan or the dialog's end. The entry stays, so the
    // address is not scanned twice in this run.
    scan->Link().Stop(true);
}

void ScanConnectEngine::AddFoundDevice(const DeviceInfo& info)
{
    // Appended and posted under one lock: the log lines keep the order of `found`.
    std::lock_guard<std::mutex> g(foundLock_);
    found_.push_back(info);
    const std::string line = "[" + std::to_string(found_.size()) + "] " + info.Con.GetText() + " " +
                             Printable(info.UserName) + " " + Printable(info.DevName) + " " +
                             std::to_string(info.Serial) + " " + MacText(info.Con);
    Post([this, line] { ui_.AddLog(line); });
    const int index = static_cast<int>(found_.size()) - 1;
    Post([this, index, info] { ui_.FoundDevice(index, info); });
}

bool ScanConnectEngine::StopScan()
{
    if (state_ != SCANNING)
        return false;
    cancel_ = true;
    LogAt(LOG_INFO, "ScanConnectEngine::StopScan: stopped by the user");
    return true;
}

bool ScanConnectEngine::CloseScans()
{
    const State s = state_;
    if (s == SCANNING || s == CREATING)
        return false;
    std::map<std::string, std::shared_ptr<ScanC>> scans;
    {
        std::lock_guard<std::mutex> g(scanLock_);
        scans.swap(scanned_);
    }
    // Killing a link closes its socket at once; a link that a handler took
    // over is no longer the scan's and is left alone.
    for (auto& [key, scan] : scans)
        scan->Link().Stop(true);
    scans.clear();
    std::lock_guard<std::mutex> g(foundLock_);
    found_.clear();
    return true;
}

void ScanConnectEngine::OnConnect(bool afterScan)
{
    if (!afterScan || state_ != WAITING)
        return;
    ReportInvalidIP();
    ui_.AddLog("Connect to devices");
    Post([this] { CreateRealDevicesCB(); });
    ui_.AddLog("done");
    ui_.CloseScanDialog();
}

void ScanConnectEngine::ReportInvalidIP()
{
    const int n = config_.invalidIpCount ? config_.invalidIpCount() : 0;
    if (n < 1)
        return;
    const std::string text = std::to_string(n) + " UDP Devices with Invalid IP. Go to Network View to Change the IP.";
    ui_.AddLog(text);
    if (ui_.AskInvalidIp(text))
        Post([this] { ui_.ShowNetworkView(); });
}

void ScanConnectEngine::CreateRealDevicesCB()
{
    if (state_ != WAITING)
        return;
    state_ = CREATING;
    ui_.OpenCreateDialog(GetCounts());
    ui_.SetMainInput(false);
    RunJob([this] { CreateDeviceThread2(); });
    LogAt(LOG_INFO, "Orvilla3::CreateRealDevicesCB: DONE");
}

void ScanConnectEngine::CreateDeviceThread2()
{
    LogAt(LOG_DEBUG, "Orvilla3::CreateDeviceThread2");
    const std::vector<DeviceInfo> found = Found();
    const int n = static_cast<int>(found.size());
    Post([this, n] { ui_.CreateSetTotal(n); });
    pending_ = n;
    for (const DeviceInfo& info : found) {
        Post([this, info] { AddDeviceThreadCB(info); });
        Post([this] { ui_.CreateStep("connecting..."); });
        if (!Pause(timing_.createGapMs))
            return;
    }
    // The budget starts again whenever a creation reports.
    int last = -1;
    std::unique_lock<std::mutex> g(waitLock_);
    while (pending_ != 0 && !stopping_) {
        last = pending_;
        const bool moved = waitCv_.wait_for(g, std::chrono::milliseconds(timing_.createWaitMs),
                                            [&] { return stopping_ || pending_ != last; });
        if (!moved) {
            LogAt(LOG_NOTE, "Orvilla3::AddDeviceThreadCB: Timeout");
            break;
        }
    }
    if (stopping_)
        return;
    g.unlock();
    // Behind every creation posted above, on the GUI thread that runs them.
    Post([this] { FinishCreation(); });
}

void ScanConnectEngine::AddDeviceThreadCB(const DeviceInfo& info)
{
    if (config_.addDevice)
        config_.addDevice(info, this);
    {
        std::lock_guard<std::mutex> g(waitLock_);
        --pending_;
    }
    waitCv_.notify_all();
}

void ScanConnectEngine::FinishCreation()
{
    state_ = IDLE;
    CloseScans();
    addresses_.clear();
    ui_.SetMainInput(true);
    ui_.CreateDone(true);
}

ComClass* ScanConnectEngine::FindScanLink(const std::string& connectionText)
{
    std::lock_guard<std::mutex> g(scanLock_);
    auto it = scanned_.find(connectionText);
    return it == scanned_.end() ? nullptr : &it->second->Link();
}

std::vector<DeviceInfo> ScanConnectEngine::Found() const
{
    std::lock_guard<std::mutex> g(foundLock_);
    return found_;
}

bool ScanConnectEngine::SetFound(std::vector<DeviceInfo> keep)
{
    if (state_ != WAITING)
        return false;
    std::lock_guard<std::mutex> g(foundLock_);
    found_ = std::move(keep);
    return true;
}

int ScanConnectEngine::ScannedCount() const
{
    std::lock_guard<std::mutex> g(scanLock_);
    return static_cast<int>(scanned_.size());
}

ScanEngineUi::Counts ScanConnectEngine::GetCounts() const
{
    ScanEngineUi::Counts c;
    c.scanned = static_cast<int>(addresses_.size());
    c.found = static_cast<int>(Found().size());
    c.invalid = invalid_;
    c.unreachable = unreachable_;
    return c;
}
