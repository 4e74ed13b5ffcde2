// The merge of a system prepared offline onto the real devices: each real
// device takes over the parameters, groups and view place of the virtual
// device that stands for it. Pairs are found by serial number over all real
// devices first, then by address, then by name, so a device whose serial
// matches is never robbed of its partner by an earlier device matching by
// name. The job runs on the GUI thread one device per time callback, so the
// window is painted between devices and nothing has to lock the GUI.

#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ProgressReporter.h"
#include "system/DeviceSystem.h"

namespace {

constexpr int kPasses = 3;

bool Eligible(const DeviceInfo& real, const DeviceInfo& candidate)
{
    return candidate.Type == real.Type && candidate.DevName == real.DevName;
}

bool Matches(const DeviceInfo& real, const DeviceInfo& candidate, int pass)
{
    switch (pass) {
    case 0:
        return candidate.Serial == real.Serial;
    case 1: {
        // "Con not set" is no address: two devices without one are not a pair.
        const std::string text = real.Con.GetText();
        return real.Con.kind != ConnString::NOT_SET && !text.empty() && candidate.Con.GetText() == text;
    }
    default:
        return !real.UserName.empty() && candidate.UserName == real.UserName;
    }
}

const char* PassLog(int pass)
{
    static const char* const texts[kPasses] = {
        "MERGE: By Serial: real=", "MERGE: By Adress: real=", "MERGE: By Name: real="};
    return texts[pass];
}

} // namespace

int DeviceSystem::MergeDevice(int virtualId, int realId)
{
    CDeviceHandler* h = FindDevice(realId);
    if (!h)
        return -1;
    const int r = h->MergeDevice(virtualId);
    // The real device takes the virtual one's place in the device view, so
    // it is part of the system from now on (the virtual one goes later).
    if (r == 0 && viewItems_ && viewItems_->FindByDevId(virtualId) >= 0 && viewItems_->FindByDevId(realId) < 0)
        viewItems_->AddDeviceAt(h->GetInfo(), viewItems_->GetGuiParams(virtualId));
    return r;
}

namespace {

std::string PlannedCount(std::size_t n)
{
    return n == 1 ? std::string("1 planned device") : std::to_string(n) + " planned devices";
}

} // namespace

bool DeviceSystem::MergeStep(MergeJob& job)
{
    auto step = [&](const std::string& text) {
        ++job.step;
        if (job.progress) {
            job.progress->SetInfo(text);
            job.progress->SetProgress(job.step, static_cast<int>(job.real.size()));
        }
    };
    if (!job.started) {
        job.started = true;
        if (job.collect) {
            job.virtuals.clear();
            job.real.clear();
            GetVirtualDeviceInfos(job.virtuals, false);
            GetVirtualDeviceInfos(job.real, true);
        }
        job.settled.assign(job.real.size(), false);
        const std::string count = std::to_string(job.real.size());
        if (job.progress) {
            job.progress->SetInfo("Merging ... " + count + " devices");
            job.progress->SetProgress(0, static_cast<int>(job.real.size()));
        }
        LogAt(LOG_INFO, "MERGING Devices. Count=" + count);
        return true;
    }
    // One real device of the current pass per step.
    while (job.pass < kPasses && job.index >= job.real.size()) {
        ++job.pass;
        job.index = 0;
    }
    if (job.pass >= kPasses) {
        const int notMerged = static_cast<int>(job.real.size()) - job.merged;
        const std::string result =
            "MERGE RESULT: merged=" + std::to_string(job.merged) + " not merged=" + std::to_string(notMerged);
        LogAt(LOG_INFO, result);
        // The counts alone read as if nothing were planned: say what happened
        // to the planned devices.
        std::string outcome;
        if (job.real.empty())
            outcome = "No device found on the network: " + PlannedCount(job.virtuals.size()) + " stay offline";
        else if (!job.virtuals.empty())
            outcome = PlannedCount(job.virtuals.size()) + " found no device on the network and stay offline";
        if (!outcome.empty())
            LogAt(LOG_INFO, "MERGE RESULT: " + outcome);
        step(outcome.empty() ? result : result + "\n" + outcome);
        if (job.progress) {
            job.progress->SetProgress(10, 10);
            job.progress->ShowClose(true);
        }
        lastMerge_ = {job.merged, notMerged};
        return false;
    }
    const size_t r = job.index++;
    if (job.settled[r])
        return true;
    const DeviceInfo& real = job.real[r];
    if (job.pass == 0) {
        const std::string text = "Merging DeviceName=" + real.UserName + " DevId=" + std::to_string(real.DevId);
        LogAt(LOG_DEBUG, text);
        step(text);
        if (real.Serial == -1) {
            LogAt(LOG_WARNING,
                  "Orvilla3::FindDeviceAndMerge: ERROR physical Device with no serail number not allowed. " +
                      std::to_string(real.DevId));
            job.settled[r] = true;
            return true;
        }
    }
    for (size_t v = 0; v < job.virtuals.size(); ++v) {
        const DeviceInfo& candidate = job.virtuals[v];
        if (!Eligible(real, candidate) || !Matches(real, candidate, job.pass))
            continue;
        LogAt(LOG_INFO,
              PassLog(job.pass) + std::to_string(real.DevId) + " and virtual=" + std::to_string(candidate.Serial));
        if (MergeDevice(candidate.DevId, real.DevId) != 0) {
            // Refused: the candidate stays for another device, and the
            // merge is not counted.
            LogAt(LOG_NOTE, "Orvilla3::FindDeviceAndMerge: merge refused real=" + std::to_string(real.DevId) +
                                " virtual=" + std::to_string(candidate.DevId));
            continue;
        }
        job.virtuals.erase(job.virtuals.begin() + static_cast<std::ptrdiff_t>(v));
        job.settled[r] = true;
        ++job.merged;
        break;
    }
    return true;
}

DeviceSystem::MergeResult DeviceSystem::MergeSystemNow(std::vector<DeviceInfo> real, std::vector<DeviceInfo> virtuals)
{
    CheckMainThread("ReceiveConfigC::MergeThread");
    MergeJob job;
    job.real = std::move(real);
    job.virtuals = std::move(virtuals);
    while (MergeStep(job)) {
    }
    return lastMerge_;
}

void DeviceSystem::ScheduleMergeStep()
{
    std::weak_ptr<int> alive = alive_;
    guiWork_.SetTimeCallback(
        MERGE_STEP_MS,
        [this, alive] {
            if (alive.expired() || !merge_)
                return;
            if (MergeStep(*merge_))
                ScheduleMergeStep();
            else
                merge_.reset();
        },
        &merge_);
}

bool DeviceSystem::StartMerge(MergeProgress* progress)
{
    if (merge_)
        return false;
    merge_ = std::make_unique<MergeJob>();
    merge_->collect = true;
    merge_->progress = progress;
    if (progress) {
        progress->SetTitle("Merging virtual system with real devices");
        progress->ShowClose(false);
        progress->SetProgress(0, 10);
    }
    ScheduleMergeStep();
    return true;
}

bool DeviceSystem::StartMerge(std::vector<DeviceInfo> real, std::vector<DeviceInfo> virtuals, MergeProgress* progress)
{
    if (!StartMerge(progress))
        return false;
    merge_->collect = false;
    merge_->real = std::move(real);
    merge_->virtuals = std::move(virtuals);
    return true;
}
