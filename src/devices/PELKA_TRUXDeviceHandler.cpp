#include "devices/PELKA_TRUXDeviceHandler.h"

#include "devices/GlcConfiguration.h"
#include "devices/HandlerFlags.h"
#include "devices/HandlerText.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <utility>

namespace {

using ObjectKey::Key;

using HandlerText::Str;

const std::string kTruxName = "PELKA_TRUXDeviceHandler";

// Live values are polled by one handler at a time (GUI thread only).
int g_truxPollCountdown = 100;

constexpr int kTruxStoreOnly = HandlerFlags::NOT_USER;                        // 0x100
constexpr int NO_GAINS = HandlerFlags::RECEIVED;                              // 0x800: no gain recomputation
constexpr int SEND_DERIVED = HandlerFlags::DERIVED;                           // 0x400
constexpr int STORE_DERIVED = HandlerFlags::DERIVED | HandlerFlags::NOT_USER; // 0x500

// The element pitch of the column's boxes, metres.
constexpr float ELEMENT_PITCH = 0.1075f;

} // namespace

PELKA_TRUXDeviceHandler::PELKA_TRUXDeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main)
    : LineArrayHandler(info, dispatcher, main, kTruxName)
{
    BuildCopyTable(16, 16);
    SetDispatcher(dispatcher);
    Subscribe(static_cast<uint32_t>(GetDevId()), 0xFFFF, 0xFFFF);
    RegisterAll();
}

PELKA_TRUXDeviceHandler::~PELKA_TRUXDeviceHandler()
{
    StopCallbacks();
}

int PELKA_TRUXDeviceHandler::ColumnCount(int otherwise) const
{
    int t = otherwise;
    GetObjectValueI32(15, 21, t);
    return t;
}

// --- chain ----------------------------------------------------------------------------------

PELKA_TRUXDeviceHandler* PELKA_TRUXDeviceHandler::ColumnBeside(int step) const
{
    if (!laHost_ || info_.Con.kind != ConnString::ETHERNET)
        return nullptr;
    const uint32_t ip = info_.Con.ip;
    // No carry into the third number, as the controllers find their amplifiers:
    // a unit at x.y.z.255 has no partner after it.
    const int last = static_cast<int>(ip & 0xFF) + step;
    if (last < 0)
        return nullptr;
    const std::string text = "ETHER:" + Str(static_cast<int>(ip >> 24)) + "." +
                             Str(static_cast<int>((ip >> 16) & 0xFF)) + "." + Str(static_cast<int>((ip >> 8) & 0xFF)) +
                             "." + Str(last);
    CDeviceHandler* h = laHost_->FindDeviceByAddress(text);
    if (!h || h == this || !h->IsRealDevice())
        return nullptr;
    return dynamic_cast<PELKA_TRUXDeviceHandler*>(h);
}

bool PELKA_TRUXDeviceHandler::FindLinkedUnit()
{
    if (!IsGuiThread() || !IsRealDevice())
        return false;
    PELKA_TRUXDeviceHandler* head = nullptr;
    PELKA_TRUXDeviceHandler* second = nullptr;
    if (IsChainHead()) {
        head = this;
        second = ColumnBeside(1);
        if (second && second->GetInfo().ChainPos != 2)
            second = nullptr;
    } else if (info_.ChainPos == 2) {
        second = this;
        head = ColumnBeside(-1);
        if (head && !head->IsChainHead())
            head = nullptr;
    }
    if (!head || !second)
        return false;
    const bool known = head->GetLinkedUnit() == second->GetDevId() && second->GetCompanionDevice() == head->GetDevId();
    head->AttachLinkedUnit(second->GetDevId());
    second->SetCompanionDevice(head->GetDevId());
    // A second unit that completed its reading before the head came hears it now.
    if (!known && (second->GetFlags() & FLAG_ONLINE) != 0)
        second->SignalCompanion();
    return !known;
}

void PELKA_TRUXDeviceHandler::SignalCompanion()
{
    if (GetExtraUnitCount() != 0 && companion_.load() > 0)
        SetDeviceValueI32(static_cast<uint32_t>(companion_.load()), Key(60001, 60), 1, kTruxStoreOnly, false);
}

void PELKA_TRUXDeviceHandler::SetLinkedDevice(bool on)
{
    if (info_.ChainPos != 1 || info_.Followers == 0 || !laHost_)
        return;
    FindLinkedUnit();
    const int id = linkedUnit_.load();
    if (id < 0 || id == GetDevId())
        return;
    if (CDeviceHandler* h = laHost_->FindDevice(id))
        h->ChangeDeviceState(on ? CDS_RECONNECT : CDS_DISCONNECT, 0);
}

void PELKA_TRUXDeviceHandler::Shutdown(bool removeFromTree)
{
    LineArrayHandler::Shutdown(removeFromTree);
    const int id = linkedUnit_.load();
    if (removeFromTree && info_.ChainPos == 1 && info_.Followers != 0 && id >= 0 && id != GetDevId())
        PostRemove(id, Host() && Host()->IsDebugManufacturerAccess());
}

// --- column geometry ----------------------------------------------------------------------------

void PELKA_TRUXDeviceHandler::FillSpeakerCountList(int array, int n)
{
    if (n == 0)
        return;
    if (!IsGuiThread()) {
        RunOnGuiThread([this, array, n] { FillSpeakerCountList(array, n); });
        return;
    }
    std::vector<std::pair<int, std::string>> list;
    // The column holds at most 64 loudspeakers; a larger count lists no more.
    for (int k = array == 0 ? 4 : 0; k <= std::min(n, MAX_ELEMENTS); k += 4)
        list.emplace_back(k, Str(k) + ":Speakers");
    ChangeDropList(Key(14, 16 + 10 * array), list, true);
}

void PELKA_TRUXDeviceHandler::CheckArrayCounts(int cls, int obj)
{
    const bool trigger = cls == 14 && (obj == 16 || obj == 26);
    if (!trigger)
        return;
    int a0 = 0, a1 = 0;
    GetObjectValueI32(14, 16, a0);
    GetObjectValueI32(14, 26, a1);
    if (a0 + a1 > ColumnCount()) {
        SetLocalValueI32(Key(14, 16), 0, SEND_DERIVED, false);
        SetLocalValueI32(Key(14, 26), 0, SEND_DERIVED, false);
    }
}

void PELKA_TRUXDeviceHandler::OnArrayValue(int cls, int obj, const std::vector<int>& values)
{
    // The arrays' counts and lengths the device reports are its own: they
    // are shown as reported and never derived into writes back to it.
    const int v = values.empty() ? 0 : values[0];
    if (cls == 15 && obj == 21) {
        DeviceData_Change(Key(15, 21), values, 3);
        FillSpeakerCountList(0, v);
        FillSpeakerCountList(1, v - 4);
    } else {
        DeviceData_Change(Key(cls, obj), values, 3);
    }
}

void PELKA_TRUXDeviceHandler::SplitColumn(int cls, int obj, int v)
{
    // The user's count for one array leaves the rest of the column to the
    // other, and gives array 0 its length.
    const int t = ColumnCount();
    if (cls == 14 && obj == 16) {
        int a0 = t, a1 = 0;
        if (v >= 1 && v <= t) {
            a0 = v;
            a1 = std::max(t - v, 0);
        }
        // The lengths first: each count change recomputes the beam from them.
        SetLocalFloats(Key(14, 17), {static_cast<float>(a0) * ELEMENT_PITCH}, SEND_DERIVED, false);
        SetLocalFloats(Key(14, 27), {static_cast<float>(a1) * ELEMENT_PITCH}, SEND_DERIVED, false);
        if (a0 != v)
            SetLocalValueI32(Key(14, 16), a0, SEND_DERIVED, false);
        SetLocalValueI32(Key(14, 26), a1, SEND_DERIVED, false);
        CheckArrayCounts(14, 16);
    } else if (cls == 14 && obj == 26) {
        int a0 = 0;
        GetObjectValueI32(14, 16, a0);
        const int room = t - a0;
        const int a1 = room <= 0 ? 0 : std::min(v, room);
        SetLocalFloats(Key(14, 27), {static_cast<float>(a1) * ELEMENT_PITCH}, SEND_DERIVED, false);
        if (a1 != v)
            SetLocalValueI32(Key(14, 26), a1, SEND_DERIVED, false);
        CheckArrayCounts(14, 26);
    }
}

void PELKA_TRUXDeviceHandler::UpdateBoxTotals(int linkedId)
{
    int boxHeight = 800, h = 0, c = 0;
    GetObjectValueI32(15, 20, boxHeight);
    const int boxCount = ColumnCount(8);
    GetObjectValueI32(15, 10, h);
    GetObjectValueI32(15, 11, c);
    if (linkedId >= 0) {
        int lh = 0, lc = 0;
        GetObjectValueI32(static_cast<uint32_t>(linkedId), 15, 10, lh);
        GetObjectValueI32(static_cast<uint32_t>(linkedId), 15, 11, lc);
        h += lh;
        c += lc;
    }
    if (boxHeight != h) {
        SetLocalValueI32(Key(15, 20), h, STORE_DERIVED, false);
        SendWriteI32(15, 20, h);
    }
    if (boxCount != c) {
        SetLocalValueI32(Key(15, 21), c, STORE_DERIVED, false);
        SendWriteI32(15, 21, c);
    }
}

void PELKA_TRUXDeviceHandler::ApplyBeamGains()
{
    int left = std::clamp(ColumnCount(), 0, MAX_ELEMENTS);
    const int rate = ElementSampleRate();
    struct Element {
        int gain, delay;
    };
    std::vector<Element> elements; // the column's, from its first
    int before = -1;
    {
        std::lock_guard<std::mutex> g(beamLock_);
        for (int b = 0; b < 2; ++b) {
            const int o = 17 + 10 * b;
            int n = 0;
            GetObjectValueI32(14, o - 1, n);
            if (n <= 0)
                continue;
            if (left == 0)
                n = 0;
            // The engine never computes more elements than the column can hold.
            n = std::min(n, MAX_ELEMENTS);
            const uint32_t dev = static_cast<uint32_t>(GetDevId());
            float length = 0.0f, tilt = 0.0f, spread = 0.0f;
            beam_.SetElementCount(b, n);
            if (GetObjectValueFloat(dev, 14, o, length) == 0)
                beam_.SetLength(b, length);
            if (GetObjectValueFloat(dev, 14, o - 5, tilt) == 0)
                beam_.SetTilt(b, tilt);
            if (GetObjectValueFloat(dev, 14, o - 4, spread) == 0)
                beam_.SetSpread(b, spread);
            std::vector<int> gains, delays;
            beam_.GetGains(b, gains);
            // The tilt steers by the delays: a column that got the gains
            // alone would play unsteered what the view draws steered.
            beam_.GetDelay_Samples(b, delays, rate);
            for (int i = 0; i < n && left > 0; ++i) {
                const size_t k = static_cast<size_t>(i);
                elements.push_back({k < gains.size() ? ClampGain(gains[k]) : NO_RESULT_GAIN,
                                    k < delays.size() ? delays[k] : NO_RESULT_DELAY});
                --left;
            }
        }
        before = std::exchange(drivenElements_, static_cast<int>(elements.size()));
    }
    auto store = [this](int e, int gain, int delay) {
        SetLocalValueI32(Key(26, 10 * (e + 1)), gain, SEND_DERIVED, false);
        // Only the column's own outputs have a delay; its further elements
        // are gains alone.
        if (e < BlockOutputCount())
            SetLocalValueI32(Key(24, 14 + e), delay, SEND_DERIVED, false);
    };
    for (size_t e = 0; e < elements.size(); ++e)
        store(static_cast<int>(e), elements[e].gain, elements[e].delay);
    // Elements that left both arrays would go on playing with the steering
    // of a longer array.
    for (int e = static_cast<int>(elements.size()); e < before; ++e)
        store(e, SILENT_GAIN, SILENT_DELAY);
}

// --- states ---------------------------------------------------------------------------------------

int PELKA_TRUXDeviceHandler::ChangeDeviceState(int state, int arg)
{
    auto flagsOff = [this] {
        SetStateFlag(1, false);
        SetStateFlag(2, false);
    };
    DeviceLink& l = GetLink();
    switch (state) {
    case CDS_CONNECTED: {
        for (auto [c, o] : {std::pair{5, 1}, {5, 4}, {5, 5}, {100, 0}})
            l.Read(c, o, false);
        l.WriteInts(23, 10, {0}, false);
        l.WriteInts(23, 11, {1}, false);
        l.Read(24, 1, false);
        l.Read(24, 2, false);
        for (auto [c, o] : {std::pair{8, 1}, {8, 2}, {8, 3}, {15, 1}, {15, 2}, {15, 11}})
            l.Read(c, o, false);
        // Connected at its address: the unit finds its chain partner, if any.
        FindLinkedUnit();
        return FinishConnect();
    }
    case CDS_CONNECTIONLOST:
        flagsOff();
        SetOnlineObject(0);
        if (removePending)
            PostRemove(GetDevId(), true);
        SetReconnectRunning(false);
        return 0;
    case CDS_RECONNECTED:
        FindLinkedUnit();
        Reconnected();
        return 0;
    case CDS_ANSWERSCOMPLETE:
        AnswersComplete();
        // No companion device: nobody to tell.
        SignalCompanion();
        return -1;
    default:
        return CommonDeviceState(state, arg);
    }
}

// --- receive path ------------------------------------------------------------------------------------

void PELKA_TRUXDeviceHandler::OnReadI32(int cls, int obj, const std::vector<int>& values)
{
    const int v = values.empty() ? 0 : values[0];
    const std::string at = kTruxName + "::OnReadI32: OBJ(" + Str(cls) + "," + Str(obj) + ")";
    if (values.size() == 1) {
        LogAt(LOG_DEBUG, at + " value=" + Str(v));
        if (cls == 15) {
            const char* what = obj == 10   ? " Speakerheight="
                               : obj == 11 ? " Speakercount="
                               : obj == 20 ? " BoxHeight="
                               : obj == 21 ? " BoxSpeakerCountd="
                                           : nullptr;
            if (what)
                LogAt(LOG_WARNING, kTruxName + "::OnReadI32: devid=" + Dev() + what + Str(v));
        }
    } else {
        LogAt(LOG_DEBUG, at + " count=" + Str(static_cast<int>(values.size())));
    }
    switch (cls) {
    case 0:
        return;
    case 6:
        DeviceData_Change(Key(6, obj), v, 1);
        if (obj == 85 || obj == 86) {
            int other = 0;
            GetObjectValueI32(6, obj == 85 ? 86 : 85, other);
            DeviceData_Change(Key(6, 4), static_cast<int>(static_cast<double>(std::max(v, other)) * 0.1), 1);
        }
        DeviceData_Change(Key(6, obj), values, 3);
        return;
    case 9:
        DeviceData_Change(Key(cls, obj), IntsToString(values, 16), 3);
        return;
    case 14:
    case 15:
        OnArrayValue(cls, obj, values);
        return;
    case 34:
        DeviceData_Change(Key(cls, obj), U32ToBytes(static_cast<uint32_t>(v)), 1);
        return;
    case 48:
        if (obj == 100) {
            const size_t n = values.size();
            if (n != 2 && n != 10 && n != 18 && n != 20)
                return;
            DeviceData_Change(Key(61004, 0), values[0], 1);
            DeviceData_Change(Key(61004, 1), values[1], 1);
            for (size_t i = 2; i < n; ++i)
                DeviceData_Change(Key(61004, 98 + static_cast<int>(i)), values[i], 1);
        } else {
            OnStatusWord(obj, values);
        }
        return;
    case 100:
    case 101:
        if (obj < 10) {
            DeviceData_Change(Key(cls, obj), IntsToString(values, 16), 3);
            return;
        }
        break;
    case 5:
        OnPresetWord(obj, values);
        return;
    case 24:
        if (obj == 1) {
            SetObjectMax(24, 10, v);
            SetObjectMax(24, 11, v);
            for (int j = 0; j <= std::clamp(inputDelayCount.load(), 0, 9); ++j) {
                SetObjectMax(100, 30 + j, v);
                SetObjectMax(101, 30 + j, v);
            }
            DeviceData_Change(Key(24, 1), values, 1);
            DeviceData_Change(Key(24, 1), values, 1);
            return;
        }
        if (obj == 2) {
            for (int i = 0; i < 16; ++i) {
                SetObjectMax(24, 14 + i, v);
                DeviceData_Change(Key(24, 2), values, 1);
            }
            return;
        }
        DeviceData_Change(Key(cls, obj), values, 0);
        return;
    case 20:
    case 22:
        DeviceData_Change(Key(cls, obj), values, 0);
        return;
    default:
        break;
    }
    DeviceData_Change(Key(cls, obj), values, 3);
}

void PELKA_TRUXDeviceHandler::OnError(int cls, int obj, int code)
{
    if (!OnFenceError(cls, obj, kTruxName))
        CountError(cls, obj, code);
}

// --- write path ---------------------------------------------------------------------------------------

void PELKA_TRUXDeviceHandler::DeviceObjectCallback(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    const int cls = object.id, obj = object.sid;
    const std::vector<int>& values = object.data;
    const int v = values.empty() ? 0 : values[0];
    int link = 0;
    if (!(flags & (HandlerFlags::NOT_USER | 0x200)))
        GetObjectValueI32(devId, 61003, 10, link);
    if (cls < 1000 && !(flags & HandlerFlags::NOT_USER)) {
        SendUserWrite(cls, obj, values);
    }
    if (cls == 62001 && obj == 10 && !values.empty())
        SendWrite(7, 10, values);
    if (cls == 60001 && obj == 45 && GetExtraUnitCount() == 0 && info_.ChainPos == 1 && info_.Followers != 0 &&
        laHost_ && IsGuiThread()) {
        const int id = linkedUnit_.load();
        CDeviceHandler* h = id >= 0 ? laHost_->FindDevice(id) : nullptr;
        laHost_->SetLinkMark(GetDevId(), h && h->GetConState() != DeviceLink::CONNECTING);
    }
    if (cls == 60001 && obj == 60 && v == 2 && GetExtraUnitCount() == 0) {
        int p1 = 0;
        GetObjectValueI32(15, 1, p1);
        if (info_.DevName == "Trux8.4" || info_.DevName == "Trux8.2") {
            info_.ChainPos = 0;
            info_.Followers = 0;
            UpdateBoxTotals(-1);
        }
        if (info_.ChainPos != p1) {
            SetLocalValueI32(Key(15, 1), info_.ChainPos, STORE_DERIVED, false);
            SendWriteI32(15, 1, info_.ChainPos);
        }
    }
    if (cls == 25 || cls == 28 || cls == 29 || cls == 61034)
        UpdateLimiterObjects(cls, obj, v, static_cast<int>(flags), obj >= 90);
    // A direct change of the user's (not one derived from it, nor a stored
    // show copied back, which holds both arrays already) splits the column.
    if (cls == 14 && !(flags & (HandlerFlags::NOT_USER | HandlerFlags::DERIVED | HandlerFlags::STORED)) &&
        !values.empty())
        SplitColumn(cls, obj, v);
    // Only the user's beam recomputes the element gains: they land on the
    // output gains the user's faders show.
    if (cls == 14 && (obj == 16 || obj == 26 || obj == 18 || obj == 28) && GetExtraUnitCount() == 0 &&
        !(flags & NO_GAINS) && DrivesOutputs(flags))
        ApplyBeamGains();
    if (cls > 1000)
        return;
    if (cls == 21 && obj == 39) {
        LogAt(LOG_DEBUG, "Values geht. Count=" + Str(static_cast<int>(values.size())));
        if (values.size() == 16) {
            for (int ch = 0; ch < 8; ++ch) {
                const uint32_t w = static_cast<uint32_t>(values[static_cast<size_t>(ch)]);
                const int resistance = static_cast<int>(w & 0xFFFF);
                int st = static_cast<int>((w >> 24) & 15);
                const int active = static_cast<int>((w >> 28) & 15);
                LogAt(LOG_DEBUG, "Speakertest: CH" + Str(ch + 1) + " RES=" + Str(resistance) + " State=" + Str(st) +
                                     " active=" + Str(active));
                if (active == 0)
                    st = 0;
                SetLocalValues(Key(60006, 100 + ch), {st}, kTruxStoreOnly, true);
                SetLocalValues(Key(60006, 200 + ch), {resistance}, kTruxStoreOnly, true);
            }
        }
    }
    GroupInputObject(devId, cls, obj, v, flags);
    if (link != 0)
        MirrorLinkedChannel(cls, obj, v, flags);
}

void PELKA_TRUXDeviceHandler::SendFloatObject(uint32_t, ObjectT<float>& object, uint32_t flags)
{
    const int cls = object.id, obj = object.sid;
    if (cls == 14 && (obj == 12 || obj == 22 || obj == 13 || obj == 23) && GetExtraUnitCount() == 0 &&
        !(flags & NO_GAINS) && DrivesOutputs(flags))
        ApplyBeamGains();
    if (cls < 1000 && !(flags & HandlerFlags::NOT_USER))
        SendWriteFloat(cls, obj, object.data);
}

int PELKA_TRUXDeviceHandler::SendWrite(int cls, int obj, const std::vector<int>& values)
{
    const std::string at = ConText() + " Obj(" + Str(cls) + "," + Str(obj) + ")";
    if (cls == 26)
        LogAt(LOG_DEBUG, kTruxName + "::SendWrite:: sending outgain to connected device(Master) devid: " + Dev());
    else if (cls == 24 && obj >= 14 && obj <= 21)
        LogAt(LOG_DEBUG, kTruxName + "::SendWrite:: sending outdelay to connected device(Master) devid: " + Dev());
    if (cls == 15)
        LogAt(LOG_NOTE, kTruxName + "::SendWrite: " + at + " =" + IntsToList(values) +
                            " connected=" + (IsConnected() ? "true" : "false"));
    if (!IsConnected()) {
        LogAt(LOG_DEBUG, kTruxName + "::SendWriteI32: ERROR NoConnection on Send " + ConText() + " OBJ(" + Str(cls) +
                             "," + Str(obj) + ") value=" + IntsToList(values));
        return 0;
    }
    return GetLink().WriteInts(cls, obj, values, false);
}

int PELKA_TRUXDeviceHandler::SendWriteI32(int cls, int obj, int value)
{
    return SendWrite(cls, obj, std::vector<int>{value});
}

int PELKA_TRUXDeviceHandler::SendWriteFloat(int cls, int obj, const std::vector<float>& values)
{
    const int id = linkedUnit_.load();
    if (info_.ChainPos == 1 && (cls == 70 || cls == 71) && id >= 0 && id != GetDevId())
        if (auto* d = GetDispatcherBase()) {
            const uint32_t key = Key(cls, obj);
            d->SetValue<float>(static_cast<uint32_t>(id), &key, values,
                               IsGuiThread() ? 0u : static_cast<uint32_t>(HandlerFlags::SKIP_OBJECT_SUBSCRIBERS), this);
        }
    if (!IsConnected())
        return 0;
    return GetLink().WriteFloats(cls, obj, values, false);
}

int PELKA_TRUXDeviceHandler::SendWrite(int cls, int obj, const std::vector<char>& bytes)
{
    if (!IsConnected() && IsRealDevice()) {
        LogAt(LOG_DEBUG, kTruxName + "::SendWrite<char>: " + ConText() + " OBJ(" + Str(cls) + "," + Str(obj) +
                             ") Warning not connected");
        return 0;
    }
    if (cls == 9 || (cls >= 100 && cls <= 103 && obj <= 9))
        return GetLink().WriteInts(cls, obj, StringToInts4(bytes), false);
    std::vector<char> text(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
    return GetLink().WriteString(cls, obj, text, false);
}

// --- tick, lists -------------------------------------------------------------------------------------------

void PELKA_TRUXDeviceHandler::PopulateLiveData()
{
    PublishPendingKeys();
    if (IsConnected() && !UpdateRunning()) {
        if (--g_truxPollCountdown < 1) {
            g_truxPollCountdown = 100;
            for (int o : {81, 83, 84, 85, 86, 87, 88})
                GetLink().Read(6, o, false);
            GetLink().Read(8, 10, false);
        }
    }
    ReconnectTick();
}

void PELKA_TRUXDeviceHandler::RefreshChannelNames(int x)
{
    FillPresetAndSpeakerLists();
    if (x) {
        GetPresetNameFromLibrary();
        for (int i = 0; i < 16; ++i) {
            ResetDefault(61034, 10 + 10 * i);
            ResetDefault(61034, 90 + 10 * i);
        }
        SetLocalValueI32(Key(15, 21), 8, STORE_DERIVED, false);
        FillSpeakerCountList(0, 8);
        FillSpeakerCountList(1, 4);
        // A device's arrays' counts are its own; these only bound them. A
        // planned column starts as one array of the model's eight.
        if (!IsRealDevice()) {
            SetLocalValueI32(Key(14, 16), 8, STORE_DERIVED, false);
            SetLocalValueI32(Key(14, 26), 0, STORE_DERIVED, false);
        }
        SetObjectMax(14, 16, 8);
        SetObjectMax(14, 26, 8);
    }
    LineArrayHandler::RefreshChannelNames(x);
}

// --- GLL export ---------------------------------------------------------------------------------------------

std::vector<HandlerMenuEntry> PELKA_TRUXDeviceHandler::ExportGlcSetting()
{
    std::vector<HandlerMenuEntry> m;
    m.push_back(HandlerMenuEntry::Separator());
    HandlerMenuEntry e;
    e.text = "Export XGLC Setting";
    e.icon = 20;
    e.action = [this] { ExportXglc(); };
    m.push_back(std::move(e));
    return m;
}

void PELKA_TRUXDeviceHandler::BuildXglc(GlcConfiguration& cfg)
{
    const int n = std::max(ColumnCount(), 0);
    cfg.usedSystem = "\"Used System\", \"Trux-Series\", \"Trux-Series\", \"LA\", 1.00, \"Farsk GmbH\"";
    GlcBoxType* box = cfg.AddBoxType();
    box->name = "Trux" + Str(n) + ".0";
    GlcInput* input = box->AddInput();
    // The column's elements as the device plays them: array 0 first, then
    // array 1 on the following outputs; an element of neither is unshaded.
    std::vector<int> delays, gains;
    const int rate = ElementSampleRate();
    {
        std::lock_guard<std::mutex> g(beamLock_);
        for (int a = 0; a < 2; ++a) {
            int count = 0;
            GetObjectValueI32(14, 16 + 10 * a, count);
            std::vector<int> d, gn;
            beam_.GetDelay_Samples(a, d, rate);
            beam_.GetGains(a, gn);
            const size_t take = std::min({static_cast<size_t>(std::max(count, 0)), d.size(), gn.size()});
            delays.insert(delays.end(), d.begin(), d.begin() + static_cast<std::ptrdiff_t>(take));
            gains.insert(gains.end(), gn.begin(), gn.begin() + static_cast<std::ptrdiff_t>(take));
            // Array 1 follows only a whole array 0.
            if (take < static_cast<size_t>(std::max(count, 0)))
                break;
        }
    }
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        GlcElement* el = input->AddElement();
        el->number = i + 1;
        el->SetGain(static_cast<float>(k < gains.size() ? gains[k] : NO_RESULT_GAIN) * 0.1f);
        el->SetDelay(static_cast<double>(k < delays.size() ? delays[k] : NO_RESULT_DELAY) / rate);
    }
}

int PELKA_TRUXDeviceHandler::ExportXglc()
{
    return SaveGlcFile("Trux" + Str(std::max(ColumnCount(), 0)), [this](GlcConfiguration& cfg) { BuildXglc(cfg); });
}
