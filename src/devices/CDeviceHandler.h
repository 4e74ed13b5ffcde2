#pragma once
// The base of every device handler: one object per device in the system, real
// (found on the network) or virtual (created offline or from a system file).
//
// It owns the device's link and record, keeps the state flags, and is
// subscribed to every object of its device in the dispatcher, so every change
// of one of them reaches OnDispatch, which writes it to the device when the
// family says the device takes it, and lets the family react.
//
// Values the device sends arrive on transport threads: they are stored
// without reaching the controls, their keys queued, and published to the
// controls by the handler's 100 ms tick (PopulateLiveData) on the GUI thread.
//
// Threads: construction, InitDevice, Shutdown, SetDeviceState, the tick and
// the destructor run on the GUI thread; the link's callbacks on transport
// threads; reconnect attempts on the handler's own job group. Link callbacks
// and posted GUI work reach the handler only while it lives: the destructor
// (and Shutdown) first lets no new callback start, waits for those in flight,
// kills the link and finishes the jobs. A family's destructor calls
// StopCallbacks() first thing, so that no callback reaches it half destroyed.

#include "devices/AnswerFence.h"
#include "devices/CGroupAllocation.h"
#include "devices/CGroupInfo.h"
#include "devices/ChangeGroupValueHelper.h"
#include "devices/DUID.h"
#include "devices/DeviceLink.h"
#include "devices/GroupInfoGui.h"
#include "devices/GroupTableEntry.h"
#include "devices/HandlerHost.h"
#include "devices/HandlerMaxCtrl.h"
#include "devices/HandlerState.h"
#include "devices/HandlerUi.h"
#include "devices/LevelLimiterCalc.h"
#include "devices/OBJECT2.h"
#include "devices/PendingKeys.h"
#include "foundation/CoWork.h"
#include "foundation/DeviceInfo.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Connection states: the first argument of ChangeDeviceState.
enum CDS : int {
    CDS_CONNECTED = 1,
    CDS_CONNECTIONLOST = 2,
    CDS_RECONNECTED = 3,
    CDS_ANSWERSCOMPLETE = 4,
    CDS_RECONNECT = 5,
    CDS_RELOAD = 6,
    CDS_DISCONNECT = 7,
    CDS_LOADPRESET = 8,
    CDS_LOADOUTPRESET = 9,
    CDS_PARAMDIRTY = 10,
    CDS_ONLINE = 11,
    CDS_PHYSICALDEVICE = 12,
    CDS_PUSH = 13,
};

// Drop-list, array and numeric controls as the handler reaches them through
// the dispatcher's subscriber sets; the control objects implement these.
class HandlerDropList {
public:
    virtual ~HandlerDropList() = default;
    virtual int GetData() const = 0;
    virtual void ClearList() = 0;
    virtual void AddEntry(int key, const std::string& text) = 0;
    // keep: set the value without announcing it as a change.
    virtual void SetData(int value, bool keep) = 0;
};
class HandlerArrayCtrl {
public:
    virtual ~HandlerArrayCtrl() = default;
    virtual void SetCell(int row, int column, const std::string& text) = 0;
    virtual void SetCellPair(int a, int b) = 0;
};

// What the daisy-chain scan of the main window collects of each device. The
// handler fills the six mode values, the device id, the serial and the name;
// the flag and the three further ints belong to the scan.
struct ModeRecord {
    int values[6] = {0, 0, 0, 0, 0, 0};
    bool flag = false;
    int devId = 0;
    int serial = 0;
    int extra1 = 0;
    int extra2 = 0;
    int extra3 = 0;
    std::string name;
};

class CDeviceHandler : public CDispatchObject0,
                       public CDispatchObject<int>,
                       public CDispatchObject<char>,
                       public CDispatchObject<float>,
                       public LevelValueAccess {
public:
    // Flag bits (devices/HandlerState.h says what each means).
    static constexpr uint32_t FLAG_ONLINE = HandlerState::ONLINE;
    static constexpr uint32_t FLAG_IN_SYNC = HandlerState::IN_SYNC;
    static constexpr uint32_t FLAG_VIRTUAL = HandlerState::VIRTUAL;
    static constexpr uint32_t FLAG_SYSTEM_MEMBER = HandlerState::SYSTEM_MEMBER;

    // Time-outs of the fence after stores and preset loads, and the pause
    // before a speaker assignment that the device needs to take it.
    static constexpr int STORE_WAIT_MS = 3000;
    static constexpr int SPEAKER_PAUSE_MS = 120;

    CDeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main);
    ~CDeviceHandler() override;
    CDeviceHandler(const CDeviceHandler&) = delete;
    // For a process that ends right after: the handler stops as its
    // destruction stops it (its link stopped and killed, its jobs finished,
    // its time callback and posted work dropped) and nothing of it runs
    // again, but its memory stays for the system to take back. GUI thread.
    void StopForProcessEnd();
    CDeviceHandler& operator=(const CDeviceHandler&) = delete;

    // --- identity and state ---------------------------------------------
    int GetDevId() const { return info_.DevId; }
    const DeviceInfo& GetInfo() const { return info_; }
    uint32_t GetFlags() const { return flags_.load(); }
    void SetFlagBits(uint32_t bits, bool on);
    bool IsRealDevice() const override { return !(flags_.load() & FLAG_VIRTUAL); }
    bool IsConnected() const { return link_->GetState() == DeviceLink::CONNECTED; }
    int GetConState() const { return link_->GetState(); }
    DeviceLink& GetLink() { return *link_; }
    CDispatchBase* GetDispatcherBase() const { return dispatcher_; }
    // A copy of a device's live list (null without a dispatcher or list).
    std::unique_ptr<ObjectList> CopyObjectList(int devId) const
    {
        return dispatcher_ ? dispatcher_->CopyObjectList(static_cast<uint32_t>(devId)) : nullptr;
    }
    bool HasViewControl() const;

    // --- virtual operations ------------------------------------------------
    virtual void RefreshChannelNames(int x);
    virtual void Shutdown(bool removeFromTree);
    virtual int GetExtraUnitCount() const;
    virtual bool HasSpeakerSupport() const
    {
        std::lock_guard<std::mutex> lock(speakerLock_);
        return speakerSupport_;
    }
    virtual int GetPresetCount() const { return 0; }
    virtual int GetSpeakerCount() const { return 0; }
    virtual int GetInputCount() const { return 0; }
    virtual int GetOutputCount() const { return 4; }
    virtual int ChangeDeviceState(int state, int arg) = 0;
    virtual int SetDeviceState(int state, int arg) { return ChangeDeviceState(state, arg); }
    virtual void SetStateFlag(int flag, bool on);
    virtual void SetMuteAll(bool on) = 0;
    virtual int SetStandby(bool on);
    virtual int CControl(int cmd, int a, int b);
    virtual int SendWrite(int cls, int obj, const std::vector<char>& bytes);
    virtual int SendWriteFloat(int cls, int obj, const std::vector<float>& values);
    virtual int SendWrite(int cls, int obj, const std::vector<int>& values);
    virtual int SendWriteI32(int cls, int obj, int value) override;
    // PublishStoredParameters, then SendStoreCommand.
    virtual int StoreParameters();
    // The first half of a store: the view parameters and the group tables
    // into the model, and so to the device (GUI thread: it reaches controls).
    void PublishStoredParameters();
    // The second half: the store command (5, 12) and the wait for its answer
    // (up to STORE_WAIT_MS); any thread. The result of Wait.
    int SendStoreCommand();
    // The same store command with its fence read sent but not waited for, so
    // that one thread can wait for many devices' answers together.
    struct PendingWait;
    PendingWait StartStoreCommand();
    // The switches a connect sequence sets ((10,9) flash-write enable, (10,15)
    // output enable, (18,1) standby), written as the model holds them: once
    // the device has reported every value, as the device holds them, so a
    // device in standby or with its outputs off stays so.
    void WriteHeldSwitches(std::initializer_list<std::pair<int, int>> keys);
    // The device mode word; the base has none to write.
    virtual int SetDeviceMode(int) { return -1; }
    // 0 when the device holds a mode record, else -1.
    virtual int GetModeRecord(ModeRecord&) { return -1; }
    virtual int InitDevice(const std::string& name, bool send, bool third);
    virtual int SetDeviceTypeName(const std::string& text);
    virtual void BroadcastNotify(uint32_t macLow, uint32_t macHigh);
    virtual void BroadcastNotify(const std::string& macText);
    virtual int SetChannelLibraryName(int devId, int channel, int n);
    virtual void SetAuxList(const std::vector<int>& list) { auxList_ = list; }
    // Device ids this device stands for (the tile's information window lists them).
    virtual std::vector<int> CollectItems() const { return auxList_; }
    virtual void ObjectCallback(int value) = 0;
    virtual void UpdatePresetName(int value) = 0;
    virtual int LoadPreset(int n) = 0;
    virtual int Rename(int n) = 0;
    virtual int AssignSpeaker(int channel);
    // The 100 ms live-data tick (GUI thread): the values the device sent since
    // the last tick go to the controls, the family's live objects are asked
    // for when their period is up, and once a second a lost device may get a
    // reconnect attempt (ReconnectCheck).
    void PopulateLiveData();
    // What a family asks its device for on the tick: every `period` ticks,
    // these (class, object) pairs in order.
    struct LivePoll {
        int period = 1;
        std::vector<std::pair<int, int>> objects;
    };
    // The family's polls, in the order they are asked when due on one tick;
    // the base has none. The same list on every call.
    virtual const std::vector<LivePoll>& LivePolls() const;
    // Ticks left until poll i is due (its period before the first tick).
    int GetPollCountdown(size_t i) const;
    // Poll i came due: after its reads, or in their place while the device
    // is not connected.
    virtual void OnLivePoll(size_t i) { (void)i; }
    // The name the handler's log lines carry.
    virtual const char* ClassName() const { return "CDeviceHandler"; }
    // A change of one of the device's objects, as it reaches the handler: the
    // base writes a change the user made to the device when the family says
    // the device takes it (WritesUserChange); what else follows from the
    // change is the family's. Floats: the family's callback runs first, so
    // the values it derives are in place when the device hears of the change;
    // ints and texts are written first.
    void SendFloatObject(uint32_t devId, ObjectT<float>& object, uint32_t flags);
    void SendWrite(uint32_t devId, ObjectT<char>& object, uint32_t flags);
    virtual void DeviceObjectCallback(uint32_t devId, ObjectT<int>& object, uint32_t flags) = 0;
    virtual void FloatObjectCallback(uint32_t, ObjectT<float>&, uint32_t) {}
    virtual void TextObjectCallback(uint32_t, ObjectT<char>&, uint32_t) {}
    enum class ValueKind { Int, Float, Text };
    // Whether the device takes a change of (cls, obj) that the user made; the
    // base's answer: the device's own classes (below 1000), except the int
    // objects the device keeps to itself (class 20, the mutes and delays of
    // classes 22 and 24 below object 14).
    virtual bool WritesUserChange(ValueKind kind, int cls, int obj) const;
    virtual void UpdatePresetList(int x);
    virtual void UpdateSpeakerList(int x);
    virtual int GetOutputParams(int level, int c, bool half) const { return levels_.GetOutputParams(level, c, half); }
    virtual int GetInputParams(int value, int c, bool half) const { return levels_.GetInputParams(value, c, half); }
    virtual void CalcLimiterPower(int level, int c) { levels_.CalcLimiterPower(level, c); }
    virtual void UpdateLimiterObjects(int cls, int obj, int value, int flags, bool second)
    {
        levels_.UpdateLimiterObjects(cls, obj, value, flags, second);
    }
    virtual void RefreshPage(int kind, int channel) = 0;
    virtual int ReservedHook73(uint32_t, const std::vector<int>&) { return -1; }
    virtual int ReservedHook75(uint32_t, const std::vector<int>&) { return -1; }
    virtual int ReservedHook77(uint32_t, const std::vector<int>&) { return -1; }
    // Copy and paste of DSP blocks through the program-wide block clipboard.
    virtual int CopyBlock(uint32_t devId, int kind, int channel);
    virtual int PasteBlock(uint32_t devId, int kind, int channel);
    virtual void OnReadI32(int cls, int obj, const std::vector<int>& values) = 0;
    virtual void OnReadFloat(int cls, int obj, const std::vector<float>& values) = 0;
    virtual void OnReadChar(int cls, int obj, const std::vector<char>& bytes) = 0;
    virtual void OnError(int cls, int obj, int code) = 0;
    virtual void OnAck(int cls, int obj) = 0;
    virtual void OnConChange(int mode);
    virtual std::map<int, int> GetChannelSpeakers();
    // The speaker library: slot number -> name; empty for a device without one.
    virtual std::map<int, std::string> GetLibraryEntryName() const { return {}; }
    // Stores the output parameters of channel as speaker slot n under name
    // (the device keeps 16 bytes of it): 0, or -1 without a speaker library.
    virtual int WriteLibraryName(int channel, int n, const std::string& name)
    {
        (void)channel, (void)n, (void)name;
        return -1;
    }
    virtual int GetActualPreset();
    virtual int SetActualPreset(int n);
    virtual int GetChannelSpeaker(int channel);
    // Writes the device's group table (16, 10 + i) from its group records.
    virtual int StoreGroupTables() { return StoreGroupTable(); }
    // A group value change from the device view; no family applies one: -1.
    virtual int ChangeGroupValue(const DUID& id, const ChangeGroupValueHelper& change)
    {
        (void)id, (void)change;
        return -1;
    }
    // The keys of the family's mute objects: standby remembers their values and
    // leaving standby gives them back. A family without them is unmuted whole.
    virtual std::vector<uint32_t> GetMuteKeys() const { return {}; }

    // Dispatcher entries (write path).
    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;

    // --- non-virtual operations ------------------------------------------
    // Runs the job at once on the GUI thread, else posts it there; a posted
    // job is dropped when the handler is gone by then.
    void RunOnGuiThread(std::function<void()> job);
    void ReconnectThread();
    // The tick's once-a-second reconnect check: counts ticks and, every 10,
    // queues an attempt when automatic reconnect is on, the device is not
    // connected, no attempt runs and tries are left. Once the tries are spent
    // a device that was lost (not disconnected by the user) is still tried
    // every kSlowReconnectSeconds: a module that reboots after a firmware
    // update or a device switched off for a while comes back by itself.
    // True when an attempt was queued.
    bool ReconnectCheck(bool automaticReconnect);
    static constexpr int kSlowReconnectSeconds = 5;
    // Quick tries; a positive number also keeps the slow tries going after
    // them, 0 (the user's disconnect) ends every automatic attempt.
    void SetReconnectTries(int tries)
    {
        reconnectTries_ = tries;
        keepReconnecting_ = tries > 0;
        slowReconnectSeconds_ = 0;
    }
    // A device that the program took off itself (a firmware update uses a
    // connection of its own) is handed back to the automatic reconnect,
    // which brings it back once it answers again.
    void ReconnectWhenBack() { SetReconnectTries(host_ ? host_->GetMaxRetries() : 3); }
    int GetReconnectTries() const { return reconnectTries_.load(); }
    bool IsReconnectRunning() const { return reconnectRunning_.load(); }
    void SetReconnectRunning(bool on) { reconnectRunning_ = on; }
    void SetDeviceName(const std::string& name);
    // The record's connection and serial as the tile's edit dialog sets them (GUI thread).
    // Tells the host, which keeps the devices' addresses for other threads.
    void SetConnection(const ConnString& con);
    // The device was given another address (a confirmed address change): its
    // record, its tile and its next reconnect follow it there; a link that is
    // still up stays until it ends. -1 when ip is no address (GUI thread).
    int MoveToAddress(const std::string& ip);
    void SetSerial(int serial) { info_.Serial = serial; }
    DeviceTile* AddControl();
    DeviceTile* GetTile() const { return tile_.get(); }
    void Select(int devId);
    // The device menu's entries: each runs the tile's action of the same
    // entry; a device without a tile (a virtual one) asks the host for it.
    void EditObjectsFromMenu(int) { TileAction("Edit Objects"); }
    void ShowInfoFromMenu() { TileAction("Show Info"); }
    void ReconnectFromMenu() { TileAction("Reconnect"); }
    void DisconnectFromMenu() { TileAction("Disconnect"); }
    void ClearGroupParamFromMenu() { TileAction("Clear Group Param"); }
    void ReloadFromMenu() { TileAction("Reload"); }
    void RepushFromMenu() { TileAction("Repush"); }
    void RemoveFromMenu() { TileAction("Remove Device"); }
    // The File menu's entry: the import dialog itself, so that a device
    // without a tile (a virtual one) has it too.
    void ImportDeviceSetting() { LoadDeviceSettingDlg(); }
    void ExportDeviceSettingFromMenu() { TileAction("Export Device Setting"); }
    void ExportPresetFromMenu() { TileAction("Export Preset to File"); }
    void UpdateFirmwareFromMenu() { TileAction("Update Firmware"); }
    void EditConnection();
    // The answer to this device's last library store command: (status,
    // detail). Each device keeps its own, so stores into several devices at
    // once never take each other's answers.
    void SetStoreReply(int status, int detail);
    std::pair<int, int> GetStoreReply() const;
    void SetObjectMax(int id, int sid, int max);
    void LeaveSystem(int x, bool clearGroupParams);
    // Leaves the program's system and its groups without a word to the
    // device: a plan loaded in place of the running one changes the devices
    // only when the user sends it.
    void LeavePlan();
    // Answer fence: 1 answered, -2 timed out, -3 not connected, -1 another
    // wait of this device is running (a wait on the GUI thread serves events).
    int Wait(int timeoutMs);
    int GetWaitResult() const { return waitResult_.load(); }
    // A fence wait taken in steps: StartWait sends the fence read; result is
    // 0 while the answer is awaited, otherwise what Wait would return.
    struct PendingWait {
        uint64_t fence = 0;
        int result = 0;
    };
    PendingWait StartWait();
    // Ends a pending wait when its answer has come (1) or, with expired, when
    // it has not (-2); true once the wait is over.
    bool CheckWait(PendingWait& w, bool expired);
    // Waits out a pending wait (up to timeoutMs); its result.
    int FinishWait(PendingWait w, int timeoutMs);

    // Receive path: store a received value off the GUI thread and queue its key.
    // mode bit 0: force; bit 1: no sender (the handler hears it too).
    int DeviceData_Change(uint32_t key, const std::vector<int>& values, int mode);
    int DeviceData_Change(uint32_t key, int value, int mode);
    int DeviceData_Change(uint32_t key, const std::vector<float>& values, int mode);
    int DeviceData_Change(uint32_t key, const std::vector<char>& bytes, int mode);
    int DeviceData_Change(uint32_t key, const std::string& text, int mode);
    // The tick's first step: publish the queued keys to the controls, once each.
    void PublishPendingKeys();
    void QueueKey(uint32_t key) { pendingKeys_.Queue(key); }
    int GetPendingKeyCount() const { return pendingKeys_.GetCount(); }

    // Model setters for this device (skipSelf: the handler is the sender).
    int SetLocalValues(uint32_t key, const std::vector<int>& values, int flags, bool skipSelf);
    int SetLocalValueI32(uint32_t key, int value, int flags, bool skipSelf) override;
    int SetLocalFloats(uint32_t key, const std::vector<float>& values, int flags, bool skipSelf);
    int SetLocalChars(uint32_t key, const std::vector<char>& bytes, int flags, bool skipSelf);
    int SetLocalString(uint32_t key, const std::string& text, int flags, bool skipSelf);
    int SetDeviceValues(uint32_t devId, uint32_t key, const std::vector<int>& values, int flags, bool skipSelf);
    int SetDeviceValueI32(uint32_t devId, uint32_t key, int value, int flags, bool skipSelf);
    int SetDeviceString(uint32_t devId, uint32_t key, const std::string& text, int flags, bool skipSelf);

    // Other model operations.
    int DispatchObject(const ObjectO& obj);
    // A value the device stored earlier (a system file's element), set as a
    // received value is: taken as it stands, so a value that another one
    // usually derives (the amplifier voltage of its type) is not recomputed
    // over the stored one.
    int DispatchStoredObject(const ObjectO& obj);
    // After a stored list was dispatched: sets back, without this handler's
    // own reaction, each of the stored values that the reactions to the
    // others recomputed meanwhile (a limiter threshold from its level), so
    // a loaded system holds what was saved.
    void KeepStoredValues(const std::vector<const ObjectO*>& stored);
    // A planned device shows the preset its device ran (the stored preset of
    // the file's list) as its current and active preset.
    void ShowStoredPreset(const ObjectList& loaded);
    int ChangeCopyObject(uint32_t key, const ObjectList& list);
    int SendObject0(const ObjectO* obj, const ObjectList& list, int x);
    int GetObjectText(uint32_t devId, int cls, int obj, std::vector<char>& out) const;
    int GetObjectValueI32(uint32_t devId, int cls, int obj, int& out) const;
    int GetObjectValueFloat(uint32_t devId, int cls, int obj, float& out) const;
    int GetObjectValues(int cls, int obj, std::vector<int>& out) const;
    int GetObjectValueI32(int cls, int obj, int& out) const override;
    bool HasObject(int cls, int obj) const override;
    int GetChannelState(int channel);

    // Controls of this device subscribed to a key.
    void ChangeDropList(uint32_t key, const std::vector<std::pair<int, std::string>>& list, bool keep);
    // The flags word of a read publication: the device is asked for the value.
    static constexpr uint32_t READ_REQUEST = 1;
    // True when the change is a read publication; a real device is then read,
    // a planned one answers from the plan.
    bool ReadOnRequest(const ObjectO& object, uint32_t flags);
    void ChangeArrayCtrl(uint32_t key, int row, int column, const std::string& text);
    void ChangeArrayCtrl(uint32_t key, int a, int b);
    // Gives the drop lists and tables this handler filled to its controls
    // again: a screen built after the filling has controls that missed it.
    // GUI thread.
    void RefillControls();

    // Level operations (class 8).
    void UpdateLevelObjects(int cls, int obj, int value, int flags, int channelCount)
    {
        levels_.UpdateLevelObjects(cls, obj, value, flags, channelCount);
    }
    void ApplyAmpType(int c, int code) { levels_.ApplyAmpType(c, code); }
    void UpdateDeviceLevelDiff() { levels_.UpdateDeviceLevelDiff(); }
    void UpdateChannelLevelDiff(int c) { levels_.UpdateChannelLevelDiff(c); }
    void UpdateChannelLevelSum(int c) { levels_.UpdateChannelLevelSum(c); }

    // Speaker bookkeeping: changes of speaker-library members per output channel.
    // Network threads count while the GUI thread resets and reads, so readers
    // get a copy taken under the lock.
    std::vector<int> GetSpeakerChangeCounts() const
    {
        std::lock_guard<std::mutex> lock(speakerLock_);
        return speakerChanges_;
    }
    void ResetSpeakerChangeCount(int c)
    {
        std::lock_guard<std::mutex> lock(speakerLock_);
        if (c >= 0 && c < static_cast<int>(speakerChanges_.size()))
            speakerChanges_[static_cast<size_t>(c)] = 0;
    }
    bool IsStandby() const { return standby_.load(); }
    int GetNotifyCountdown() const { return notifyCountdown_.load(); }
    void SetNotifyCountdown(int ms) { notifyCountdown_ = ms; }
    int GetHighlightCountdown() const { return highlightCountdown_; }

    // Members the families share.
    bool removePending = false;
    int tickCounter = 0;
    int presetSlot = 0;
    int presetAux = 0;
    std::vector<char> auxVector;
    std::atomic<int> errorCount{0};
    std::atomic<int> ackCount{0};
    std::atomic<int> reconnectCount{0};
    bool channelNamesReady = false;
    int deviceMode = 0;

    // --- files, menus, system element, groups and libraries --------------
    // The program's dialogs, access levels and default libraries; without it
    // every file operation answers -1 and the menus are empty.
    void SetUi(HandlerUi* ui) { ui_ = ui; }
    HandlerUi* GetUi() const { return ui_; }

    // Single preset, device setting and speaker files. Results: 0 done, -1
    // cancelled or refused (a message box said why), -2 no device data, -3 the
    // file could not be written (a message box named it).
    virtual int StorePresetToDiskDlg();
    virtual int StoreDeviceSettingDlg();
    virtual int StoreSpeakerToDiskDlg(int channel);
    virtual int LoadPresetFromDiskDlg();
    virtual int LoadSpeakerFromDiskDlg(int channel);
    virtual int LoadDeviceSettingDlg();
    // Applies an imported list: 0, or -1 when it is another device type's.
    virtual int LoadOL(ObjectList& list);
    virtual void LoadSpeaker(int speaker, int channel);
    // Applies the speaker objects of a list (held under channel 0's numbers) to
    // one output channel; the number of objects sent.
    int ApplySpeakerToChannel(const ObjectList& speaker, int channel);

    // Device menu and library submenus.
    std::vector<HandlerMenuEntry> ShowMenue();
    virtual std::vector<HandlerMenuEntry> ShowPresetMenu();
    virtual std::vector<HandlerMenuEntry> ShowSpeakerMenu();
    virtual std::vector<HandlerMenuEntry> ShowSpeakerExportMenu() { return {}; }
    // The line-array families' export entries of the device menu.
    virtual std::vector<HandlerMenuEntry> ExportGlcSetting() { return {}; }
    void ImportPresetFromMenu() { TileAction("Import Preset from File"); }
    void SpeakerManagerFromMenu();
    std::vector<HandlerMenuEntry> ExportSpeakerFromMenu() { return ShowSpeakerExportMenu(); }
    // The speaker-file chooser keeps its folder between uses.
    std::filesystem::path speakerFolder;

    // Per-object export reports (log lines only).
    int ExportPresetTest(const ObjectO& obj, bool kept) const;
    int ExportSettingTest(const ObjectO& obj, bool kept) const;
    int ExportSpeakerTest(const ObjectO& obj, bool kept) const;
    int ExportSystemTest(const ObjectO& obj, bool kept) const;
    int ExportMergingTest(const ObjectO& obj, int preset, bool option) const;

    // System element, merge and groups. A device's element carries its
    // system parameters, its preset values and the objects marked for
    // grouping (the group table and the group slots): without the last a
    // loaded system could not rebuild the groups of its devices. Live
    // controls marked autosave (standby) are part of the show as well: a
    // merge that left them out would bring the show back in another state.
    static constexpr uint32_t SYSTEM_OBJECTS = OF_SYSPARAM | OF_AUTOSAVE | OF_PRESET | 0x2000;
    virtual std::string ExportSystem();
    virtual int ParseSystemXML(const pugi::xml_node& device);
    virtual int MergeDevice(int virtualDevId);
    // What a family's merge does with one object of the stored device, once
    // the stored preset (if any) has been loaded: MERGE_SKIP passes it over,
    // MERGE_KEEP leaves the device's own value, MERGE_COPY writes the stored
    // one. The preset values of a system file are copied whether or not a
    // preset is loaded first: they are what the user had set on the page
    // when the system was stored, and the preset load alone would bring back
    // the device's library copy of that preset, losing every change made
    // since. The outputs' loudspeaker processing (speaker-library members)
    // is copied too: the page showed it and the user may have changed it, so
    // reloading the speakers from the device's library would lose the show.
    enum MergeAction { MERGE_SKIP = -1, MERGE_KEEP = 0, MERGE_COPY = 1 };
    static MergeAction MergeActionFor(const ObjectO& o, int lastPreset, bool special);
    // Whether a merge loads the stored preset first: only onto a device that
    // runs another one. A device already on it holds that preset's slot, and
    // the stored values follow; loading it again is a write nobody asked for.
    bool NeedsStoredPresetLoad(int storedPreset);
    // The outputs' loudspeaker settings are as stored (a merge copied them):
    // nothing is left to keep in the speaker library.
    void ForgetSpeakerChanges();
    virtual int DoGroup(uint32_t devId, int mode, int c, uint32_t flags);
    virtual int ClearGroupParam(int x);
    virtual bool HasGroupAssignments();
    bool HasGroupTable();
    std::vector<int> GetGroupList();
    // The device's groups from its group table: with build, the table is
    // taken into the device's group records (ImportVerifyInfoTable), each
    // group it names is shown in the device view ("Group1CH", which has the
    // system make it) and every member channel joins it. Without build the
    // records and slots are only forgotten; nothing is written to the device.
    // 0, or -1 when the device claims more table entries than it may hold.
    int BuildGroupsFromTable(bool build);
    // The block copier with the device type's copy table.
    CP2 cp2;

    // --- device groups ------------------------------------------------------
    // The group slots of the device's inputs and its group records; every
    // group operation runs on the GUI thread.
    int InitGroupSlots(int channels, int slotCount, int capacity, int bands);
    // Index of the record of the group; -1 for the empty id, -2 when absent.
    int FindGroup(const DUID& id) const;
    // Joins a group the device is not in yet on the channels of the mask;
    // the record's index when already in it. 0, -1 no free record, -2 a
    // channel cannot take the group (nothing joined then).
    int GAddAndSubscribe(const DUID& id, const std::string& name, std::uint32_t mask, std::uint32_t flags);
    // Adds or removes one channel of a group the device is in (slot -1: the
    // first free one). 0, -2 refused, or the code of FindGroup.
    int GSubscribe(const DUID& id, int channel, bool subscribe, int slot);
    int LeaveGroup(const DUID& id);
    int SetGroupName(const DUID& id, const std::string& name);
    // Kinds 1-3: group values 1 to 3; 5-8: band P0, P2, P3, P1 of the group
    // band. The record's index, or -1.
    int SetGroupValue(const DUID& id, int kind, int band, int value);
    // Stores a whole table entry of the group as (16, 10 + record). 0; -1 when
    // the group is absent or the entry is not 30 ints with a valid sum.
    virtual int SetGroupEntry(const DUID& id, const std::vector<int>& values);
    // Per channel: 2 holds the group, 1 has a free slot, 0 has none. 0, or
    // -10 / -11 for a record whose mode this device cannot group.
    int GetChannelGroupStates(const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states) const;
    int ClearGroups(bool resetDevice);
    // Rebuilds records and slots from the device's objects and adds its table
    // entries to the set. 0, or -1 when the device claims over 100 entries.
    int ImportVerifyInfoTable(GroupTableSet& set);
    int UpdateGroupValuesFromTable();
    int StoreGroupTable();
    const CGroupAllocation& GetGroupAllocation() const { return groupAllocation_; }
    const std::vector<CGroupInfo>& GetGroupInfos() const { return groupInfos_; }
    bool IsInAnyGroup() const;
    // The band objects (mode, frequency, gain, Q) of the band slots that the
    // device's groups hold.
    std::vector<uint32_t> GroupHeldBandKeys() const;
    // Takes over the group slots and records of another handler (a merge).
    void CopyGroupMemberships(const CDeviceHandler& other);
    // The preset a stored system ran, InternalObject::PRESET of an offline device's list,
    // or 0. When it names one, the list's current preset (5, 10) becomes that
    // preset: a merge sends (5, 10) after loading the stored preset, and the
    // offline device's own (5, 10) is not part of the system file (it reads 0),
    // which would leave the real device on no preset.
    static int TakeStoredPreset(ObjectList& list);

    // Library transfers.
    virtual int LoadPresetLibraryFromFileToDSPDlg();
    virtual void StorePresetLibraryFromDSPToFileDlg();
    virtual int LoadSpeakerLibraryFromFileToDSPDlg();
    virtual void StoreSpeakerLibraryFromDSPToFileDlg();
    virtual int ReadPresetLibraryFromDevice(DeviceObjectMap& library);
    virtual int ReadSpeakerLibraryFromDevice(DeviceObjectMap& library);
    int DumpLibraryToDevice(int slot, const ObjectList& entry, bool speaker);
    void GetPresetNameFromLibrary();
    void GetSpeakerNameFromLibrary();
    void ApplyLibraryPreset(int n);
    // ---- A whole library into the device: the steps the import dialog and
    // the updater share. Any thread; model writes made off the GUI thread
    // skip the object subscribers and queue their keys for it.
    struct LibraryEntrySteps {
        // After the name object says "empty", before standby: the entry count.
        std::function<void(int count)> started;
        std::function<void(int entry)> storing; // before entry i is stored
        std::function<void(int entry)> stored;  // entry i was stored
        int pauseMs = 0;                        // after each stored entry
    };
    // The name object ((9, 9) presets, (9, 6) speakers) := text as 16 bytes
    // with the fill flag and no sender, so the handler writes it to the device.
    void WriteLibraryName(bool speaker, const std::string& text);
    // The name a library gives the device: its title (14 characters at most)
    // and its version read as a number, in two digits at least.
    static std::string LibraryNumberedName(const DeviceObjectMap& library);
    // "empty" into the name object, standby on, then every entry in stored
    // order with DumpLibraryToDevice (the slot from each entry). 0 when every
    // entry was stored, else the failing result with *failedEntry its index;
    // the device stays in standby either way.
    int StoreLibraryEntries(const DeviceObjectMap& library, bool speaker, const LibraryEntrySteps& steps,
                            int* failedEntry = nullptr);
    // A state change raised from any thread runs on the GUI thread (the
    // families touch their controls there); a worker waits for it, bounded.
    void ChangeDeviceStateOnGui(int state, int arg);
    // The device's flash-write enable (10, 9) as the program knows it (0, as
    // connecting writes it, when unknown), and the same set in the device and
    // the model. Each slot of a transfer raises it for the device's store; a
    // transfer ends with it as it found it, so the device is not left open to
    // flash writes nobody meant.
    int GetFlashWriteEnable() const;
    void SetFlashWriteEnable(int value);
    // ---- end whole library
    // The device's library folder: Products/<model text> (the one products
    // folder of the installation), the model text made safe to be one name
    // component; empty when it cannot be.
    std::filesystem::path GetLibraryFolder() const;
    // Runs a long transfer (a whole library) as a job of the handler's
    // transfer worker; on the GUI thread its events are served meanwhile, so
    // the progress window stays painted. The job's result, or -1 without
    // running it while another transfer of this device runs.
    int RunTransfer(const std::function<int()>& job);
    bool IsTransferRunning() const { return transferBusy_.load(); }
    // Time-out of the answer to a library store command (scaled down by tests).
    int storeAnswerTimeoutMs = 6000;
    // Pauses around library stores (scaled down by tests).
    int libraryPauseScale = 1;

protected:
    // The walk of a system element that every family shares: conninfo is
    // passed over, any other tag outside a head and any head entry that is not
    // an objectlist goes to `skip` (which logs it in the family's words), and
    // each objectlist to `readList`; a non-zero answer of readList ends the
    // walk with it, 0 when all were read.
    static int WalkSystemElement(const pugi::xml_node& device, const std::function<void(const pugi::xml_node&)>& skip,
                                 const std::function<int(const pugi::xml_node&)>& readList);
    // The system element read into a copy of the device's list, whose stored
    // values then go to the model and the device; logs carry logName (the
    // class whose element it is).
    int ReadSystemElement(const pugi::xml_node& device, const std::string& logName);
    // The "conninfo" child of the device's system element: where the device
    // was reached and its serial number, which a virtual device read from
    // the file keeps so that a merge can find its real device by them.
    // Empty for a device with neither.
    std::string ConnInfoElement() const;
    // Lets no link callback or dispatcher notification start any more, waits
    // for those in flight, kills the link and finishes the handler's jobs. Idempotent; every family's
    // destructor calls it first.
    void StopCallbacks();
    void SetSpeakerSupport(bool on, int outputs);
    HandlerHost* Host() const { return host_; }
    // Queues the reconnect attempt on the handler's own job group.
    void QueueReconnect();
    // A change the user makes on the page of a device that is away is
    // shown as the device's value; it is a promise, kept when the device
    // is back: the families call this on reconnecting, before they ask the
    // device for its values, so the page ends on what the device holds.
    void SendOfflineEdits();

    DeviceInfo info_;

private:
    void TileAction(const std::string& entry)
    {
        if (tile_)
            tile_->RunAction(entry);
        else if (host_)
            host_->RunTileAction(GetDevId(), entry);
    }
    void BindLink();
    void HighlightTick();
    void RemoveFromModel();
    int StoreFromReceive(uint32_t key, int mode, uint32_t baseFlags,
                         const std::function<int(CDispatchBase&, uint32_t, const uint32_t*, uint32_t,
                                                 CDispatchObject0*)>& set);
    uint32_t SetterFlags(uint32_t key, int flags);
    int DispatchWithFlags(const ObjectO& obj, int setFlags);
    void CountSpeakerChange(const ObjectO& object, uint32_t flags);
    // Notes a change of the user's: while the link is up as one whose write
    // may be handed back (true), while the device is away as an edit kept
    // for its return.
    bool NoteOfflineEdit(const ObjectO& object, uint32_t flags);
    void QueueOfflineEdit(const ObjectO& object);
    // After the writes of a change noted on the live link (live).
    void KeepIfLinkWent(const ObjectO& object, bool live);
    // The writes a lost link never sent: those of the user's edits join the
    // edits kept for the device's return, ahead of any made since.
    void KeepUnsentWrites(const std::vector<ASPEntryCopy>& writes);
    // Whether a value the program works out from an edit made while the device
    // was away goes to the device with the edit (a limiter level the device
    // takes from the program); a family that works them out again itself
    // says no.
    virtual bool SendsDerivedOfflineEdits() const { return true; }

    CDispatchBase* dispatcher_;
    HandlerHost* host_;
    std::unique_ptr<DeviceTile> tile_;
    std::atomic<uint32_t> flags_{FLAG_VIRTUAL | FLAG_SYSTEM_MEMBER};
    std::atomic<int> waitResult_{0};
    std::atomic<bool> waitBusy_{false};
    AnswerFence fence_;
    std::unique_ptr<DeviceLink> link_;
    std::shared_ptr<SubscriberLife> linkLife_;
    std::shared_ptr<int> alive_;
    std::atomic<int> reconnectTries_{0};
    std::atomic<bool> reconnectRunning_{false};
    std::atomic<bool> keepReconnecting_{false};
    std::atomic<int> slowReconnectSeconds_{0};
    // The user's changes made while the device was away, each with the value
    // the user gave it, in the order made; sent when it is back
    // (SendOfflineEdits). Held apart from the page's copy: a value the program
    // derives later (a beam's element results) may move that copy, but is no
    // edit of the user's.
    struct OfflineEdit {
        uint32_t key = 0;
        int cls = 0, obj = 0;
        std::vector<int> ints;
        std::vector<float> floats;
        std::vector<char> text;
        int kind = 0; // 0 numbers, 1 floats, 2 text
        // Taken back from a lost link: already in the form the family wrote
        // it, so it goes to the link as it is.
        bool asWritten = false;
    };
    std::mutex offlineEditsLock_;
    std::vector<OfflineEdit> offlineEdits_;
    // The objects the user changed while the link was up, since it was last
    // lost: the writes of these that a lost link hands back unsent are the
    // user's and are kept; the program's own (a beam's element results, the
    // connect sequence's) are worked out or read again on the return. Each
    // with the fence read behind the load request whose report was still on
    // its way when the change was made (0: none): until that fence is
    // answered, what the device reports of the object was taken before it
    // heard of the change (ReportPredatesEdit). That holds for the values
    // worked out from a change too, which are not kept.
    struct LiveEdit {
        uint64_t load = 0;
        bool keep = false;
    };
    std::unordered_map<uint32_t, LiveEdit> liveEdits_;
    // The fence read sent behind the latest request for a report of values
    // (CControl 1, 4 and 6).
    std::atomic<uint64_t> loadFence_{0};
    // Asks the device to report values, (1, obj) := 1, and sends the fence
    // read behind it; the write's result.
    int RequestReport(int obj);
    // Fence reads are numbered in the order they go out, from any thread.
    std::mutex fenceSendLock_;
    // A fence read (0, 1000) sent: its number, 0 when it could not be sent.
    uint64_t SendFence();
    // A received value of the key was sent by the device before it took a
    // change the user made since: the answer to a load request that the
    // change overtook. Later reports (a push, a poll, a read) are taken.
    bool ReportPredatesEdit(uint32_t key);
    std::atomic<bool> everOnline_{false};
    PendingKeys pendingKeys_;
    std::mutex commandLock_;
    std::atomic<int> notifyCountdown_{0};
    int highlightCountdown_ = 0;
    // Ticks left of each of the family's polls (GUI thread).
    std::vector<int> pollCountdowns_;
    void SendUserChange(ObjectT<int>& object, uint32_t flags);
    // Whether a change of (5, 10) is the user's choice of a preset (a page's
    // preset list), not a value received, copied back or set by the handler.
    static bool IsPresetChoice(const ObjectT<int>& object, uint32_t flags);
    std::atomic<bool> standby_{false};
    std::vector<std::pair<uint32_t, std::vector<int>>> muteBeforeStandby_;
    // Guards speakerSupport_ and speakerChanges_; nothing is called under it.
    mutable std::mutex speakerLock_;
    bool speakerSupport_ = false;
    std::vector<int> speakerChanges_;
    std::vector<int> auxList_;
    // What the drop lists and tables of this device were last filled with,
    // by key (GUI thread only): a table's size, then its cells in order.
    struct DropListFill {
        std::vector<std::pair<int, std::string>> list;
        bool keep = false;
    };
    struct TableFill {
        bool sized = false;
        int a = 0, b = 0;
        std::map<std::pair<int, int>, std::string> cells;
    };
    std::map<uint32_t, DropListFill> dropListFills_;
    std::map<uint32_t, TableFill> tableFills_;
    LevelLimiterCalc levels_;
    bool stopped_ = false;
    bool connectedAtStop_ = false;
    MyCoWork::CoWork jobs_;
    // Transfers have a worker of their own: a reconnect attempt queued while
    // one runs is not held up behind it.
    MyCoWork::CoWork transferJobs_;
    std::atomic<bool> transferBusy_{false};
    // Written on transport threads, polled by the store's wait.
    mutable std::mutex storeReplyLock_;
    int storeStatus_ = 0;
    int storeDetail_ = 0;
    HandlerUi* ui_ = nullptr;
    // The group operations' steps.
    int JoinChannel(int record, int channel, int slot);
    void ReleaseChannel(const DUID& id, int channel);
    void WriteGroupIdWords(std::uint32_t key, const DUID& id, int flags);
    CGroupAllocation groupAllocation_;
    std::vector<CGroupInfo> groupInfos_;
};
