#pragma once
// The main window and application object: one instance, built by ComposeMainWindow
// after the login and destroyed at the end of the closing sequence. It is composed
// of parts, each a class it owns and reaches by name (see "The parts" below); what
// stays here is the window itself: menus, panes, progress and the closing. The
// hosts the layers below ask for are the device system, handlerUi, tileHost,
// tilePrompts, deEncrypter and Firmware(). GUI thread only, but for the static
// access queries, which only read the login flags.

#include "app/MainDeviceSystem.h"
#include "app/MainDock.h"
#include "app/MainHierarchyScan.h"
#include "app/MainMixer.h"
#include "app/MainSignals.h"
#include "app/MainSystemOps.h"
#include "app/MainToolbar.h"
#include "app/SystemOpsServices.h"
#include "app/core/AppPrompts.h"
#include "app/core/UserSettings.h"
#include "discovery/Discovery.h"
#include "discovery/ui/ScanDialogServices.h"
#include "foundation/CoWork.h"
#include "foundation/GuiThread.h"
#include "foundation/IOCPPool.h"
#include "foundation/ui/DeEncrypter.h"
#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/DeviceScreens.h"
#include "model/CDispatchBase.h"
#include "model/DeviceObjectMap.h"

#include <QFont>
#include <QImage>
#include <QMainWindow>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class DeviceInfo;
class QMenu;
class QMenuBar;
class QLabel;
class CFactory;
class QDialog;
class MainSpeakers;
class MainFir;
class MainInstalled;
class MainLibrary;
class MainFirmware;
class MainProducts;
class MainUpdater;
class MainSettingsWindows;
class MainRenamer;
class MainScans;
class MainDeviceView;
class MainDrags;
class MainDeviceWindows;
class MainHandlerUi;
class MainTileHost;
class DeviceCtrlQtPrompts;
class VersionDlgC;
class MainProgress;
class SystemFileChooser;
class TempStatusField;
class UDPDeviceListC;
class NetworkIpChanger;
class DevicePanesWidget;
class GroupTabBar;
struct ViewEditorCallbacks;
class Orvilla3Test1;
class MeterBridgeWindow;
class MainScreenMap;
namespace CtrlColumnList {
class ColumnList;
}

class Orvilla3 : public QMainWindow, public DeviceSystemWindow {
    Q_OBJECT
public:
    // The destructor's wait for the UDP threads: `steps` polls, then one log line and `extra`.
    struct ThreadWaitBounds {
        int steps = 20;
        std::chrono::milliseconds step{100};
        std::chrono::milliseconds extra{1000};
    };

    // prompts: the message boxes of the main window (the caller keeps it).
    explicit Orvilla3(AppPrompts& prompts);
    ~Orvilla3() override;

    // Access queries, from any thread; false while g_LoginDlg is null.
    static bool IsDebugMode();
    static bool IsManufacturerMode();
    static bool IsDebugAndManufacturer();
    static bool IsSuperUserDevice(int devId);
    static bool IsSuperUserType(const std::string& typeName);
    // The product's SuperUser flag, whatever the login level.
    static bool GetProductSuperUser(const std::string& productName);
    static bool IsKnownProduct(const std::string& productName);
    // The cached image of that file while g_MainWindow is set, else empty.
    static QImage GetImage(const std::string& fileName);
    // in through a fresh file cipher of key and the fixed nonce; -1 for a refused key.
    static int CryptData(std::string& out, const std::string& in, const std::string& key);

    // The parts (see the part's header for what each holds).
    MainDeviceSystem& System() { return *deviceSystem; }
    const MainDeviceSystem& System() const { return *deviceSystem; }
    UserSettings& Settings() { return settings; }
    const UserSettings& Settings() const { return settings; }
    MainSignals& Signals() { return *valueSignals; }
    MainSystemOps& SystemOps() { return *systemOps; }
    MainDock& Dock() { return *dock; }
    MainToolbar& Toolbar() { return *toolbar; }
    const MainToolbar& Toolbar() const { return *toolbar; }
    MainInstalled& Installed() { return *installed; }
    const MainInstalled& Installed() const { return *installed; }
    MainLibrary& Library() { return *library; }
    MainScans& Scans() { return *scans; }
    MainRenamer& Renamer() { return *renamer; }
    MainDeviceWindows& DeviceWindows() { return *deviceWindows; }
    MainDeviceView& DeviceView() { return *deviceView; }
    MainSpeakers& Speakers() { return *speakers; }
    MainProducts& Products() { return *products; }
    MainFir& Fir() { return *fir; }
    MainFirmware& Firmware() { return *firmware; }
    MainHierarchyScan& Hierarchy() { return *hierarchy; }
    MainMixer& Mixer() { return *mixer; }
    MainUpdater& Updater() { return *updater; }
    MainSettingsWindows& SettingsWindows() { return *settingsWindows; }
    MainHandlerUi& GetHandlerUi() { return *handlerUi; }
    MainTileHost* GetTileHost() const { return tileHost.get(); }

    // The event loop: shown maximised; returns when the window is closed.
    virtual void RunMainLoop();
    // Before the store question: the UDP threads and the network view stop, unawaited.
    void EarlyClose();
    // What the outside sees of the window's end, in this order: its work
    // and the device system's ended, the parameters stored on every device,
    // discovery and the pool's jobs stopped, every link closed, the
    // settings and the pane arrangement written. Once; the destructor runs
    // it when no one did. With StopOnly (the process ends right after) the
    // handlers are only stopped and the transport and network view's
    // threads ended too: nothing of the window runs again, and the window,
    // its handlers and screens are left for the system to take back, far
    // sooner than freeing them one block at a time would. Destroying the
    // window afterwards still frees it whole.
    void Close(DeviceSystem::HandlerEnd end = DeviceSystem::HandlerEnd::Delete);
    // Where a failed write of config.bin at the end goes instead of a box of
    // its own: the closing sequence tells of all the end's failed writes at once.
    void ReportStoreFailureTo(std::function<void(const std::string&)> sink) { storeFailure = std::move(sink); }
    static void SetThreadWaitBounds(const ThreadWaitBounds& bounds);
    static ThreadWaitBounds GetThreadWaitBounds();

    // Off the GUI thread each call posts itself to the window, so reports keep their order.
    void ShowProgress(int total, const std::string& text);
    void ShowProgressPercent(const std::string& text);
    void StepProgress(const std::string& text);
    void SetProgress(int pos, int total, const std::string& text);
    void CloseProgress();
    MainProgress& Progress() { return *progress; }

    int Init();
    virtual void DockInit();
    void OnTimer();
    void SetStatus(const std::string& text, int ms, std::uint32_t rgb);
    virtual void RunToolbarCode(int code);
    // 3000 + id (at least 3000), and 3001 beside 3000, else 3000.
    static std::pair<int, int> DiscoveryPorts(int manufacturerId);
    // " - MANUF", " - DEBUG", " - LITE" for the levels and layout, in that order.
    static std::string TitleSuffixes(bool manufacturer, bool debug, bool lite);
    // Hands the group types' object lists (1102, 1103) to the device system; how many.
    int RegisterGroupTemplates();
    // 12 pixels high times the screen scale, truncated.
    static QFont StandardFont(double screenScale);
    // Also tells the screens the scale the font carries, which their zoom must not repeat.
    static void ApplyStandardFont(double screenScale);
    void BuildDockPanes();
    // Null while there is no editor; empty before Init bound them.
    const ViewEditorCallbacks* GetViewEditorCallbacks() const;
    // Made by Init or the dock panes, whichever runs first; else null.
    Orvilla3Test1* GetViewEditor() const { return viewEditor; }
    UDPDeviceListC* GetNetworkView() const { return networkView.get(); }
    SystemFileChooser* GetSystemFileChooser() const { return systemFileChooser.get(); }
    TempStatusField* GetTempStatus() const { return tempStatus; }
    CtrlColumnList::ColumnList* GetMonitorList() const { return monitorList; }
    DevicePanesWidget* GetDevicePanes() const { return devicePanes; }

    // The long operations ignore mouse input; a scope gives it back on every way out
    // (failures, a job the pool never ran). Any thread; nested scopes count.
    class IgnoreMouseScope {
    public:
        explicit IgnoreMouseScope(Orvilla3& main);
        ~IgnoreMouseScope();
        IgnoreMouseScope(const IgnoreMouseScope&) = delete;
        IgnoreMouseScope& operator=(const IgnoreMouseScope&) = delete;

    private:
        Orvilla3& main_;
    };
    bool IsMouseIgnored() const { return ignoreMouseDepth.load() > 0; }
    // The steps worker jobs hand to the GUI thread, closed first when the window goes:
    // none runs against a half-destroyed window and no worker waits for one.
    GuiStepOwner guiSteps;

    void SetDeviceTypeCB(int devId);
    // After the dialog's OK: the product at index becomes the device's type
    // name. 0; -1 for an unknown device or index (nothing written, error shown).
    int ApplyDeviceType(int devId, int index);
    MainDrags& Drags() { return *drags; }
    void AddDeviceMenu(QMenu& menu);
    virtual bool IsSystemEmpty() const;
    // With the automatic system update, a loaded slot goes to the network.
    virtual void SendLoadedSystemToNetwork();
    // The editor's clear before a checked load, then the system's own.
    void ClearSystemForLoad(bool clearGroupParams) override;

    // Only for a system that is not empty, and once per closing.
    void AskStoreSystem();
    void AddDeviceOfType(int typeId, const std::string& typeName);
    void DefaultLayout();
    std::string GetTitle() const;
    void InvertChainDirection(int devId);
    bool IsDeviceSelected(int devId) const;
    void MeterBridge();
    MeterBridgeWindow* GetMeterBridgeWindow() const { return meterBridge.get(); }
    bool IsMeterBridgeOpen() const;

    void MainMenu(QMenuBar& bar);
    void FileMenu(QMenu& menu);
    void SystemMenu(QMenu& menu);
    void SettingsMenu(QMenu& menu);
    void ToolsMenu(QMenu& menu);
    void AdminMenu(QMenu& menu);
    void HelpMenu(QMenu& menu);
    void LanguageMenu(QMenu& menu);
    void DeviceListMenu(QMenu& menu);
    void DeviceMenu(int devId, QMenu& menu);
    void ShowAbout();
    void OpenNetworkView();
    void InitWindows();
    void EncryptDlg();
    // The user settings' "Max Retries" and "Automatic reconnect".
    int GetMaxRetries() const override;
    bool IsAutomaticReconnect() const override;
    // devId: the device of a device menu (the selected one for the File menu's entry).
    struct MenuState GetMenuState(int devId) const;
    // Every open screen zoomed from its design rectangles; font and style renewed.
    void ChangeScreenScale(double scale);
    void SpeakerManagerFill(int devId, int channel) override;
    virtual ScanDialogServices ScanServices();
    // Runs a modal dialog of the window; tests answer it instead.
    virtual int ExecDialog(QDialog& dialog);
    IOCPPool& GetTransportPool() { return transportPool; }
    // Runs fn on the GUI thread later, unless the window has begun to close by then.
    void PostToWindow(std::function<void()> fn);
    // Posts fn and answers true off the GUI thread; false (fn not run) on it.
    bool PostedOffGui(std::function<void()> fn);
    // Devices and groups get their screens from the installed GUI descriptions.
    void UseInstalledScreens();
    // An offline device's menu entries: the window's windows, the rest the system's.
    void RunTileAction(int devId, const std::string& entry) override;
    Discovery& GetDiscovery() { return discovery; }
    MyCoWork::CoWork& GetWorker() { return worker; }
    // The id of the repeating main timer, which the closing sequence removes.
    const void* MainTimerId() const { return this; }
    const std::filesystem::path& GetProgramFolder() const { return programFolder; }
    VersionDlgC* GetVersionDlg() { return versionDlg.get(); }
    // Shown on the GUI thread; the caller, on any thread, waits until it was closed.
    void ShowNotice(const std::string& text);
    MainScreenMap* GetScreenMap() const { return screenMap.get(); }
    // The device view (or group screen) and the monitor view of an id; null when absent.
    CFactory* FindDeviceView(int id) const;
    CFactory* FindMonitorView(int id) const;
    // Null in the lite layout, or before DockInit.
    class QScrollArea* GetGroupScreenArea() const { return groupScreenArea; }
    // A handler's "Edit": the device edit dialog of that device.
    void OpenVirtualDeviceDialog(int devId) override;
    // A merge copies the settings marked special only while this is on.
    bool IsMergeSpecialParameters() const override { return settings.mergeSpecialParameters; }
    // After "User Mode": the menu bar, the toolbar and the title follow the level.
    void FollowAccessLevel();
    bool MakeUniqueName(std::string& name) const override;

signals:
    void shown();
    void closed();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override; // the centred background image

    // Only when initDone; a failed write of config.bin is reported with its path,
    // one of the layout only logged.
    void StoreSettingsAndLayout();
    // What a menu entry runs; devId is the device of a device menu, else -1.
    virtual void MenuCommand(const std::string& text, int devId);
    // Each entry runs MenuCommand; a submenu is filled by fill each time it opens.
    void FillMenu(QMenu& menu, const std::vector<struct MenuLine>& lines, int devId,
                  const std::function<void(const std::string&, QMenu&)>& fill);
    // A device leaving the system closes the speaker manager shown for it.
    void RemoveDeviceScreens(int devId) override;
    void EnsureViewEditor();
    void SetTitleAndIcons();
    void InstallMouseFilter();

    // Members are built in this order and go in the reverse order (the
    // destructor finishes the worker pool first, so no job outlives a member
    // it uses). The device system goes last: every member and child of the
    // window may hold its handlers' ids or its dispatcher.
    std::unique_ptr<MainDeviceSystem> deviceSystem;
    std::unique_ptr<MainSignals> valueSignals;
    AppPrompts& prompts;
    UserSettings settings;
    std::unique_ptr<MainMixer> mixer;
    std::unique_ptr<MainSystemOps> systemOps;
    std::unique_ptr<MainHierarchyScan> hierarchy;
    std::unique_ptr<MainSpeakers> speakers;
    std::unique_ptr<MainFir> fir;
    std::unique_ptr<MainFirmware> firmware;
    std::unique_ptr<MainProducts> products;
    std::unique_ptr<MainScans> scans;
    std::unique_ptr<MainDeviceWindows> deviceWindows;
    std::unique_ptr<MainDeviceView> deviceView;
    std::unique_ptr<MainDrags> drags;
    std::unique_ptr<MainInstalled> installed;
    // Before the worker pool: its jobs use the library tables.
    std::unique_ptr<MainLibrary> library;
    MyCoWork::CoWork worker;
    // UDP discovery with its run flag `udpRun` and thread count `udpThreadCount`.
    Discovery discovery;
    std::unique_ptr<VersionDlgC> versionDlg;
    // The program directory.
    std::filesystem::path programFolder;
    std::unique_ptr<MainToolbar> toolbar;
    std::unique_ptr<MainSettingsWindows> settingsWindows;
    // Every device link runs on it; Init makes it run 4 workers.
    IOCPPool transportPool{0};
    struct LoginAccess : AccessLevels {
        bool IsDebugMode() const override { return Orvilla3::IsDebugMode(); }
        bool IsManufacturerMode() const override { return Orvilla3::IsManufacturerMode(); }
        bool IsDebugAndManufacturer() const override { return Orvilla3::IsDebugAndManufacturer(); }
    } loginAccess;
    DeEncrypter deEncrypter;
    int monitorItemWidth = 160;
    int monitorItemHeight = 160;
    int monitorColumns = 6;
    // Set by Init as its last step; settings are stored at destruction only then.
    bool initDone = false;
    // Close has run.
    bool closeDone = false;
    // The user answered the store question while the window was closing.
    bool storeQuestionAnswered = false;
    // Init's steps in the order they ran.
    std::vector<std::string> initTrace;
    QLabel* statusText = nullptr;
    TempStatusField* tempStatus = nullptr;
    std::function<void(const std::string&)> storeFailure;
    std::unique_ptr<SystemFileChooser> systemFileChooser;
    DevicePanesWidget* devicePanes = nullptr;
    GroupTabBar* groupTabs = nullptr;
    QWidget* groupPane = nullptr;
    // Owned by its pane (or, in the Lite layout, by the window, hidden).
    Orvilla3Test1* viewEditor = nullptr;
    std::unique_ptr<MainDock> dock;
    bool dockInitDone = false;
    // The monitor screens of the devices (the meter bridge shows them).
    CtrlColumnList::ColumnList* monitorList = nullptr;
    // The device views and group screens by id; second-beam selectors reach them here.
    DeviceControlMap deviceViews;
    std::unique_ptr<DeviceScreensOwner> screensOwner;
    std::unique_ptr<UDPDeviceListC> networkView;
    std::unique_ptr<NetworkIpChanger> ipChanger;
    std::unique_ptr<MainProgress> progress;
    // Mouse input is dropped while the depth is above 0, by a filter made on first use.
    std::atomic<int> ignoreMouseDepth{0};
    std::unique_ptr<QObject> mouseFilter;
    // Typed in the meter bridge's file, so the window's own files need not know it.
    std::shared_ptr<MeterBridgeWindow> meterBridge;
    // The monitor views by device id, and the screen map that fills them and deviceViews.
    DeviceControlMap monitorViews;
    std::unique_ptr<MainScreenMap> screenMap;
    class QScrollArea* groupScreenArea = nullptr;

private:
    // Built before any device exists, so every handler and tile gets the window as host.
    std::unique_ptr<MainHandlerUi> handlerUi;
    std::unique_ptr<MainTileHost> tileHost;
    std::unique_ptr<DeviceCtrlQtPrompts> tilePrompts;
    std::unique_ptr<MainRenamer> renamer;
    // Destroyed before the pools and tables its rows were filled from.
    std::unique_ptr<MainUpdater> updater;
};

// The main window while it lives (published right after construction).
extern std::atomic<Orvilla3*> g_MainWindow;
// Set once when the event loop has returned; read by transport and worker threads.
extern std::atomic<bool> g_AppClosing;
// UDP threads still counted when the main window was destroyed.
extern std::atomic<int> g_ThreadsStillRunning;
// Result of the device update that ended last, 0 for success (-1 before any).
extern std::atomic<int> g_FwUpdateResult;
