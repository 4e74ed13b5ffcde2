#include "app/Orvilla3.h"
#include "app/MainDeviceView.h"
#include "app/MainDeviceWindows.h"
#include "app/MainDrags.h"
#include "app/MainFir.h"
#include "app/MainFirmware.h"
#include "app/MainInstalled.h"
#include "app/MainLibrary.h"
#include "app/MainProducts.h"
#include "app/MainProgress.h"
#include "app/MainRenamer.h"
#include "app/MainScans.h"
#include "app/MainScreenMap.h"
#include "app/MainSettingsWindows.h"
#include "app/MainSpeakers.h"
#include "app/MainUpdater.h"
#include "app/MainWindowHosts.h"
#include "devices/ui/DeviceCtrlQtPrompts.h"

#include "app/SystemFileChooser.h"
#include "app/TempStatusC.h"
#include "app/VersionDlgC.h"
#include "app/ViewEditorCallbacks.h"
#include "app/core/PasswordDlg2C.h"
#include "devices/CDeviceHandler.h"
#include "devices/GuiLocalLoop.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "discovery/ui/EasyScanC.h"
#include "discovery/ui/IpChangeDialogs.h"
#include "discovery/ui/ScanDialog2C.h"
#include "discovery/ui/UDPDeviceListC.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ui/TypedNumber.h"
#include "guiobjects/ControlObjects.h"
#include "library/AutoRenameC.h"
#include "library/ui/AutoRenameDlg.h"
#include "library/ui/UpdaterC.h"
#include "platform/ProgramDir.h"
#include "system/SystemViewItems.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <mutex>
#include <thread>

std::atomic<Orvilla3*> g_MainWindow{nullptr};
std::atomic<bool> g_AppClosing{false};
std::atomic<int> g_ThreadsStillRunning{0};
std::atomic<int> g_FwUpdateResult{-1};

namespace {

std::mutex boundsLock;
Orvilla3::ThreadWaitBounds threadWaitBounds;

constexpr const char* ConfigFileName = "config.bin";

} // namespace

Orvilla3::Orvilla3(AppPrompts& prompts_)
    : QMainWindow(nullptr), deviceSystem(std::make_unique<MainDeviceSystem>(*this)),
      valueSignals(std::make_unique<MainSignals>(*this)), prompts(prompts_), deEncrypter(this)
{
    // Texts, numbers and dates of the program are English (United States).
    TypedNumber::UseProgramLocale();
    programFolder = GetProgramDir();
    installed = std::make_unique<MainInstalled>(*this, prompts);
    library = std::make_unique<MainLibrary>(*this);
    mixer = std::make_unique<MainMixer>(*this);
    systemOps = std::make_unique<MainSystemOps>(*this, prompts);
    hierarchy = std::make_unique<MainHierarchyScan>(*this, prompts);
    speakers = std::make_unique<MainSpeakers>(*this);
    fir = std::make_unique<MainFir>(*this, prompts);
    firmware = std::make_unique<MainFirmware>(*this, prompts);
    products = std::make_unique<MainProducts>(*this, prompts);
    updater = std::make_unique<MainUpdater>(*this, prompts);
    scans = std::make_unique<MainScans>(*this);
    deviceWindows = std::make_unique<MainDeviceWindows>(*this, prompts);
    deviceView = std::make_unique<MainDeviceView>(*this);
    drags = std::make_unique<MainDrags>(*this);
    dock = std::make_unique<MainDock>(*this, prompts, programFolder);
    toolbar = std::make_unique<MainToolbar>(*this, prompts, programFolder, [this](int code) { RunToolbarCode(code); });
    settingsWindows = std::make_unique<MainSettingsWindows>(*this, prompts);
    progress = std::make_unique<MainProgress>(*this);
    // Discovery asks the registry which found devices are in the system
    // already and hands it the devices' notify requests.
    discovery.SetDeviceSystem(deviceSystem.get());
    // The object classes of the GUI descriptions, before any screen is read.
    RegisterControlObjects();
    System().SetIOCPPool(&transportPool);
    System().SetAccessLevels(&loginAccess);
    System().SetProductTable(&Installed().GetProductNames());
    // The dialogs that take the main window as owner are built with it as parent.
    // The settings of the last run; a missing or broken file leaves the defaults.
    settings.LoadSettings(programFolder / ConfigFileName);
    versionDlg = std::make_unique<VersionDlgC>(this);
    // Every handler made from now on asks this window for its dialogs, levels and lookups.
    handlerUi = std::make_unique<MainHandlerUi>(*this);
    tileHost = std::make_unique<MainTileHost>(*this);
    tilePrompts = std::make_unique<DeviceCtrlQtPrompts>(this);
    System().SetHandlerUi(handlerUi.get());
    // The screens of devices and groups: copies of the installed templates.
    deviceViews.dispatcher = &System().GetDispatcher();
    monitorViews.dispatcher = &System().GetDispatcher();
    screenMap = std::make_unique<MainScreenMap>(
        deviceViews, monitorViews,
        [this](const std::string& product, int kind, int typeId) {
            return Installed().GetTemplateFactory(product, kind, typeId);
        },
        [this](int type, const std::string& typeName) -> CFactory* {
            DeviceControlMap& templates = Installed().Templates();
            const int i = templates.FindGui(type, "GROUPGUI", typeName, false);
            return i >= 0 ? templates.GetScreen(i) : nullptr;
        });
    renamer = std::make_unique<MainRenamer>(*this);
    // No system-wide hot key for the Alt key: grabbing it on a desktop would
    // take it from every other program, and the menu bar's own Alt handling
    // is what the user expects here.
}

Orvilla3::~Orvilla3()
{
    Close();
    // A window closed for the process's end still holds its handlers and
    // their screens: they go now, before the members they reach, as a close
    // that frees takes them (each screen before its page).
    if (!System().GetDeviceIds().empty()) {
        System().SetScreenMap(screenMap.get());
        System().DeleteAllDevices();
        System().SetScreenMap(nullptr);
    }
}

void Orvilla3::Close(DeviceSystem::HandlerEnd end)
{
    if (closeDone)
        return;
    closeDone = true;
    // The window's steps, posts and time callbacks (its timer, the status
    // field's time-out) end before anything of it goes, and none is taken
    // afterwards: the closing below sets statuses and serves events, and
    // nothing of the window may run once it is gone. The device system's
    // own timers and posts (live data, notifies, merges) end with them.
    guiSteps.Close();
    System().EndGuiWork();
    // The scan dialogs' jobs end and their leftover scan links close before
    // the devices and the transport they use go.
    scans->Close();
    if (GetDeviceScreensOwner() == screensOwner.get())
        SetDeviceScreensOwner(nullptr);
    // The network view's sweep winds down while the rest closes, so its
    // destruction does not wait for a whole pass.
    if (networkView)
        networkView->EarlyClose(true);
    // Values must not reach a half-destroyed main window from transport threads.
    valueSignals->StopDispatch();

    // The screens are taken down while the devices answer only when they are
    // to be freed: left to the system, they stay as they are, unseen.
    System().StoreDeviceParam(end == DeviceSystem::HandlerEnd::Delete);

    discovery.RequestStop();
    const ThreadWaitBounds bounds = GetThreadWaitBounds();
    for (int i = 0; i < bounds.steps && discovery.GetUdpThreadCount() != 0; ++i)
        std::this_thread::sleep_for(bounds.step);
    int left = discovery.GetUdpThreadCount();
    if (left != 0) {
        LogAt(LOG_WARNING, "~Orvilla3: ERROR not all treads stopped " + std::to_string(left));
        std::this_thread::sleep_for(bounds.extra);
        left = discovery.GetUdpThreadCount();
    }
    g_ThreadsStillRunning = left;

    // Jobs of the pool use the devices, the dispatcher and the dialogs: they
    // end before any of those goes (the pool alone would only wait when it is
    // itself destroyed, after the members declared behind it). A job may be
    // waiting for the GUI thread (the loading job hands its window steps to
    // it), so the GUI thread keeps serving its events until they are done.
    while (IsGuiThread() && worker.Unfinished() > 0)
        RunGuiLocalLoop(10);
    worker.Finish();

    System().ClearGroups();
    System().GUI_DeviceClose(end);
    System().SetHandlerUi(nullptr);
    // The screens go with the members, before the device system base.
    System().SetScreenMap(nullptr);

    if (initDone)
        StoreSettingsAndLayout();
    // The view items go with the members, before the device system.
    deviceView->Detach();
    // The editor goes with the window's children, after the system's items.
    if (viewEditor) {
        if (System().GetViewItems() == viewEditor)
            System().SetViewItems(nullptr);
        if (systemOps->GetDeviceViewEditor() == viewEditor)
            systemOps->SetDeviceViewEditor(nullptr);
        viewEditor->UseSystemItems(nullptr);
    }
    if (end == DeviceSystem::HandlerEnd::StopOnly) {
        // Freed, the window would end these threads with its members; left
        // to the system, it ends them here. No link is left on the pool.
        transportPool.StopThreads();
        ipChanger.reset();
        networkView.reset();
    }
    if (g_MainWindow.load() == this)
        g_MainWindow = nullptr;
}

void Orvilla3::StoreSettingsAndLayout()
{
    std::string error;
    if (!settings.StoreSettings(programFolder / ConfigFileName, &error)) {
        LogAt(LOG_WARNING, "~Orvilla3: " + error);
        if (storeFailure)
            storeFailure(error);
        else
            prompts.Information(error);
    }
    // The dock layout is written whole or not at all; a layout that could
    // not be written asks nothing of the user (the next start shows the
    // arrangement stored before), so it is only logged.
    if (!dock->StoreDockLayout(&error))
        LogAt(LOG_WARNING, "~Orvilla3: " + error);
}

void Orvilla3::SetThreadWaitBounds(const ThreadWaitBounds& bounds)
{
    std::lock_guard<std::mutex> g(boundsLock);
    threadWaitBounds = bounds;
}

Orvilla3::ThreadWaitBounds Orvilla3::GetThreadWaitBounds()
{
    std::lock_guard<std::mutex> g(boundsLock);
    return threadWaitBounds;
}

// ---- Posts to the window ----------------------------------------------------

void Orvilla3::PostToWindow(std::function<void()> fn)
{
    guiSteps.Post(std::move(fn));
}

bool Orvilla3::PostedOffGui(std::function<void()> fn)
{
    if (IsGuiThread())
        return false;
    PostToWindow(std::move(fn));
    return true;
}

// ---- Access queries --------------------------------------------------------

bool Orvilla3::IsDebugMode()
{
    const PasswordDlg2C* login = g_LoginDlg.load();
    return login && login->IsDebug();
}

bool Orvilla3::IsManufacturerMode()
{
    const PasswordDlg2C* login = g_LoginDlg.load();
    return login && login->IsManufacturer();
}

bool Orvilla3::IsDebugAndManufacturer()
{
    const PasswordDlg2C* login = g_LoginDlg.load();
    return login && login->IsDebug() && login->IsManufacturer();
}

bool Orvilla3::IsSuperUserType(const std::string& typeName)
{
    const PasswordDlg2C* login = g_LoginDlg.load();
    const Orvilla3* main = g_MainWindow.load();
    if (!login || !main || !login->IsSuperUser())
        return false;
    const auto& types = main->Installed().SuperUserTypes();
    return std::find(types.begin(), types.end(), typeName) != types.end();
}

bool Orvilla3::IsSuperUserDevice(int devId)
{
    const PasswordDlg2C* login = g_LoginDlg.load();
    const Orvilla3* main = g_MainWindow.load();
    // superUserTypes is never filled, so no call gets as far as the device
    // lookup; when it is, the lookup must be one that any thread may make.
    if (!login || !main || !login->IsSuperUser() || main->Installed().SuperUserTypes().empty())
        return false;
    const CDeviceHandler* handler = main->System().FindDevice(devId);
    if (!handler)
        return false;
    const auto& types = main->Installed().SuperUserTypes();
    return std::find(types.begin(), types.end(), handler->GetInfo().TypeName) != types.end();
}

int Orvilla3::CryptData(std::string& out, const std::string& in, const std::string& key)
{
    return CryptClass2::CryptData(out, in, key);
}

// ---- Event loop and closing --------------------------------------------------

void Orvilla3::RunMainLoop()
{
    QEventLoop loop;
    connect(this, &Orvilla3::closed, &loop, &QEventLoop::quit);
    // Without a window manager (a bare X server) maximising does nothing:
    // the window then still covers the screen.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
    if (isVisible())
        loop.exec();
}

void Orvilla3::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A window shown again asks again when it next closes.
    storeQuestionAnswered = false;
    // The panes and their arrangement are set up when the window first opens.
    DockInit();
    emit shown();
}

void Orvilla3::closeEvent(QCloseEvent* e)
{
    // The store question comes while the window still shows the system it
    // is about, and Cancel keeps the program running: the user's close may
    // have been a slip.
    if (!storeQuestionAnswered && initDone && !IsSystemEmpty()) {
        const int answer = prompts.AskYesNoOrCancel("Do you want to store the system?");
        if (answer < 0) {
            e->ignore();
            return;
        }
        // Yes with the file chooser cancelled, or a store that failed, keeps
        // the window: closing would lose the system the user wanted kept.
        if (answer > 0 && !systemOps->ImportExportSystem(true)) {
            e->ignore();
            return;
        }
        storeQuestionAnswered = true;
    }
    // The devices whose loudspeaker settings were edited are named while the
    // window is still up: the list's "Open" leads into this window's speaker
    // manager, and a list left behind a closed window would keep the program
    // running after the user thinks it ended.
    if (initDone && isVisible()) {
        const std::vector<int> changed = System().GetSpeakerChangedDevices();
        if (!changed.empty())
            speakers->ShowDeviceSpeakerChanged(changed);
    }
    QMainWindow::closeEvent(e);
    if (e->isAccepted())
        emit closed();
}

void Orvilla3::EarlyClose()
{
    LogAlways("Orvilla3::EarlyClose");
    // The event loop has returned: the device tree is no longer highlighted
    // for the devices' notifications while the system winds down.
    System().SetClosing(true);
    discovery.RequestStop();
    // The network view stops here too, without waiting for its thread.
    if (networkView)
        networkView->EarlyClose(true);
    // A loading job still under way is waited for on the way out: it no
    // longer pauses to let its steps be read.
    if (versionDlg)
        versionDlg->EndPauses();
}

CFactory* Orvilla3::FindDeviceView(int id) const
{
    return screenMap ? screenMap->FindScreen(id, 0) : nullptr;
}

CFactory* Orvilla3::FindMonitorView(int id) const
{
    return screenMap ? screenMap->FindScreen(id, 1) : nullptr;
}

void Orvilla3::SpeakerManagerFill(int devId, int channel)
{
    speakers->SpeakerManagerFill(devId, channel);
}

void Orvilla3::RemoveDeviceScreens(int devId)
{
    System().DeviceSystem::RemoveDeviceScreens(devId);
    speakers->DeviceLeft(devId);
}

void Orvilla3::OpenVirtualDeviceDialog(int devId)
{
    deviceWindows->VirtualDeviceDlg(devId, 0);
}

void Orvilla3::ShowNotice(const std::string& text)
{
    // Message boxes belong to the GUI thread; the job waits for the user.
    RunOnGuiAndWait([this, &text] { prompts.Information(text); }, &guiSteps);
}

bool Orvilla3::IsKnownProduct(const std::string& productName)
{
    const Orvilla3* main = g_MainWindow.load();
    return main && main->Installed().GetProductNames().Find(productName) >= 0;
}

bool Orvilla3::GetProductSuperUser(const std::string& productName)
{
    const Orvilla3* main = g_MainWindow.load();
    if (!main)
        return false;
    const int i = main->Installed().GetProductNames().Find(productName);
    return i >= 0 && main->Installed().GetProductNames()[i].SuperUser;
}

bool Orvilla3::MakeUniqueName(std::string& name) const
{
    return renamer->MakeUniqueName(name);
}
