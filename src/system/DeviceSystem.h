#pragma once
// The main window's device management: the registry of every device handler,
// real and virtual, in the order the devices were added; adding devices
// through the handler factory, from the add lists or from a scan; the device
// views and the selection. It is the handlers' host: they get their links,
// tiles, panes and device lookups here. The main window derives from it.
//
// Threads: the registry belongs to the GUI thread. GUI_SelectDevice and
// GUI_RemoveDevice re-post themselves when called elsewhere; the other GUI_
// operations log the wrong thread and carry on, so workers post them. Only
// IsDeviceIp and AddNotifyMac are for other threads: they use a snapshot of
// the devices' addresses and the queue of notify requests, each under its
// own lock.

#include "devices/CDeviceHandler.h"
#include "devices/HandlerHost.h"
#include "devices/HandlerUi.h"
#include "devices/LineArrayHost.h"
#include "foundation/GuiThread.h"
#include "model/CDispatchBase.h"
#include "model/OrderedMap.h"
#include "system/CGroupHandler2.h"
#include "system/DeviceSystemServices.h"
#include "system/GroupCommandParam.h"
#include "system/GroupHandlerHost.h"
#include "system/GroupInfo.h"
#include "system/NewBar_Group.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class IOCPPool;

// The state of a stepped merge: the lists moved into it, the pass (0 serial,
// 1 address, 2 name) and the position in the real list.
struct MergeJob {
    std::vector<DeviceInfo> real;
    std::vector<DeviceInfo> virtuals;
    bool collect = false;
    MergeProgress* progress = nullptr;
    // A real device merged, or refused for having no serial number.
    std::vector<bool> settled;
    int pass = 0;
    size_t index = 0;
    int step = 0;
    int merged = 0;
    bool started = false;
};
class ValueRegistry;

class DeviceSystem : public HandlerHost, public LineArrayHost, public GroupHandlerHost {
public:
    // The most devices and groups the system holds. Each device carries its
    // own copy of its type's object list (about a megabyte for the largest
    // types) and each group its own list and screen, so these bound what a
    // system file or a scan can make the program hold. Well above the
    // largest installations (a few hundred devices), and not below the
    // thousand devices the system file benchmark loads.
    static constexpr int MAX_DEVICES = 1024;
    static constexpr int MAX_GROUPS = 1024;
    // The most notify requests kept between two deliveries; more are dropped.
    static constexpr size_t MAX_NOTIFY_MACS = 64;
    // The delay from the first notify request to its delivery.
    static constexpr int NOTIFY_DELAY_MS = 500;

    DeviceSystem();
    ~DeviceSystem() override;
    DeviceSystem(const DeviceSystem&) = delete;
    DeviceSystem& operator=(const DeviceSystem&) = delete;

    // --- the program around it (not owned; each may be left unset) --------
    CDispatchBase& GetDispatcher() { return dispatcher_; }
    // The completion-port pool of every device link; without one the system
    // makes its own on first use.
    void SetIOCPPool(IOCPPool* pool) { pool_ = pool; }
    // Where the links file serial-keyed values and the screens read the
    // current serial; the process's registry when unset.
    void SetValueRegistry(ValueRegistry* registry) { registry_ = registry; }
    void SetAccessLevels(const AccessLevels* access) { access_ = access; }
    void SetProductTable(const ProductTable* products) { products_ = products; }
    void SetScreenMap(ScreenMap* screens) { screens_ = screens; }
    void SetPanes(DevicePanes* panes) { panes_ = panes; }
    DevicePanes* GetPanes() const { return panes_; }
    void SetViewItems(DeviceViewItems* items) { viewItems_ = items; }
    DeviceViewItems* GetViewItems() const { return viewItems_; }
    void SetGroupTabs(GroupTabs* tabs) { groupTabs_ = tabs; }
    // The dialogs and prompts every new handler uses.
    void SetHandlerUi(HandlerUi* ui) { handlerUi_ = ui; }
    // The links of the scan that posts AddPhysicalDevice without naming its own.
    void SetScanLinkProvider(ScanLinkProvider* scan) { scanLinks_ = scan; }
    // The installation's manufacturer id.
    void SetManufacturerId(int id) { manufacturerId_ = id; }
    int GetManufacturerId() const { return manufacturerId_; }
    // User settings: the default device name and the zoom of every device view.
    void SetDefaultDeviceName(const std::string& name) { defaultDeviceName_ = name; }
    const std::string& GetDefaultDeviceName() const { return defaultDeviceName_; }
    void SetScreenScale(double scale) { screenScale_ = scale; }
    double GetScreenScale() const { return screenScale_; }

    // The access levels, from the interface set above (none: the user level).
    // A main window that also serves the handlers' dialogs (HandlerUi) can be
    // its own AccessLevels: one override then answers both. Not named like the
    // queries themselves, which the main window keeps as static functions.
    bool DebugAccess() const { return access_ && access_->IsDebugMode(); }
    bool ManufacturerAccess() const { return access_ && access_->IsManufacturerMode(); }
    bool DebugAndManufacturerAccess() const { return access_ && access_->IsDebugAndManufacturer(); }

    // --- registry (GUI thread) ---------------------------------------------
    // The lookup of the whole program: the line-array handlers' and, in a
    // main window that also derives from HandlerUi, the dialogs' (an override
    // there that calls this one answers both).
    CDeviceHandler* FindDevice(int devId) override;
    const CDeviceHandler* FindDevice(int devId) const;
    int GetDeviceCount() const { return devices_.GetCount(); }
    // The handler at a position of the registry order.
    CDeviceHandler& GetDevice(int index) { return devices_[index]; }
    std::vector<int> GetDeviceIds() const;
    // A worker job that uses handlers without the GUI thread (the hierarchy
    // scan) holds removals: a removal that comes meanwhile waits until the
    // last hold is released, so the job's handler pointers stay valid.
    void HoldRemovals() { ++removalHolds_; }
    void ReleaseRemovals();
    // 0 and a copy of the record, or -1 (out untouched).
    int GetDeviceInfo(int devId, DeviceInfo& out) const;
    // 0 at the first real device whose connection text equals conn's, both
    // connections set; out holds its record. -1 otherwise (out holds the last
    // device's record). Virtual devices never match.
    int FindDeviceByAddress(const ConnString& conn, DeviceInfo& out) const;
    // The real device whose connection text is exactly `text`, or null.
    CDeviceHandler* FindDeviceByAddress(const std::string& text) override;
    // A device's address was changed and the device confirmed it from its
    // new address: the real device at `from` is reached at `to` from now on,
    // so its record, its edit window and its reconnects follow it. The
    // number of devices moved (GUI thread).
    int DeviceAddressChanged(const std::string& from, const std::string& to);
    // Appends the records of the real devices without a device view item
    // (realOnly), or of the virtual devices with one; the count of out.
    int GetVirtualDeviceInfos(std::vector<DeviceInfo>& out, bool realOnly) const;
    // A device with a speaker table in which an output has a speaker assigned.
    bool HasAssignedSpeaker(int devId);
    // A device whose speaker parameters changed on an output since its
    // speaker was stored or loaded.
    bool HasSpeakerChanges(int devId) const;
    // The devices the "Speaker Changed" window lists, in registry order.
    std::vector<int> GetSpeakerChangedDevices() const;
    // true when a device other than devId bears the name (an empty name is
    // borne by none). A name is free for devId where this is false.
    bool IsNameUsedByDevice(const std::string& name, int devId) const;
    // The default device name followed by the first number from 0 on that no
    // device bears: every device gets a name of its own, however many there
    // are. The names in use are kept in a set, so naming n devices costs
    // about n set look-ups, not n times the registry. The main window's
    // automatic renamer overrides it.
    virtual bool MakeUniqueName(std::string& name) const;

    // --- any thread ----------------------------------------------------------
    // A device (only a real one with realOnly) has the dotted address `ip`.
    bool IsDeviceIp(const std::string& ip, bool realOnly) const;
    // Discovery's "#NOTIFY_MAC" text: queued for the delivery NOTIFY_DELAY_MS
    // after the first request, which this arms. False when the queue is full.
    bool AddNotifyMac(const std::string& mac);
    // While it is off (the remove-all job clears it while it runs), device
    // notifications are dropped and the handlers leave the device tree alone.
    void SetTreeUpdates(bool on) { treeUpdates_ = on; }
    bool GetTreeUpdates() const { return treeUpdates_.load(); }

    // --- operations on every device (GUI thread) ---------------------------
    void SetMuteAll(bool on);
    // The device view's group value change, to every handler (devId -1) or
    // to the one with that id; the count of handlers it reached.
    int ChangeGroupValueOnDevices(const DUID& id, const ChangeGroupValueHelper& change, int devId);
    // The program-wide block clipboard for a handler's block commands: copy
    // the blocks `mode` and `effects` select from `channel` of the handler's
    // device, or paste the clipboard there (HandlerUi's copy and paste; a main
    // window that also derives from HandlerUi overrides those with these).
    int CopyBlockEffects(CDeviceHandler& handler, int mode, const std::vector<int>& effects, int channel);
    int PasteBlockEffects(CDeviceHandler& handler, int mode, const std::vector<int>& effects, int channel);
    // The delivery of the queued notify requests (the time callback).
    void BroadcastNotifyVector();
    // Re-reads every device's address into the snapshot that IsDeviceIp reads.
    void RefreshAddressSnapshot();

    // --- adding devices (GUI thread) ---------------------------------------
    // 0 when the device was added (info gets its id and name), -1 when not.
    int GUI_AddDevice(DeviceInfo& info, bool isVirtual);
    // A virtual device from an entry; the entry gets the new id and name.
    void AddDeviceByMenu(NewBar_Group& entry);
    // A device that a scan identified: its handler takes over the scan's link.
    // scan: the scan that found it (null: the one set by SetScanLinkProvider).
    void AddPhysicalDevice(DeviceInfo info, ScanLinkProvider* scan = nullptr);

    // --- views and selection -------------------------------------------------
    void DeviceInit();
    // Builds the device view and the monitor view of the device.
    void CreateDevGUI(const DeviceInfo& info);
    int GUI_AddDeviceControl(const DeviceInfo& info, bool isVirtual);
    // Any thread. keepTab: the device tabs already show the device.
    void GUI_SelectDevice(int devId, int keepTab) override;
    int GetSelectedDevice() const { return selectedDevice_; }
    // The device view editor's "show": pane 1 or 2 to the front, then select.
    void ShowDevicePane(int devId, int pane);

    // --- removing (GUI thread; re-posts itself) ----------------------------
    // The device leaves every group first. A connected device is then
    // disconnected and removed when its handler reports the disconnect; any
    // other is shut down and deleted.
    void GUI_RemoveDevice(int devId, bool removeFromTree) override;
    void PostRemoveDevice(int devId, bool removeFromTree) override
    {
        guiWork_.Post([this, devId, removeFromTree] { GUI_RemoveDevice(devId, removeFromTree); });
    }
    // Takes a device out of the system: a virtual one is deleted; a real one
    // stays registered and connected, leaves the groups and the editor, and
    // its group table is stored before clearing (resetDeviceGroups false) or
    // after it (true).
    void RemoveDeviceFromSystem(int devId, int mode, bool showProgress, bool resetDeviceGroups);
    // The editor's deletion: each id out of the system, then its group.
    void RemoveItemsFromSystem(const std::vector<int>& ids, bool resetDeviceGroups);
    // false for an id that no device has; else the name is sent to the device.
    bool SetDeviceName(int devId, const std::string& name);

    // --- live data (GUI thread) --------------------------------------------
    static constexpr int LIVE_DATA_PERIOD_MS = 100;
    // Switches the tick that lets every handler publish what arrived.
    void RefreshLiveDataMode(bool on);
    bool GetLiveDataMode() const { return liveDataMode_; }
    int GetLiveDataCount() const { return liveDataCount_.load(); }
    // One tick: every handler's PopulateLiveData in registry order; re-arms
    // while the mode holds its share of the count.
    void RefreshLiveDataThread();

    // --- groups (GUI thread) -------------------------------------------------
    // The object list template of a group type (1102, 1103).
    void AddGroupTemplate(int type, std::unique_ptr<ObjectList> list);
    // The group list's tab with key 0.
    void GroupInit();
    // 0; -2 no template for the type; -3 a type other than 1102 and 1103;
    // -4 the system holds MAX_GROUPS groups already.
    // d gets the group's id (and its name when it had none).
    int GUI_AddGroup(GroupInfo& d);
    // The entry becomes a group; it gets the group id and final name back.
    void AddGroupByMenu(NewBar_Group& entry);
    // The editor's add callback: a group type or an entry without type name
    // is a group, any other a virtual device.
    void AddNewBarEntry(NewBar_Group& entry);
    // "GROUP_" and the first number 0..999 that neither a device nor a group
    // bears; false (name empty) when all are taken.
    bool MakeGroupName(std::string& name) const;
    GroupScreen* CreateGroupGUI(const GroupInfo& d);
    void GUI_SelectGroup(int groupid, bool skip);
    void GUI_RemoveGroup(int groupid, bool keepMembers, bool showProgress, bool leave);
    // Deletes every group handler, first to last.
    virtual void ClearGroups();
    CGroupHandler2* FindGroupHandler(int groupid);
    // The position of the group with the id (first four words), -1 for the
    // empty id or no match.
    int FindGroupIndex(const DUID& id) const;
    int GetGroupCount() const { return groups_.GetCount(); }
    CGroupHandler2& GetGroup(int index) { return groups_[index]; }
    int AddDeviceToGroup(int devId, const _GroupInfoGui& record, int channel) override;
    int RemoveDeviceFromGroup(int devId, const _GroupInfoGui& record, int channel);
    void ChangeDevIdInGroups(int oldId, int newId) override;
    // The view's object of the old id takes the new one, unless the view
    // already shows the new id (the old object then goes with its device).
    void ChangeDevId(int oldId, int newId) override;
    void UpdateGroupValuesFromTable(int devId) override;
    int Group_SetValue(int devId, const DUID& id, int kind, int band, int value) override;
    int Group_SetValue(int devId, const DUID& id, const std::vector<int>& entry) override;
    // The editor's group commands 0 to 7; any other does nothing.
    void CheckForGrouping(int command, _GROUP_COMMAND_PARAM& p);
    // The older form: the device's channel states for the group into states.
    int CheckForGrouping(int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states);
    // Rebuilds every group from the group tables the devices hold.
    int RestoreGroups(bool virtualOnly);

    // --- the system file (GUI thread) -----------------------------------------
    // The largest system file read; a longer one is refused before reading.
    // A device element carries its whole parameter list (70 kB for a
    // two-input module, about twice that for the largest type), so the most
    // devices the system holds fit with room to spare.
    static constexpr std::size_t MAX_SYSTEM_FILE_BYTES = 256u * 1024u * 1024u;
    // The whole plain text: declaration, document type, root, a bare line
    // feed and the device view editor's "GUI-Objects" element.
    std::string SaveSystemXML(bool withGroups);
    // The root element; without withGroups its "groups" element is empty.
    std::string SystemToXML(bool withGroups);
    // A device the system file holds: one with a device view item, every
    // virtual device, and a real device found on the network unless it was
    // taken out of the system (cleared, or standing behind the virtual
    // device of a loaded file) or follows another unit of its chain.
    bool IsStoredWithSystem(const CDeviceHandler& h) const;
    // The elements of the devices stored with the system, in registry order.
    std::string DevicesToXML();
    // Reads a parsed system text into the running system, unchecked: 0, or -1
    // (what was created before the failure stays). LoadSystemText is the
    // form for callers.
    int ParseXML(const pugi::xml_node& document);
    // The content of a root element: 0, or -1 when a device's or a group's
    // own reader failed.
    int ParseXML0(const pugi::xml_node& root);
    // The checked load of a plain text: the whole text is parsed and every
    // device's and group's object lists are read into scratch copies first;
    // only a text that passes clears the system (ClearSystemForLoad with the
    // caller's group-parameter mode) and is loaded, followed by the groups
    // rebuilt from the virtual devices. -1 leaves every device, group and
    // editor item as it was.
    int LoadSystemText(const std::string& text, bool clearGroupParams);
    // The manufacturer name that the run-time file key is made from.
    void SetManufacturerName(const std::string& name) { manufacturerName_ = name; }
    // Writes the plain text to the file, enciphered outside the debug level,
    // through a temporary file renamed into place; false and *error (naming
    // the path) when it could not be written.
    bool WriteSystemFile(const std::filesystem::path& path, const std::string& plain, std::string* error);
    // Reads a file whole (bounded) and deciphers it outside the debug level;
    // false for an empty, oversized or unreadable file.
    bool ReadSystemFile(const std::filesystem::path& path, std::string& plain);
    // Why the last ReadSystemFile or LoadSystemText refused the file, for the
    // user; empty after a success.
    const std::string& GetLoadError() const { return loadError_; }
    // Export: every device stores its parameters and group table
    // (StoreDeviceParam), then the system text is written to the file. A view
    // that the reader would refuse (DeviceViewItems::StoreRefusal) writes
    // nothing: false, *error says why.
    bool ExportSystemFile(const std::filesystem::path& path, std::string* error);
    // Import: ReadSystemFile, then LoadSystemText; 0 or -1.
    int ImportSystemFile(const std::filesystem::path& path, bool clearGroupParams);
    // Empties the system before a checked load: every device out of the
    // system (virtual ones deleted) and every group removed.
    virtual void ClearSystemForLoad(bool clearGroupParams);

    // --- merge of a virtual system onto real devices (GUI thread) ------------
    struct MergeResult {
        int merged = 0;
        int notMerged = 0;
    };
    // The real device's handler merges the virtual device: its result, or -1
    // when no device has realId.
    virtual int MergeDevice(int virtualId, int realId);
    // Runs the whole merge at once (serial pass over every real device, then
    // the address pass, then the name pass).
    MergeResult MergeSystemNow(std::vector<DeviceInfo> real, std::vector<DeviceInfo> virtuals);
    // The merge in steps on the GUI thread, one device per time callback, so
    // the window is painted between devices; the lists are moved into the
    // job. Without lists the job collects them (GetVirtualDeviceInfos). False
    // when a merge is running already. progress may be null.
    bool StartMerge(MergeProgress* progress);
    bool StartMerge(std::vector<DeviceInfo> real, std::vector<DeviceInfo> virtuals, MergeProgress* progress);
    bool IsMergeRunning() const { return merge_ != nullptr; }
    // The pause between two steps of the merge.
    static constexpr int MERGE_STEP_MS = 1;
    // The outcome of the last merge that finished.
    MergeResult GetLastMergeResult() const { return lastMerge_; }

    // --- GroupHandlerHost ------------------------------------------------------
    void RenameGroupTab(int groupid, const std::string& name) override;
    void RemoveGroupTab(int groupid) override;
    GroupScreen* FindGroupScreen(int groupid) override;
    void RemoveGroupScreen(int groupid) override;
    std::string FindGroupByUid(const DUID& id) override;
    void CreateGroupControl(const GroupInfo& info, const pugi::xml_node* element) override;
    // A group of a device's table shown by the view, which has the group made.
    void AddGroupControl(const GroupTableEntry& entry) override;

    // --- HandlerHost ------------------------------------------------------------
    std::unique_ptr<DeviceLink> CreateLink() override;
    std::unique_ptr<DeviceTile> CreateTile(CDeviceHandler& handler) override;
    void SetDeviceTabTitle(int devId, const std::string& name) override;
    void RemoveDeviceTab(int devId) override;
    void RemoveDeviceScreens(int devId) override;
    void RemoveTreeNode(int devId) override;
    void OpenVirtualDeviceDialog(int) override {}
    // The snapshot that IsDeviceIp reads follows an edited address at once.
    void AddressChanged(int devId) override;
    // A tile-less device's menu entries that need no window of the program's.
    void RunTileAction(int devId, const std::string& entry) override;
    void SpeakerManagerFill(int, int) override {}
    bool IsDebugManufacturerAccess() const override { return DebugAndManufacturerAccess(); }
    bool HasViewItem(int devId) const override;
    std::vector<int> GetViewGuiParams(int devId) const override;
    void UpdateViewItems(const std::vector<int>& devIds) override;
    int FindTreeRow(int devId) const override;
    bool IsTreeRowValid(int row) const override;
    void SetTreeRowHighlight(int row, bool on) override;
    bool IsRemoveAllRunning() const override { return !treeUpdates_.load(); }
    bool IsClosing() const override { return closing_.load(); }
    // ---- Live data paused by a library run
    // While a library run writes into the devices, every handler's periodic
    // reads pause (the run sets it before its first dump and clears it after
    // its final message). Any thread.
    bool IsLibraryUpdateRunning() const override { return liveDataPaused_.load(); }
    void SetLiveDataPaused(bool on) { liveDataPaused_ = on; }
    // ---- end live data paused

    // --- closing (main window's destructor) ----------------------------------
    // Every device stores its current parameters in the device, all at once,
    // each waiting for its own answer; returns when all are done, serving
    // events meanwhile. Then the status text: "Parameter stored on devices"
    // only when every real device answered its store, otherwise how many did
    // not; nothing for virtual devices alone.
    // How often the answers are looked at while events are served.
    static constexpr int STORE_LOOK_MS = 5;
    // The pause once every device has answered, before the status text.
    static constexpr int STORED_PAUSE_MS = 100;
    // How often the links are looked at while they close at the end: the
    // transport threads close them within a few milliseconds, and each look
    // is a read of every device's state, so a coarser step would only add
    // idle time to the close.
    static constexpr int CLOSED_LOOK_MS = 1;
    // The status colours of the system's messages: errors red, the rest green.
    static constexpr std::uint32_t STATUS_RED = 0xFF0000;
    static constexpr std::uint32_t STATUS_GREEN = 0x00A000;
    // closing: the main window has closed and every device's screens, meter
    // cell and page go while the devices answer (GUI_DeviceClose takes down
    // those left when the answers came first).
    void StoreDeviceParam(bool closing = false);
    // What the close does with the handlers once their links have closed:
    // deletes them with their screens, meter cells and pages, or, for a
    // process that ends right after, only stops them as their deletion would
    // (CDeviceHandler::StopForProcessEnd) and leaves them in the registry and
    // their pages in place, no longer following them, their memory to the
    // system.
    enum class HandlerEnd { Delete, StopOnly };
    // GUI thread: disconnects every device, waits (serving events) until the
    // disconnects are done or the close delay has passed, then ends every
    // handler as end says.
    void GUI_DeviceClose(HandlerEnd end = HandlerEnd::Delete);
    // The main window's status field; nothing without one.
    virtual void SetStatus(const std::string& text, int ms, std::uint32_t rgb) { (void)text, (void)ms, (void)rgb; }
    // The main window's progress display; nothing without one.
    virtual void ShowProgress(int total, const std::string& text) { (void)total, (void)text; }
    virtual void SetProgress(int pos, int total, const std::string& text) { (void)pos, (void)total, (void)text; }
    virtual void StepProgress(const std::string& text) { (void)text; }
    virtual void CloseProgress() {}
    // The longest wait for the disconnects; tests shorten it.
    void SetCloseDelayMs(int ms) { closeDelayMs_ = ms; }

    // --- LineArrayHost ----------------------------------------------------------
    void SetLinkMark(int devId, bool on) override;

protected:
    // Set by the main window when the program closes.
    void SetClosing(bool on) { closing_ = on; }
    // Ends the system's time callbacks (live data, notifies, merge steps) and
    // its posted work, and takes none afterwards: the owner calls it when it
    // begins to close, so none of it runs on what the owner takes down.
    void EndGuiWork() { guiWork_.Close(); }
    // Deletes every handler in registry order (the registry is empty after).
    void DeleteAllDevices();
    // Every device's screens, meter cell and page, the handlers staying.
    void RemoveAllDeviceScreens();
    void DeleteAllGroups();
    // Takes the handler out of the registry and deletes it after its shutdown.
    void DeleteDevice(int devId, bool removeFromTree);
    // What RemoveDeviceFromSystem does after the progress step.
    void TakeOutOfSystem(int devId, int mode, bool resetDeviceGroups);
    // While set, clearing the system takes the real devices out of the plan
    // only (CDeviceHandler::LeavePlan): nothing is written to them.
    void SetPlanOnlyClear(bool on) { planOnlyClear_ = on; }

private:
    ValueRegistry& Registry() const;
    // Gives a handler its dialogs and, for the line-array families, this registry.
    void Attach(CDeviceHandler& handler);

    CDispatchBase dispatcher_;
    int closeDelayMs_ = 2000;
    std::unique_ptr<IOCPPool> ownPool_;
    IOCPPool* pool_ = nullptr;
    ValueRegistry* registry_ = nullptr;
    const AccessLevels* access_ = nullptr;
    const ProductTable* products_ = nullptr;
    ScreenMap* screens_ = nullptr;
    DevicePanes* panes_ = nullptr;
    DeviceViewItems* viewItems_ = nullptr;
    GroupTabs* groupTabs_ = nullptr;
    HandlerUi* handlerUi_ = nullptr;
    ScanLinkProvider* scanLinks_ = nullptr;
    std::string manufacturerName_;
    // The running stepped merge; its time callback is keyed by this member.
    std::unique_ptr<MergeJob> merge_;
    MergeResult lastMerge_;
    std::string loadError_;
    // One merge step: false when the job is done.
    bool MergeStep(MergeJob& job);
    void ScheduleMergeStep();
    // The checks of LoadSystemText before anything changes: 0 or -1.
    int CheckSystemDocument(const pugi::xml_node& document);
    // The names devices bear, for MakeUniqueName. Rebuilt from the registry
    // after a removal (a name may have come free); names given to devices
    // meanwhile are added. A name a device no longer bears may linger until
    // the next rebuild: it is then only passed over, never handed out twice.
    mutable std::unordered_set<std::string> namesInUse_;
    mutable bool namesStale_ = true;
    // The numbers below it are taken, with this prefix, while the set is not rebuilt.
    mutable std::uint64_t nextNameNumber_ = 0;
    mutable std::string namePrefix_;
    void NoteNameInUse(const std::string& name) const;
    int manufacturerId_ = 0;
    std::string defaultDeviceName_ = "DEVICE";
    double screenScale_ = 1.0;

    OrderedMap<int, CDeviceHandler> devices_;
    OrderedMap<int, CGroupHandler2> groups_;
    // Guards the group templates (the editor's and the system file's adds
    // may come while a template is added).
    mutable std::mutex groupTemplateLock_;
    std::map<int, std::unique_ptr<ObjectList>> groupTemplates_;

    // While the stores run, the jobs use the handlers: a removal that comes
    // meanwhile waits until they are done.
    bool storing_ = false;
    std::vector<std::pair<int, bool>> deferredRemovals_;
    // Holds of worker jobs that use handlers (HoldRemovals); removals wait for them too.
    int removalHolds_ = 0;
    // Real devices taken out of the system, until they are removed; a merge
    // or a view item brings one back.
    std::set<int> takenOut_;
    bool planOnlyClear_ = false;

    bool liveDataMode_ = false;
    std::atomic<int> liveDataCount_{0};
    // The id of the live-data time callback.
    char liveDataTimer_ = 0;
    int selectedDevice_ = -1;
    std::atomic<bool> treeUpdates_{true};
    std::atomic<bool> closing_{false};
    std::atomic<bool> liveDataPaused_{false};

    struct Address {
        std::uint32_t ip = 0;
        bool real = false;
    };
    mutable std::mutex addressLock_;
    std::vector<Address> addresses_;

    std::mutex notifyLock_;
    std::vector<std::string> notifyMacs_;
    bool notifyArmed_ = false;
    // The id of the one-shot delivery callback.
    char notifyTimer_ = 0;

    // Posted calls and tile clicks reach the system only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // The system's own time callbacks and posts, ended with it.
    GuiStepOwner guiWork_;
};
