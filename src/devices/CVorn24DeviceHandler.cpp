#include "devices/CVorn24DeviceHandler.h"

#include "devices/GuiLocalLoop.h"
#include "devices/HandlerText.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "model/DispatchFlags.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"
#include "model/ObjectXml.h"
#include "model/ValueConversions.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace {

using ObjectKey::Key;

using HandlerText::Str;

// Preset placeholder of the name fields: thirteen dashes in a 16-byte block.
std::vector<char> Placeholder()
{
    return StringToChars("-------------", 16);
}

using HandlerText::UpToZero;

// A received value times a factor, held to the int range: a device value must
// not overflow into a different number.
int Scaled(int v, int factor)
{
    const long long r = static_cast<long long>(v) * factor;
    return static_cast<int>(std::clamp<long long>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The input delay-object count comes from the device; it bounds a loop over
// object numbers, so it is held to the numbers an object can have.
int DelayObjectBound(int count)
{
    return std::clamp(count, -1, 0xFFFF - 30);
}

using HandlerText::Attr;

// What a change of an int object sets off besides its write, by class and
// object number. A change runs every step whose ranges hold it, in the order
// of the table; the internal classes reach only their own step, and no object
// above class 1000 is mirrored.
enum class ChangeStep {
    UNPACK_MODE_WORD,
    MODE_WORD_COMMAND,
    LIMITER, // the family's limiter classes
    SPEAKER_TEST,
    INPUT_DELAY_COUNT,
    INPUT_GROUP, // inputs the device has, objects 10 up with a unit digit up to 5
    LEVELS,
    INPUT_LINK, // while an input link is switched on
};
struct ChangeRoute {
    int firstClass, lastClass;
    int firstObject, lastObject;
    ChangeStep step;
};
constexpr int kAnyObject = 0xFFFF;
constexpr ChangeRoute kChangeRoutes[] = {
    {7, 7, 70, 72, ChangeStep::UNPACK_MODE_WORD},
    {61008, 61008, 0, kAnyObject, ChangeStep::MODE_WORD_COMMAND},
    {0, InternalObject::FIRST_CLASS - 1, 0, kAnyObject, ChangeStep::LIMITER},
    {InternalObject::LAST_CLASS + 1, 0xFFFF, 0, kAnyObject, ChangeStep::LIMITER},
    {21, 21, 39, 39, ChangeStep::SPEAKER_TEST},
    {100, 100, 0, 0, ChangeStep::INPUT_DELAY_COUNT},
    {100, 199, 10, kAnyObject, ChangeStep::INPUT_GROUP},
    {8, 8, 0, kAnyObject, ChangeStep::LEVELS},
    {0, 1000, 0, kAnyObject, ChangeStep::INPUT_LINK},
};

} // namespace

// --- construction --------------------------------------------------------------

CVorn24DeviceHandler::CVorn24DeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main)
    : CVorn24DeviceHandler(info, dispatcher, main, 2)
{
}

CVorn24DeviceHandler::CVorn24DeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main,
                                           int inputs)
    : CDeviceHandler(info, dispatcher, main), inputs_(inputs)
{
    if (dispatcher) {
        SetDispatcher(dispatcher);
        // Every object of the device reaches OnDispatch.
        Subscribe(static_cast<uint32_t>(info.DevId), 0xFFFF, 0xFFFF);
        RegisterAll();
    }
    BuildCopyTable();
    const bool speakers = info.Type == 114 || info.Type == 120 || info.Type == 121;
    SetSpeakerSupport(speakers, 4);
    presetCount_ = 24;
    speakerCount_ = HasSpeakerSupport() ? 72 : 0;
    libPresetCount_ = presetCount_;
    libSpeakerCount_ = speakerCount_;
    inputDelayCount_ = 5;
}

CVorn24DeviceHandler::~CVorn24DeviceHandler()
{
    StopCallbacks();
}

void CVorn24DeviceHandler::BuildCopyTable()
{
    // Every handler of one input count holds the same table: it is built once.
    const int inputs = inputs_;
    cp2.SetObjectTable(SharedObjectTable::Get("CVorn24", inputs, 4, [inputs](OBJECT2& t) {
        t.inputs = inputs;
        t.outputs = 4;
        t.AddPerChannel(E_GAIN, 100, 10, S_IN, 1, 0);
        t.AddPerChannel(E_MUTE, 100, 20, S_IN, 1, 0);
        t.AddPerChannel(E_DELAY, 100, 30, S_IN, 1, 0);
        t.AddTable(E_IIR, 50, S_IN, {10, 11, 12, 13}, 0x4000001, 15, 0);
        t.AddTable2(E_FIR, S_IN, {{70, 100, 1}, {9, 210, 0x100}}, 1, 0);
        t.AddPerChannel(E_DELAY, 24, 14, S_OUT, 0x100, 0);
        t.AddPerChannel(E_GAIN, 26, 10, S_OUT, 0xA00, 0);
        t.AddPerChannel(E_PHASE, 26, 11, S_OUT, 0xA00, 0);
        t.AddTable(E_RMSLIM, 28, S_OUT, {19, 12, 13, 14}, 0xA00, 1, 0);
        t.AddTable(E_PEAKLIM, 28, S_OUT, {99, 92, 93, 94}, 0xA00, 1, 0);
        t.AddPerChannel(E_OUTSUM, 34, 10, S_OUT, 0x100, 0);
        t.AddTable(E_XOVER, 60, S_OUT, {10, 11}, 0x4000001, 2, 0);
        t.AddTable(E_IIR, 80, S_OUT, {10, 11, 12, 13}, 0x4000001, 10, 0);
        t.AddTable2(E_FIR, S_OUT, {{40, 100, 1}, {9, 200, 0x100}}, 1, 0);
        t.AddPerChannel(E_MUTE, 22, 14, S_OUT, 0x100, 0);
        t.AddTable(E_DYNEQ, 90, S_OUT, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 0x14000001, 1, 0);
    }));
}

CVorn24DeviceHandler::ModeClipboard& CVorn24DeviceHandler::Clipboard() const
{
    static ModeClipboard clipboard;
    return clipboard;
}

// --- small helpers -----------------------------------------------------------

void CVorn24DeviceHandler::Log(int level, const std::string& text) const
{
    LogAt(level, std::string(ClassName()) + "::" + text);
}

int CVorn24DeviceHandler::Read(int cls, int obj)
{
    return GetLink().Read(cls, obj, false);
}

int CVorn24DeviceHandler::Direct(int cls, int obj, int value)
{
    return GetLink().WriteInts(cls, obj, std::vector<int>{value}, false);
}

void CVorn24DeviceHandler::ShowOnline(bool on)
{
    SetLocalValueI32(InternalObject::Key(InternalObject::ONLINE), on ? 1 : 0, DF_STORE_ONLY, false);
}

void CVorn24DeviceHandler::ShowAddress()
{
    SetLocalString(InternalObject::Key(InternalObject::ADDRESS), GetInfo().Con.GetIP(), DF_FILL | DF_STORE_ONLY, false);
}

void CVorn24DeviceHandler::RebuildLists()
{
    // The lists are controls: they are rebuilt on the GUI thread, also when
    // the fence's answer raised the state on a transport thread.
    RunOnGuiThread([this] {
        UpdatePresetList(1);
        UpdateSpeakerList(1);
    });
}

void CVorn24DeviceHandler::ResetToDefault(int cls, int obj)
{
    if (CDispatchBase* d = GetDispatcherBase()) {
        const uint32_t key = Key(cls, obj);
        d->PublishObject(DevKey(), &key, OM_DEF, 0, nullptr);
    }
}

std::string CVorn24DeviceHandler::TextOf(int cls, int obj) const
{
    std::vector<char> bytes;
    if (GetObjectText(DevKey(), cls, obj, bytes) != 0)
        return {};
    return ObjectCharsToString(bytes);
}

int CVorn24DeviceHandler::GetActivePresetNumber() const
{
    std::lock_guard<std::mutex> g(presetLock_);
    return presetAux;
}

// --- connection states ---------------------------------------------------------

int CVorn24DeviceHandler::ChangeDeviceState(int state, int arg)
{
    const std::string devid = "devid=" + Dev();
    switch (state) {
    case CDS_CONNECTED:
        return Connected();
    case CDS_CONNECTIONLOST: {
        Log(LOG_INFO, "ChangeDeviceState:CDS_CONNECTIONLOST: " + devid);
        SetStateFlag(1, false);
        SetStateFlag(2, false);
        ShowOnline(false);
        if (removePending) {
            // Posted, never called here: the removal destroys this handler.
            HandlerHost* host = Host();
            const int id = GetDevId();
            if (host)
                host->PostRemoveDevice(id, true);
        }
        SetReconnectRunning(false);
        return 0;
    }
    case CDS_RECONNECTED:
        return Reconnected();
    case CDS_ANSWERSCOMPLETE:
        return AnswersComplete();
    case CDS_RECONNECT: {
        const int s = GetConState();
        if (s == DeviceLink::LOST || s == DeviceLink::IDLE) {
            Log(LOG_INFO, "ChangeDeviceState: CDS_RECONNECT: Try to recconect Dev=" + Dev());
            SetStateFlag(1, false);
            SetStateFlag(2, false);
            ShowOnline(false);
            CControl(3, 0, 0);
            return 0;
        }
        Log(LOG_WARNING, "ChangeDeviceState: " + Dev() + " CDS_RECONNECT. ERROR not possible. State= " + Str(s));
        return 0;
    }
    case CDS_RELOAD:
        Log(LOG_INFO, "ChangeDeviceState:CDS_RELOAD: " + devid);
        SetStateFlag(1, true);
        return CControl(1, 0, 0);
    case CDS_DISCONNECT:
        SetReconnectTries(0);
        Log(LOG_INFO, "ChangeDeviceState:CDS_DISCONNECT: " + devid);
        SetStateFlag(1, false);
        SetStateFlag(2, false);
        ShowOnline(false);
        CControl(2, 0, 0);
        return 0;
    case CDS_LOADPRESET:
        Log(LOG_INFO, "ChangeDeviceState:CDS_LOADPRESET: " + devid);
        SetLocalValueI32(Key(5, 10), arg, DF_STORE_ONLY, false);
        SendWriteI32(5, 10, arg);
        return 0;
    case CDS_LOADOUTPRESET: {
        Log(LOG_INFO, "ChangeDeviceState:CDS_LOADOUTPRESET: " + devid);
        SetLocalValueI32(Key(5, 9), arg, 0, false);
        SendWriteI32(5, 9, arg);
        CControl(6, 0, 0);
        const int r = Wait(STORE_WAIT_MS);
        if (r >= 0)
            return 0;
        SetStateFlag(2, false);
        LogAt(LOG_WARNING, "CDS_LOADOUTPRESET: Error on loading");
        return r;
    }
    case CDS_PARAMDIRTY:
        Log(LOG_INFO, "ChangeDeviceState:CDS_PARAMDIRTY:" + Dev());
        SetStateFlag(2, false);
        ShowOnline(false);
        return 0;
    case CDS_ONLINE:
        Log(LOG_INFO, "ChangeDeviceState:CDS_ONLINE: " + devid);
        SetStateFlag(2, true);
        ShowOnline(true);
        return 0;
    case CDS_PHYSICALDEVICE:
        Log(LOG_INFO, "ChangeDeviceState:CDS_PHYSICALDEVICE: " + devid);
        return -1;
    case CDS_PUSH:
        Log(LOG_INFO, "ChangeDeviceState:CDS_PUSH: " + devid);
        SetStateFlag(2, true);
        UploadData();
        ShowOnline(true);
        return 0;
    default:
        return -1;
    }
}

int CVorn24DeviceHandler::Connected()
{
    for (auto [c, o] : {std::pair{5, 1}, {5, 4}, {5, 5}, {100, 0}, {24, 1}, {24, 2}})
        Read(c, o);
    Read(8, 1);
    Read(8, 2);
    Read(8, 3);
    for (int c = 0; c < 4; ++c) {
        Read(8, 20 + 10 * c);
        Read(8, 22 + 10 * c);
    }
    Direct(6, 1, 1);

    int result = 0;
    if (GetFlags() & FLAG_ONLINE) {
        Log(LOG_WARNING, "ChangeDeviceState: ERR allready online:" + Dev());
    } else if (!HasViewControl()) {
        Log(LOG_INFO, "ChangeDeviceState:CONNECTED:->LOADALL: devid=" + Dev());
        result = CControl(1, 0, 0);
        Read(5, 11);
        SetStateFlag(2, true);
    } else {
        Log(LOG_INFO, "ChangeDeviceState:CONNECTED:-> UploadData: devid=" + Dev());
        UploadData();
        SetStateFlag(2, true);
    }
    // The device answers the fence after every earlier request; its error
    // answer raises CDS_ANSWERSCOMPLETE.
    Read(0, 999);
    if (Host())
        SetReconnectTries(Host()->GetMaxRetries());
    SetReconnectRunning(false);
    ShowAddress();
    return result;
}

int CVorn24DeviceHandler::Reconnected()
{
    Read(1, 3);
    // As last reported: the device's values come again with the load below.
    WriteHeldSwitches({{10, 15}});
    Log(LOG_INFO, "ChangeDeviceState:CDS_RECONNECTED: devid=" + Dev());
    // What the user changed while the device was away goes first; then the
    // device reports everything, so the page shows what it holds. No upload
    // of the program's copy: it writes the current preset and the outputs'
    // speakers, which the device takes as orders to load them.
    SendOfflineEdits();
    Log(LOG_DEBUG, "ChangeDeviceState:CDS_RECONNECTED:->LOADALL: devid=" + Dev());
    CControl(1, 0, 0);
    Direct(6, 1, 1);
    WriteHeldSwitches({{18, 1}});
    SetStateFlag(2, true);
    SetStateFlag(1, true);
    RebuildLists();
    ShowOnline(true);
    ShowAddress();
    if (Host())
        SetReconnectTries(Host()->GetMaxRetries());
    SetReconnectRunning(false);
    return 0;
}

int CVorn24DeviceHandler::AnswersComplete()
{
    // Every value has been reported by now.
    WriteHeldSwitches({{10, 9}, {10, 15}, {18, 1}});
    Read(5, 11);
    SetStateFlag(1, true);
    ShowOnline(true);
    RebuildLists();
    ShowAddress();
    return -1;
}

// --- tick ------------------------------------------------------------------------

const std::vector<CDeviceHandler::LivePoll>& CVorn24DeviceHandler::LivePolls() const
{
    static const std::vector<LivePoll> polls = [] {
        std::vector<LivePoll> p(2);
        p[SLOW_POLL].period = SLOW_PERIOD;
        for (int o = 80; o <= 88; ++o)
            p[SLOW_POLL].objects.emplace_back(6, o);
        p[SLOW_POLL].objects.emplace_back(6, 4);
        p[FAST_POLL].period = FAST_PERIOD;
        p[FAST_POLL].objects.emplace_back(6, 90);
        for (int o = 12; o <= 15; ++o)
            p[FAST_POLL].objects.emplace_back(8, o);
        return p;
    }();
    return polls;
}

void CVorn24DeviceHandler::OnLivePoll(size_t i)
{
    if (i != FAST_POLL)
        return;
    int countdown = GetNotifyCountdown();
    bool done = countdown <= 0;
    if (!done) {
        countdown -= 1000;
        done = countdown <= 0;
        SetNotifyCountdown(done ? 0 : countdown);
    }
    if (done) {
        SetNotifyCountdown(0);
        SetLocalValueI32(Key(60000, 255), 0, DF_STORE_ONLY, false);
    }
}

// --- write filter ------------------------------------------------------------------

CVorn24DeviceHandler::LinkState CVorn24DeviceHandler::ReadLinks(uint32_t devId, uint32_t flags) const
{
    LinkState k;
    if (flags & (DF_STORE_ONLY | DF_NO_LINK))
        return k;
    GetObjectValueI32(devId, 61003, 10, k.first);
    return k;
}

void CVorn24DeviceHandler::DeviceObjectCallback(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    const int id = object.id, sid = object.sid;
    const int v = object.GetCount() > 0 ? object.data[0] : 0;
    const LinkState links = ReadLinks(devId, flags);

    for (const ChangeRoute& route : kChangeRoutes) {
        if (id < route.firstClass || id > route.lastClass || sid < route.firstObject || sid > route.lastObject)
            continue;
        switch (route.step) {
        case ChangeStep::UNPACK_MODE_WORD:
            UnpackModeWord(devId, sid, v);
            break;
        case ChangeStep::MODE_WORD_COMMAND:
            ModeWordCommand(devId, sid, v);
            break;
        case ChangeStep::LIMITER:
            if (IsLimiterClass(id))
                UpdateLimiterObjects(id, sid, v, static_cast<int>(flags), sid >= 90);
            break;
        case ChangeStep::SPEAKER_TEST:
            SpeakerTest(object.data);
            break;
        case ChangeStep::INPUT_DELAY_COUNT:
            inputDelayCount_ = v;
            break;
        case ChangeStep::INPUT_GROUP:
            if (id < 100 + InputChannels() && sid % 10 <= 5)
                DoGroup(devId, sid / 10, id - 100, flags);
            break;
        case ChangeStep::LEVELS:
            UpdateLevelObjects(8, sid, v, static_cast<int>(flags), 4);
            break;
        case ChangeStep::INPUT_LINK:
            if (links.first != 0 || links.second != 0)
                MirrorInputLink(links, object, flags);
            break;
        }
    }
}

bool CVorn24DeviceHandler::MirrorPair(int a, int b, int c, int d, ObjectT<int>& object)
{
    const int id = object.id, sid = object.sid;
    int partner = -1;
    if ((id == a || id == b) && sid >= 10 && sid <= 29)
        partner = id == a ? b : a;
    else if ((id == c || id == d) && sid % 10 == 0)
        partner = id == c ? d : c;
    else
        return id == a || id == b || id == c || id == d;
    const int v = object.GetCount() > 0 ? object.data[0] : 0;
    // The copy is neither written again nor mirrored back.
    SetLocalValueI32(Key(partner, sid), v, DF_STORE_ONLY | DF_NO_LINK, false);
    SendWriteI32(partner, sid, v);
    return true;
}

void CVorn24DeviceHandler::MirrorInputLink(const LinkState& links, ObjectT<int>& object, uint32_t flags)
{
    if (links.first == 0)
        return;
    if (flags & DF_DERIVED) {
        LogAt(LOG_WARNING, "CVorn24DeviceHandler::DeviceObjectCallback: ERROR not from device");
        return;
    }
    MirrorPair(50, 51, 100, 101, object);
}

void CVorn24DeviceHandler::TextObjectCallback(uint32_t, ObjectT<char>& object, uint32_t flags)
{
    const int id = object.id, sid = object.sid;
    if (id < 1000 && !(flags & DF_STORE_ONLY))
        Log(LOG_DEBUG, "SendWrite: Obj(" + Str(id) + "," + Str(sid) + ")");
    if (id == 9 && (sid == 6 || sid == 8 || sid == 9))
        TextIntoRecord(sid, object.data);
    if (id == 9 && sid >= 10 && sid <= 33) {
        std::lock_guard<std::mutex> g(presetLock_);
        if (sid - 9 != presetAux)
            return;
        auxVector = object.data;
    }
    if (id == 9 && sid >= 10 && sid <= 33)
        SetLocalString(InternalObject::Key(InternalObject::PRESET_SHOWN), ObjectCharsToString(object.data),
                       DF_FILL | DF_STORE_ONLY, false);
}

void CVorn24DeviceHandler::TextIntoRecord(int sid, const std::vector<char>& bytes)
{
    if (sid == 8) {
        // The name ends at its first zero byte: the padding of the 16-byte
        // block is not part of it (names are compared and shown as text).
        SetDeviceName(ObjectCharsToString(bytes));
        return;
    }
    int number = 0;
    const std::string name = SplitNameNumber(bytes, number);
    // The record is read on the GUI thread; it is changed there too.
    RunOnGuiThread([this, sid, name, number] {
        if (sid == 9) {
            info_.LibName = name;
            info_.LibNumber = number;
        } else {
            info_.TypeName = name;
            info_.TypeNumber = number;
        }
    });
}

// --- mode words ---------------------------------------------------------------------

void CVorn24DeviceHandler::UnpackModeWord(uint32_t devId, int sid, int word)
{
    const uint32_t w = static_cast<uint32_t>(word);
    if (sid == 70 || sid == 71) {
        const int first = sid == 70 ? 14 : 18;
        for (int i = 0; i < 4; ++i)
            SetDeviceValueI32(devId, Key(61008, first + i), static_cast<int>((w >> (8 * i)) & 0xFF), DF_STORE_ONLY,
                              true);
        return;
    }
    for (int i = 0; i < 5; ++i)
        SetDeviceValueI32(devId, Key(61008, 22 + i), static_cast<int>((w >> (6 * i)) & 0x3F), DF_STORE_ONLY, true);
}

void CVorn24DeviceHandler::ModeWordCommand(uint32_t devId, int sid, int v)
{
    if (sid >= 14 && sid <= 26) {
        int word = 0, shift = 0;
        uint32_t mask = 0;
        int cls = 0;
        if (sid <= 17) {
            cls = 70;
            shift = 8 * (sid - 14);
            mask = 0xFF;
        } else if (sid <= 21) {
            cls = 71;
            shift = 8 * (sid - 18);
            mask = 0xFF;
        } else {
            cls = 72;
            shift = 6 * (sid - 22);
            mask = 0x3F;
        }
        GetObjectValueI32(devId, 7, cls, word);
        // v mod 256 (or 64) as the field's bits, also for negative values.
        const uint32_t field = static_cast<uint32_t>(v) & mask;
        const uint32_t w = (static_cast<uint32_t>(word) & ~(mask << shift)) | (field << shift);
        SetLocalValueI32(Key(7, cls), static_cast<int>(w), DF_FORCE, false);
        return;
    }
    ModeClipboard& clip = Clipboard();
    switch (sid) {
    case 100:
        for (int o = 70; o <= 73; ++o)
            ResetToDefault(7, o);
        break;
    case 101: {
        int words[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            GetObjectValueI32(devId, 7, 70 + i, words[i]);
        std::lock_guard<std::mutex> g(clip.lock);
        std::copy(std::begin(words), std::end(words), clip.words);
        clip.filled = true;
        break;
    }
    case 102: {
        int words[4];
        {
            std::lock_guard<std::mutex> g(clip.lock);
            if (!clip.filled)
                return;
            std::copy(std::begin(clip.words), std::end(clip.words), words);
        }
        for (int i = 0; i < 4; ++i)
            SetLocalValueI32(Key(7, 70 + i), words[i], DF_FORCE, false);
        break;
    }
    default:
        break;
    }
}

// --- speaker test ----------------------------------------------------------------------

void CVorn24DeviceHandler::SpeakerTest(const std::vector<int>& values)
{
    LogAt(LOG_DEBUG, "Values geht. Count=" + Str(static_cast<int>(values.size())));
    if (values.size() != 4)
        return;
    for (int c = 0; c < 4; ++c) {
        const uint32_t d = static_cast<uint32_t>(values[static_cast<size_t>(c)]);
        const int res = static_cast<int>(d & 0xFFFF);
        int state = static_cast<int>((d >> 24) & 15);
        const int active = static_cast<int>((d >> 28) & 15);
        LogAt(LOG_DEBUG, "Speakertest: CH" + Str(c + 1) + " RES=" + Str(res) + " State=" + Str(state) +
                             " active=" + Str(active));
        if (active == 0)
            state = 0;
        SetLocalValues(Key(60006, 100 + c), {state}, DF_STORE_ONLY, true);
        SetLocalValues(Key(60006, 200 + c), {res}, DF_STORE_ONLY, true);
    }
}

// --- receive callbacks ----------------------------------------------------------------

void CVorn24DeviceHandler::StoreModuleValues(const std::vector<int>& values)
{
    static const int six[] = {0, 1, 100, 101, 102, 103};
    size_t n = 0;
    if (values.size() >= 6)
        n = 6;
    else if (values.size() == 4)
        n = 4;
    for (size_t i = 0; i < n; ++i)
        DeviceData_Change(Key(61004, six[i]), values[i], 1);
}

void CVorn24DeviceHandler::ResetSpeakerCountFor(int obj)
{
    if (!KeepsSpeakers())
        return;
    switch (obj) {
    case 13:
    case 14:
    case 30:
        ResetSpeakerChangeCount(0);
        break;
    case 15:
    case 31:
        ResetSpeakerChangeCount(1);
        break;
    case 16:
    case 32:
        ResetSpeakerChangeCount(2);
        break;
    case 17:
    case 33:
        ResetSpeakerChangeCount(3);
        break;
    default:
        break;
    }
}

void CVorn24DeviceHandler::OnReadI32(int cls, int obj, const std::vector<int>& values)
{
    const int v = values.empty() ? 0 : values[0];
    if (cls == 0)
        return;
    if (cls == 6 && (obj == 85 || obj == 86)) {
        int other = 0;
        GetObjectValueI32(6, obj == 85 ? 88 : 85, other);
        DeviceData_Change(Key(6, obj), std::max(v, other), 1);
        DeviceData_Change(Key(6, obj), values, 3);
        return;
    }
    if (cls == 9) {
        DeviceData_Change(Key(9, obj), IntsToString(values, 16), 3);
        return;
    }
    if (cls == 34) {
        const std::vector<char> bytes = U32ToBytes(static_cast<uint32_t>(v));
        DeviceData_Change(Key(34, obj), bytes, 1);
        return;
    }
    if (cls == 48) {
        if (obj == 100 || obj == 101) {
            std::vector<int> vals = values;
            if (obj == 101)
                for (int& x : vals)
                    x = Scaled(x, -5);
            StoreModuleValues(vals);
        } else if (obj == 102) {
            for (int b = 0; b < 4; ++b) {
                DeviceData_Change(Key(61004, 300 + b), (v >> b) & 1, 1);
                DeviceData_Change(Key(61004, 200 + b), (v >> (4 + b)) & 1, 1);
            }
        } else if (obj == 103) {
            auto bit = [v](int b) { return (v >> b) & 1; };
            DeviceData_Change(Key(60007, 10), bit(0), 1);
            DeviceData_Change(Key(60007, 20), bit(4), 1);
            DeviceData_Change(Key(60007, 21), bit(5), 1);
            DeviceData_Change(Key(60007, 22), bit(6), 1);
            DeviceData_Change(Key(61005, 10), bit(0), 1);
            DeviceData_Change(Key(61005, 11), bit(1), 1);
            for (int b = 0; b < 4; ++b) {
                DeviceData_Change(Key(61005, 100 + b), bit(4 + b), 1);
                DeviceData_Change(Key(61005, 200 + b), bit(12 + b), 1);
                DeviceData_Change(Key(61005, 300 + b), bit(16 + b), 1);
            }
        } else {
            DeviceData_Change(Key(48, obj), values, 3);
        }
        return;
    }
    if (cls == 5) {
        if (obj == 11)
            DeviceData_Change(InternalObject::Key(InternalObject::PRESET), values, 3);
        const int stored = obj >= 100 && obj <= 103 ? 14 + (obj - 100) : obj;
        DeviceData_Change(Key(5, stored), values, 1);
        ResetSpeakerCountFor(stored);
        return;
    }
    if (cls == 24 && obj == 1) {
        const int delays = DelayObjectBound(inputDelayCount_.load());
        for (int k = 0; k < InputChannels(); ++k) {
            SetObjectMax(24, 10 + k, v);
            for (int j = 0; j <= delays; ++j)
                SetObjectMax(100 + k, 30 + j, v);
            DeviceData_Change(Key(24, 1), values, 1);
        }
        return;
    }
    if (cls == 24 && obj == 2) {
        for (int k = 0; k < 4; ++k) {
            SetObjectMax(24, 14 + k, v);
            DeviceData_Change(Key(24, 2), values, 1);
        }
        return;
    }
    if (cls == 24 || cls == 20 || cls == 22)
        DeviceData_Change(Key(cls, obj), values, 0);
    else
        DeviceData_Change(Key(cls, obj), values, 3);
    if (cls == 8 && obj == 10)
        DeviceData_Change(Key(60007, 26), values, 1);
}

void CVorn24DeviceHandler::OnReadFloat(int cls, int obj, const std::vector<float>& values)
{
    if (cls == 48 && obj == 104 && values.size() == 12)
        for (int c = 0; c < 4; ++c) {
            const float f = values[static_cast<size_t>(c + 8)];
            // Cut toward zero, held to the int range (a wild float is not UB).
            const double t = std::clamp<double>(static_cast<double>(f), std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max());
            DeviceData_Change(Key(90 + c, 8), f == f ? static_cast<int>(t) : 0, 1);
        }
    DeviceData_Change(Key(cls, obj), values, 1);
}

void CVorn24DeviceHandler::OnReadChar(int cls, int obj, const std::vector<char>& bytes)
{
    DeviceData_Change(Key(cls, obj), bytes, 1);
}

void CVorn24DeviceHandler::OnError(int cls, int obj, int code)
{
    if (cls == 0) {
        if (obj == 0 || obj == 1)
            return;
        if (obj == 999) {
            ChangeDeviceState(CDS_ANSWERSCOMPLETE, 0);
            return;
        }
        if (obj == 1000) {
            // The wait itself takes the answer (the base's fence); an answer
            // that no wait is waiting for any more is only noted.
            if (GetWaitResult() != 0)
                Log(LOG_NOTE, "OnError: ?");
            return;
        }
    }
    // The device's own code goes with the refusal: a busy device is asked again.
    if (cls == 5 && (obj == 12 || obj == 13))
        SetStoreReply(1001, code);
    if (cls == 18)
        return;
    Log(LOG_NOTE, "OnError Obj(" + Str(cls) + "," + Str(obj) + ") Errorcode=" + Str(code));
    ++errorCount;
}

void CVorn24DeviceHandler::OnAck(int cls, int obj)
{
    if (cls == 5 && (obj == 12 || obj == 13))
        SetStoreReply(0, -1);
    ++ackCount;
}

// --- channel names and library tables ----------------------------------------------

void CVorn24DeviceHandler::RefreshChannelNames(int full)
{
    int n = 0;
    if (GetObjectValueI32(5, 4, n) == 0)
        presetCount_ = n;
    if (GetObjectValueI32(5, 5, n) == 0)
        speakerCount_ = n;
    if (GetObjectValueI32(100, 0, n) == 0)
        inputDelayCount_ = n;
    // The counts come from the device; the tables shown are held to a size a
    // screen can take.
    const int presets = std::clamp(GetPresetCount(), 0, 1000);
    const int speakers = std::clamp(GetSpeakerCount(), 0, 1000);
    ChangeArrayCtrl(InternalObject::Key(InternalObject::PRESET_LIST), presets, 2);
    for (int i = 0; i < presets; ++i) {
        ChangeArrayCtrl(InternalObject::Key(InternalObject::PRESET_LIST), i, 0, Str(i + 1));
        ChangeArrayCtrl(InternalObject::Key(InternalObject::PRESET_LIST), i, 1, "--------");
    }
    ChangeArrayCtrl(InternalObject::Key(InternalObject::SPEAKER_LIST), speakers, 2);
    for (int i = 0; i < speakers; ++i) {
        ChangeArrayCtrl(InternalObject::Key(InternalObject::SPEAKER_LIST), i, 0, Str(presets + i + 1));
        ChangeArrayCtrl(InternalObject::Key(InternalObject::SPEAKER_LIST), i, 1, "--------");
    }
    if (full) {
        GetPresetNameFromLibrary();
        GetSpeakerNameFromLibrary();
        for (int o = 70; o <= 73; ++o)
            ResetToDefault(7, o);
        for (int c = 0; c < 4; ++c) {
            ResetToDefault(61034, 10 + 10 * c);
            ResetToDefault(61034, 90 + 10 * c);
        }
    }
    if (HasSpeakerSupport())
        UpdateSpeakerList(0);
    CDeviceHandler::RefreshChannelNames(full);
    InitGroupSlots(InputChannels(), 5, 10, 10);
}

std::map<int, std::string> CVorn24DeviceHandler::GetLibraryEntryLabel() const
{
    std::map<int, std::string> m;
    for (int n = 1; n <= GetPresetCount(); ++n)
        m[n] = TextOf(9, 9 + n);
    return m;
}

std::map<int, std::string> CVorn24DeviceHandler::GetLibraryEntryName() const
{
    std::map<int, std::string> m;
    const int p = GetPresetCount();
    for (int k = p + 1; k <= p + libSpeakerCount_; ++k)
        m[k] = TextOf(9, 9 + k);
    return m;
}

// --- preset numbers and names -----------------------------------------------------

void CVorn24DeviceHandler::SetPresetText(int k, const std::vector<char>& bytes)
{
    SetLocalChars(InternalObject::Key(static_cast<uint16_t>(k)), bytes, DF_FILL | DF_STORE_ONLY, false);
}

int CVorn24DeviceHandler::LoadPreset(int n)
{
    if (n < 1)
        n = presetSlot;
    else
        presetSlot = n;
    ChangeDeviceState(CDS_LOADPRESET, n);
    if (IsRealDevice()) {
        CControl(4, 0, 0);
        // The slot the device now runs, behind the preset's report: the page's
        // preset list and the stored system's last preset follow it.
        GetLink().Read(5, 11, false);
        return 0;
    }
    {
        std::lock_guard<std::mutex> g(presetLock_);
        presetAux = n;
    }
    ApplyLibraryPreset(n);
    SetLocalValueI32(InternalObject::Key(InternalObject::PRESET), n, DF_FILL | DF_STORE_ONLY, false);
    SetLocalValueI32(Key(5, 11), n, DF_FORCE | DF_STORE_ONLY, false);
    std::vector<char> text;
    if (n >= 1)
        GetObjectText(DevKey(), 9, n + 9, text);
    else if (n == 0)
        text = Placeholder();
    SetPresetText(InternalObject::PRESET_SHOWN, text);
    return 0;
}

void CVorn24DeviceHandler::ObjectCallback(int n)
{
    if (n >= 1 && n <= GetPresetCount()) {
        std::vector<char> text;
        GetObjectText(DevKey(), 9, n + 9, text);
        {
            std::lock_guard<std::mutex> g(presetLock_);
            presetAux = n;
            auxVector = text;
        }
        SetPresetText(InternalObject::PRESET_SHOWN, text);
    }
    if (!IsRealDevice() && n == 0) {
        SetPresetText(InternalObject::PRESET_SHOWN, Placeholder());
        std::lock_guard<std::mutex> g(presetLock_);
        presetAux = 0;
        return;
    }
    if (n < 0)
        Log(LOG_WARNING, "ObjectCallback: Invalid Preset Nr: " + Str(n));
}

void CVorn24DeviceHandler::UpdatePresetName(int n)
{
    presetSlot = n;
    if (n > 0 && n <= GetPresetCount()) {
        std::vector<char> text;
        GetObjectText(DevKey(), 9, n + 9, text);
        SetPresetText(InternalObject::PRESET_NAME, text);
    } else if (!IsRealDevice() && n == 0) {
        SetPresetText(InternalObject::PRESET_NAME, Placeholder());
    }
}

int CVorn24DeviceHandler::Rename(int n)
{
    if (n > 0)
        presetSlot = n;
    std::vector<char> name;
    GetObjectText(DevKey(), InternalObject::CLASS, InternalObject::PRESET_NAME, name);
    GetObjectValueI32(InternalObject::CLASS, InternalObject::PRESET_CHOSEN, n);
    presetSlot = n;
    if (n > 0) {
        if (UpToZero(name).empty()) {
            if (HandlerUi* ui = GetUi())
                ui->ShowMessage("", "no empty name allowed", "OK");
            return 0;
        }
        SetLocalChars(Key(9, n + 9), name, DF_FILL | DF_STORE_ONLY, false);
        CDeviceHandler::SendWrite(9, n + 9, name);
    }
    SetPresetText(InternalObject::PRESET_SHOWN, name);
    SetLocalValueI32(Key(5, 12), presetSlot, DF_STORE_ONLY, false);
    SendWriteI32(5, 12, presetSlot);
    SendWriteI32(5, 12, 0);
    if (!IsRealDevice()) {
        {
            std::lock_guard<std::mutex> g(presetLock_);
            presetAux = presetSlot;
        }
        SetLocalValueI32(InternalObject::Key(InternalObject::PRESET), presetSlot, DF_STORE_ONLY, false);
    }
    return 0;
}

int CVorn24DeviceHandler::WriteLibraryName(int channel, int n, const std::string& name)
{
    const std::vector<char> block = StringToChars(name, 16);
    if (!IsRealDevice()) {
        SetLocalChars(Key(9, n + 9), block, DF_STORE_ONLY, false);
        return 0;
    }
    SetLocalChars(Key(9, n + 9), block, DF_FILL | DF_STORE_ONLY, false);
    CDeviceHandler::SendWrite(9, n + 9, block);
    SetLocalValueI32(Key(5, 12), n, DF_STORE_ONLY, false);
    SendWriteI32(5, 12, 0);
    SendWriteI32(5, 30 + channel, n);
    ChangeDeviceState(CDS_RELOAD, 0);
    return 0;
}

// --- block resets ---------------------------------------------------------------------

int CVorn24DeviceHandler::ResetBlock(int kind, int ch)
{
    switch (kind) {
    case 0:
    case 3:
        return 0;
    case 1:
        for (int c = 0; c < 4; ++c)
            ResetBlock(2, c);
        return 0;
    case 2:
        ResetBlock(10, ch);
        ResetBlock(4, ch);
        ResetBlock(9, ch);
        for (int s = 1; s <= 17; ++s)
            if (s != 8)
                ResetToDefault(90 + ch, s);
        ResetToDefault(24, 14 + ch);
        ResetToDefault(26, 10 + 10 * ch);
        ResetToDefault(26, 11 + 10 * ch);
        ResetToDefault(22, 14 + ch);
        ResetToDefault(34, 10 + ch);
        ResetToDefault(6, 10 + ch);
        return 0;
    case 4:
        for (int o : {11, 15, 10, 14})
            ResetToDefault(60 + ch, o);
        return 0;
    case 9:
        for (int o : {10, 12, 13, 90, 92, 93})
            ResetToDefault(28, o + 10 * ch);
        return 0;
    case 10:
        for (int b = 0; b <= 9; ++b)
            for (int o = 10; o <= 13; ++o)
                ResetToDefault(80 + ch, o + 4 * b);
        return 0;
    case 11:
        for (int b = 0; b <= 14; ++b)
            for (int o = 10; o <= 13; ++o)
                ResetToDefault(50 + ch, o + 4 * b);
        return 0;
    default:
        return -1;
    }
}

// --- upload ------------------------------------------------------------------------------

void CVorn24DeviceHandler::UploadData()
{
    auto list = CopyObjectList(GetDevId());
    if (!list)
        return;
    for (int i = 0; i < list->GetCount(); ++i) {
        const ObjectO& o = (*list)[i];
        const bool speaker = o.id == 5 && (o.sid == 10 || (o.sid >= 14 && o.sid <= 21));
        if (!speaker && !o.IsSysParam())
            continue;
        Log(LOG_DEBUG, "UploadData: Uploading Obj=(" + Str(o.id) + "," + Str(o.sid) + ")");
        SendObject0(&o, *list, 4);
        // Paces the link: the device takes one object per millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int CVorn24DeviceHandler::UploadData(int)
{
    UploadData();
    return 0;
}

// --- merge --------------------------------------------------------------------------------

int CVorn24DeviceHandler::MergeDevice(int source)
{
    LogAt(LOG_DEBUG, ">>>>>>>>>>>>>>>>>" + std::string(ClassName()) + "::MergeDevice: virt-devid=" + Str(source));
    if (!IsRealDevice()) {
        Log(LOG_NOTE, "MergeDevice: Error: no real device" + Dev());
        return -1;
    }
    CDeviceHandler* from = GetUi() ? GetUi()->FindDevice(source) : nullptr;
    auto list = from && !from->IsRealDevice() && from != this ? CopyObjectList(source) : nullptr;
    if (!list) {
        Log(LOG_NOTE, "MergeDevice: Error: source not a virtual device" + Str(source));
        return -1;
    }
    HandlerHost* host = Host();
    const bool special = host && host->IsMergeSpecialParameters();
    const int p = TakeStoredPreset(*list);
    list->SetDirty(static_cast<uint32_t>(-1), true);

    if (NeedsStoredPresetLoad(p)) {
        Log(LOG_INFO, "MergeDevice: dev=" + Dev() + " LoadPreset " + Str(p) +
                          " lastpreset=" + Str(GetActivePresetNumber()));
        ChangeDeviceState(CDS_LOADOUTPRESET, p);
    }
    Log(LOG_INFO, "MergeDevice: dev=" + Dev() + " Dump Input");
    if (!HasSpeakerSupport())
        Log(LOG_DEBUG, "MergeDevice: Merging With Preset: " + Str(p));

    for (int i = 0; i < list->GetCount(); ++i) {
        const ObjectO& o = (*list)[i];
        if (!o.IsClean())
            continue;
        const MergeAction action = MergeActionFor(o, p, special);
        if (action == MERGE_SKIP)
            continue;
        if (action == MERGE_COPY) {
            ExportMergingTest(o, p, special);
            ChangeCopyObject(o.GetKey(), *list);
        }
        if (i % 25 == 24)
            PauseKeepingGuiAlive(50); // a bounded local loop: the window stays painted
    }
    // No speaker load after the copy: it would replace the stored
    // loudspeaker processing just written by the library's.
    ForgetSpeakerChanges();
    ChangeCopyObject(Key(9, 8), *list);
    CopyGroupMemberships(*from);
    SetFlagBits(FLAG_SYSTEM_MEMBER, true);
    if (host) {
        host->ChangeDevIdInGroups(source, GetDevId());
        host->ChangeDevId(source, GetDevId());
        host->UpdateGroupValuesFromTable(GetDevId());
        host->GUI_SelectDevice(GetDevId(), 0);
    }
    LogAt(LOG_DEBUG, "<<<<<<<<<<<<<<<<<<" + std::string(ClassName()) + "::MergeDevice: DONE virt-devid=" + Str(source));
    if (host)
        host->PostRemoveDevice(source, false);
    return 0;
}

// --- system element ---------------------------------------------------------------

std::string CVorn24DeviceHandler::ExportSystemElement(bool withSlots)
{
    std::string objects;
    if (auto copy = CopyObjectList(GetDevId())) {
        // Only reported here: the writer's mask keeps the same objects, in
        // one pass, where taking each of the others out re-indexed the list.
        for (int i = 0; i < copy->GetCount(); ++i) {
            const ObjectO& o = (*copy)[i];
            if (o.GetKey() != InternalObject::Key(InternalObject::PRESET))
                ExportSystemTest(o, o.Matches(SYSTEM_OBJECTS));
        }
        objects = WriteDeviceXML(*copy, SYSTEM_OBJECTS, false, false);
    }
    const DeviceInfo& d = GetInfo();
    return "<device type=\"" + Str(d.Type) + "\" DeviceTypeName=\"" + Attr(d.DevName) + "\" DeviceName=\"" +
           Attr(d.UserName) + "\">" + ConnInfoElement() + (withSlots ? "<slots/>" : "") + "<head>" + objects +
           "</head></device>";
}

std::string CVorn24DeviceHandler::ExportSystem()
{
    return ExportSystemElement(true);
}

int CVorn24DeviceHandler::ParseSystemXML(const pugi::xml_node& device)
{
    auto skip = [this](const pugi::xml_node& n) {
        Log(LOG_NOTE, std::string("ParseSystemXMLskipping unknown tag '") + n.name() + "'");
    };
    return WalkSystemElement(device, skip, [&](const pugi::xml_node& item) {
        auto copy = CopyObjectList(GetDevId());
        if (!copy)
            return 0;
        // Read into a copy: a broken element changes none of the device's
        // values, instead of leaving it half loaded.
        copy->SetDirty(static_cast<uint32_t>(-1), false);
        if (ParseDeviceXML(*copy, item, OF_VIRTUAL | SYSTEM_OBJECTS, false) != 0) {
            LogAt(LOG_WARNING, "Could not parse device preset");
            return -1;
        }
        std::vector<const ObjectO*> stored;
        for (int i = 0; i < copy->GetCount(); ++i) {
            const ObjectO& o = (*copy)[i];
            if (o.GetKey() == InternalObject::Key(InternalObject::PRESET)) {
                if (auto* t = dynamic_cast<const ObjectT<int>*>(&o); t && t->GetCount() > 0)
                    Log(LOG_DEBUG, "ParseSystemXML: LastPreset=" + Str(t->data[0]));
                DispatchStoredObject(o);
                stored.push_back(&o);
            } else if (o.IsClean() && !o.IsVirtual() && o.id < 60000) {
                DispatchStoredObject(o);
                stored.push_back(&o);
            }
        }
        KeepStoredValues(stored);
        ShowStoredPreset(*copy);
        if (ObjectList* live = GetDispatcherBase()->GetObjectList(DevKey())) {
            auto g = GetDispatcherBase()->Lock();
            live->SetDirty(static_cast<uint32_t>(-1), false);
        }
        return 0;
    });
}

// --- smaller operations ---------------------------------------------------------------

void CVorn24DeviceHandler::SetMuteAll(bool on)
{
    for (int i = 0; i < InputChannels(); ++i) {
        SetLocalValueI32(Key(22, 10 + i), on ? 1 : 0, DF_STORE_ONLY | DF_NO_LINK, false);
        SendWriteI32(22, 10 + i, on ? 1 : 0);
    }
}

std::vector<uint32_t> CVorn24DeviceHandler::GetMuteKeys() const
{
    std::vector<uint32_t> keys;
    for (int i = 0; i < inputs_; ++i)
        keys.push_back(Key(22, 10 + i));
    return keys;
}

int CVorn24DeviceHandler::SetDeviceMode(int v)
{
    const int r = SendWriteI32(7, 22, v);
    deviceMode = v;
    return r;
}

int CVorn24DeviceHandler::GetModeRecord(ModeRecord& out)
{
    std::vector<int> v;
    CDispatchBase* d = GetDispatcherBase();
    if (!d || !d->GetValues<int>(DevKey(), Key(7, 23), v)) {
        const int missing[6] = {0, 0, 0, 0, 1, 0};
        std::copy(std::begin(missing), std::end(missing), out.values);
        out.devId = GetDevId();
        return -1;
    }
    // A device that holds fewer than six values gives 0 for the rest.
    for (size_t i = 0; i < 6; ++i)
        out.values[i] = i < v.size() ? v[i] : 0;
    out.devId = GetDevId();
    out.serial = GetInfo().Serial;
    out.name = GetInfo().UserName;
    return 0;
}

std::vector<HandlerMenuEntry> CVorn24DeviceHandler::ShowSpeakerExportMenu()
{
    std::vector<HandlerMenuEntry> m;
    for (int c = 0; c < 4; ++c)
        m.push_back({"Export Speaker channel " + Str(c + 1) + " to File", 20, true, false,
                     [this, c] { StoreSpeakerToDiskDlg(c); }, {}});
    return m;
}
