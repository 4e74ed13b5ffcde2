#pragma once
// The updater window of the main window, which owns this part: built on
// first use and kept for the run, with the window's worker pool, progress,
// boxes and live-data pause wired into its library and firmware runs, and
// the question that opens it after a scan. GUI thread, except that
// ScanCreationEnded may be told from the scan's job.

#include <memory>
#include <vector>

class AppPrompts;
class DeviceInfo;
class Orvilla3;
class UpdaterC;

class MainUpdater {
public:
    MainUpdater(Orvilla3& main, AppPrompts& prompts);
    ~MainUpdater();
    MainUpdater(const MainUpdater&) = delete;
    MainUpdater& operator=(const MainUpdater&) = delete;

    UpdaterC& GetUpdater();
    UpdaterC* FindUpdater() const { return updater.get(); }
    void RunUpdater();
    // Whether any real device needs a preset library, speaker library or
    // firmware update.
    bool NeedsUpdate();
    std::vector<DeviceInfo> UpdaterDeviceInfos() const;
    // With "Inform if Update Required" on and a device to update, "Update"
    // opens the updater.
    void AskUpdate();
    // A scan's devices have all been created: the question follows on the
    // GUI thread while either "Inform if ..." setting is on.
    void ScanCreationEnded();

private:
    void WireUpdaterLibraryRun(UpdaterC& u);

    Orvilla3& main;
    AppPrompts& prompts;
    std::unique_ptr<UpdaterC> updater;
};
