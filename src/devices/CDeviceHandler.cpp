#include "devices/CDeviceHandler.h"

#include "devices/GuiLocalLoop.h"
#include "devices/HandlerText.h"
#include "devices/IntObjectRoute.h"
#include "devices/MuteStates.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "model/DispatchFlags.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"
#include "model/ValueConversions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr uint16_t CLS_SPEAKERS = 61006;
constexpr uint32_t MARK_SPKLIB = 0x400; // flag-word bit of speaker-library members

using ObjectKey::Key;

using HandlerText::Str;

// Device names travel as 16-byte blocks.
std::vector<char> NameBlock(const std::string& name)
{
    return StringToChars(name, 16);
}

// Four bytes per int, the first byte in the low byte; a partial last int is
// zero-filled.
std::vector<int> PackBytes(const std::vector<char>& bytes)
{
    std::vector<int> ints((bytes.size() + 3) / 4, 0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint32_t b = static_cast<uint8_t>(bytes[i]);
        ints[i / 4] = static_cast<int>(static_cast<uint32_t>(ints[i / 4]) | (b << (8 * (i % 4))));
    }
    return ints;
}

using HandlerText::UpToZero;

// The device-tree row that is highlighted, program-wide (-1 none).
int g_highlightRow = -1;

// Keeps a link callback counted while it runs, so that StopCallbacks can wait for it.
class CallbackScope {
public:
    explicit CallbackScope(const std::weak_ptr<SubscriberLife>& life) : life_(life.lock())
    {
        entered_ = life_ && life_->Enter();
    }
    ~CallbackScope()
    {
        if (entered_)
            life_->Leave();
    }
    explicit operator bool() const { return entered_; }

private:
    std::shared_ptr<SubscriberLife> life_;
    bool entered_ = false;
};

} // namespace

CDeviceHandler::CDeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main)
    : CDispatchObject<int>(this), CDispatchObject<char>(this), CDispatchObject<float>(this), info_(info),
      dispatcher_(dispatcher), host_(main), link_(main->CreateLink()), linkLife_(std::make_shared<SubscriberLife>()),
      alive_(std::make_shared<int>(0)), levels_(*this)
{
    BindLink();
}

CDeviceHandler::~CDeviceHandler()
{
    StopCallbacks();
    if (connectedAtStop_)
        LogAt(LOG_WARNING, "CDeviceHandler::~CDeviceHandler: ERROR still connected");
    KillTimeCallback(this);
    tile_.reset();
    RemoveFromModel();
    alive_.reset();
}

void CDeviceHandler::StopForProcessEnd()
{
    StopCallbacks();
    KillTimeCallback(this);
    alive_.reset();
}

void CDeviceHandler::BindLink()
{
    DeviceLink::Callbacks cb;
    std::weak_ptr<SubscriberLife> life = linkLife_;
    CDeviceHandler* self = this;
    cb.conChange = [life, self](int mode) {
        if (CallbackScope s{life}) {
            // Fence reads sent on a lost link are never answered. The news of
            // a new link comes after the link is up, so a fence read may
            // already be on its way over it: that one is still answered.
            if (mode != DeviceLink::CON_CONNECTED) {
                self->fence_.ResetLink();
                // The lost link has handed back what it never sent; edits
                // from now on are kept as made while the device is away.
                std::lock_guard<std::mutex> lock(self->offlineEditsLock_);
                self->liveEdits_.clear();
            }
            self->OnConChange(mode);
        }
    };
    cb.i32 = [life, self](int c, int o, const std::vector<int>& v) {
        if (CallbackScope s{life})
            self->OnReadI32(c, o, v);
    };
    cb.floats = [life, self](int c, int o, const std::vector<float>& v) {
        if (CallbackScope s{life})
            self->OnReadFloat(c, o, v);
    };
    cb.chars = [life, self](int c, int o, const std::vector<char>& v) {
        if (CallbackScope s{life})
            self->OnReadChar(c, o, v);
    };
    cb.error = [life, self](int c, int o, int code) {
        if (CallbackScope s{life}) {
            // The fence behind a load request is the handler's own: no wait
            // of the family's is waiting for its answer.
            if (c == 0 && o == 1000) {
                const uint64_t n = self->fence_.Answer();
                if (n != 0 && n == self->loadFence_.load())
                    return;
            }
            self->OnError(c, o, code);
        }
    };
    cb.ack = [life, self](int c, int o) {
        if (CallbackScope s{life})
            self->OnAck(c, o);
    };
    cb.unsent = [life, self](const std::vector<ASPEntryCopy>& writes) {
        if (CallbackScope s{life})
            self->KeepUnsentWrites(writes);
    };
    link_->Bind(std::move(cb));
}

void CDeviceHandler::StopCallbacks()
{
    if (stopped_)
        return;
    stopped_ = true;
    StopDispatch();
    // A link still up is stopped at once, before anything of the handler goes.
    connectedAtStop_ = link_->GetState() == DeviceLink::CONNECTED;
    if (connectedAtStop_)
        link_->Stop(true);
    linkLife_->Stop();
    transferJobs_.Finish();
    jobs_.Finish();
    link_->Kill();
}

void CDeviceHandler::RemoveFromModel()
{
    if (host_) {
        // The screens go first, while still inside their page and cell: a
        // page that lets its screen go takes it out of the window, and each
        // such move walks every control of the window, so closing many
        // devices one after another took time by the square of their count.
        host_->RemoveDeviceScreens(GetDevId());
        host_->RemoveDeviceTab(GetDevId());
    }
    if (IsAttached())
        UnregisterAll();
    subscriptions.clear();
    if (dispatcher_) {
        dispatcher_->RemoveDeviceSubscriptions(static_cast<uint32_t>(GetDevId()));
        dispatcher_->RemoveObjectList(static_cast<uint32_t>(GetDevId()));
    }
}

void CDeviceHandler::SetFlagBits(uint32_t bits, bool on)
{
    if (on && (bits & FLAG_ONLINE))
        everOnline_ = true;
    if (on)
        flags_.fetch_or(bits);
    else
        flags_.fetch_and(~bits);
}

bool CDeviceHandler::HasViewControl() const
{
    return host_ && host_->HasViewItem(GetDevId());
}

void CDeviceHandler::SetSpeakerSupport(bool on, int outputs)
{
    std::lock_guard<std::mutex> lock(speakerLock_);
    speakerSupport_ = on;
    speakerChanges_.assign(on ? static_cast<size_t>(std::max(outputs, 0)) : 0, 0);
}

// --- virtual operations with base behaviour ---------------------------------

void CDeviceHandler::RefreshChannelNames(int)
{
    channelNamesReady = true;
    if (IsRealDevice())
        return;
    for (int c = 0; c < GetOutputCount(); ++c) {
        int n = 0;
        if (GetObjectValueI32(5, 100 + c, n) == 0 && n > 0)
            SetChannelLibraryName(static_cast<uint32_t>(GetDevId()), c, n);
    }
}

void CDeviceHandler::Shutdown(bool removeFromTree)
{
    if (removeFromTree) {
        KillTimeCallback(this);
        if (host_)
            host_->RemoveTreeNode(GetDevId());
    }
    tile_.reset();
    // The link goes quiet before the device's lists go, so that no value
    // received late is stored for a device that no longer exists.
    StopCallbacks();
    RemoveFromModel();
}

int CDeviceHandler::GetExtraUnitCount() const
{
    return info_.ChainPos >= 2 ? info_.ChainPos - 1 : 0;
}

void CDeviceHandler::SetStateFlag(int flag, bool on)
{
    if (flag == 1)
        SetFlagBits(FLAG_ONLINE, on);
    else if (flag == 2)
        SetFlagBits(FLAG_IN_SYNC, on);
    RunOnGuiThread([this] {
        if (tile_)
            tile_->Refresh();
    });
}

int CDeviceHandler::SetStandby(bool on)
{
    const bool was = standby_.exchange(on);
    const std::vector<uint32_t> muteKeys = GetMuteKeys();
    if (on) {
        // Entering standby twice must not take the standby mutes for the user's.
        if (!was)
            muteBeforeStandby_ = ReadMuteStates(*this);
        SetMuteAll(true);
    } else if (!muteKeys.empty() && was) {
        // Leaving standby gives back the mutes the user had set, not "all unmuted".
        RestoreMuteStates(*this, muteBeforeStandby_);
        muteBeforeStandby_.clear();
    } else {
        SetMuteAll(false);
    }
    SendWriteI32(18, 1, on ? 1 : 0);
    return SendWriteI32(10, 15, on ? 0 : 1);
}

int CDeviceHandler::CControl(int cmd, int, int)
{
    std::lock_guard<std::mutex> g(commandLock_);
    auto negativeOrZero = [](int r) { return r < 0 ? r : 0; };
    switch (cmd) {
    case 1:
        // "Load everything" that never reached the device is not reported as done.
        if (!IsConnected())
            return -3;
        return negativeOrZero(RequestReport(100));
    case 2:
        return negativeOrZero(link_->Stop(false));
    case 3:
        return negativeOrZero(link_->Reconnect());
    case 4:
        return negativeOrZero(RequestReport(101));
    case 5:
        return negativeOrZero(SendWriteI32(1, 102, 1));
    case 6:
        return negativeOrZero(RequestReport(103));
    default:
        LogAt(LOG_DEBUG,
              "CDeviceHandler::CControl: NOT SUPPORTED COMMAND devid=" + Str(GetDevId()) + " message=" + Str(cmd));
        return -1;
    }
}

int CDeviceHandler::RequestReport(int obj)
{
    const int r = SendWriteI32(1, obj, 1);
    // The device answers with the report of the values asked for (every one,
    // the preset's after a recall, the speakers' after a load); the fence
    // answered behind it says that the report has all arrived.
    if (r >= 0 && IsConnected())
        if (const uint64_t n = SendFence())
            loadFence_ = n;
    return r;
}

int CDeviceHandler::SendWrite(int cls, int obj, const std::vector<char>& bytes)
{
    if (IsRealDevice() && !IsConnected()) {
        LogAt(LOG_DEBUG, "CDeviceHandler::SendWrite<char>: " + info_.Con.GetText() + " OBJ(" + Str(cls) + "," +
                             Str(obj) + ") Warning not connected");
        return 0;
    }
    if (cls == 9 || (cls >= 100 && cls <= 103 && obj >= 0 && obj <= 9))
        return link_->WriteInts(cls, obj, PackBytes(bytes), false);
    LogAt(LOG_INFO, "CDeviceHandler::SendWrite<char>: " + info_.Con.GetText() + " OBJ(" + Str(cls) + "," + Str(obj) +
                        ") IGNORING");
    return link_->WriteString(cls, obj, UpToZero(bytes), false);
}

int CDeviceHandler::SendWriteFloat(int cls, int obj, const std::vector<float>& values)
{
    if (!IsConnected())
        return 0;
    return link_->WriteFloats(cls, obj, values, false);
}

int CDeviceHandler::SendWrite(int cls, int obj, const std::vector<int>& values)
{
    if (cls == 5 && obj >= 14 && obj <= 21)
        PauseKeepingGuiAlive(SPEAKER_PAUSE_MS);
    if (!IsConnected())
        return 0;
    return link_->WriteInts(cls, obj, values, false);
}

int CDeviceHandler::SendWriteI32(int cls, int obj, int value)
{
    if (!IsConnected())
        return 0;
    if (cls == 5 && obj >= 14 && obj <= 21)
        PauseKeepingGuiAlive(SPEAKER_PAUSE_MS);
    return link_->WriteInts(cls, obj, std::vector<int>{value}, false);
}

int CDeviceHandler::StoreParameters()
{
    PublishStoredParameters();
    return SendStoreCommand();
}

void CDeviceHandler::PublishStoredParameters()
{
    if (host_) {
        const std::vector<int> params = host_->GetViewGuiParams(GetDevId());
        SetLocalValues(Key(16, 1), params, 0, false);
    }
    StoreGroupTables();
}

int CDeviceHandler::SendStoreCommand()
{
    return FinishWait(StartStoreCommand(), STORE_WAIT_MS);
}

CDeviceHandler::PendingWait CDeviceHandler::StartStoreCommand()
{
    SendWriteI32(5, 12, 0);
    return StartWait();
}

void CDeviceHandler::WriteHeldSwitches(std::initializer_list<std::pair<int, int>> keys)
{
    for (auto [cls, obj] : keys) {
        int v = 0;
        if (GetObjectValueI32(cls, obj, v) == 0)
            link_->WriteInts(cls, obj, std::vector<int>{v}, false);
    }
}

int CDeviceHandler::InitDevice(const std::string& name, bool send, bool)
{
    SetDeviceName(name);
    const std::vector<char> block = NameBlock(name);
    const bool gui = IsGuiThread();
    const uint32_t skip = gui ? 0 : DF_SKIP_OBJECT;
    const uint32_t devId = static_cast<uint32_t>(GetDevId());
    const uint32_t nameKey = Key(9, 8), copyKey = InternalObject::Key(InternalObject::NAME_COPY);
    if (dispatcher_) {
        if (send) {
            const uint32_t f = DF_FORCE | skip;
            dispatcher_->SetValue<char>(devId, &nameKey, block, f, nullptr);
            dispatcher_->SetValue<char>(devId, &copyKey, block, f, this);
        } else {
            dispatcher_->SetValue<char>(devId, &nameKey, block, skip, this);
            dispatcher_->SetValue<char>(devId, &copyKey, block, skip, this);
        }
    }
    if (!gui) {
        QueueKey(nameKey);
        QueueKey(copyKey);
    }
    return 0;
}

int CDeviceHandler::SetDeviceTypeName(const std::string& text)
{
    const bool gui = IsGuiThread();
    const int skip = gui ? 0 : DF_SKIP_OBJECT;
    const uint32_t devId = static_cast<uint32_t>(GetDevId());
    const uint32_t typeKey = Key(9, 7), storeKey = Key(5, 12);
    if (!dispatcher_)
        return 0;
    dispatcher_->SetValue<char>(devId, &typeKey, NameBlock(text), DF_FILL | DF_FORCE | skip, nullptr);
    dispatcher_->SetValue<int>(devId, &storeKey, std::vector<int>{0}, DF_FORCE | skip, nullptr);
    return 0;
}

void CDeviceHandler::BroadcastNotify(uint32_t macLow, uint32_t macHigh)
{
    if (!IsGuiThread() || !IsRealDevice())
        return;
    uint64_t mine = 0;
    if (info_.Con.bytes.size() == 6)
        for (uint8_t b : info_.Con.bytes)
            mine = (mine << 8) | b;
    const uint64_t announced = (static_cast<uint64_t>(macHigh & 0xFFFF) << 32) | macLow;
    if (announced != mine)
        return;
    LogAt(LOG_DEBUG, "CDeviceHandler::BroadcastNotify: 1");
    notifyCountdown_ = 2000;
    SetLocalValueI32(Key(60000, 255), 1, DF_STORE_ONLY, false);

    if (!host_)
        return;
    const int row = host_->FindTreeRow(GetDevId());
    if (row < 0 || host_->IsRemoveAllRunning() || host_->IsClosing() || !host_->IsTreeRowValid(row))
        return;
    if (highlightCountdown_ == 0) {
        host_->SetTreeRowHighlight(row, true);
        g_highlightRow = row;
        highlightCountdown_ = 2000;
        std::weak_ptr<int> alive = alive_;
        SetTimeCallback(
            500,
            [this, alive] {
                if (alive.lock())
                    HighlightTick();
            },
            this);
    } else if (row == g_highlightRow) {
        highlightCountdown_ = 2000;
    }
}

void CDeviceHandler::HighlightTick()
{
    const int row = g_highlightRow;
    if (row < 0 || host_->IsRemoveAllRunning() || host_->IsClosing()) {
        KillTimeCallback(this);
        return;
    }
    if (!host_->IsTreeRowValid(row))
        return;
    highlightCountdown_ = std::min(highlightCountdown_, 20000);
    if (highlightCountdown_ <= 0)
        return;
    highlightCountdown_ -= 500;
    if (highlightCountdown_ > 0) {
        std::weak_ptr<int> alive = alive_;
        SetTimeCallback(
            500,
            [this, alive] {
                if (alive.lock())
                    HighlightTick();
            },
            this);
        return;
    }
    host_->SetTreeRowHighlight(row, false);
    highlightCountdown_ = 0;
    SetLocalValueI32(Key(60000, 255), 0, DF_STORE_ONLY, false);
}

void CDeviceHandler::BroadcastNotify(const std::string& macText)
{
    if (!IsGuiThread() || !IsRealDevice())
        return;
    std::string mine;
    const auto& b = info_.Con.bytes;
    if (b.size() == 6) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
        mine = buf;
    }
    if (macText != mine)
        return;
    LogAt(LOG_DEBUG, "CDeviceHandler::BroadcastNotify: 1");
    notifyCountdown_ = 2000;
    SetLocalValueI32(Key(60000, 255), 1, DF_STORE_ONLY, false);
}

int CDeviceHandler::SetChannelLibraryName(int devId, int channel, int n)
{
    if (n < 1 || n > GetPresetCount() + GetSpeakerCount())
        return 0;
    std::vector<char> text;
    if (GetObjectText(static_cast<uint32_t>(devId), 9, n + 9, text) != 0 || UpToZero(text).empty())
        return 0;
    const uint32_t key = Key(CLS_SPEAKERS, 100 + channel);
    if (IsGuiThread()) {
        if (dispatcher_)
            dispatcher_->SetValue<char>(static_cast<uint32_t>(devId), &key, text, 0, this);
    } else {
        DeviceData_Change(key, text, 1);
    }
    return 0;
}

int CDeviceHandler::AssignSpeaker(int channel)
{
    int n = 0;
    GetObjectValueI32(CLS_SPEAKERS, 10 + channel, n);
    SetLocalValueI32(Key(5, 14 + channel), n, DF_STORE_ONLY, false);
    SendWriteI32(5, 14 + channel, n);
    {
        std::lock_guard<std::mutex> lock(speakerLock_);
        if (speakerSupport_ && channel >= 0 && channel < static_cast<int>(speakerChanges_.size()))
            speakerChanges_[static_cast<size_t>(channel)] = 0;
    }
    if (IsRealDevice())
        CControl(6, 0, 0);
    else
        SetLocalValueI32(Key(5, 100 + channel), n, DF_STORE_ONLY, false);
    return 0;
}

void CDeviceHandler::UpdatePresetList(int)
{
    std::vector<std::pair<int, std::string>> list;
    if (!IsRealDevice())
        list.emplace_back(0, "-----------");
    for (int n = 1; n <= GetPresetCount(); ++n) {
        std::vector<char> text;
        GetObjectText(static_cast<uint32_t>(GetDevId()), 9, n + 9, text);
        list.emplace_back(n, Str(n) + ":" + ObjectCharsToString(text));
    }
    ChangeDropList(InternalObject::Key(InternalObject::PRESET_CHOSEN), list, true);
}

void CDeviceHandler::UpdateSpeakerList(int)
{
    const int p = GetPresetCount();
    std::vector<std::pair<int, std::string>> list;
    for (int j = 0; j < GetSpeakerCount(); ++j) {
        std::vector<char> text;
        GetObjectText(static_cast<uint32_t>(GetDevId()), 9, p + 10 + j, text);
        list.emplace_back(p + 1 + j, Str(p + 1 + j) + ":" + ObjectCharsToString(text));
    }
    if (list.empty())
        return;
    for (int c = 0; c < GetOutputCount(); ++c) {
        ChangeDropList(Key(CLS_SPEAKERS, 10 + c), list, true);
        ChangeDropList(Key(5, 14 + c), list, false);
        ChangeDropList(Key(5, 100 + c), list, false);
    }
}

void CDeviceHandler::OnConChange(int mode)
{
    if (mode == DeviceLink::CON_CONNECTED) {
        LogAt(LOG_DEBUG, "CDeviceHandler::OnConChange: Connect" + info_.Con.GetText());
        SetFlagBits(FLAG_ONLINE, true);
        RunOnGuiThread([this] { SetDeviceState(CDS_RECONNECTED, 0); });
    } else if (mode == DeviceLink::CON_LOST) {
        LogAt(LOG_DEBUG, "CDeviceHandler::OnConChange: DisConnect " + info_.Con.GetText());
        SetFlagBits(FLAG_ONLINE, false);
        RunOnGuiThread([this] { SetDeviceState(CDS_CONNECTIONLOST, 0); });
    } else {
        LogAt(LOG_DEBUG, "CDeviceHandler::OnConChange: unknown mode=" + Str(mode));
    }
}

std::map<int, int> CDeviceHandler::GetChannelSpeakers()
{
    std::map<int, int> m;
    for (int c = 0; c < GetOutputCount(); ++c)
        m[c] = GetChannelSpeaker(c);
    return m;
}

int CDeviceHandler::GetActualPreset()
{
    int v = 0;
    GetObjectValueI32(5, 10, v);
    return v;
}

int CDeviceHandler::SetActualPreset(int n)
{
    // Also from the updater's worker threads: the families' state change runs on the GUI thread.
    ChangeDeviceStateOnGui(CDS_LOADPRESET, n);
    CControl(4, 0, 0);
    const int r = Wait(STORE_WAIT_MS);
    if (r < 0)
        LogAt(LOG_WARNING, "CDeviceHandler::SetActualPreset: Error on Exporting Timeout: Initial Preset:" + Str(n));
    return r;
}

int CDeviceHandler::GetChannelSpeaker(int channel)
{
    int v = 0;
    GetObjectValueI32(5, 14 + channel, v);
    return v;
}

int CDeviceHandler::GetChannelState(int channel)
{
    int v = 0;
    GetObjectValueI32(CLS_SPEAKERS, 10 + channel, v);
    return v;
}

// --- write path ----------------------------------------------------------

void CDeviceHandler::CountSpeakerChange(const ObjectO& object, uint32_t flags)
{
    // A stored show copied back is no edit of the speaker's settings.
    if (flags & (DF_STORE_ONLY | DF_RECEIVED | DF_STORED))
        return;
    if (!(object.GetFlagWord() & MARK_SPKLIB))
        return;
    const size_t ch = object.ch;
    std::lock_guard<std::mutex> lock(speakerLock_);
    if (speakerSupport_ && ch < speakerChanges_.size())
        ++speakerChanges_[ch];
}

bool CDeviceHandler::NoteOfflineEdit(const ObjectO& object, uint32_t flags)
{
    if (flags & (DF_STORE_ONLY | DF_RECEIVED))
        return false;
    if (object.id >= 1000 || !object.IsWriteable() || !IsRealDevice())
        return false;
    // A value the family works out from the user's edit, and works out again
    // when the device is back, is no edit to keep.
    const bool workedOutAgain = (flags & DF_DERIVED) && !SendsDerivedOfflineEdits();
    if (IsConnected()) {
        // Its write may still wait in the link's batch when the link is lost,
        // and the device's report that a load request asked for before may
        // still be on its way: the write goes after that request, so what
        // the report says of the object is older than the change (also of a
        // value worked out from it).
        const uint64_t load = loadFence_.load();
        const uint64_t during = fence_.IsOutstanding(load) ? load : 0;
        std::lock_guard<std::mutex> lock(offlineEditsLock_);
        if (workedOutAgain) {
            if (during != 0)
                liveEdits_[object.GetKey()].load = during;
            return false;
        }
        liveEdits_[object.GetKey()] = LiveEdit{during, true};
        return true;
    }
    // Before the device was first heard, the page shows no value of it yet.
    if (workedOutAgain || !everOnline_.load())
        return false;
    QueueOfflineEdit(object);
    return false;
}

bool CDeviceHandler::ReportPredatesEdit(uint32_t key)
{
    // Answers come in order: with the latest load's report complete, every
    // earlier one is too. Most values arrive so.
    if (!fence_.IsOutstanding(loadFence_.load()))
        return false;
    std::lock_guard<std::mutex> lock(offlineEditsLock_);
    const auto it = liveEdits_.find(key);
    return it != liveEdits_.end() && fence_.IsOutstanding(it->second.load);
}

void CDeviceHandler::KeepIfLinkWent(const ObjectO& object, bool live)
{
    // The link went between the edit and its write, which it then refused:
    // nothing hands that write back. Should the write have left after all,
    // the device gets the same value once more when it is back.
    if (live && !IsConnected())
        QueueOfflineEdit(object);
}

void CDeviceHandler::QueueOfflineEdit(const ObjectO& object)
{
    OfflineEdit edit;
    edit.key = object.GetKey();
    edit.cls = object.id;
    edit.obj = object.sid;
    if (auto* i = dynamic_cast<const ObjectT<int>*>(&object)) {
        edit.ints = i->data;
    } else if (auto* f = dynamic_cast<const ObjectT<float>*>(&object)) {
        edit.floats = f->data;
        edit.kind = 1;
    } else if (auto* c = dynamic_cast<const ObjectT<char>*>(&object)) {
        edit.text = c->data;
        edit.kind = 2;
    } else {
        return;
    }
    std::lock_guard<std::mutex> lock(offlineEditsLock_);
    // The last of several changes of one value counts, sent where it was made.
    auto same = std::find_if(offlineEdits_.begin(), offlineEdits_.end(),
                             [&](const OfflineEdit& e) { return e.key == edit.key; });
    if (same != offlineEdits_.end())
        offlineEdits_.erase(same);
    offlineEdits_.push_back(std::move(edit));
}

void CDeviceHandler::KeepUnsentWrites(const std::vector<ASPEntryCopy>& writes)
{
    std::vector<OfflineEdit> kept;
    std::lock_guard<std::mutex> lock(offlineEditsLock_);
    for (const ASPEntryCopy& w : writes) {
        const ASPPacket e = w.Entry();
        OfflineEdit edit;
        edit.cls = e.GetClass();
        edit.obj = e.GetObject();
        edit.key = Key(edit.cls, edit.obj);
        edit.asWritten = true;
        const auto live = liveEdits_.find(edit.key);
        if (live == liveEdits_.end() || !live->second.keep)
            continue;
        const int n = e.GetCount();
        switch (e.GetType()) {
        case ASP_TYPE_INT:
            for (int i = 0; i < n; ++i)
                edit.ints.push_back(e.GetInt(i));
            break;
        case ASP_TYPE_FLOAT:
            edit.kind = 1;
            for (int i = 0; i < n; ++i)
                edit.floats.push_back(e.GetFloat(i));
            break;
        case ASP_TYPE_BYTE:
            edit.kind = 2;
            edit.text.assign(e.GetData(), e.GetData() + e.GetLength());
            break;
        default:
            continue;
        }
        // An edit made since the loss is newer; of two writes of one object
        // in the batch the later counts.
        const bool newer = std::any_of(offlineEdits_.begin(), offlineEdits_.end(),
                                       [&](const OfflineEdit& o) { return o.key == edit.key; });
        if (newer)
            continue;
        std::erase_if(kept, [&](const OfflineEdit& o) { return o.key == edit.key; });
        LogAt(LOG_INFO, "CDeviceHandler::KeepUnsentWrites: devid=" + Str(GetDevId()) + " Obj=(" + Str(edit.cls) + "," +
                            Str(edit.obj) + ")");
        kept.push_back(std::move(edit));
    }
    // Made before any edit of the time away: they go first.
    offlineEdits_.insert(offlineEdits_.begin(), std::make_move_iterator(kept.begin()),
                         std::make_move_iterator(kept.end()));
}

void CDeviceHandler::SendOfflineEdits()
{
    std::vector<OfflineEdit> edits;
    {
        std::lock_guard<std::mutex> lock(offlineEditsLock_);
        edits.swap(offlineEdits_);
    }
    for (const OfflineEdit& e : edits) {
        const int cls = e.cls, obj = e.obj;
        LogAt(LOG_INFO, "CDeviceHandler::SendOfflineEdits: devid=" + Str(GetDevId()) + " Obj=(" + Str(cls) + "," +
                            Str(obj) + ")");
        if (e.asWritten) {
            if (e.kind == 2)
                link_->WriteString(cls, obj, e.text, false);
            else if (e.kind == 1)
                link_->WriteFloats(cls, obj, e.floats, false);
            else
                link_->WriteInts(cls, obj, e.ints, false);
            continue;
        }
        // Written as the user left it, not as the page shows it now.
        if (e.kind == 2)
            SendWrite(cls, obj, e.text);
        else if (e.kind == 1)
            SendWriteFloat(cls, obj, e.floats);
        else
            SendWrite(cls, obj, e.ints);
    }
}

void CDeviceHandler::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    if (ReadOnRequest(object, flags))
        return;
    const bool live = NoteOfflineEdit(object, flags);
    CountSpeakerChange(object, flags);
    const int cls = object.id, obj = object.sid;
    const int v = object.GetCount() > 0 ? object.data[0] : 0;
    if (cls == 5 && obj >= 14 && obj <= 21)
        SetChannelLibraryName(static_cast<int>(devId), obj - 14, v);
    else if (cls == 5 && obj >= 100 && obj <= 117)
        SetChannelLibraryName(static_cast<int>(devId), obj - 100, v);

    const IntObjectRoute route = RouteIntObject(cls, obj);
    switch (route.action) {
    case IntAction::NONE:
        break;
    case IntAction::OBJECT_CALLBACK:
        ObjectCallback(v);
        break;
    case IntAction::UPDATE_PRESET_NAME:
        UpdatePresetName(v);
        break;
    case IntAction::STORE_PARAMETERS:
        StoreParameters();
        break;
    case IntAction::LOAD_PRESET:
        LoadPreset(route.arg);
        break;
    case IntAction::RENAME:
        Rename(route.arg);
        break;
    case IntAction::HOOK73:
        ReservedHook73(devId, object.data);
        break;
    case IntAction::HOOK75:
        ReservedHook75(devId, object.data);
        break;
    case IntAction::HOOK77:
        ReservedHook77(devId, object.data);
        break;
    case IntAction::REFRESH_PAGE:
        RefreshPage(route.kind, route.arg);
        break;
    case IntAction::COPY_BLOCK:
        CopyBlock(devId, route.kind, route.arg);
        break;
    case IntAction::PASTE_BLOCK:
        PasteBlock(devId, route.kind, route.arg);
        break;
    case IntAction::ASSIGN_SPEAKER:
        AssignSpeaker(route.arg);
        break;
    case IntAction::SPEAKER_MANAGER:
        if (host_ && host_->IsDebugManufacturerAccess())
            host_->SpeakerManagerFill(static_cast<int>(devId), route.arg);
        break;
    }
    if (route.toFamily) {
        // A preset chosen on a page loads as one chosen from the device's
        // menu: the device reports nothing unasked, so a bare write would
        // leave the page showing what the earlier preset had set; it is asked
        // for what the preset holds (a virtual device takes it from the
        // library).
        if (IsPresetChoice(object, flags))
            LoadPreset(v);
        else
            SendUserChange(object, flags);
        DeviceObjectCallback(devId, object, flags);
    }
    KeepIfLinkWent(object, live);
}

bool CDeviceHandler::IsPresetChoice(const ObjectT<int>& object, uint32_t flags)
{
    return object.GetKey() == Key(5, 10) && object.GetCount() > 0 && object.data[0] >= 1 &&
           !(flags & (DF_STORE_ONLY | DF_STORED | DF_RECEIVED | DF_DERIVED));
}

bool CDeviceHandler::WritesUserChange(ValueKind kind, int cls, int obj) const
{
    if (cls >= 1000)
        return false;
    return kind != ValueKind::Int || !(cls == 20 || ((cls == 22 || cls == 24) && obj < 14));
}

void CDeviceHandler::SendUserChange(ObjectT<int>& object, uint32_t flags)
{
    if (!(flags & DF_STORE_ONLY) && WritesUserChange(ValueKind::Int, object.id, object.sid))
        SendWrite(object.id, object.sid, object.data);
    // (62001, 10) is the program's copy of the device's (7, 10): every change
    // of it is written there, whoever made it.
    if (!object.data.empty() && object.GetKey() == Key(62001, 10))
        SendWrite(7, 10, object.data);
}

void CDeviceHandler::SendWrite(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    if (!(flags & DF_STORE_ONLY) && WritesUserChange(ValueKind::Text, object.id, object.sid))
        SendWrite(object.id, object.sid, object.data);
    TextObjectCallback(devId, object, flags);
}

void CDeviceHandler::SendFloatObject(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    FloatObjectCallback(devId, object, flags);
    if (!(flags & DF_STORE_ONLY) && WritesUserChange(ValueKind::Float, object.id, object.sid))
        SendWriteFloat(object.id, object.sid, object.data);
}

void CDeviceHandler::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    if (ReadOnRequest(object, flags))
        return;
    const bool live = NoteOfflineEdit(object, flags);
    CountSpeakerChange(object, flags);
    const int cls = object.id, obj = object.sid;
    if (cls == 34) {
        if (object.GetCount() == 4 && !(flags & DF_STORE_ONLY))
            SendWriteI32(34, obj, PackBytes(object.data)[0]);
        KeepIfLinkWent(object, live);
        return;
    }
    if (cls == 9 && obj >= 10) {
        const int n = obj - 9;
        const std::string text = ObjectCharsToString(object.data);
        const int p = GetPresetCount();
        if (n <= p) {
            ChangeArrayCtrl(InternalObject::Key(InternalObject::PRESET_LIST), n - 1, 1, text);
            UpdatePresetList(1);
        } else if (n <= p + GetSpeakerCount()) {
            ChangeArrayCtrl(InternalObject::Key(InternalObject::SPEAKER_LIST), n - p - 1, 1, text);
            for (int c = 0; c < GetOutputCount(); ++c) {
                int entry = 0;
                if (GetObjectValueI32(5, 100 + c, entry) == 0 && entry == n)
                    SetChannelLibraryName(static_cast<int>(devId), c, n);
            }
        }
    }
    SendWrite(devId, object, flags);
    KeepIfLinkWent(object, live);
}

void CDeviceHandler::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    if (ReadOnRequest(object, flags))
        return;
    const bool live = NoteOfflineEdit(object, flags);
    CountSpeakerChange(object, flags);
    SendFloatObject(devId, object, flags);
    KeepIfLinkWent(object, live);
}

// --- GUI thread, reconnect -------------------------------------------------

void CDeviceHandler::RunOnGuiThread(std::function<void()> job)
{
    if (IsGuiThread()) {
        job();
        return;
    }
    std::weak_ptr<int> alive = alive_;
    PostToGui([alive, job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

void CDeviceHandler::QueueReconnect()
{
    reconnectRunning_ = true;
    jobs_.Do([this] { ReconnectThread(); });
}

const std::vector<CDeviceHandler::LivePoll>& CDeviceHandler::LivePolls() const
{
    static const std::vector<LivePoll> none;
    return none;
}

int CDeviceHandler::GetPollCountdown(size_t i) const
{
    if (i < pollCountdowns_.size())
        return pollCountdowns_[i];
    const auto& polls = LivePolls();
    return i < polls.size() ? polls[i].period : 0;
}

void CDeviceHandler::PopulateLiveData()
{
    PublishPendingKeys();
    const std::vector<LivePoll>& polls = LivePolls();
    if (pollCountdowns_.size() != polls.size()) {
        pollCountdowns_.clear();
        for (const LivePoll& p : polls)
            pollCountdowns_.push_back(p.period);
    }
    // A library update keeps the device busy: the polls wait for its end,
    // their countdowns standing still.
    if (!(host_ && host_->IsLibraryUpdateRunning())) {
        std::vector<size_t> due;
        for (size_t i = 0; i < polls.size(); ++i)
            if (--pollCountdowns_[i] <= 0) {
                pollCountdowns_[i] = polls[i].period;
                due.push_back(i);
            }
        for (size_t i : due) {
            if (IsConnected())
                for (const auto& [cls, obj] : polls[i].objects)
                    link_->Read(cls, obj, false);
            OnLivePoll(i);
        }
    }
    const int tries = GetReconnectTries();
    if (ReconnectCheck(host_ ? host_->IsAutomaticReconnect() : true))
        LogAt(LOG_INFO, std::string(ClassName()) + "::PopulateLiveData: Try to reconnect " + std::to_string(tries));
}

bool CDeviceHandler::ReconnectCheck(bool automaticReconnect)
{
    if (++tickCounter < 10)
        return false;
    tickCounter = 0;
    if (!automaticReconnect || IsConnected() || reconnectRunning_.load())
        return false;
    if (reconnectTries_.load() > 0) {
        --reconnectTries_;
        slowReconnectSeconds_ = 0;
    } else if (!keepReconnecting_.load() || ++slowReconnectSeconds_ < kSlowReconnectSeconds) {
        return false;
    } else {
        slowReconnectSeconds_ = 0;
    }
    ++reconnectCount;
    QueueReconnect();
    return true;
}

void CDeviceHandler::ReconnectThread()
{
    reconnectRunning_ = true;
    LogAt(LOG_INFO, "CDeviceHandler::ReconnectThread: Try to reconnect: " + info_.Con.GetText());
    const int r = CControl(3, 0, 0);
    if (r == 0) {
        LogAt(LOG_INFO, "CDeviceHandler::ReconnectThread: Reconnected: " + info_.Con.GetText());
        return;
    }
    reconnectRunning_ = false;
    LogAt(LOG_INFO, "KavroDeviceHandler::ReconnectThread: ERROR =" + Str(r) + " " + info_.Con.GetText());
}

void CDeviceHandler::SetDeviceName(const std::string& name)
{
    if (!name.empty() && !IsGuiThread()) {
        // The name object as it is when the GUI thread comes to it: a name
        // the user gave the device in between is newer than this one.
        RunOnGuiThread([this, name] {
            std::vector<char> held;
            const bool has = GetObjectText(static_cast<uint32_t>(GetDevId()), 9, 8, held) == 0;
            const std::string now = has ? ObjectCharsToString(held) : std::string();
            SetDeviceName(now.empty() ? name : now);
        });
        return;
    }
    info_.UserName = name;
    if (!name.empty() && host_)
        host_->SetDeviceTabTitle(GetDevId(), name);
    if (tile_)
        tile_->Refresh();
}

DeviceTile* CDeviceHandler::AddControl()
{
    if (tile_) {
        LogAt(LOG_NOTE, "CDeviceHandler::AddControl: ERROR already have control");
        return tile_.get();
    }
    if (host_)
        tile_ = host_->CreateTile(*this);
    SetFlagBits(FLAG_SYSTEM_MEMBER, false);
    return tile_.get();
}

void CDeviceHandler::Select(int devId)
{
    if (tile_)
        tile_->SetSelected(devId == GetDevId());
    if (host_)
        host_->UpdateViewItems({devId});
}

void CDeviceHandler::SetConnection(const ConnString& con)
{
    info_.Con = con;
    if (host_)
        host_->AddressChanged(GetDevId());
}

int CDeviceHandler::MoveToAddress(const std::string& ip)
{
    std::vector<int> octets;
    ConnString con = info_.Con;
    if (!ParseIP(ip, octets) || con.SetEthernet(octets) != 0)
        return -1;
    LogAt(LOG_INFO, "CDeviceHandler::MoveToAddress: " + info_.Con.GetText() + " -> " + con.GetText());
    link_->MoveTo(con.GetIP());
    SetConnection(con);
    if (tile_)
        tile_->Refresh();
    return 0;
}

void CDeviceHandler::EditConnection()
{
    if (host_)
        host_->OpenVirtualDeviceDialog(GetDevId());
}

void CDeviceHandler::SetStoreReply(int status, int detail)
{
    std::lock_guard<std::mutex> g(storeReplyLock_);
    storeStatus_ = status;
    storeDetail_ = detail;
}

std::pair<int, int> CDeviceHandler::GetStoreReply() const
{
    std::lock_guard<std::mutex> g(storeReplyLock_);
    return {storeStatus_, storeDetail_};
}

void CDeviceHandler::SetObjectMax(int id, int sid, int max)
{
    if (!dispatcher_)
        return;
    const uint32_t devId = static_cast<uint32_t>(GetDevId());
    const uint32_t key = Key(id, sid);
    if (ObjectList* l = dispatcher_->GetObjectList(devId)) {
        auto lock = dispatcher_->Lock();
        if (ObjectT<int>* o = l->FindT<int>(key))
            o->SetMax(max);
    }
    // Received limits arrive on transport threads; the controls take them on
    // the GUI thread.
    RunOnGuiThread([this, devId, key, max] {
        std::vector<HandlerMaxCtrl*> ctrls;
        dispatcher_->GetSubscribersOf<HandlerMaxCtrl>(devId, key, ctrls);
        for (HandlerMaxCtrl* c : ctrls)
            c->SetMax(max);
    });
}

void CDeviceHandler::LeaveSystem(int x, bool clearGroupParams)
{
    if (!IsRealDevice()) {
        Shutdown(x != 0);
        return;
    }
    SetFlagBits(FLAG_SYSTEM_MEMBER, false);
    // A device that was in no group and holds no group values has nothing of
    // a group to reset: its tables stay as the device holds them, not the
    // program's defaults.
    const bool inGroup = std::any_of(groupInfos_.begin(), groupInfos_.end(),
                                     [](const CGroupInfo& g) { return !g.IsFree(); });
    if (clearGroupParams && (inGroup || HasGroupAssignments()))
        ClearGroupParam(1);
    else
        ClearGroups(false);
}

void CDeviceHandler::LeavePlan()
{
    SetFlagBits(FLAG_SYSTEM_MEMBER, false);
    ClearGroups(false);
}

CDeviceHandler::PendingWait CDeviceHandler::StartWait()
{
    PendingWait w;
    if (!IsConnected()) {
        waitResult_ = w.result = -3;
        LogAt(LOG_NOTE, "CDeviceHandler::Wait: [" + Str(GetDevId()) + "] NotConnected");
        return w;
    }
    // A wait on the GUI thread serves events; one of them must not start a
    // second wait on the same device.
    if (waitBusy_.exchange(true)) {
        w.result = -1;
        return w;
    }
    waitResult_ = 0;
    w.fence = SendFence();
    if (w.fence == 0) {
        waitResult_ = w.result = -3;
        waitBusy_ = false;
    }
    return w;
}

uint64_t CDeviceHandler::SendFence()
{
    std::lock_guard<std::mutex> g(fenceSendLock_);
    const uint64_t n = fence_.Arm();
    if (link_->Read(0, 1000, false) == 0)
        return n;
    fence_.Disarm(n);
    return 0;
}

bool CDeviceHandler::CheckWait(PendingWait& w, bool expired)
{
    if (w.result != 0)
        return true;
    if (fence_.IsAnswered(w.fence))
        w.result = 1;
    else if (expired)
        w.result = -2;
    else
        return false;
    waitResult_ = w.result;
    waitBusy_ = false;
    return true;
}

int CDeviceHandler::Wait(int timeoutMs)
{
    return FinishWait(StartWait(), timeoutMs);
}

int CDeviceHandler::FinishWait(PendingWait w, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const bool gui = IsGuiThread();
    for (auto now = Clock::now(); !CheckWait(w, now >= end); now = Clock::now()) {
        const int left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count());
        if (gui)
            RunGuiLocalLoop(std::min(left, 10));
        else
            fence_.WaitAnswered(w.fence, std::min(left, 50));
    }
    return w.result;
}

// --- receive path and publication -------------------------------------------

int CDeviceHandler::StoreFromReceive(
    uint32_t key, int mode, uint32_t baseFlags,
    const std::function<int(CDispatchBase&, uint32_t, const uint32_t*, uint32_t, CDispatchObject0*)>& set)
{
    if (IsGuiThread())
        LogAt(LOG_NOTE, "CDeviceHandler::DeviceData_Change: Achtung Aufruf sollte nicht aus Mainthread sein");
    // Older than the user's change of the value, which the device holds.
    if (ReportPredatesEdit(key))
        return 0;
    uint32_t flags = baseFlags | (mode & 1 ? DF_FORCE : 0);
    CDispatchObject0* sender = (mode & 2) ? nullptr : this;
    int r = dispatcher_ ? set(*dispatcher_, static_cast<uint32_t>(GetDevId()), &key, flags, sender) : -1;
    QueueKey(key);
    return r;
}

namespace {
constexpr uint32_t RECEIVED_NUMBERS = DF_SKIP_OBJECT | DF_RECEIVED | DF_STORE_ONLY;
constexpr uint32_t RECEIVED_BYTES = DF_FILL | DF_SKIP_OBJECT | DF_RECEIVED | DF_DERIVED | DF_STORE_ONLY;
} // namespace

int CDeviceHandler::DeviceData_Change(uint32_t key, const std::vector<int>& values, int mode)
{
    return StoreFromReceive(key, mode, RECEIVED_NUMBERS,
                            [&](CDispatchBase& d, uint32_t dev, const uint32_t* k, uint32_t f, CDispatchObject0* s) {
                                return d.SetValue<int>(dev, k, values, f, s);
                            });
}

int CDeviceHandler::DeviceData_Change(uint32_t key, int value, int mode)
{
    return DeviceData_Change(key, std::vector<int>{value}, mode);
}

int CDeviceHandler::DeviceData_Change(uint32_t key, const std::vector<float>& values, int mode)
{
    return StoreFromReceive(key, mode, RECEIVED_NUMBERS,
                            [&](CDispatchBase& d, uint32_t dev, const uint32_t* k, uint32_t f, CDispatchObject0* s) {
                                return d.SetValue<float>(dev, k, values, f, s);
                            });
}

int CDeviceHandler::DeviceData_Change(uint32_t key, const std::vector<char>& bytes, int mode)
{
    return StoreFromReceive(key, mode, RECEIVED_BYTES,
                            [&](CDispatchBase& d, uint32_t dev, const uint32_t* k, uint32_t f, CDispatchObject0* s) {
                                return d.SetValue<char>(dev, k, bytes, f, s);
                            });
}

int CDeviceHandler::DeviceData_Change(uint32_t key, const std::string& text, int mode)
{
    return DeviceData_Change(key, std::vector<char>(text.begin(), text.end()), mode);
}

void CDeviceHandler::PublishPendingKeys()
{
    if (!dispatcher_)
        return;
    // Taken out under the lock, published outside it: the controls run here.
    const std::vector<uint32_t> keys = pendingKeys_.TakeAll();
    const uint32_t devId = static_cast<uint32_t>(GetDevId());
    for (uint32_t k : keys)
        dispatcher_->PublishObject(devId, &k, OM_KEEP, DF_OBJECT_ONLY | DF_NO_STORE | DF_STORE_ONLY, nullptr);
}

// --- model setters and accessors ---------------------------------------------

uint32_t CDeviceHandler::SetterFlags(uint32_t key, int flags)
{
    uint32_t f = static_cast<uint32_t>(flags);
    if (!IsGuiThread()) {
        QueueKey(key);
        f |= DF_SKIP_OBJECT;
    }
    return f;
}

int CDeviceHandler::SetLocalValues(uint32_t key, const std::vector<int>& values, int flags, bool skipSelf)
{
    return SetDeviceValues(static_cast<uint32_t>(GetDevId()), key, values, flags, skipSelf);
}

int CDeviceHandler::SetLocalValueI32(uint32_t key, int value, int flags, bool skipSelf)
{
    return SetDeviceValues(static_cast<uint32_t>(GetDevId()), key, std::vector<int>{value}, flags, skipSelf);
}

int CDeviceHandler::SetLocalFloats(uint32_t key, const std::vector<float>& values, int flags, bool skipSelf)
{
    if (!dispatcher_)
        return -1;
    return dispatcher_->SetValue<float>(static_cast<uint32_t>(GetDevId()), &key, values, SetterFlags(key, flags),
                                        skipSelf ? this : nullptr);
}

int CDeviceHandler::SetLocalChars(uint32_t key, const std::vector<char>& bytes, int flags, bool skipSelf)
{
    if (!dispatcher_)
        return -1;
    return dispatcher_->SetValue<char>(static_cast<uint32_t>(GetDevId()), &key, bytes, SetterFlags(key, flags),
                                       skipSelf ? this : nullptr);
}

int CDeviceHandler::SetLocalString(uint32_t key, const std::string& text, int flags, bool skipSelf)
{
    return SetDeviceString(static_cast<uint32_t>(GetDevId()), key, text, flags, skipSelf);
}

int CDeviceHandler::SetDeviceValues(uint32_t devId, uint32_t key, const std::vector<int>& values, int flags,
                                    bool skipSelf)
{
    if (!dispatcher_)
        return -1;
    return dispatcher_->SetValue<int>(devId, &key, values, SetterFlags(key, flags), skipSelf ? this : nullptr);
}

int CDeviceHandler::SetDeviceValueI32(uint32_t devId, uint32_t key, int value, int flags, bool skipSelf)
{
    return SetDeviceValues(devId, key, std::vector<int>{value}, flags, skipSelf);
}

int CDeviceHandler::SetDeviceString(uint32_t devId, uint32_t key, const std::string& text, int flags, bool skipSelf)
{
    if (!dispatcher_)
        return -1;
    return dispatcher_->SetValue<char>(devId, &key, std::vector<char>(text.begin(), text.end()),
                                       SetterFlags(key, flags), skipSelf ? this : nullptr);
}

int CDeviceHandler::DispatchObject(const ObjectO& obj)
{
    return DispatchWithFlags(obj, DF_FORCE);
}

int CDeviceHandler::DispatchStoredObject(const ObjectO& obj)
{
    return DispatchWithFlags(obj, DF_FORCE | DF_RECEIVED);
}

namespace {

// Whether the live object holds another value than the stored one.
template <class T> bool Differs(const ObjectO& stored, const ObjectO& live, bool& typed)
{
    auto* s = dynamic_cast<const ObjectT<T>*>(&stored);
    if (!s)
        return false;
    typed = true;
    auto* l = dynamic_cast<const ObjectT<T>*>(&live);
    return l && l->data != s->data;
}

template <class T>
void SetBack(CDispatchBase& d, uint32_t devId, const ObjectO& stored, uint32_t flags, CDispatchObject0* self)
{
    if (auto* s = dynamic_cast<const ObjectT<T>*>(&stored)) {
        const uint32_t key = stored.GetKey();
        d.SetValue<T>(devId, &key, s->data, flags, self);
    }
}

} // namespace

void CDeviceHandler::KeepStoredValues(const std::vector<const ObjectO*>& stored)
{
    if (!dispatcher_)
        return;
    const uint32_t devId = static_cast<uint32_t>(GetDevId());
    // Compared under one lock, set back after it: setting calls subscribers.
    std::vector<const ObjectO*> changed;
    if (const ObjectList* live = dispatcher_->GetObjectList(devId)) {
        auto g = dispatcher_->Lock();
        for (const ObjectO* o : stored) {
            const ObjectO* l = o && o->IsWriteable() ? live->Find(o->GetKey()) : nullptr;
            if (!l)
                continue;
            bool typed = false;
            if (Differs<int>(*o, *l, typed) || (!typed && Differs<float>(*o, *l, typed)) ||
                (!typed && Differs<char>(*o, *l, typed)))
                changed.push_back(o);
        }
    }
    CDispatchObject0* self = this;
    for (const ObjectO* o : changed) {
        // Not the handler's own change and not from the user: no family
        // sends it on or derives anything from it; the controls hear it.
        const uint32_t flags = SetterFlags(o->GetKey(), DF_FORCE | DF_LOCAL | DF_RECEIVED);
        SetBack<int>(*dispatcher_, devId, *o, flags, self);
        SetBack<float>(*dispatcher_, devId, *o, flags, self);
        SetBack<char>(*dispatcher_, devId, *o, flags, self);
    }
}

int CDeviceHandler::DispatchWithFlags(const ObjectO& obj, int setFlags)
{
    if (!obj.IsWriteable())
        return -1;
    const uint32_t devId = static_cast<uint32_t>(GetDevId());
    const uint32_t key = obj.GetKey();
    if (!dispatcher_)
        return -1;
    // A transfer job stores off the GUI thread: the controls hear it at the tick.
    const uint32_t flags = SetterFlags(key, setFlags);
    if (auto* i = dynamic_cast<const ObjectT<int>*>(&obj))
        return dispatcher_->SetValue<int>(devId, &key, i->data, flags, nullptr);
    if (auto* f = dynamic_cast<const ObjectT<float>*>(&obj))
        return dispatcher_->SetValue<float>(devId, &key, f->data, flags, nullptr);
    if (auto* c = dynamic_cast<const ObjectT<char>*>(&obj))
        return dispatcher_->SetValue<char>(devId, &key, c->data, flags, nullptr);
    return 0;
}

int CDeviceHandler::ChangeCopyObject(uint32_t key, const ObjectList& list)
{
    const ObjectO* o = list.Find(key);
    if (!o)
        return -2;
    const uint32_t devId = static_cast<uint32_t>(GetDevId());
    if (!dispatcher_)
        return -1;
    const uint32_t flags = SetterFlags(key, DF_FORCE | DF_STORED);
    if (auto* i = dynamic_cast<const ObjectT<int>*>(o))
        return dispatcher_->SetValue<int>(devId, &key, i->data, flags, nullptr);
    if (auto* f = dynamic_cast<const ObjectT<float>*>(o))
        return dispatcher_->SetValue<float>(devId, &key, f->data, flags, nullptr);
    if (auto* c = dynamic_cast<const ObjectT<char>*>(o))
        return dispatcher_->SetValue<char>(devId, &key, c->data, flags | DF_FILL, nullptr);
    LogAt(LOG_WARNING, "CDeviceHandler::ChangeCopyObject: ERROR unkown type devid=" + Str(GetDevId()) + " Object=(" +
                           Str(o->id) + "," + Str(o->sid) + ")");
    return -1;
}

int CDeviceHandler::SendObject0(const ObjectO* obj, const ObjectList& list, int)
{
    if (!obj || !obj->IsWriteable())
        return -1;
    const ObjectO* o = list.Find(obj->GetKey());
    if (!o)
        return -2;
    if (auto* i = dynamic_cast<const ObjectT<int>*>(o))
        return SendWrite(o->id, o->sid, i->data);
    if (auto* f = dynamic_cast<const ObjectT<float>*>(o))
        return SendWriteFloat(o->id, o->sid, f->data);
    if (dynamic_cast<const ObjectT<char>*>(o))
        return 0; // text objects go to the device through the family's own text writes
    LogAt(LOG_WARNING, "CDeviceHandler::SendObject0: unkown type for Obj(" + Str(o->id) + "," + Str(o->sid) +
                           ")=" + o->TypeName());
    return -1;
}

int CDeviceHandler::GetObjectText(uint32_t devId, int cls, int obj, std::vector<char>& out) const
{
    if (!dispatcher_ || !dispatcher_->GetValues<char>(devId, Key(cls, obj), out))
        return -1;
    return 0;
}

int CDeviceHandler::GetObjectValueI32(uint32_t devId, int cls, int obj, int& out) const
{
    std::vector<int> v;
    // An int object without elements holds no value to give.
    if (!dispatcher_ || !dispatcher_->GetValues<int>(devId, Key(cls, obj), v) || v.empty())
        return -1;
    out = v[0];
    return 0;
}

int CDeviceHandler::GetObjectValueFloat(uint32_t devId, int cls, int obj, float& out) const
{
    std::vector<float> v;
    if (!dispatcher_ || !dispatcher_->GetValues<float>(devId, Key(cls, obj), v) || v.empty())
        return -1;
    out = v[0];
    return 0;
}

int CDeviceHandler::GetObjectValues(int cls, int obj, std::vector<int>& out) const
{
    if (!dispatcher_ || !dispatcher_->GetValues<int>(static_cast<uint32_t>(GetDevId()), Key(cls, obj), out))
        return -1;
    return 0;
}

int CDeviceHandler::GetObjectValueI32(int cls, int obj, int& out) const
{
    return GetObjectValueI32(static_cast<uint32_t>(GetDevId()), cls, obj, out);
}

bool CDeviceHandler::HasObject(int cls, int obj) const
{
    return dispatcher_ && dispatcher_->CopyObject(static_cast<uint32_t>(GetDevId()), Key(cls, obj)) != nullptr;
}

// A read publication (mode 4 with the flags word 1, as the preset list and
// the loading job make it) asks for the device's value: it is no change, and
// writing the model's copy back would overwrite what the device holds.
bool CDeviceHandler::ReadOnRequest(const ObjectO& object, uint32_t flags)
{
    if (flags != READ_REQUEST)
        return false;
    if (IsRealDevice()) {
        if (link_)
            GetLink().Read(object.id, object.sid, true);
        return true;
    }
    // A planned device has no device to ask, and a control that waits for an
    // answer (the preset list's slots and names) would show its placeholders
    // for good: the values the plan holds answer, to the object's controls
    // only, as a received value is published, once the asking control is done.
    std::weak_ptr<int> alive = alive_;
    PostToGui([this, alive, key = object.GetKey()] {
        if (!alive.lock() || !dispatcher_)
            return;
        uint32_t k = key;
        dispatcher_->PublishObject(static_cast<uint32_t>(GetDevId()), &k, OM_KEEP,
                                   DF_OBJECT_ONLY | DF_NO_STORE | DF_STORE_ONLY, nullptr);
    });
    return true;
}

// --- controls ------------------------------------------------------------------

namespace {

// The list anew, the control's value kept where the list still has it.
void FillDropList(HandlerDropList& c, const std::vector<std::pair<int, std::string>>& list, bool keep)
{
    const int value = c.GetData();
    c.ClearList();
    for (const auto& [k, text] : list)
        c.AddEntry(k, text);
    c.SetData(value, keep);
}

} // namespace

// Controls are widgets: a change that a received value causes on a transport
// thread reaches them on the GUI thread. The subscribers are looked up there,
// so a control that went away in between is not touched.
void CDeviceHandler::ChangeDropList(uint32_t key, const std::vector<std::pair<int, std::string>>& list, bool keep)
{
    RunOnGuiThread([this, key, list, keep] {
        if (!dispatcher_)
            return;
        dropListFills_[key] = DropListFill{list, keep};
        std::vector<HandlerDropList*> ctrls;
        dispatcher_->GetSubscribersOf<HandlerDropList>(static_cast<uint32_t>(GetDevId()), key, ctrls);
        for (HandlerDropList* c : ctrls)
            FillDropList(*c, list, keep);
    });
}

void CDeviceHandler::ChangeArrayCtrl(uint32_t key, int row, int column, const std::string& text)
{
    RunOnGuiThread([this, key, row, column, text] {
        if (!dispatcher_)
            return;
        tableFills_[key].cells[{row, column}] = text;
        std::vector<HandlerArrayCtrl*> ctrls;
        dispatcher_->GetSubscribersOf<HandlerArrayCtrl>(static_cast<uint32_t>(GetDevId()), key, ctrls);
        for (HandlerArrayCtrl* c : ctrls)
            c->SetCell(row, column, text);
    });
}

void CDeviceHandler::ChangeArrayCtrl(uint32_t key, int a, int b)
{
    RunOnGuiThread([this, key, a, b] {
        if (!dispatcher_)
            return;
        // A new size starts the table afresh: the cells before it are gone.
        tableFills_[key] = TableFill{true, a, b, {}};
        std::vector<HandlerArrayCtrl*> ctrls;
        dispatcher_->GetSubscribersOf<HandlerArrayCtrl>(static_cast<uint32_t>(GetDevId()), key, ctrls);
        for (HandlerArrayCtrl* c : ctrls)
            c->SetCellPair(a, b);
    });
}

void CDeviceHandler::RefillControls()
{
    if (!dispatcher_)
        return;
    const auto devId = static_cast<uint32_t>(GetDevId());
    for (const auto& [key, fill] : dropListFills_) {
        std::vector<HandlerDropList*> ctrls;
        dispatcher_->GetSubscribersOf<HandlerDropList>(devId, key, ctrls);
        for (HandlerDropList* c : ctrls)
            FillDropList(*c, fill.list, fill.keep);
    }
    for (const auto& [key, fill] : tableFills_) {
        std::vector<HandlerArrayCtrl*> ctrls;
        dispatcher_->GetSubscribersOf<HandlerArrayCtrl>(devId, key, ctrls);
        for (HandlerArrayCtrl* c : ctrls) {
            if (fill.sized)
                c->SetCellPair(fill.a, fill.b);
            for (const auto& [at, text] : fill.cells)
                c->SetCell(at.first, at.second, text);
        }
    }
}
