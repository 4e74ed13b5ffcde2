#include "devices/VORN3FARSKDeviceHandler.h"

#include "devices/GlcConfiguration.h"
#include "devices/GlcWriter.h"
#include "devices/HandlerFlags.h"
#include "devices/HandlerText.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "model/ObjectKey.h"
#include "model/ValueConversions.h"

#include <algorithm>
#include <cctype>

namespace {

using ObjectKey::Key;

using HandlerText::Str;

const std::string kFarskName = "VORN3FARSKDeviceHandler";

// Depth of forwarded writes on this thread: a write that a forward caused is
// never forwarded again.
thread_local int t_forwardDepth = 0;

struct ForwardScope {
    ForwardScope() { ++t_forwardDepth; }
    ~ForwardScope() { --t_forwardDepth; }
};

// Live values are polled by one handler at a time, once per 100 ticks summed
// over every handler of the family (GUI thread only).
int g_farskPollCountdown = 100;

constexpr int kFarskStoreOnly = HandlerFlags::NOT_USER; // 0x100

} // namespace

VORN3FARSKDeviceHandler::VORN3FARSKDeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main)
    : LineArrayHandler(info, dispatcher, main, kFarskName)
{
    linked_.fill(-1);
    beam_.SetCbt(1, false);
    BuildCopyTable(8, 14);
    SetDispatcher(dispatcher);
    Subscribe(static_cast<uint32_t>(GetDevId()), 0xFFFF, 0xFFFF);
    RegisterAll();
}

VORN3FARSKDeviceHandler::~VORN3FARSKDeviceHandler()
{
    StopCallbacks();
}

// --- chain ----------------------------------------------------------------------------------

int VORN3FARSKDeviceHandler::LinkedCount() const
{
    return static_cast<int>(std::min<unsigned>(static_cast<unsigned>(info_.Followers), MAX_LINKED));
}

int VORN3FARSKDeviceHandler::FindLinkedDevice()
{
    if (!IsLeader() || !IsGuiThread())
        return 0;
    const uint32_t ip = info_.Con.ip;
    const int a = static_cast<int>(ip >> 24), b = static_cast<int>((ip >> 16) & 0xFF),
              c = static_cast<int>((ip >> 8) & 0xFF), d = static_cast<int>(ip & 0xFF);
    std::array<int, MAX_LINKED> found;
    found.fill(-1);
    int count = 0;
    const int n = LinkedCount();
    for (int i = 0; i < n && laHost_; ++i) {
        // No carry into the third number: 10.0.0.255 looks for 10.0.0.256.
        const std::string text = "ETHER:" + Str(a) + "." + Str(b) + "." + Str(c) + "." + Str(d + i + 1);
        CDeviceHandler* h = laHost_->FindDeviceByAddress(text);
        if (!h || h == this || !h->IsRealDevice())
            continue;
        const DeviceInfo& other = h->GetInfo();
        if (other.DevName == LINKED_MODEL && other.ChainPos == i + 2) {
            found[static_cast<size_t>(i)] = h->GetDevId();
            ++count;
        }
    }
    std::lock_guard<std::mutex> g(linkedLock_);
    linked_ = found;
    return count;
}

std::array<int, VORN3FARSKDeviceHandler::MAX_LINKED> VORN3FARSKDeviceHandler::GetLinkedDevices() const
{
    std::lock_guard<std::mutex> g(linkedLock_);
    return linked_;
}

void VORN3FARSKDeviceHandler::SetLinkedDevice(bool on)
{
    if (!IsLeader())
        return;
    FindLinkedDevice();
    const auto linked = GetLinkedDevices();
    for (int i = 0; i < LinkedCount(); ++i) {
        const int id = linked[static_cast<size_t>(i)];
        if (id < 0 || id == GetDevId() || !laHost_)
            continue;
        if (CDeviceHandler* h = laHost_->FindDevice(id))
            h->ChangeDeviceState(on ? CDS_RECONNECT : CDS_DISCONNECT, 0);
    }
}

void VORN3FARSKDeviceHandler::Shutdown(bool removeFromTree)
{
    LineArrayHandler::Shutdown(removeFromTree);
    if (!IsLeader() || !removeFromTree)
        return;
    FindLinkedDevice();
    const bool keep = Host() && Host()->IsDebugManufacturerAccess();
    const auto linked = GetLinkedDevices();
    for (int i = 0; i < LinkedCount(); ++i)
        if (const int id = linked[static_cast<size_t>(i)]; id >= 0 && id != GetDevId())
            PostRemove(id, keep);
}

void VORN3FARSKDeviceHandler::ForwardToAll(int cls, int obj, const std::vector<int>& values,
                                           const std::array<int, MAX_LINKED>& linked)
{
    ForwardScope scope;
    for (int i = 0; i < LinkedCount(); ++i)
        if (const int id = linked[static_cast<size_t>(i)]; id >= 0 && id != GetDevId())
            SetDeviceValues(static_cast<uint32_t>(id), Key(cls, obj), values, 0, false);
}

void VORN3FARSKDeviceHandler::MapBeamResult(int cls, int obj, const std::vector<int>& values,
                                            const std::array<int, MAX_LINKED>& linked)
{
    const int a = cls - 61050;
    int e;
    bool gain;
    if (obj >= 1 && obj <= 199) {
        e = obj - 1;
        gain = true;
    } else if (obj >= 200 && obj <= 399) {
        e = obj - 200;
        gain = false;
    } else {
        return;
    }
    const int k = e / 8, r = e % 8;
    if (k > MAX_LINKED)
        return;
    const uint32_t key = gain ? Key(26, 10 * (8 * a + r + 1)) : Key(24, 14 + 8 * a + r);
    int target = GetDevId();
    if (k > 0) {
        // A single unit drives its own eight outputs only.
        if (!IsLeader() || k > LinkedCount())
            return;
        target = linked[static_cast<size_t>(k - 1)];
        if (target < 0 || target == GetDevId())
            return;
    }
    ForwardScope scope;
    SetDeviceValues(static_cast<uint32_t>(target), key, values, HandlerFlags::DERIVED, false);
}

bool VORN3FARSKDeviceHandler::FilterWrite(int cls, int obj, const std::vector<int>& values)
{
    // The model's element count is what the device reports of itself (a
    // Drevo-4D's 8 is kept as 4): written back, a stored show sent to the
    // device would change the device's own count.
    if (cls == 15 && obj == 21)
        return false;
    const bool beam = cls >= 61050 && cls <= 61052;
    if (!IsLeader()) {
        if (!beam)
            return true;
        // Element results are the program's own objects: a unit that computes
        // them maps them onto outputs, a follower (which computes none) drops them.
        if (!Follows() && t_forwardDepth == 0)
            MapBeamResult(cls, obj, values, {-1, -1, -1, -1, -1, -1});
        return false;
    }
    FindLinkedDevice();
    const auto linked = GetLinkedDevices();
    // A write that a forward caused goes only to its own device.
    const bool forward = t_forwardDepth == 0;
    auto all = [&](bool own) {
        if (forward)
            ForwardToAll(cls, obj, values, linked);
        return own;
    };
    switch (cls) {
    case 20:
        return all(true);
    case 22:
        if (obj < 14)
            return all(true);
        if (obj <= 21)
            return true;
        if (obj <= 69) {
            const int k = (obj - 14) / 8, r = (obj - 14) % 8;
            if (forward && k - 1 < LinkedCount()) {
                const int id = linked[static_cast<size_t>(k - 1)];
                if (id >= 0 && id != GetDevId()) {
                    ForwardScope scope;
                    SetDeviceValues(static_cast<uint32_t>(id), Key(22, 14 + r), values, 0, false);
                }
            }
            return false;
        }
        return false;
    case 24:
        return obj < 14 ? all(true) : true;
    case 34:
    case 18:
    case 50:
    case 51:
    case 100:
    case 101:
    case 8:
    case 10:
        return all(true);
    case 6:
        return (obj == 1 || obj == 2 || obj == 10) ? all(true) : true;
    case 5:
        if ((obj == 10 || obj == 12 || (obj >= 14 && obj <= 21)) && !IsStandby())
            return all(true);
        return true;
    case 7:
        return obj == 10 ? all(true) : true;
    case 9:
        if (forward && ((obj >= 10 && obj <= 100) || obj == 210 || obj == 211)) {
            const std::string text = IntsToString(values, 16);
            ForwardScope scope;
            for (int i = 0; i < LinkedCount(); ++i)
                if (const int id = linked[static_cast<size_t>(i)]; id >= 0 && id != GetDevId())
                    SetDeviceString(static_cast<uint32_t>(id), Key(cls, obj), text, 0, false);
        }
        return true;
    default:
        break;
    }
    if (beam) {
        if (forward)
            MapBeamResult(cls, obj, values, linked);
        return false;
    }
    return true;
}

// --- beam steering ---------------------------------------------------------------------------

int VORN3FARSKDeviceHandler::ModelElementCount(const std::string& model)
{
    const std::string prefix = "Drevo";
    if (model.compare(0, prefix.size(), prefix) != 0)
        return 0;
    size_t i = prefix.size();
    if (i < model.size() && model[i] == '-')
        ++i;
    int n = 0;
    size_t digits = 0;
    while (i < model.size() && std::isdigit(static_cast<unsigned char>(model[i])) && digits < 4) {
        n = n * 10 + (model[i] - '0');
        ++i;
        ++digits;
    }
    return n;
}

void VORN3FARSKDeviceHandler::ApplyBeamSteering(bool send, int changed)
{
    int m = 0;
    GetObjectValueI32(15, 21, m);
    m = std::clamp(m, 0, MAX_ELEMENTS);
    const int rate = ElementSampleRate();
    struct Result {
        int count = 0;  // elements computed
        int before = 0; // elements the array held at its last computation
        bool known = false;
        std::vector<int> delays, gains;
    };
    Result results[2];
    {
        std::lock_guard<std::mutex> g(beamLock_);
        for (int a = 0; a < 2; ++a) {
            const int base = 10 * a;
            int count = 0;
            GetObjectValueI32(14, 16 + base, count);
            // The result objects hold 64 elements per array.
            count = std::clamp(count, 0, MAX_ELEMENTS);
            int on = 1;
            if (a == 1) {
                on = 0;
                GetObjectValueI32(14, 29, on);
            }
            // Kept whether or not it can be computed yet: a device reports its
            // arrays before its loudspeaker count.
            results[a].before = computedCount_[static_cast<size_t>(a)];
            computedCount_[static_cast<size_t>(a)] = count;
            if (m == 0)
                continue;
            results[a].known = true;
            if (count == 0)
                continue;
            float f = 0.0f;
            int v = 0;
            beam_.SetElementCount(a, count);
            if (GetObjectValueFloat(static_cast<uint32_t>(GetDevId()), 14, 17 + base, f) == 0)
                beam_.SetLength(a, f);
            if (GetObjectValueFloat(static_cast<uint32_t>(GetDevId()), 14, 12 + base, f) == 0)
                beam_.SetTilt(a, f);
            if (GetObjectValueI32(14, 18 + base, v) == 0)
                beam_.SetShading(a, v);
            if (GetObjectValueFloat(static_cast<uint32_t>(GetDevId()), 14, 13 + base, f) == 0)
                beam_.SetSpread(a, f);
            if (GetObjectValueI32(14, 14 + base, v) == 0)
                beam_.SetMidpoint(a, v);
            beam_.SetCbt(a, on != 0);
            beam_.Compute(a);
            results[a].count = count;
            beam_.GetDelay_Samples(a, results[a].delays, rate);
            beam_.GetGains(a, results[a].gains);
        }
    }
    // The element results land on the outputs' gains and delays, which the
    // user's faders also show: only a beam the user changed may set them, and
    // only the array the user changed.
    for (int a = 0; a < 2; ++a) {
        const Result& r = results[a];
        const bool drive = send && (changed < 0 || changed == a);
        const int flags = drive ? HandlerFlags::DERIVED : HandlerFlags::LOCAL;
        for (int e = 0; e < r.count; ++e) {
            const size_t i = static_cast<size_t>(e);
            // Below four elements the engine gives no per-element values.
            const int delay = i < r.delays.size() ? r.delays[i] : NO_RESULT_DELAY;
            const int gain = i < r.gains.size() ? ClampGain(r.gains[i]) : NO_RESULT_GAIN;
            SetLocalValueI32(Key(61050 + a, 200 + e), delay, flags, false);
            SetLocalValueI32(Key(61050 + a, 1 + e), gain, flags, false);
        }
        // The outputs whose elements left the array would otherwise go on
        // playing with the steering of a longer array.
        if (!drive || !r.known)
            continue;
        for (int e = r.count; e < r.before; ++e) {
            SetLocalValueI32(Key(61050 + a, 200 + e), SILENT_DELAY, flags, false);
            SetLocalValueI32(Key(61050 + a, 1 + e), SILENT_GAIN, flags, false);
        }
    }
}

void VORN3FARSKDeviceHandler::BoundElementCounts()
{
    // The installed loudspeakers bound what the user may pick; the counts
    // the device holds stay as they are (a user's 6 of 8 is not rewritten).
    int total = 0;
    if (GetObjectValueI32(15, 21, total) != 0)
        return;
    SetObjectMax(14, 16, total);
    SetObjectMax(14, 26, total);
}

void VORN3FARSKDeviceHandler::SetSpeakerCountList(int array, int n)
{
    if (n == 0)
        return;
    if (!IsGuiThread()) {
        RunOnGuiThread([this, array, n] { SetSpeakerCountList(array, n); });
        return;
    }
    ChangeDropList(Key(14, 16 + 10 * array), {{n, std::to_string(n) + ":Speakers"}}, true);
}

void VORN3FARSKDeviceHandler::OnArrayValue(int cls, int obj, const std::vector<int>& values)
{
    std::vector<int> stored = values;
    const int v = values.empty() ? 0 : values[0];
    if (cls == 15 && obj == 21) {
        int count = v;
        if (info_.DevName == "Drevo-4D" && count == 8)
            count = 4;
        if (!stored.empty())
            stored[0] = count;
        DeviceData_Change(Key(15, 21), stored, 1);
        SetSpeakerCountList(0, count);
        SetSpeakerCountList(1, count);
        BoundElementCounts();
    }
    DeviceData_Change(Key(cls, obj), stored, 3);
}

// --- states ------------------------------------------------------------------------------------

int VORN3FARSKDeviceHandler::ConnectSequence()
{
    DeviceLink& l = GetLink();
    for (auto [c, o] : {std::pair{5, 1}, {5, 4}, {5, 5}, {100, 0}})
        l.Read(c, o, false);
    l.WriteInts(23, 10, {0}, false);
    l.WriteInts(23, 11, {1}, false);
    l.Read(24, 1, false);
    l.Read(24, 2, false);
    for (auto [c, o] :
         {std::pair{8, 1}, {8, 2}, {8, 3}, {8, 100}, {8, 101}, {8, 102}, {8, 110}, {8, 111}, {15, 1}, {15, 2}})
        l.Read(c, o, false);
    for (int k = 2; k <= 9; ++k) {
        l.Read(8, 10 * k, false);
        l.Read(8, 10 * k + 2, false);
    }
    return FinishConnect();
}

int VORN3FARSKDeviceHandler::ChangeDeviceState(int state, int arg)
{
    auto flagsOff = [this] {
        SetStateFlag(1, false);
        SetStateFlag(2, false);
    };
    auto extraUnit = [this] {
        if (Follows())
            SetLocalValueI32(Key(60001, 60), 1, kFarskStoreOnly, false);
    };
    switch (state) {
    case CDS_CONNECTED:
        return ConnectSequence();
    case CDS_CONNECTIONLOST:
        flagsOff();
        SetOnlineObject(0);
        if (removePending)
            PostRemove(GetDevId(), true);
        extraUnit();
        SetReconnectRunning(false);
        return 0;
    case CDS_RECONNECTED:
        Reconnected();
        extraUnit();
        return 0;
    case CDS_ANSWERSCOMPLETE:
        AnswersComplete();
        extraUnit();
        return 0;
    default:
        return CommonDeviceState(state, arg);
    }
}

// --- write path ----------------------------------------------------------------------------------

void VORN3FARSKDeviceHandler::UpdateLinkMark()
{
    // The main window's table is the GUI thread's.
    if (!IsLeader() || Follows() || !laHost_ || !IsGuiThread())
        return;
    FindLinkedDevice();
    const auto linked = GetLinkedDevices();
    bool mark = false;
    for (int i = 0; i < LinkedCount(); ++i)
        if (const int id = linked[static_cast<size_t>(i)]; id >= 0)
            if (CDeviceHandler* h = laHost_->FindDevice(id); h && h->GetConState() != DeviceLink::CONNECTING)
                mark = true;
    laHost_->SetLinkMark(GetDevId(), mark);
}

void VORN3FARSKDeviceHandler::DeviceObjectCallback(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    const int cls = object.id, obj = object.sid;
    const std::vector<int>& values = object.data;
    const int v = values.empty() ? 0 : values[0];
    int link = 0;
    if (!(flags & (0x200 | HandlerFlags::NOT_USER)))
        GetObjectValueI32(61003, 10, link);
    const bool beamTrigger =
        cls == 14 && (obj == 14 || obj == 16 || obj == 18 || obj == 24 || obj == 26 || obj == 28 || obj == 29);
    // A count the user picked gives its array the length of that many
    // elements; the other array keeps its own.
    const bool stored = (flags & HandlerFlags::STORED) != 0;
    if (cls == 14 && (obj == 16 || obj == 26) && !values.empty() && !(flags & HandlerFlags::NOT_USER) && !stored &&
        !Follows())
        SetLocalFloats(Key(14, obj + 1), {static_cast<float>(std::max(v, 0)) * ELEMENT_PITCH}, HandlerFlags::DERIVED,
                       false);
    if (beamTrigger && !Follows())
        ApplyBeamSteering(DrivesOutputs(flags), obj < 20 ? 0 : 1);
    const bool beam = cls >= 61050 && cls <= 61052;
    if ((cls < 1000 || beam) && !(flags & HandlerFlags::NOT_USER)) {
        SendUserWrite(cls, obj, values);
    }
    if (values.empty())
        return;
    if (cls == 62001 && obj == 10)
        SendWrite(7, 10, values);
    if (cls == 60001 && obj == 45)
        UpdateLinkMark();
    if (cls == 25 || cls == 28 || cls == 29 || cls == 61034)
        UpdateLimiterObjects(cls, obj, v, static_cast<int>(flags), obj >= 90);
    if (cls > 1000)
        return;
    if (cls == 21 && obj == 39 && values.size() == 8) {
        LogAt(LOG_DEBUG, "Values geht. Count=" + Str(static_cast<int>(values.size())));
        for (int ch = 0; ch < 8; ++ch) {
            const uint32_t w = static_cast<uint32_t>(values[static_cast<size_t>(ch)]);
            const int result = static_cast<int>(w & 0xFFFF);
            int st = static_cast<int>((w >> 24) & 15);
            const int active = static_cast<int>((w >> 28) & 15);
            LogAt(LOG_DEBUG, "Speakertest: CH" + Str(ch + 1) + " RES=" + Str(result) + " State=" + Str(st) +
                                 " active=" + Str(active));
            if (active == 0)
                st = 0;
            SetLocalValueI32(Key(60006, 100 + ch), st, kFarskStoreOnly, false);
            SetLocalValueI32(Key(60006, 200 + ch), result, kFarskStoreOnly, false);
        }
    }
    GroupInputObject(devId, cls, obj, v, flags);
    if (cls == 8)
        UpdateLevelObjects(cls, obj, v, static_cast<int>(flags), 8);
    if (link != 0)
        MirrorLinkedChannel(cls, obj, v, flags);
}

void VORN3FARSKDeviceHandler::SendFloatObject(uint32_t, ObjectT<float>& object, uint32_t flags)
{
    const int cls = object.id, obj = object.sid;
    if (cls == 14 && !Follows()) {
        switch (obj) {
        case 12:
        case 13:
        case 14:
        case 18:
        case 22:
        case 23:
        case 24:
        case 28:
            ApplyBeamSteering(DrivesOutputs(flags), obj < 20 ? 0 : 1);
            break;
        default:
            break;
        }
    }
    if ((cls < 1000 || (cls >= 61050 && cls <= 61052)) && !(flags & HandlerFlags::NOT_USER))
        SendWriteFloat(cls, obj, object.data);
}

int VORN3FARSKDeviceHandler::SendWrite(int cls, int obj, const std::vector<int>& values)
{
    if (cls == 26)
        LogAt(LOG_DEBUG, kFarskName + "::SendWrite:: sending outgain to connected device(Master) devid: " + Dev());
    else if (cls == 24 && obj >= 14 && obj <= 21)
        LogAt(LOG_DEBUG, kFarskName + "::SendWrite:: sending outdelay to connected device(Master) devid: " + Dev());
    if (!FilterWrite(cls, obj, values) || !IsConnected())
        return 0;
    return GetLink().WriteInts(cls, obj, values, false);
}

int VORN3FARSKDeviceHandler::SendWriteI32(int cls, int obj, int value)
{
    const std::string tail = ConText() + " OBJ(" + Str(cls) + "," + Str(obj) + ") value=" + Str(value);
    if (!FilterWrite(cls, obj, {value})) {
        LogAt(LOG_DEBUG, kFarskName + "::SendWriteI32: Send Removed " + tail);
        return 0;
    }
    LogAt(LOG_DEBUG, kFarskName + "::SendWriteI32: " + tail);
    if (!IsConnected())
        return 0;
    return GetLink().WriteInts(cls, obj, {value}, false);
}

int VORN3FARSKDeviceHandler::SendWriteFloat(int cls, int obj, const std::vector<float>& values)
{
    if (IsLeader() && (cls == 70 || cls == 71) && t_forwardDepth == 0) {
        FindLinkedDevice();
        const auto linked = GetLinkedDevices();
        ForwardScope scope;
        const uint32_t key = Key(cls, obj);
        for (int i = 0; i < LinkedCount(); ++i)
            if (const int id = linked[static_cast<size_t>(i)]; id >= 0 && id != GetDevId())
                if (auto* d = GetDispatcherBase())
                    d->SetValue<float>(
                        static_cast<uint32_t>(id), &key, values,
                        IsGuiThread() ? 0u : static_cast<uint32_t>(HandlerFlags::SKIP_OBJECT_SUBSCRIBERS), this);
    }
    if (!IsConnected())
        return 0;
    return GetLink().WriteFloats(cls, obj, values, false);
}

int VORN3FARSKDeviceHandler::SendWrite(int cls, int obj, const std::vector<char>& bytes)
{
    const std::string at = ConText() + " OBJ(" + Str(cls) + "," + Str(obj);
    if (IsRealDevice() && !IsConnected()) {
        LogAt(LOG_DEBUG, kFarskName + "::SendWrite<char>: " + at + ") Warning not connected");
        return 0;
    }
    if (cls == 9 || (cls >= 100 && cls <= 103 && obj <= 9)) {
        const std::vector<int> ints = StringToInts4(bytes);
        if (!FilterWrite(cls, obj, ints)) {
            LogAt(LOG_DEBUG, kFarskName + "::SendWrite<char>: Send Removed " + at);
            return 0;
        }
        return GetLink().WriteInts(cls, obj, ints, false);
    }
    LogAt(LOG_INFO, kFarskName + "::SendWrite<char>: " + at + ") IGNORING");
    std::vector<char> text(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
    return GetLink().WriteString(cls, obj, text, false);
}

// --- receive path --------------------------------------------------------------------------------

void VORN3FARSKDeviceHandler::OnReadI32(int cls, int obj, const std::vector<int>& values)
{
    const int v = values.empty() ? 0 : values[0];
    switch (cls) {
    case 0:
        return;
    case 6:
        if (obj == 85 || obj == 86) {
            int other = 0;
            GetObjectValueI32(6, obj == 85 ? 88 : 85, other);
            DeviceData_Change(Key(6, obj), std::max(v, other), 1);
        }
        DeviceData_Change(Key(cls, obj), values, 3);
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
            if (values.size() != 10)
                return;
            DeviceData_Change(Key(61004, 0), values[0], 1);
            DeviceData_Change(Key(61004, 1), values[1], 1);
            for (int i = 2; i < 10; ++i)
                DeviceData_Change(Key(61004, 98 + i), values[static_cast<size_t>(i)], 1);
        } else {
            OnStatusWord(obj, values);
        }
        return;
    case 5:
        OnPresetWord(obj, values);
        return;
    case 24:
        if (obj == 1) {
            for (int i = 0; i < 2; ++i) {
                SetObjectMax(24, 10 + i, v);
                for (int j = 0; j <= std::clamp(inputDelayCount.load(), 0, 9); ++j)
                    SetObjectMax(100 + i, 30 + j, v);
                DeviceData_Change(Key(24, 1), values, 1);
            }
        } else if (obj == 2) {
            for (int i = 0; i < 8; ++i)
                SetObjectMax(24, 14 + i, v);
            DeviceData_Change(Key(24, 2), values, 1);
        } else {
            DeviceData_Change(Key(cls, obj), values, 0);
        }
        return;
    case 20:
    case 22:
        DeviceData_Change(Key(cls, obj), values, 0);
        return;
    default:
        DeviceData_Change(Key(cls, obj), values, 3);
        return;
    }
}

void VORN3FARSKDeviceHandler::OnError(int cls, int obj, int code)
{
    // This log line has always named CVorn2SDeviceHandler; log texts stay as they are.
    if (!OnFenceError(cls, obj, "CVorn2SDeviceHandler"))
        CountError(cls, obj, code);
}

// --- tick, lists ----------------------------------------------------------------------------------

void VORN3FARSKDeviceHandler::PopulateLiveData()
{
    PublishPendingKeys();
    if (IsConnected() && !UpdateRunning()) {
        if (--g_farskPollCountdown <= 0) {
            g_farskPollCountdown = 100;
            for (int o = 80; o <= 88; ++o)
                GetLink().Read(6, o, false);
            for (int o = 12; o <= 19; ++o)
                GetLink().Read(8, o, false);
            GetLink().Read(6, 4, false);
        }
    }
    ReconnectTick();
}

void VORN3FARSKDeviceHandler::RefreshChannelNames(int x)
{
    FillPresetAndSpeakerLists();
    if (x) {
        GetPresetNameFromLibrary();
        for (int i = 0; i < 8; ++i) {
            ResetDefault(61034, 10 + 10 * i);
            ResetDefault(61034, 90 + 10 * i);
        }
        const int count = ModelElementCount(info_.DevName);
        constexpr int forced = HandlerFlags::FORCE | HandlerFlags::DERIVED | HandlerFlags::NOT_USER;
        SetLocalValueI32(Key(15, 21), count, forced, false);
        if (count < 8)
            SetLocalValueI32(Key(15, 21), count, HandlerFlags::DERIVED | HandlerFlags::NOT_USER, false);
        SetLocalValueI32(Key(15, 20), count * 100, forced, false);
        SetSpeakerCountList(0, count);
        SetSpeakerCountList(1, count);
        // A device's arrays' element counts are its own: the model's count
        // only bounds them. A planned device starts with the model's arrays.
        if (!IsRealDevice()) {
            SetLocalValueI32(Key(14, 16), count, forced, false);
            SetLocalValueI32(Key(14, 26), count, forced, false);
        }
        SetObjectMax(14, 16, count);
        SetObjectMax(14, 26, count);
    }
    LineArrayHandler::RefreshChannelNames(x);
    InitGroupSlots(2, 5, 10, 5);
    FindLinkedDevice();
}

// --- GLL export --------------------------------------------------------------------------------------

std::vector<HandlerMenuEntry> VORN3FARSKDeviceHandler::ExportGlcSetting()
{
    std::vector<HandlerMenuEntry> m;
    m.push_back(HandlerMenuEntry::Separator());
    HandlerMenuEntry e;
    e.text = "Export GLC Setting";
    e.icon = 20;
    e.action = [this] { ExportGlc(); };
    m.push_back(std::move(e));
    return m;
}

void VORN3FARSKDeviceHandler::BuildGlc(GlcConfiguration& cfg)
{
    int n = 0;
    GetObjectValueI32(15, 21, n);
    n = std::max(n, 0);
    cfg.usedSystem = "\"Used System\", \"Drevo-D\", \"Drevo-D\", \"LA\", 2.0, \"Corvanta\"";
    GlcBoxType* box = cfg.AddBoxType();
    box->name = "Drevo-" + Str(n) + "D";
    GlcInput* input = box->AddInput();
    const int rate = ElementSampleRate();
    for (int a = 0; a < 2; ++a) {
        std::vector<int> delays, gains;
        bool on;
        {
            std::lock_guard<std::mutex> g(beamLock_);
            beam_.GetDelay_Samples(a, delays, rate);
            beam_.GetGains(a, gains);
            on = beam_.GetCbt(a) == 1;
        }
        for (int e = 1; e <= n; ++e) {
            GlcElement* el = input->AddElement();
            el->number = e;
            el->name = Str(e) + (a == 1 ? "b" : "");
            const size_t i = static_cast<size_t>(e - 1);
            if (on) {
                // Elements beyond the computed array play unshaded and undelayed.
                el->SetGain(static_cast<float>(i < gains.size() ? gains[i] : NO_RESULT_GAIN) * 0.1f);
                el->SetDelay(static_cast<double>(i < delays.size() ? delays[i] : NO_RESULT_DELAY) / rate);
            } else {
                el->SetGain(-200.0f);
                el->SetDelay(0.0);
            }
            el->AddFilter()->SetLowShelf(1300, -3.5f);
            el->AddFilter()->SetHighShelf(3000, -1.5f);
            el->AddFilter()->SetHighShelfQ(11366, -3.0f, 1.1f);
            el->AddFilter()->SetHighPass(90);
            el->AddFilter()->SetHighPass(60);
            el->AddFilter()->SetPeak(1400, -2.0f, 2.341f);
            el->AddFilter()->SetLowPass(20000);
            el->AddFilter()->SetLowPass(20000);
        }
    }
}

std::string VORN3FARSKDeviceHandler::GlcText()
{
    GlcConfiguration cfg;
    BuildGlc(cfg);
    return GlcWriteHeader(cfg);
}

int VORN3FARSKDeviceHandler::ExportGlc()
{
    int n = 0;
    GetObjectValueI32(15, 21, n);
    return SaveGlcFile("Drevo" + Str(std::max(n, 0)), [this](GlcConfiguration& cfg) { BuildGlc(cfg); });
}
