#pragma once
// From addresses to device handlers: identifies every address with a ScanC,
// a bounded number at once, then has the found devices created on the GUI
// thread, each handler taking over the link its scan left open (the engine
// is the ScanLinkProvider of DeviceSystem::AddPhysicalDevice).
//
// Threads: StartAutoscan, CloseScans, OnConnect and the creations run on the
// GUI thread; the scan and the creation run as worker jobs of the engine and
// hand every GUI step over with PostToGui, never holding a lock while the GUI
// waits. The scans live in `scanned` (its own lock) until the creations have
// run: the clean-up is posted to the GUI thread behind them, so no creation
// can meet a deleted scan, and every path that empties `scanned` closes the
// scans' links first.

#include "discovery/ScanC.h"
#include "foundation/DeviceInfo.h"
#include "foundation/IOCPPool.h"
#include "system/DeviceSystemServices.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the scan dialog and the progress dialog show; every call comes on the
// GUI thread. The defaults do nothing.
class ScanEngineUi {
public:
    struct Counts {
        int scanned = 0;
        int found = 0;
        int invalid = 0;     // identified something that did not answer well (-2, -3)
        int unreachable = 0; // no connection (-1)
    };
    virtual ~ScanEngineUi() = default;
    // The scan dialog takes no mouse input while its scans run.
    virtual void SetScanInput(bool) {}
    virtual void SetProgress(int /*pos*/, int /*total*/) {}
    virtual void AddLog(const std::string&) {}
    // "Ok": true.
    virtual bool AskInvalidIp(const std::string&) { return false; }
    virtual void ShowNetworkView() {}
    virtual void CloseScanDialog() {}
    virtual void SetMainInput(bool) {}
    virtual void OpenCreateDialog(const Counts&) {}
    virtual void CreateSetTotal(int) {}
    virtual void CreateStep(const std::string&) {}
    virtual void CreateDone(bool /*close*/) {}
    // A device was identified: its place in `found` and its record.
    virtual void FoundDevice(int /*index*/, const DeviceInfo&) {}
    // Without createAfterScan: the scan ended with this many devices found.
    virtual void ScanDone(int /*found*/) {}
};

struct ScanEngineTiming {
    int connectTimeoutMs = 3500;
    ScanTiming scan;
    int endPauseMs = 1000;     // after the last scan
    int continuationMs = 2000; // from the end of the scan to the creations
    int createGapMs = 50;      // between two posted creations
    int createWaitMs = 3000;   // for the creations, from the last one that reported
};

struct ScanEngineConfig {
    int manufacturerId = 0;
    int port = ScanC::PORT;
    std::function<bool()> debugAccess;
    // Devices of the maker that the network device list marked "Invalid".
    std::function<int()> invalidIpCount;
    // GUI thread: creates the device (DeviceSystem::AddPhysicalDevice).
    std::function<void(const DeviceInfo&, ScanLinkProvider*)> addDevice;
    // False: the scan ends with ScanDone and waits for CreateRealDevicesCB
    // (the user picks the devices to add) instead of the continuation.
    bool createAfterScan = true;
};

class ScanConnectEngine : public ScanLinkProvider {
public:
    enum State { IDLE, SCANNING, WAITING, CREATING };

    ScanConnectEngine(IOCPPool& pool, ScanEngineUi& ui, ScanEngineConfig config, ScanEngineTiming timing = {});
    // GUI thread: ends the jobs, then closes the scans.
    ~ScanConnectEngine() override;
    ScanConnectEngine(const ScanConnectEngine&) = delete;
    ScanConnectEngine& operator=(const ScanConnectEngine&) = delete;

    // The identifications that run at once on this system.
    static int MaxScanCount();

    // GUI thread. Closes the previous scans and scans ips; false while a scan
    // or a creation runs.
    bool StartAutoscan(const std::vector<std::string>& ips);
    // GUI thread. A running scan takes no further address: the
    // identifications under way end (each within its time-out), then the
    // scan ends as usual with what it found so far. False when no scan runs.
    bool StopScan();
    // The last scan was stopped before it had taken every address.
    bool ScanStopped() const { return cancel_.load(); }
    // GUI thread. Stops and deletes every scan, empties `scanned` and `found`;
    // false (nothing done) while a scan or a creation uses them.
    bool CloseScans();
    // GUI thread, afterScan: report invalid addresses, then create the devices.
    void OnConnect(bool afterScan);
    void ReportInvalidIP();
    void CreateRealDevicesCB();

    // Any thread; the link stays valid until the GUI thread cleans up.
    ComClass* FindScanLink(const std::string& connectionText) override;

    State GetState() const { return state_.load(); }
    std::vector<DeviceInfo> Found() const;
    // GUI thread, between the scan and the creation: `found` becomes keep.
    bool SetFound(std::vector<DeviceInfo> keep);
    int ScannedCount() const;
    ScanEngineUi::Counts GetCounts() const;
    // The most identifications that ran at once in the last scan.
    int PeakParallel() const { return peak_.load(); }

private:
    void RunJob(std::function<void()> job);
    void Post(std::function<void()> fn);
    void AutoscanCB(std::vector<std::string> ips);
    void ConnectDevice(const std::string& ip, int timeoutMs);
    void AddFoundDevice(const DeviceInfo& info);
    void CreateDeviceThread2();
    void AddDeviceThreadCB(const DeviceInfo& info);
    void FinishCreation();
    // Sleeps up to ms; false when the engine is being destroyed.
    bool Pause(int ms);

    IOCPPool& pool_;
    ScanEngineUi& ui_;
    ScanEngineConfig config_;
    ScanEngineTiming timing_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // posted work checks it

    std::atomic<State> state_{IDLE};
    std::vector<std::string> addresses_; // GUI thread, and the scan job while it runs

    mutable std::mutex scanLock_;
    std::map<std::string, std::shared_ptr<ScanC>> scanned_;

    mutable std::mutex foundLock_;
    std::vector<DeviceInfo> found_;

    std::atomic<int> progress_{0};
    std::atomic<int> invalid_{0};
    std::atomic<int> unreachable_{0};
    std::atomic<int> running_{0};
    std::atomic<int> peak_{0};

    std::mutex waitLock_;
    std::condition_variable waitCv_;
    std::atomic<int> pending_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> cancel_{false}; // the user stopped the scan

    std::thread job_;
};
