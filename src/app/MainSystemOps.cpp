#include "app/MainSystemOps.h"

#include "app/Orvilla3.h"
#include "app/QtAppPrompts.h"
#include "app/ReceiveConfigC.h"
#include "app/SystemFileChooser.h"
#include "app/core/AppPrompts.h"
#include "app/core/ManufacturerIdentity.h"
#include "devices/CDeviceHandler.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"

#include <QMessageBox>
#include <QPointer>

#include <atomic>
#include <thread>

namespace {

constexpr std::uint32_t kOpsErrorRed = 0xFF0000;
constexpr std::uint32_t kImportNotice = 0x0080FF;
// Status texts in green.
constexpr std::uint32_t kOpsNoticeGreen = 0x00C000;
constexpr const char* kLoadError = "Error on loading system file";
constexpr int kSlotCount = 8;
constexpr const char* kClearQuestion =
    "With YES you remove all devices from system and group parameters are cleared. With NO devices are removed "
    "but group parameters are keeped. With cancel you can abort.";

// Qt's boxes and the main window's one system file selector (set up by
// Init with its file types, default extension and start folder).
class QtSystemPrompts : public SystemPrompts {
public:
    explicit QtSystemPrompts(Orvilla3& main) : main_(main) {}
    Answer AskYesNoCancel(const std::string& text) override
    {
        std::unique_ptr<QMessageBox> box = QtAppPrompts::MakeBox(QtAppPrompts::Kind::YesNoCancel, text);
        box->setParent(&main_, box->windowFlags());
        const int r = box->exec();
        return r == QMessageBox::Yes ? Yes : r == QMessageBox::No ? No : Cancel;
    }
    std::filesystem::path SelectSystemFile(const std::string& title, bool save) override
    {
        SystemFileChooser* chooser = main_.GetSystemFileChooser();
        if (!chooser) {
            LogAt(LOG_WARNING, "QtSystemPrompts::SelectSystemFile: ERROR no system file selector before Init");
            return {};
        }
        const QString t = QString::fromStdString(title);
        return save ? chooser->ChooseSave(&main_, t) : chooser->ChooseOpen(&main_, t);
    }

private:
    Orvilla3& main_;
};

// The main window as the receive-configuration window's owner.
class MainMergeOwner : public ReceiveConfigOwner {
public:
    MainMergeOwner(Orvilla3& main, MainSystemOps& ops) : main_(main), ops_(ops) {}
    QWidget* Window() override { return &main_; }
    bool StartMergeJob(std::optional<std::pair<std::vector<DeviceInfo>, std::vector<DeviceInfo>>> lists,
                       MergeProgress& progress) override
    {
        if (!lists)
            return main_.System().StartMerge(&progress);
        return main_.System().StartMerge(std::move(lists->first), std::move(lists->second), &progress);
    }
    bool IsMergerOpen() const override { return main_.IsMergerOpen(); }
    void MergerCloseIfOpen() override { main_.MergerCloseIfOpen(); }
    void TakeMouseAgain() override { ops_.TakeMouseAgain(); }

private:
    Orvilla3& main_;
    MainSystemOps& ops_;
};

} // namespace

MainSystemOps::MainSystemOps(Orvilla3& main_, AppPrompts& prompts_) : main(main_), prompts(prompts_) {}

MainSystemOps::~MainSystemOps() = default;

// ---- services ---------------------------------------------------------------------------------

void MainSystemOps::SetDeviceViewEditor(DeviceViewEditorOps* editor)
{
    deviceViewEditor = editor;
    if (editor)
        editor->BindRemoveDevices(
            [this](const std::vector<int>& ids, bool clear) { main.System().RemoveItemsFromSystem(ids, clear); });
}

SystemPrompts& MainSystemOps::Prompts()
{
    if (systemPrompts)
        return *systemPrompts;
    if (!ownSystemPrompts)
        ownSystemPrompts = std::make_unique<QtSystemPrompts>(main);
    return *ownSystemPrompts;
}

// ---- clearing ---------------------------------------------------------------------------------

int MainSystemOps::AskClearSystem()
{
    const SystemPrompts::Answer a = Prompts().AskYesNoCancel(kClearQuestion);
    if (a == SystemPrompts::Cancel)
        return -1;
    std::vector<int> changed;
    for (int i = 0; i < main.System().GetDeviceCount(); ++i) {
        CDeviceHandler& h = main.System().GetDevice(i);
        if (!h.IsRealDevice() && main.System().HasSpeakerChanges(h.GetDevId()))
            changed.push_back(h.GetDevId());
    }
    if (!changed.empty())
        main.ShowDeviceSpeakerChanged(changed);
    return a == SystemPrompts::Yes ? 1 : 0;
}

bool MainSystemOps::ClearSystem()
{
    const int answer = AskClearSystem();
    if (answer < 0)
        return false;
    ClearSystemThread(answer == 1 ? 0 : 1);
    return true;
}

void MainSystemOps::ClearSystemThread(int mode)
{
    Orvilla3::IgnoreMouseScope ignore(main);
    LogAt(LOG_DEBUG, "MainSystemOps::ClearSystemThread: ENTER");
    if (mode == 0 || mode == 1) {
        const bool clear = mode == 0;
        if (deviceViewEditor) {
            deviceViewEditor->ClearAll(clear);
        } else {
            // Without the editor the devices it would show are those with an item.
            std::vector<int> ids;
            for (int i = 0; i < main.System().GetDeviceCount(); ++i)
                if (main.System().GetDevice(i).HasViewControl() || !main.System().GetDevice(i).IsRealDevice())
                    ids.push_back(main.System().GetDevice(i).GetDevId());
            main.System().RemoveItemsFromSystem(ids, clear);
        }
    } else if (deviceViewEditor) {
        deviceViewEditor->RemoveVirtualDeviceObjects();
    }
    std::this_thread::sleep_for(pauses.clear);
}

void MainSystemOps::ClearViewForLoad(bool clearGroupParams)
{
    // What the editor leaves (devices it never showed, groups) goes with the system's clear.
    ClearSystemThread(clearGroupParams ? 0 : 1);
}

// ---- removing, disconnecting, reconnecting ----------------------------------------------------

void MainSystemOps::RemoveAll()
{
    if (!prompts.AskYesNo("Remove All Devices ?"))
        return;
    std::vector<int> changed, real;
    for (int i = 0; i < main.System().GetDeviceCount(); ++i) {
        CDeviceHandler& h = main.System().GetDevice(i);
        if (!h.IsRealDevice())
            continue;
        real.push_back(h.GetDevId());
        if (main.System().HasSpeakerChanges(h.GetDevId()))
            changed.push_back(h.GetDevId());
    }
    if (!changed.empty())
        main.ShowDeviceSpeakerChanged(changed);
    // The scope travels with the job, so a job the pool never runs gives the mouse back too.
    auto ignore = std::make_shared<Orvilla3::IgnoreMouseScope>(main);
    const int total = main.System().GetDeviceCount();
    main.GetWorker().Do([this, ignore, real, total] { RemoveAllThread(real, total); });
}

void MainSystemOps::RemoveAllThread(const std::vector<int>& ids, int total)
{
    Orvilla3::IgnoreMouseScope ignore(main);
    struct TreeUpdatesOff {
        DeviceSystem& s;
        explicit TreeUpdatesOff(DeviceSystem& sys) : s(sys) { s.SetTreeUpdates(false); }
        ~TreeUpdatesOff() { s.SetTreeUpdates(true); }
    } treeOff(main.System());

    const bool progress = ids.size() > 1;
    if (progress)
        main.ShowProgress(total, "Removing All");
    LogAt(LOG_DEBUG, "MainSystemOps::ReconnectAllThread: COWORK START ");
    for (int id : ids) {
        // Re-posts itself to the GUI thread, where the id is looked up again.
        main.System().GUI_RemoveDevice(id, true);
        std::this_thread::sleep_for(pauses.removeStep);
    }
    LogAt(LOG_DEBUG, "MainSystemOps::ReconnectAllThread: COWORK DONE ");
    std::this_thread::sleep_for(pauses.removeEnd);
    if (progress)
        main.CloseProgress();
}

void MainSystemOps::ReconnectAll(bool reconnect)
{
    auto ignore = std::make_shared<Orvilla3::IgnoreMouseScope>(main);
    const std::vector<int> ids = main.System().GetDeviceIds();
    main.GetWorker().Do([this, ignore, reconnect, ids] { ReconnectAllThread(reconnect, ids); });
}

void MainSystemOps::StartReconnectAll(bool reconnect)
{
    ReconnectAll(reconnect);
}

void MainSystemOps::ReconnectAllThread(bool reconnect, const std::vector<int>& ids)
{
    Orvilla3::IgnoreMouseScope ignore(main);
    main.ShowProgress(static_cast<int>(ids.size()), reconnect ? "Reconnecting All" : "Disconnecting All");
    LogAt(LOG_DEBUG, "MainSystemOps::ReconnectAllThread: COWORK START ");
    const int state = reconnect ? CDS_RECONNECT : CDS_DISCONNECT;
    for (int id : ids) {
        // The registry belongs to the GUI thread: each device is looked up
        // there when its turn comes, and one removed meanwhile is skipped.
        const bool ran = RunOnGuiAndWait(
            [this, id, state] {
                if (CDeviceHandler* h = main.System().FindDevice(id))
                    h->ChangeDeviceState(state, 0);
            },
            &main.guiSteps);
        if (!ran) {
            LogAt(LOG_WARNING, "MainSystemOps::ReconnectAllThread: ERROR GUI thread did not answer, stopped");
            break;
        }
    }
    LogAt(LOG_DEBUG, "MainSystemOps::ReconnectAllThread: COWORK DONE ");
    main.CloseProgress();
}

// ---- system files ------------------------------------------------------------------------------

void MainSystemOps::UseInstallationFileKey()
{
    // The run-time key of system files is made from the installation's maker,
    // identified at start-up; the device system only knows what it is told.
    if (!g_ManufacturerName.empty())
        main.System().SetManufacturerName(g_ManufacturerName);
}

bool MainSystemOps::ImportExportSystem(bool exportSystem)
{
    UseInstallationFileKey();
    if (exportSystem) {
        // The export stores every device's parameters and group table itself.
        const std::filesystem::path path = Prompts().SelectSystemFile("Export System", true);
        if (path.empty())
            return false;
        std::string error;
        if (!main.System().ExportSystemFile(path, &error)) {
            // The old file stays as it was (the write goes through a temporary file).
            if (error.empty())
                error = "The system file could not be written: " + path.string();
            LogAt(LOG_WARNING, "MainSystemOps::ImportExportSystem: " + error);
            main.SetStatus(error, 5000, kOpsErrorRed);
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
    const std::filesystem::path path = Prompts().SelectSystemFile("Import System", false);
    if (path.empty())
        return false;
    std::string text;
    if (!main.System().ReadSystemFile(path, text)) {
        LogAt(LOG_WARNING, "MainSystemOps::ImportExportSystem: ERROR reading " + path.string() + ": " +
                               main.System().GetLoadError());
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
    for (int id : main.System().GetDeviceIds())
        if (const CDeviceHandler* h = main.System().FindDevice(id))
            ++(h->IsRealDevice() ? found : planned);
    if (found > 0) {
        const std::string what = "Imported " + std::to_string(planned) + " planned device(s). The " +
                                 std::to_string(found) +
                                 " device(s) found on the network stay connected beside them; "
                                 "Send Config to Network puts the plan onto them.";
        LogAt(LOG_INFO, "MainSystemOps::ImportExportSystem: " + what);
        main.SetStatus(what, 10000, kImportNotice);
    }
    return true;
}

void MainSystemOps::TellLoadError(const std::filesystem::path& path)
{
    // The Part's words first, then which file and what is wrong with it.
    std::string text = kLoadError;
    if (!path.empty())
        text += ": " + path.string();
    if (!main.System().GetLoadError().empty())
        text += "\n" + main.System().GetLoadError();
    main.SetStatus(kLoadError, 5000, kOpsErrorRed);
    prompts.Information(text);
}

int MainSystemOps::ImportSystemFile(const std::string& content, bool clearGroupParams)
{
    if (!IsGuiThread()) {
        // The system belongs to the GUI thread: a worker hands the load over
        // and waits. The step keeps its own copies, in case the wait ends first.
        auto result = std::make_shared<std::atomic<int>>(-1);
        const bool ran = RunOnGuiAndWait(
            [this, content, clearGroupParams, result] { *result = ImportSystemFile(content, clearGroupParams); },
            &main.guiSteps);
        return ran ? result->load() : -1;
    }
    int r = -1;
    {
        Orvilla3::IgnoreMouseScope ignore(main);
        r = main.System().LoadSystemText(content, clearGroupParams);
    }
    if (r != 0)
        TellLoadError(loadingFile);
    return r;
}

void MainSystemOps::OpenSystemSlot(int slot)
{
    if (slot < 1 || slot > kSlotCount || slot > static_cast<int>(main.Settings().systemSlots.size()))
        return;
    const std::string& file = main.Settings().systemSlots[static_cast<std::size_t>(slot - 1)];
    if (file.empty()) {
        prompts.Information("Empty Slot");
        return;
    }
    std::string text;
    UseInstallationFileKey();
    if (!main.System().ReadSystemFile(file, text)) {
        prompts.Information("System File Not Found");
        return;
    }
    // No question here, so the slot replaces the plan only: the devices on
    // the network keep their groups and values until the user sends it.
    main.System().SetPlanOnlyClear(true);
    loadingFile = file;
    const int loaded = ImportSystemFile(text, false);
    loadingFile.clear();
    main.System().SetPlanOnlyClear(false);
    if (loaded != 0)
        return;
    if (main.Settings().autoUpdate == OptionValue::On)
        main.SendLoadedSystemToNetwork();
}

// ---- the plan and the network -------------------------------------------------------------------

void MainSystemOps::ReceiveConfigFromNetwork()
{
    int real = 0;
    for (int id : main.System().GetDeviceIds())
        if (const CDeviceHandler* h = main.System().FindDevice(id); h && h->IsRealDevice())
            ++real;
    if (real == 0) {
        main.SetStatus("Please Scan Network first", 5000, kOpsNoticeGreen);
        prompts.Information("Please Scan Network first");
        return;
    }
    if (!prompts.AskYesNo("System will be cleared and rebuild by device. Are you sure?"))
        return;
    ClearSystemThread(1);
    main.System().RestoreGroups(false);
}

ReceiveConfigC& MainSystemOps::GetReceiveConfig()
{
    if (!receiveConfig) {
        receiveOwner = std::make_shared<MainMergeOwner>(main, *this);
        receiveConfig = std::make_shared<ReceiveConfigC>(&main);
    }
    return *receiveConfig;
}

void MainSystemOps::BlockMouseForMerge()
{
    if (!mergeMouseBlock)
        mergeMouseBlock = std::make_shared<Orvilla3::IgnoreMouseScope>(main);
}

void MainSystemOps::TakeMouseAgain()
{
    mergeMouseBlock.reset();
}

void MainSystemOps::SendConfigToNetwork()
{
    if (!IsGuiThread()) {
        // The merge runs in steps on the GUI thread, with its window: a
        // worker hands the start over.
        QPointer<Orvilla3> self(&main);
        PostToGui([self] {
            if (self)
                self->SystemOps().SendConfigToNetwork();
        });
        return;
    }
    BlockMouseForMerge();
    ReceiveConfigC& r = GetReceiveConfig();
    r.MergeSystem(receiveOwner.get());
}

void MainSystemOps::MergeDevices(const std::vector<DeviceInfo>& first, const std::vector<DeviceInfo>& second)
{
    if (!IsGuiThread()) {
        QPointer<Orvilla3> self(&main);
        PostToGui([self, first, second] {
            if (self)
                self->SystemOps().MergeDevices(first, second);
        });
        return;
    }
    BlockMouseForMerge();
    ReceiveConfigC& r = GetReceiveConfig();
    r.MergeSystem(receiveOwner.get(), first, second);
}
