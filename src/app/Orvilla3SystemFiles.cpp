// The main window's system files: export and import through the file
// selector, the eight shortcut slots and the empty test of the closing
// question. Reading, deciphering and the checked load are the device
// system's; a load replaces the running system only when its text passed.

#include "app/MainScreenMap.h"
#include "app/Orvilla3.h"
#include "app/SystemOpsServices.h"
#include "app/core/ManufacturerIdentity.h"
#include "devices/CDeviceHandler.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "system/SystemViewItems.h"

#include <atomic>
#include <memory>

namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kImportNotice = 0x0080FF;
constexpr const char* kLoadError = "Error on loading system file";
constexpr int kSlotCount = 8;

// The system clearing's side of the program's own view items.
class SystemViewClearing : public DeviceViewEditorOps {
public:
    explicit SystemViewClearing(SystemViewItems& items) : items_(items) {}
    void ClearAll(bool clearGroupParams) override { items_.ClearAll(clearGroupParams, removeDevices_); }
    void RemoveVirtualDeviceObjects() override { items_.RemoveVirtualDeviceObjects(removeDevices_); }
    std::set<int> GetShownDeviceIds() const override { return items_.GetShownDeviceIds(); }
    void BindRemoveDevices(RemoveDevices remove) override { removeDevices_ = std::move(remove); }

private:
    SystemViewItems& items_;
    RemoveDevices removeDevices_;
};

} // namespace

void Orvilla3::UseSystemViewItems()
{
    if (systemViewItems)
        return;
    systemViewItems = std::make_unique<SystemViewItems>(System());
    systemViewClearing = std::make_unique<SystemViewClearing>(*systemViewItems);
    System().SetViewItems(systemViewItems.get());
    SetDeviceViewEditor(systemViewClearing.get());
}

void Orvilla3::UseInstalledScreens()
{
    System().SetScreenMap(screenMap.get());
}

void Orvilla3::UseInstallationFileKey()
{
    // The run-time key of system files is made from the installation's maker,
    // identified at start-up; the device system only knows what it is told.
    if (!g_ManufacturerName.empty())
        System().SetManufacturerName(g_ManufacturerName);
}

bool Orvilla3::IsSystemEmpty() const
{
    // Every device in the list was put there by the user (a scan's "Add",
    // an import, "Add Device"): a system found and added but never placed in
    // the device view is still the user's work, and closing without the
    // question would lose it.
    for (int id : System().GetDeviceIds())
        if (System().FindDevice(id))
            return false;
    return true;
}

void Orvilla3::ClearSystemForLoad(bool clearGroupParams)
{
    // The editor takes its items out first, as the clear command does; what
    // it leaves (devices it never showed, groups) goes with the system's clear.
    ClearSystemThread(clearGroupParams ? 0 : 1);
    System().DeviceSystem::ClearSystemForLoad(clearGroupParams);
}

bool Orvilla3::ImportExportSystem(bool exportSystem)
{
    UseInstallationFileKey();
    if (exportSystem) {
        // The export stores every device's parameters and group table itself.
        const std::filesystem::path path = Prompts2().SelectSystemFile("Export System", true);
        if (path.empty())
            return false;
        std::string error;
        if (!System().ExportSystemFile(path, &error)) {
            // The old file stays as it was (the write goes through a temporary file).
            if (error.empty())
                error = "The system file could not be written: " + path.string();
            LogAt(LOG_WARNING, "Orvilla3::ImportExportSystem: " + error);
            SetStatus(error, 5000, kRed);
            prompts.Information(error);
            return false;
        }
        return true;
    }

    // Nothing is cleared before a file was chosen, read and deciphered: a
    // cancel or a bad file leaves the running system as it was.
    const int answer = AskClearSystem();
    if (answer < 0)
        return false;
    const std::filesystem::path path = Prompts2().SelectSystemFile("Import System", false);
    if (path.empty())
        return false;
    std::string text;
    if (!System().ReadSystemFile(path, text)) {
        LogAt(LOG_WARNING,
              "Orvilla3::ImportExportSystem: ERROR reading " + path.string() + ": " + System().GetLoadError());
        TellLoadError(path);
        return false;
    }
    loadingFile = path;
    const int loaded = ImportSystemFile(text, answer == 1);
    loadingFile.clear();
    if (loaded != 0)
        return false;
    // The question spoke of removing all devices: the ones found on the
    // network stay known and connected beside the plan, so say so.
    int planned = 0, found = 0;
    for (int id : System().GetDeviceIds())
        if (const CDeviceHandler* h = System().FindDevice(id))
            ++(h->IsRealDevice() ? found : planned);
    if (found > 0) {
        const std::string what = "Imported " + std::to_string(planned) + " planned device(s). The " +
                                 std::to_string(found) +
                                 " device(s) found on the network stay connected beside them; "
                                 "Send Config to Network puts the plan onto them.";
        LogAt(LOG_INFO, "Orvilla3::ImportExportSystem: " + what);
        SetStatus(what, 10000, kImportNotice);
    }
    return true;
}

void Orvilla3::TellLoadError(const std::filesystem::path& path)
{
    // The Part's words first, then which file and what is wrong with it.
    std::string text = kLoadError;
    if (!path.empty())
        text += ": " + path.string();
    if (!System().GetLoadError().empty())
        text += "\n" + System().GetLoadError();
    SetStatus(kLoadError, 5000, kRed);
    prompts.Information(text);
}

int Orvilla3::ImportSystemFile(const std::string& content, bool clearGroupParams)
{
    if (!IsGuiThread()) {
        // The system belongs to the GUI thread: a worker hands the load over
        // and waits. The step keeps its own copies, in case the wait ends first.
        auto result = std::make_shared<std::atomic<int>>(-1);
        const bool ran = RunOnGuiAndWait(
            [this, content, clearGroupParams, result] { *result = ImportSystemFile(content, clearGroupParams); },
            &guiSteps);
        return ran ? result->load() : -1;
    }
    int r = -1;
    {
        IgnoreMouseScope ignore(*this);
        r = System().LoadSystemText(content, clearGroupParams);
    }
    if (r != 0)
        TellLoadError(loadingFile);
    return r;
}

void Orvilla3::OpenSystemSlot(int slot)
{
    if (slot < 1 || slot > kSlotCount || slot > static_cast<int>(settings.systemSlots.size()))
        return;
    const std::string& file = settings.systemSlots[static_cast<std::size_t>(slot - 1)];
    if (file.empty()) {
        prompts.Information("Empty Slot");
        return;
    }
    std::string text;
    UseInstallationFileKey();
    if (!System().ReadSystemFile(file, text)) {
        prompts.Information("System File Not Found");
        return;
    }
    // No question here, so the slot replaces the plan only: the devices on
    // the network keep their groups and values until the user sends it.
    System().SetPlanOnlyClear(true);
    loadingFile = file;
    const int loaded = ImportSystemFile(text, false);
    loadingFile.clear();
    System().SetPlanOnlyClear(false);
    if (loaded != 0)
        return;
    if (settings.autoUpdate == OptionValue::On)
        SendLoadedSystemToNetwork();
}

void Orvilla3::SendLoadedSystemToNetwork()
{
    IgnoreMouseScope ignore(*this);
    SendConfigToNetwork();
}
