#pragma once
// "Scan Hierarchy" of the device list, a part of the main window: one token
// written to every real device, a wait while the devices pass it along their
// chains, the mode records read back, and the device tree rebuilt with each
// chain under its head. The window owns it; the job runs on the window's
// worker pool and asks the GUI thread only for the short steps that touch
// the registry or the tree.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

class AppPrompts;
class Orvilla3;

class MainHierarchyScan {
public:
    MainHierarchyScan(Orvilla3& main, AppPrompts& prompts) : main(main), prompts(prompts) {}

    // The question, then the job on the worker pool (GUI thread).
    void ScanHierarchy();
    // The worker job.
    void StartDaisyChainThread();
    // Seams: the random source of the token, the wait for the devices to
    // pass it on, the longest wait for one device's mode record.
    void SetHierarchyRandom(std::function<std::uint32_t()> next);
    void SetHierarchyWait(std::chrono::milliseconds wait) { hierarchyWait = wait; }
    void SetHierarchyReadWait(std::chrono::milliseconds wait) { hierarchyReadWait = wait; }

private:
    Orvilla3& main;
    AppPrompts& prompts;
    std::mutex hierarchyRandomLock;
    std::function<std::uint32_t()> hierarchyRandom;
    std::chrono::milliseconds hierarchyWait{4000};
    std::chrono::milliseconds hierarchyReadWait{2000};
};
