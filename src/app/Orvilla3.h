#pragma once
// The main window, and at the same time the application object: one instance,
// built by the main function after a successful login and destroyed by it at
// the end of the closing sequence. It owns the device system (with the value
// dispatcher and all parameter lists), the discovery object, the worker pool
// and the transport pool, the embedded dialogs, and the user's settings kept
// in config.bin.
//
// Bases:
//   QMainWindow           the window, its dock panes and their saved layout
//   DeviceSystemWindow    what the device system (a member) asks of the window
//
// Host interfaces of the layers below, and what serves each:
//   HandlerHost, LineArrayHost   the device system, System()
//   HandlerUi                    handlerUi (MainHandlerUi), set on the
//                                device system before any device exists
//   DeviceCtrlMain               tileHost (MainTileHost), handed to the device
//                                panes; forwards to the static access queries
//                                and the window's device operations (a virtual
//                                IsDebugMode cannot share the static query's name)
//   DeviceCtrlPrompts            tilePrompts, the device tiles' Qt prompts
//   DeEncrypterHost              deEncrypter, filled by InitWindows from
//                                IsDebugMode and g_GuiFileKey
//   FwUpdatePrompts              the firmware-update dialogs of the single
//                                device update (Qt's unless a test sets its own)
//
// Threads: created, used and destroyed on the GUI thread. Worker jobs use it
// from pool threads and post what touches windows to the GUI thread. The
// static access queries only read the login flags and answer on any thread.

#include "app/MainDeviceSystem.h"
#include "app/MainDock.h"
#include "app/MainHierarchyScan.h"
#include "app/MainMixer.h"
#include "app/MainSignals.h"
#include "app/MainSystemOps.h"
#include "app/MainToolbar.h"
#include "app/ProgramStyle.h"
#include "app/SystemOpsServices.h"
#include "app/core/AppPrompts.h"
#include "app/core/ProductNames.h"
#include "app/core/UserSettings.h"
#include "discovery/Discovery.h"
#include "discovery/ui/ScanDialogServices.h"
#include "foundation/CoWork.h"
#include "foundation/GuiThread.h"
#include "foundation/IOCPPool.h"
#include "foundation/ui/DeEncrypter.h"
#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/DeviceScreens.h"
#include "library/ui/LibraryInfoDlg.h"
#include "model/CDispatchBase.h"
#include "model/DeviceObjectMap.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QMainWindow>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ConnString;
class EditObjectListC;
class DeviceInfo;
class QMenu;
class QMenuBar;
class QToolBar;
class QLabel;
class QPainter;
struct FwUpdateJob;
struct FwUpdateTimings;
class FwUpdatePrompts;
struct NewBar_Group;
class CFactory;
class QColor;
class QComboBox;
class QDialog;
class DeviceSpeakerChangedC;
class SpeakerManagerC;
class QMimeData;
class VersionDlgC;
class QDockWidget;
class ProgressWindow;
class ProgressSink;
class SystemViewItems;
class FreeObjectView;
class GroupObjectView;
class SystemFileChooser;
class TempStatusField;
class UDPDeviceListC;
class NetworkIpChanger;
class ScanDialog2C;
class EasyScanC;
class DevicePanesWidget;
class GroupTabBar;
struct ViewEditorCallbacks;
class ViewEditorTarget;
class Orvilla3Test1;
class ReceiveConfigC;
class ReceiveConfigOwner;
class MeterBridgeWindow;
class MainScreenMap;
namespace CtrlColumnList {
class ColumnList;
}
// The automatic renamer and the merger dialog.
class AutoRenameC;
class MergerC;
// The library editor window.
class LibraryDialogC;
// The updater window and what its firmware run takes from the main window.
class UpdaterC;
struct UpdaterFirmwareServices;

class Orvilla3 : public QMainWindow, public DeviceSystemWindow {
    Q_OBJECT
public:
    // Bounds of the wait for the UDP threads at destruction: `steps` polls
    // `step` apart, then, if threads still run, one log line and `extra` more.
    struct ThreadWaitBounds {
        int steps = 20;
        std::chrono::milliseconds step{100};
        std::chrono::milliseconds extra{1000};
    };

    // prompts: the message boxes of the main window (the caller keeps it).
    explicit Orvilla3(AppPrompts& prompts);
    ~Orvilla3() override;

    // ---- Main window object ---------------------------------------------
    // Access queries, from any thread; false while g_LoginDlg is null.
    static bool IsDebugMode();
    static bool IsManufacturerMode();
    static bool IsDebugAndManufacturer();
    static bool IsSuperUserDevice(int devId);
    static bool IsSuperUserType(const std::string& typeName);
    // The product's SuperUser flag, whatever the login level; false without one.
    static bool GetProductSuperUser(const std::string& productName);
    // Whether the product table names the product.
    static bool IsKnownProduct(const std::string& productName);
    // The cached image of that file while g_MainWindow is set, else empty.
    static QImage GetImage(const std::string& fileName);
    // Adds to the device view every device and group it does not show yet (device view editor).
    void SyncDeviceView();

    // The event loop of the main window: shown maximised; returns when it is closed.
    virtual void RunMainLoop();

    // ---- Start-up and shutdown -------------------------------------------
    // Stops what may still start work, before the store question: clears
    // udpRun so the UDP threads leave their loops, and stops the network
    // view without waiting for its thread.
    void EarlyClose();
    // Where a failed write of config.bin at the end goes instead of a box of
    // its own: the closing sequence tells of all the end's failed writes at once.
    void ReportStoreFailureTo(std::function<void(const std::string&)> sink) { storeFailure = std::move(sink); }

    // Tests shorten the destructor's wait for the UDP threads.
    static void SetThreadWaitBounds(const ThreadWaitBounds& bounds);
    static ThreadWaitBounds GetThreadWaitBounds();

    // ---- Foundation services ---------------------------------------------
    // Keys a fresh file cipher with key and the fixed nonce and runs in
    // through it; 0, or -1 when the key is refused (out then empty).
    static int CryptData(std::string& out, const std::string& in, const std::string& key);
    // Progress window of the main window (beside the version window). The
    // system's jobs report from the pool too: called off the GUI thread, each
    // posts itself to the window, so reports keep their order.
    void ShowProgress(int total, const std::string& text);
    void ShowProgressPercent(const std::string& text);
    void StepProgress(const std::string& text);
    void SetProgress(int pos, int total, const std::string& text);
    void CloseProgress();

    // ---- Device system ----------------------------------------------------
    // The devices, groups and their handlers, with the value dispatcher.
    MainDeviceSystem& System() { return *deviceSystem; }
    const MainDeviceSystem& System() const { return *deviceSystem; }

    // ---- System operations ------------------------------------------------
    // Clearing, removing and reconnecting every device, the system files and
    // the merge of the plan onto the network (made with the window).
    MainSystemOps& SystemOps() { return *systemOps; }

    // ---- User settings file -----------------------------------------------
    // The settings kept in config.bin: read when the window is made, written
    // when it goes (only after Init).
    UserSettings& Settings() { return settings; }
    const UserSettings& Settings() const { return settings; }

    // ---- Main window initialisation, dock panes, timer, toolbar -------------
    int Init();
    virtual void DockInit();
    void OnTimer();
    void SetStatus(const std::string& text, int ms, std::uint32_t rgb);
    // What a toolbar button of that code runs (a click on it calls this).
    virtual void RunToolbarCode(int code);
    // The discovery ports of a manufacturer id: 3000 + id (at least 3000),
    // and 3001 beside 3000, else 3000.
    static std::pair<int, int> DiscoveryPorts(int manufacturerId);
    // " - MANUF", " - DEBUG", " - LITE" for the levels and layout, in that order.
    static std::string TitleSuffixes(bool manufacturer, bool debug, bool lite);
    // Hands the group types' object lists (1102, 1103) of the loaded group
    // objects to the device system; the number handed over.
    int RegisterGroupTemplates();
    // The standard font: 12 pixels high times the screen scale, truncated.
    static QFont StandardFont(double screenScale);
    // Makes StandardFont the application's font and tells the screens'
    // objects the scale it carries, which their zoom must not repeat.
    static void ApplyStandardFont(double screenScale);
    // Makes the panes' contents and hands them to the dock part (once).
    void BuildDockPanes();
    // The dock panes and their arrangements (the Windows menu's layouts).
    MainDock& Dock() { return *dock; }
    // The editor callbacks as bound by Init (empty before; null while there is no editor).
    const ViewEditorCallbacks* GetViewEditorCallbacks() const;
    // ---- Device view editor: the pane "NewGroupManager" and its dock file
    // The editor (made by Init or the dock panes, whichever runs first), or null.
    Orvilla3Test1* GetViewEditor() const { return viewEditor; }
    // ---- end device view editor
    UDPDeviceListC* GetNetworkView() const { return networkView.get(); }
    SystemFileChooser* GetSystemFileChooser() const { return systemFileChooser.get(); }
    // The toolbar (made with the window, its bar by Init).
    MainToolbar& Toolbar() { return *toolbar; }
    const MainToolbar& Toolbar() const { return *toolbar; }
    TempStatusField* GetTempStatus() const { return tempStatus; }
    CtrlColumnList::ColumnList* GetMonitorList() const { return monitorList; }
    // The main window's progress window (null until a progress was shown).
    ProgressWindow* GetProgressWindow() const { return progressWindow.get(); }
    int GetProgressPos() const { return progressPos; }
    // The progress window, built on first use (GUI thread): the handlers' reports draw here.
    ProgressSink& ProgressTarget();
    // What the device tiles ask of the main window (their menus' operations).
    class MainTileHost* GetTileHost() const { return tileHost.get(); }
    bool IsProgressCycling() const { return progressCycling; }

    // ---- Device-type table and GUI style ---------------------------------
    void LoadProductNames();
    const PRODUCTNAMES& GetProductNames() const { return productNames; }
    // The default libraries and firmware images read at start-up (empty
    // tables until then); read from any thread without a lock.
    const LibraryInfoC& GetLibraryInfo() const { return libraryInfo; }
    void CheckGUIs();
    CFactory* GetTemplateFactory(const std::string& productName, int kind, int typeId);
    void LoadStyle();
    // Stores the text and the skip-slider flag, then LoadStyle.
    void SetStyleText(const std::string& style, bool skipSlider);
    // Reads (or writes) the program's colours, "Button" and "Logo" of a style element.
    void XmlizeStyle(pugi::xml_node& style, bool storing);
    const ProgramStyle& GetProgramStyle() const { return programStyle; }

    // ---- Loading of the installed XML files ------------------------------
    void LoadingXMLFiles();
    int ImportVirtualObjects(int& step, int total);
    int ImportObjectList(int& step, int total);
    int ImportGroupObjects(int& step, int total);
    int ImportGUIs(int& step, int total);
    // A listed file: the name as listed, its size and the time of its last change.
    struct GuiFileRecord {
        std::string name;
        std::int64_t size = 0;
        std::filesystem::file_time_type time;
        // "FI: <name>  <size> bytes <date time>\n"
        std::string ToString() const;
    };
    // (lower-case name, record) in listing order.
    using GuiFileMap = std::vector<std::pair<std::string, GuiFileRecord>>;
    // False when the folder cannot be listed; else the files (not those of
    // sub-folders) that match one of the blank-separated patterns, and the sub-folders.
    static bool FindGuiFiles(const std::string& folder, const std::string& patterns, GuiFileMap& files,
                             GuiFileMap& folders);
    // Converts the old lists found beside the program into one file per
    // screen in its folder "temp", and tells the user what it converted.
    void ImportOldGui();
    // A name relative to the program folder; -1 when the list is not there,
    // else the number of screen files written.
    int ImportOldGuiList(const std::string& fileName, const std::string& guiKind, const std::string& userMode);

    // ---- System-wide device operations -----------------------------------
    // The long operations (SystemOps, scans) make the window ignore mouse input from their
    // start to their end; a scope holds it and gives it back on every way out
    // (early returns, failures, a job the pool never ran). Any thread; nested
    // scopes count.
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
    // The owner of the steps worker jobs hand to the GUI thread
    // (RunOnGuiAndWait): closed first when the window goes, so none of them
    // runs against a half-destroyed window and no worker waits for one.
    GuiStepOwner guiSteps;

    void ScanNetworkCB();
    void SetDeviceTypeCB(int devId);
    // After the dialog's OK: the product at index of the whole table becomes
    // the device's type name. 0; -1 for an unknown device or an index outside
    // the table (then nothing is written and the error is shown).
    int ApplyDeviceType(int devId, int index);
    // shown: the ids the device view shows; drop: the drop itself (else the
    // hover). True when the clip is accepted as a copy.
    bool AcceptDeviceDrop(const std::set<int>& shown, const QMimeData& clip, bool drop, DeviceInfo& record, int& kind);
    // The drag of the tile of devId out of the device tree; false when the
    // tile may not be dragged (or skip is set).
    bool DeviceTreeDrag(bool skip, int devId);
    // The clip of the drag, or null when the device may not be dragged.
    std::unique_ptr<QMimeData> DeviceDragData(int devId) const;
    // A drag of an item of this program: the id under the format, marked
    // as this process's; and the drag of such data run with a standard
    // icon of the style (false, nothing run, for no data).
    static std::unique_ptr<QMimeData> OwnDragData(const char* format, int id);
    bool RunOwnDrag(std::unique_ptr<QMimeData> clip, int standardIcon);
    // A group of the group list dragged onto the device view: the clip, or
    // null for a group the system does not hold.
    std::unique_ptr<QMimeData> GroupDragData(int groupid);
    // The drag of the group's tab out of the group list; false when the
    // group may not be dragged.
    bool GroupTabDrag(int groupid);
    // As AcceptDeviceDrop, for a dragged group: kind 4 on the drop itself.
    bool AcceptGroupDrop(const std::set<int>& shown, const QMimeData& clip, bool drop, GroupInfo& record, int& kind);
    void AddDeviceMenu(QMenu& menu);
    // Whether the system holds nothing the store question at closing would save.
    virtual bool IsSystemEmpty() const;
    // With the automatic system update, a loaded slot goes to the network.
    virtual void SendLoadedSystemToNetwork();
    // The editor's clear before a checked load, then the system's own.
    void ClearSystemForLoad(bool clearGroupParams) override;

    // ---- Commands, internal signals and queries; meter bridge; receive
    //      configuration ----------------------------------------
    // The window's subscriber at the dispatcher: it follows every value once
    // the dock panes exist and hands the program's own signals to ActOnSignal.
    MainSignals& Signals() { return *valueSignals; }
    // The GUI-thread part of a signal object (copied out of the dispatch).
    void ActOnSignal(std::uint32_t devId, std::uint16_t id, std::uint16_t sid, bool hasValue, int value);
    // Told when the Lite layout was changed while running (a changed access
    // level is told by the login's own "Please Restart Software").
    static constexpr const char* kLiteAfterRestart =
        "The Lite layout setting applies after the program is started again.";
    // The store question at closing; asked only when the system is not empty,
    // and not again when the user answered it as the window closed.
    void AskStoreSystem();
    // The device view editor's command interface; *result 0 done, -1 no such
    // device, -10 a command outside 0..6. Nothing at all without a result.
    void GUICommands(int command, int devId, void* data, int* result);
    void AddDeviceOfType(int typeId, const std::string& typeName);
    void AddEditorObject(NewBar_Group& entry);
    void DefaultLayout();
    int GetDeviceObjectString(int devId, std::uint16_t id, std::uint16_t sid, std::string& out) const;
    std::string GetDspTypeName(int typeId) const;
    void GetNewGroupScreen(CFactory** out, int unused, int typeId);
    std::string GetTitle() const;
    std::vector<int> GetViewItemsOfDevice(int devId) const;
    void InvertChainDirection(int devId);
    bool IsDeviceSelected(int devId) const;
    bool IsNameUsedByDevice(const std::string& name, int groupUid) const;
    void MeterBridge();
    void MergerOpen(int which);
    void MergerCloseIfOpen();
    // The language SetLanguage last set (0 before).
    int GetLanguage() const { return language; }
    // The meter bridge window (built on first use, GUI thread).
    MeterBridgeWindow* GetMeterBridgeWindow() const { return meterBridge.get(); }
    // The meter bridge's modal loop is running.
    bool IsMeterBridgeOpen() const;
    // The merge dialog's open flag.
    bool IsMergerOpen() const { return mergerOpen; }

    // ---- Menus, dialog set-up, settings dialogs --------------------------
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
    void SetLanguage(int code);
    void ShowAbout();
    // Runs the "Library Overview" window modally over the start-up tables.
    void ShowLibraryOverview();
    // Connects the default-library and firmware scan to the installation.
    void InitLibraryInfo();
    void EditLibrary();
    void RunAutoRenamer();
    void RunUpdater();
    void OpenNetworkView();
    void InitWindows();
    void EncryptDlg();
    void ShowDeviceSpeakerChanged(const std::vector<int>& devIds);
    void CloseManuSettingsCB();
    void CloseUserSettingsCB();
    void CloseSpeakerChangedCB();
    void CloseSpeakerHelpCB();
    void CloseSpeakerManagerCB();
    void EditObjectsDeviceCB();
    void FillSpeakerDropList();
    void FillSpeakerGrid();
    void UserSettingsDlg();
    void ManuSettingsDlg();
    void SystemSettingsDlg();
    // The language code of English (United States) with the UTF-8 character
    // set: the letters E, N, U, S in five bits each, the character set 255
    // above them.
    static constexpr int LANGUAGE_ENGLISH_US = ((('E' - 'A' + 1) & 31) << 15) | ((('N' - 'A' + 1) & 31) << 10) |
                                               ((('U' - 'A' + 1) & 31) << 5) | (('S' - 'A' + 1) & 31) | (255 << 20);
    // The "Open" button of shortcut row slot (1 to 8).
    void SystemLoadDlg(int slot);
    // Automatic reconnect attempts that the device handlers make: the user
    // settings' "Max Retries".
    int GetMaxRetries() const override;
    // Whether the device handlers reconnect by themselves: the user settings'
    // "Automatic reconnect".
    bool IsAutomaticReconnect() const override;
    // The settings windows (null until InitWindows built them).
    class UserSettingsC* GetUserSettingsWindow() const { return userSettingsWindow; }
    class ManuSettingsC* GetManuSettingsWindow() const { return manuSettingsWindow; }
    class SystemSettingsC* GetSystemSettingsWindow() const { return systemSettingsWindow; }
    // What the menus are decided by, now; devId names the device of a device
    // menu (the selected device stands for the File menu's entry).
    struct MenuState GetMenuState(int devId) const;
    // The screen scale change: every open device screen zoomed from its
    // design rectangles to the scale, the standard font and the style
    // renewed; nothing when the scale is the current one.
    void ChangeScreenScale(double scale);

    // ---- Device windows: edit dialog, info window, object-list editor
    // The edit dialog of the device (nothing for an unknown id); mode is not read.
    void VirtualDeviceDlg(int devId, int mode);
    void ShowInfoDlg(int devId);
    // Fills the object-list editor for the device and, unless it is open
    // already, runs it modally; mode is not read.
    void EditObjectsDlg(int devId, int mode);
    // The object-list editor's set-up (columns, row height, selector), run by InitWindows.
    void InitObjectListEditor();
    // Sends the value of the editor's cursor row to the device; unused is not read.
    void ChangeObjectCB(int devId, int unused);

    // ---- Speaker manager -------------------------------------------------
    // Opens the speaker manager for the device with a channel preselected
    // (-1: none) and returns when it was closed. From a worker it runs on the
    // GUI thread and the worker waits; a device id without a device is logged.
    // The window keeps the device id only: every action looks the handler up
    // again, and the window closes when the device leaves the system.
    void SpeakerManagerFill(int devId, int channel);
    void SpeakerManagerDlg();
    void OpenSpeakerManager(int devId);
    void ShowSpeakerManagerHelp();
    // The row buttons and the "Set Speaker" choice of channel row `row`.
    void SetSpeakerDlg(int row);
    void StoreSpeakerDlg(int row);
    void StoreSpeakerCB(int channel);
    void SpeakerSelectedCB(int row);
    void ImportChannelSpeaker(int row);
    // Rows whose "Act.Spk" selects speaker entry k turn dark red.
    void MarkSpeakerChanged(int k);
    void CheckOutputSpeaker();
    void UpdateActualSpeakers();
    // Fills one drop list with the speaker entries of the shown device (key
    // k, text "N: name"); the form without a list fills both lists of every row.
    void FillSpeakerDropList(QComboBox& list);
    // The window, built on first use and kept for the main window's life.
    SpeakerManagerC& GetSpeakerManager();
    // The device of the last opening (-1 before any).
    int GetSpeakerManagerDevice() const { return speakerDevId; }
    bool IsSpeakerManagerOpen() const { return speakerGridFilled; }
    // The longest name a speaker slot holds, in bytes.
    static constexpr int SPEAKER_NAME_MAX = 16;

    // ---- Product manager and FIR import ----------------------------------
    void ProductManager();
    void InitProductManager();
    void FillProductGrid();
    void ProductManagerAddCB();
    void ProductManagerDuplicateCB();
    void ProductManagerStoreCB();
    void ProductManagerExitCB();
    void ProductSettingsCB();
    // bank: true for bank 1, false for bank 2; n: the channel 0..7. 0 when
    // values were written, -1 otherwise (cancelled, refused file, bad channel).
    virtual int LoadFirFilter(int devId, bool bank, int n);
    virtual int BypassFir(int devId, bool bank, int n);
    // The product manager's window once InitProductManager built it, else null.
    class ProductManagerC* GetProductManagerDlg() const { return productManagerDlg; }
    // The device settings dialog the rows' settings buttons open.
    class DeviceSettings& GetProductDeviceSettings();
    // The file a FIR load reads and the selector type chosen for it (an
    // index of FirFileTypes()); false when cancelled. The default is the
    // file selector kept for the run.
    struct FirFileChoice {
        std::string path;
        int typeIndex = 0;
    };
    using FirFileChooser = std::function<bool(FirFileChoice&)>;
    void SetFirFileChooser(FirFileChooser chooser) { firFileChooser = std::move(chooser); }

    // ---- Firmware update of one device and the hierarchy scan --------------
    // One device's update: its own end and result, so that updates of
    // several devices at once never end or report each other.
    struct FwSingleUpdate {
        int devId = 0;
        std::string address;
        int checks = 0;
        // The image hardware the user agreed to flash onto another module (-1: none).
        int confirmedHardware = -1;
        // Connected before the update took it over: brought back afterwards.
        bool wasConnected = false;
        std::atomic<bool> done{false};
        std::atomic<int> result{-1};
    };
    // The pauses of the supervision: the progress step and the device job's end.
    struct FwSinglePauses {
        std::chrono::milliseconds step{500};
        std::chrono::milliseconds end{1000};
    };
    // "Update Firmware" of a tile (GUI thread): refused while an update of
    // the same device runs.
    void UpdateSingleFirmware(int devId);
    void UpdateSingleFirmwareGuiThread(const FwUpdateJob& job, std::shared_ptr<FwSingleUpdate> update);
    // 0 installed, negative on failure. progress: the sequence's (code, total)
    // steps; confirmHardware: asked about a module of other hardware when the
    // checks leave the hardware unchecked (unset: such a module is refused).
    int UpdateFirmwareSingleThread(const std::string& address, const FwUpdateJob& job, int checks,
                                   std::function<void(int code, int total)> progress = {},
                                   std::function<bool(int deviceHardware, int imageHardware)> confirmHardware = {});
    bool IsFirmwareUpdateRunning(int devId) const;
    // Seams: the file selector and message boxes of the update (null: Qt's),
    // the sequence's waits and port, the supervision's pauses.
    void SetFwUpdatePrompts(FwUpdatePrompts* p) { fwPrompts = p; }
    void SetFwUpdateTimings(const FwUpdateTimings& timings, int port);
    void SetFwSinglePauses(const FwSinglePauses& p) { fwSinglePauses = p; }
    void SetClearFirmware(bool on) { clearFirmware = on; }
    // Told each progress step of a device's update (supervising thread).
    void SetFwStepHook(std::function<void(int devId)> hook) { fwStepHook = std::move(hook); }

    // "Scan Hierarchy" of the device list (made with the window).
    MainHierarchyScan& Hierarchy() { return *hierarchy; }
    // Runs fn on the GUI thread later, unless the window has begun to close by then.
    void PostToWindow(std::function<void()> fn);
    // Posts fn to the window and answers true when called off the GUI thread;
    // false (fn not run) on it.
    bool PostedOffGui(std::function<void()> fn);
    DevicePanesWidget* GetDevicePanes() const { return devicePanes; }

    // ---- Library mixer ---------------------------------------------------
    // Tools > "Library Mixer" (built by InitWindows, opened from the menu).
    MainMixer& Mixer() { return *mixer; }
    // The merge window's set-up (layout, size, title), run by InitWindows.
    void InitMergeWindow();

    // ---- The device view while the program has no view editor -------------
    // The program's own view items (which devices and groups are part of the
    // system, with their view records) serve the device system, the system
    // files and the clearing. ComposeMainWindow sets them up once, before Init.
    void UseSystemViewItems();
    // Devices and groups get their screens from the installed GUI
    // descriptions through the window's screen map (ComposeMainWindow).
    void UseInstalledScreens();
    SystemViewItems* GetSystemViewItems() const { return systemViewItems.get(); }
    // ---- Free objects of the device view (texts, pictures, racks)
    // The editor shows the free objects of loaded systems and writes them
    // into stored ones; run by Init once the editor exists.
    void UseEditorForFreeObjects();
    // The docked editor becomes the system's view items and the clearing's
    // editor, over the system's own items (full layout).
    void UseEditorAsDeviceView();
    // ---- end free objects
    // ---- Device objects of the device view (amplifiers, controllers,
    // loudspeakers): the editor makes them by the type record's control type,
    // with the type's picture, on the system's dispatcher; run by Init once
    // the editor exists.
    void UseDeviceObjects();
    // The picture a device type shows on the sheet: the product table's,
    // else its file in the product's folder through the image cache.
    static QImage DeviceTypePicture(const CustomDeviceData& type);
    // ---- Group objects of the device view
    // Every group of the system shows on the editor's sheet as a group
    // object, which answers the group table for it; run by Init once the
    // editor exists.
    void UseEditorForGroupObjects();
    // A press on a group's tab and a move start the group's drag.
    void UseGroupTabDrags();
    // ---- end group objects
    // The tile menu's entries of a device without a tile (an offline one),
    // as its device menu in the File menu offers them: the windows of this
    // window, the rest the device system's.
    void RunTileAction(int devId, const std::string& entry) override;

    // The discovery object's run flag and thread count.
    Discovery& GetDiscovery() { return discovery; }
    MyCoWork::CoWork& GetWorker() { return worker; }
    // The id of the repeating main timer (OnTimer), which the closing sequence removes.
    const void* MainTimerId() const { return this; }
    const std::filesystem::path& GetProgramFolder() const { return programFolder; }
    // The version and progress window (built with the main window, on the GUI thread).
    VersionDlgC* GetVersionDlg() { return versionDlg.get(); }
    // The virtual object list once the loading read it, else null.
    ObjectList* GetVirtualObjectList() const { return VirtualObjectList.load(); }
    // A notice raised on any thread: shown on the GUI thread; the caller waits until it was closed.
    void ShowNotice(const std::string& text);

    // ---- Device, monitor and group screens --------------------------------
    // The screen map the device system builds the screens through.
    MainScreenMap* GetScreenMap() const { return screenMap.get(); }
    // The device view (or group screen) and the monitor view of an id; null when absent.
    CFactory* FindDeviceView(int id) const;
    CFactory* FindMonitorView(int id) const;
    // The group pane's screen area (null in the lite layout, or before DockInit).
    class QScrollArea* GetGroupScreenArea() const { return groupScreenArea; }

    // ---- What the device handlers ask of the main window -------------------
    // A handler's "Edit" (its own menu, the editor's command 5): the device
    // edit dialog of that device.
    void OpenVirtualDeviceDialog(int devId) override;
    // The manufacturer setting "Include Setting special Parameters ": a merge
    // copies the settings marked special only while it is on.
    bool IsMergeSpecialParameters() const override { return settings.mergeSpecialParameters; }

    // ---- A changed access level ---------------------------------------------
    // After the Settings menu's "User Mode": the menu bar, the toolbar where
    // the level decides it, and the title follow the level now in force.
    void FollowAccessLevel();

signals:
    void shown();
    void closed();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override; // Paint: the centred background image

    // Stores config.bin and the dock layout (only when initDone); a failed
    // write of config.bin is reported with its path (to the sink set with
    // ReportStoreFailureTo, else in a box), one of the layout only logged.
    void StoreSettingsAndLayout();
    // The members in declaration order; each is built in this order and
    // destroyed in the reverse order (the destructor finishes the worker pool
    // first, so no job outlives a member it uses).

    // The device system is built first and goes last: every member and
    // child of the window may hold its handlers' ids or its dispatcher.
    std::unique_ptr<MainDeviceSystem> deviceSystem;
    std::unique_ptr<MainSignals> valueSignals;
    AppPrompts& prompts;
    UserSettings settings;

    // The library mixer and its window.
    std::unique_ptr<MainMixer> mixer;
    std::unique_ptr<MainSystemOps> systemOps;
    std::unique_ptr<MainHierarchyScan> hierarchy;

    // Device type names whose devices the SuperUser level may edit: the
    // table's entries with their SuperUser flag, filled by LoadProductNames.
    std::vector<std::string> superUserTypes;

    // The four screen collections; of them, the templates read
    // from the installed GUI descriptions, which GetTemplateFactory and
    // CheckGUIs look screens up in.
    DeviceControlMap guiTemplates;
    // The device-type table loaded at start-up, which everything reads, and
    // the product manager's working copy.
    PRODUCTNAMES productNames;
    PRODUCTNAMES productNamesEdit;

    // The style text last handed to SetStyleText and its skip-slider flag
    // (set from the loading worker, read on the GUI thread), and what the
    // style gave: the program's colours, button looks and logo.
    std::mutex styleLock;
    std::string styleText;
    bool styleSkipSlider = false;
    ProgramStyle programStyle;

    // The installation's default libraries and firmware images, read once by
    // the start-up job, and the overview window that shows them (made on
    // first use, kept for the run). Before the worker pool: its jobs use them.
    LibraryInfoC libraryInfo;
    std::unique_ptr<LibraryInfoDlg> libraryInfoDlg;

    // The main window's worker pool: loading, reconnecting, clearing,
    // scans and firmware updates run here.
    MyCoWork::CoWork worker;

    // UDP discovery with its run flag `udpRun` and thread count `udpThreadCount`.
    Discovery discovery;

    // The version and progress window.
    std::unique_ptr<VersionDlgC> versionDlg;
    // Set by the loading job: the object list of device 0 in the dispatcher.
    std::atomic<ObjectList*> VirtualObjectList{nullptr};
    // The DSP modules by device type id, in the order the lists were read; an
    // id may occur twice, lookups take the first.
    struct DspModule {
        std::string name;
        int typeId = 0;
    };
    mutable std::mutex dspModuleLock;
    std::vector<std::pair<int, DspModule>> dspModules;
    // How many object-list templates there were when the running loading
    // job began: a type it reads again replaces one of these in place.
    int templatesBeforeLoading = 0;

    // Folder of the installation (the program directory).
    std::filesystem::path programFolder;

    std::unique_ptr<MainToolbar> toolbar;

    // The transport's completion-port pool; Init makes it run 4 workers.
    // Every device link of the device system runs on it.
    IOCPPool transportPool{0};

    // The login's access levels as the device system asks for them.
    struct LoginAccess : AccessLevels {
        bool IsDebugMode() const override { return Orvilla3::IsDebugMode(); }
        bool IsManufacturerMode() const override { return Orvilla3::IsManufacturerMode(); }
        bool IsDebugAndManufacturer() const override { return Orvilla3::IsDebugAndManufacturer(); }
    } loginAccess;

    // The file enciphering dialog (set up by InitWindows).
    DeEncrypter deEncrypter;

    // Layout of the monitor-screen list.
    int monitorItemWidth = 160;
    int monitorItemHeight = 160;
    int monitorColumns = 6;

    // Set by Init as its last step; settings are stored at destruction only then.
    bool initDone = false;
    // The user answered the store question while the window was closing.
    bool storeQuestionAnswered = false;
    // "Clear firmware on update": not stored, off at every start.
    bool clearFirmware = false;
    // Automatic reconnect attempts of the device handlers, and whether they
    // are made at all (user settings).
    std::atomic<int> maxRetries{3};
    std::atomic<bool> automaticReconnect{true};
    // ---- Main window initialisation, dock panes, timer ---------------------
    // Init's steps in the order they ran (the tests read it).
    std::vector<std::string> initTrace;
    // The status bar's permanent text and its temporary coloured field.
    QLabel* statusText = nullptr;
    TempStatusField* tempStatus = nullptr;
    std::function<void(const std::string&)> storeFailure;
    std::unique_ptr<SystemFileChooser> systemFileChooser;
    std::unique_ptr<ViewEditorTarget> viewEditorTarget;
    // Dock panes: the device tree and tabs (with the meter columns), the
    // group tabs and the device view editor's place.
    DevicePanesWidget* devicePanes = nullptr;
    GroupTabBar* groupTabs = nullptr;
    QWidget* groupPane = nullptr;
    // ---- Device view editor: owned by its pane (or, in the Lite layout, by
    // the window, hidden); its named arrangements, "default" always among them.
    Orvilla3Test1* viewEditor = nullptr;
    void EnsureViewEditor();
    // ---- end device view editor
    std::unique_ptr<MainDock> dock;
    bool dockInitDone = false;
    // The monitor screens of the devices (the meter bridge shows them).
    CtrlColumnList::ColumnList* monitorList = nullptr;
    // The device views and group screens by id; second-beam selectors reach them here.
    DeviceControlMap deviceViews;
    std::unique_ptr<DeviceScreensOwner> screensOwner;
    // The network view with its address changes, and the scan engine.
    std::unique_ptr<UDPDeviceListC> networkView;
    std::unique_ptr<NetworkIpChanger> ipChanger;
    // ---- The two "Scan Network" dialogs ------------------------------------
    // Built once (by Init, or by the first "Scan Network") and kept for the
    // window's life: each carries the scan engine whose open links the
    // devices it hands over take, after the dialog's run has ended.
    std::unique_ptr<ScanDialog2C> rangeScanDlg;
    std::unique_ptr<EasyScanC> fastScanDlg;
    void BuildScanDialogs();
    // The range scan's addresses, kept in config.bin.
    struct ScanRange : scandialog::ScanRangeSettings {
        explicit ScanRange(UserSettings& s) : settings(s) {}
        std::string FromText() const override { return settings.scanFirstAddress; }
        std::string ToText() const override { return settings.scanLastAddress; }
        void SetRange(const std::string& from, const std::string& to) override
        {
            settings.scanFirstAddress = from;
            settings.scanLastAddress = to;
        }
        UserSettings& settings;
    } scanRange{settings};
    // Set by ShowProgressPercent, cleared by CloseProgress: the timer steps the bar.
    bool progressCycling = false;
    std::unique_ptr<ProgressWindow> progressWindow;
    int progressPos = 0;
    int progressTotal = 0;
    void SetTitleAndIcons();

    // ---- System-wide operations and system files ----------------------------
    // Runs a modal dialog of these operations; tests answer it instead.
    virtual int ExecDialog(QDialog& dialog);
    // What the two scan dialogs get of the program.
    virtual ScanDialogServices ScanServices();
    // Mouse input of the window is dropped while the depth is above 0.
    std::atomic<int> ignoreMouseDepth{0};
    // The application's filter that drops it, installed on first use (GUI thread).
    std::unique_ptr<QObject> mouseFilter;
    void InstallMouseFilter();

    // ---- Product manager and FIR import
    // The DSP-module table and the screens of the loaded GUI descriptions as
    // the product manager lists them.
    std::vector<struct ProductModule> ProductModuleTable() const;
    std::vector<struct ProductScreen> ProductScreenList();
    void CloseProductManager(int result);
    bool ChooseFirFile(FirFileChoice& choice);
    // After a dialog of the window ended: no list of it is left to take the
    // keys, and the window that was active before it (this one when that
    // window is gone) is active again.
    void TakeKeyboardBack(QWidget* active);
    // Children of the window (Qt deletes them with it).
    class ProductManagerC* productManagerDlg = nullptr;
    // The file type the FIR file chooser was left on, for its next opening
    // in this run; its folder is kept with the settings (fileSelFolders).
    QString firFileFilter;
    std::shared_ptr<class DeviceSettings> productDeviceSettings;
    FirFileChooser firFileChooser;

    // ---- Commands, meter bridge, merger ------------------------------------------
    bool mergerOpen = false;
    int language = 0;
    // Made and typed in the meter bridge's file, so the main window's own
    // files need not know it.
    std::shared_ptr<MeterBridgeWindow> meterBridge;

    // ---- The device view while the program has no view editor -------------
    // Detached from the device system before they go (end of the destructor).
    std::unique_ptr<SystemViewItems> systemViewItems;
    std::unique_ptr<DeviceViewEditorOps> systemViewClearing;
    // ---- Free objects of the device view: the editor's side of the view items
    std::unique_ptr<FreeObjectView> editorFreeObjects;
    std::unique_ptr<GroupObjectView> editorGroupObjects;
    // ---- end free objects

    // ---- Menus, dialog set-up and settings windows -------------------------
    // What a menu entry runs; devId is the device of a device menu, else -1.
    virtual void MenuCommand(const std::string& text, int devId);
    // Builds the three settings windows once.
    void BuildSettingsWindows();
    // Fills a Qt menu from the menu lines; each entry runs MenuCommand, a
    // submenu is filled by fill each time it opens.
    void FillMenu(QMenu& menu, const std::vector<struct MenuLine>& lines, int devId,
                  const std::function<void(const std::string&, QMenu&)>& fill);
    // Children of the window (Qt deletes them with it).
    UserSettingsC* userSettingsWindow = nullptr;
    ManuSettingsC* manuSettingsWindow = nullptr;
    SystemSettingsC* systemSettingsWindow = nullptr;

    // ---- Firmware update of one device and the hierarchy scan
    // The devices whose update runs (any thread, under the lock).
    mutable std::mutex fwUpdatesLock;
    std::set<int> fwUpdatesRunning;
    FwUpdatePrompts* fwPrompts = nullptr;
    std::shared_ptr<FwUpdatePrompts> ownFwPrompts;
    FwUpdatePrompts& FwPrompts();
    std::shared_ptr<FwUpdateTimings> fwTimings;
    int fwPort = 2000;
    FwSinglePauses fwSinglePauses;
    std::function<void(int devId)> fwStepHook;

    // ---- Speaker manager and the speaker-changed window --------------------
    // The windows run modally here; tests drive them instead.
    virtual void RunSpeakerWindow(QDialog& dialog);
    // The boxes of the speaker manager: one with "Ok"; a question with "Ok"
    // and "Cancel", true for "Ok".
    virtual void SpeakerMessage(const std::string& title, const std::string& text);
    virtual bool SpeakerAskOk(const std::string& title, const std::string& text);
    // A device leaving the system closes the speaker manager shown for it.
    void RemoveDeviceScreens(int devId) override;
    // The handler of the shown device, or null (then the window is closed).
    CDeviceHandler* SpeakerDevice();
    // The closing of the speaker manager, queued so that it never runs
    // inside a row control's own handler.
    void CloseSpeakerManagerLater();
    void PaintSpeakerRow(int row, const QColor& colour);
    int SpeakerSetSelection(int row) const;
    SpeakerManagerC* speakerManager = nullptr;
    DeviceSpeakerChangedC* speakerChangedDlg = nullptr;
    int speakerDevId = -1;
    int speakerChannelCount = 0;
    int speakerPreselected = -1;
    // The devices the speaker-changed window lists.
    std::vector<int> speakerChangedIds;
    // Set while the per-row controls of the two grids exist.
    bool speakerGridFilled = false;
    bool speakerChangedFilled = false;
    // The entries of the shown device as the window was filled: slot numbers
    // and names; the preset count.
    std::vector<int> speakerSlots;
    std::vector<std::string> speakerNames;
    int speakerPresetCount = 0;
    // Cleared when the window goes: posted steps find it gone.
    std::shared_ptr<int> speakerAlive = std::make_shared<int>(0);

    // ---- Device, monitor and group screens --------------------------------
    // The monitor views by device id (the device views and group screens are
    // in deviceViews, by id), and the screen map that fills both.
    DeviceControlMap monitorViews;
    std::unique_ptr<MainScreenMap> screenMap;
    class QScrollArea* groupScreenArea = nullptr;

private:
    // ---- Device windows (edit dialog, info window, object-list editor) ------
    // A child window of the main window, built by InitObjectListEditor.
    EditObjectListC* editObjectList = nullptr;
    // What the shared device windows ask of the main window.
    struct DeviceWindowServices DeviceWindowServicesOf();
    // Refills the open editor's selector and table for the device; the value
    // editor then sends to that device.
    void FillObjectListEditor(int devId);

    // ---- Hosts of the device handlers and tiles
    // Built with the window, before any device exists, so every handler gets
    // the window as its host; the tiles' prompts show Qt's boxes and menus.
    std::unique_ptr<class MainHandlerUi> handlerUi;
    std::unique_ptr<class MainTileHost> tileHost;
    std::unique_ptr<class DeviceCtrlQtPrompts> tilePrompts;

    // ---- Automatic renamer and merger dialog -------------------------------
public:
    // Whether the name is free for the device (0: borne by no device): the
    // renamer's answer, which every name check of the program asks.
    bool CheckDeviceName(const std::string& name, int devId);
    // The name of a new device without name and connection: the renamer's
    // fresh name, from the user's default device name.
    bool MakeUniqueName(std::string& name) const override;
    // The merger dialog once InitMergeWindow built it, else null.
    MergerC* GetMerger() const { return merger; }

private:
    // Built with the window, before any device exists; its dialog runs
    // through ExecDialog.
    std::unique_ptr<AutoRenameC> autoRenamer;
    // A child window of the main window (Qt deletes it with it).
    MergerC* merger = nullptr;

    // ---- Library editor ------------------------------------------------------
public:
    // Builds the editor's device-type lists from the product table by the
    // access level and the user's settings (on the start-up job) and hands
    // them whole to the window on the GUI thread.
    void InitLibrary();
    // The editor window, built on first use (GUI thread); one for the run,
    // so it keeps its contents between openings.
    LibraryDialogC& GetLibraryDialog();

private:
    // A child window of the main window (Qt deletes it with it).
    LibraryDialogC* libraryDialog = nullptr;

    // ---- Updater --------------------------------------------------------------
public:
    // The updater window, built on first use (GUI thread) and kept for the run.
    UpdaterC& GetUpdater();
    UpdaterC* FindUpdater() const { return updater.get(); }
    // Whether any device of the registry needs a preset library, speaker
    // library or firmware update (GUI thread).
    bool NeedsUpdate();
    std::vector<DeviceInfo> UpdaterDeviceInfos() const;
    // The question after a scan's devices were created: with "Inform if
    // Update Required" on and a device to update, "Update" opens the updater.
    void AskUpdate();
    // A scan's devices have all been created: the question follows on the
    // GUI thread while either "Inform if ..." setting is on.
    void ScanCreationEnded();

private:
    // Destroyed before the pools and tables its rows were filled from.
    std::unique_ptr<UpdaterC> updater;

    // ---- Updater: the library run --------------------------------------------
    // Gives the updater's library run the worker pool, the progress window,
    // the message boxes and the live-data pause of this window.
    void WireUpdaterLibraryRun(UpdaterC& u);
    // ---- end updater library run
    // ---- The updater's firmware run --------------------------------------------
    // What the run over the marked devices takes from the main window.
    UpdaterFirmwareServices FirmwareRunServices();
};

// The main window while it lives (published right after construction).
extern std::atomic<Orvilla3*> g_MainWindow;
// Set once when the event loop has returned; read by transport and worker threads.
extern std::atomic<bool> g_AppClosing;
// UDP threads still counted when the main window was destroyed.
extern std::atomic<int> g_ThreadsStillRunning;
// Result of the device update that ended last, 0 for success (-1 before any).
// Each update reports its own outcome from its own record; this one only tells
// which way the latest went, whichever of several parallel updates that was.
extern std::atomic<int> g_FwUpdateResult;
