#include "devices/LineArrayHandler.h"

#include "devices/GlcConfiguration.h"
#include "devices/GlcWriter.h"
#include "devices/GuiLocalLoop.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "model/DispatchFlags.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"
#include "model/ObjectXml.h"
#include "model/ValueConversions.h"

#include <algorithm>

namespace {

using ObjectKey::Key;

constexpr int TEXT_LOCAL = DF_FILL | DF_STORE_ONLY; // 0x2000100
const char* const PLACEHOLDER = "-------------";

} // namespace

LineArrayHandler::LineArrayHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main,
                                   std::string className)
    : CDeviceHandler(info, dispatcher, main), className_(std::move(className))
{
    beam_.SetArrayCount(2);
}

std::vector<char> LineArrayHandler::Block16(const std::string& text)
{
    return StringToChars(text, 16);
}

int LineArrayHandler::ClampGain(int tenths)
{
    return std::clamp(tenths, GAIN_MIN, GAIN_MAX);
}

int LineArrayHandler::ElementSampleRate() const
{
    int rate = 0;
    if (GetObjectValueI32(10, 10, rate) != 0 || rate < 8000 || rate > 384000)
        return DEFAULT_SAMPLE_RATE;
    return rate;
}

std::vector<char> LineArrayHandler::PresetNameBytes(int n) const
{
    std::vector<char> text;
    GetObjectText(static_cast<uint32_t>(GetDevId()), 9, n + 9, text);
    return text;
}

void LineArrayHandler::BuildCopyTable(int outputs, int beamClass)
{
    // Every handler of one layout holds the same table: it is built once.
    cp2.SetObjectTable(SharedObjectTable::Get("LineArray", outputs, beamClass, [outputs, beamClass](OBJECT2& t) {
        t.inputs = 2;
        t.outputs = outputs;
        // Strides, bytes from the lowest: class per channel, object per channel,
        // class per band, object per band.
        t.AddPerChannel(E_GAIN, 100, 10, S_IN, 0x1, 0);
        t.AddPerChannel(E_MUTE, 100, 20, S_IN, 0x1, 0);
        t.AddPerChannel(E_DELAY, 100, 30, S_IN, 0x1, 0);
        t.AddTable(E_IIR, 50, S_IN, {10, 11, 12, 13}, 0x4000001, 15, 0);
        t.AddTable2(E_FIR, S_IN, {{70, 100, 0x1}, {9, 210, 0x100}}, 1, 0);
        t.AddPerChannel(E_DELAY, 24, 14, S_OUT, 0x100, 0);
        t.AddPerChannel(E_GAIN, 26, 10, S_OUT, 0xA00, 0);
        t.AddPerChannel(E_PHASE, 26, 11, S_OUT, 0xA00, 0);
        t.AddTable(E_RMSLIM, 29, S_OUT, {19, 12, 13, 14}, 0xA00, 1, 0);
        t.AddTable(E_PEAKLIM, 29, S_OUT, {99, 92, 93, 94}, 0xA00, 1, 0);
        t.AddPerChannel(E_OUTSUM, 34, 10, S_OUT, 0x100, 0);
        t.AddTable(E_XOVER, 60, S_OUT, {10, 11}, 0x4000001, 2, 0);
        t.AddTable(E_IIR, 80, S_OUT, {10, 11, 12, 13}, 0x4000001, 10, 0);
        t.AddTable2(E_FIR, S_OUT, {{40, 100, 0x1}, {9, 200, 0x100}}, 1, 0);
        t.AddPerChannel(E_MUTE, 22, 14, S_OUT, 0x100, 0);
        t.AddTable(E_DYNEQ, 90, S_OUT, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 0x1, 1, 0);
        t.AddTable(E_BEAM, beamClass, S_OUT, {10, 11, 12, 13, 14, 15, 16, 17}, 0x1, 1, 0);
    }));
}

// --- presets and names ---------------------------------------------------------

void LineArrayHandler::ObjectCallback(int n)
{
    if (n >= 1 && n <= GetPresetCount()) {
        presetAux = n;
        auxVector = PresetNameBytes(n);
        SetLocalChars(InternalObject::Key(InternalObject::PRESET_SHOWN), auxVector, TEXT_LOCAL, false);
    } else if (n == 0 && !IsRealDevice()) {
        SetLocalChars(InternalObject::Key(InternalObject::PRESET_SHOWN), Block16(PLACEHOLDER), TEXT_LOCAL, false);
        presetAux = 0;
    } else if (n < 0) {
        LogAt(LOG_WARNING, "KavroDeviceHandler::ObjectCallback: Invalid Preset Nr: " + std::to_string(n));
    }
}

void LineArrayHandler::UpdatePresetName(int n)
{
    presetSlot = n;
    if (n > 0 && n <= GetPresetCount())
        SetLocalChars(InternalObject::Key(InternalObject::PRESET_NAME), PresetNameBytes(n), TEXT_LOCAL, false);
    else if (n == 0 && !IsRealDevice())
        SetLocalChars(InternalObject::Key(InternalObject::PRESET_NAME), Block16(PLACEHOLDER), TEXT_LOCAL, false);
}

int LineArrayHandler::LoadPreset(int n)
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
    presetAux = n;
    ApplyLibraryPreset(n);
    SetLocalValueI32(InternalObject::Key(InternalObject::PRESET), n, TEXT_LOCAL, false);
    SetLocalValueI32(Key(5, 11), n, DF_FORCE | DF_STORE_ONLY, false);
    std::vector<char> name;
    if (n >= 1)
        name = PresetNameBytes(n);
    else if (n == 0)
        name = Block16(PLACEHOLDER);
    SetLocalChars(InternalObject::Key(InternalObject::PRESET_SHOWN), name, TEXT_LOCAL, false);
    return 0;
}

int LineArrayHandler::Rename(int n)
{
    int p = n;
    GetObjectValueI32(InternalObject::CLASS, InternalObject::PRESET_CHOSEN, p);
    std::vector<char> name;
    GetObjectText(static_cast<uint32_t>(GetDevId()), InternalObject::CLASS, InternalObject::PRESET_NAME, name);
    presetSlot = p;
    if (p > 0) {
        if (CharsToString(name).empty()) {
            if (HandlerUi* ui = GetUi())
                ui->ShowMessage("", "no empty name allowed", "OK");
            return 0;
        }
        SetLocalChars(Key(9, p + 9), name, TEXT_LOCAL, false);
        SendWrite(9, p + 9, name);
    }
    SetLocalChars(InternalObject::Key(InternalObject::PRESET_SHOWN), name, TEXT_LOCAL, false);
    SetLocalValueI32(Key(5, 12), p, DF_STORE_ONLY, false);
    SendWriteI32(5, 12, p);
    SendWriteI32(5, 12, 0);
    if (!IsRealDevice()) {
        presetAux = p;
        SetLocalValueI32(InternalObject::Key(InternalObject::PRESET), p, DF_STORE_ONLY, false);
    }
    return 0;
}

// --- receivers ----------------------------------------------------------------------

void LineArrayHandler::OnReadFloat(int cls, int obj, const std::vector<float>& values)
{
    if (cls == 48 && obj == 104 && values.size() == 12)
        for (int c = 0; c < 4; ++c)
            DeviceData_Change(Key(90 + c, 8), static_cast<int>(values[static_cast<size_t>(c) + 8]), 1);
    DeviceData_Change(Key(cls, obj), values, 1);
}

void LineArrayHandler::OnReadChar(int cls, int obj, const std::vector<char>& bytes)
{
    DeviceData_Change(Key(cls, obj), bytes, 1);
}

void LineArrayHandler::OnAck(int cls, int obj)
{
    if (cls == 5 && (obj == 12 || obj == 13))
        SetStoreReply(0, -1);
    ++ackCount;
}

int LineArrayHandler::CountError(int cls, int obj, int code)
{
    if (cls == 0 && (obj == 0 || obj == 1))
        return -1;
    // The device's own code goes with the refusal: a busy device is asked again.
    if (cls == 5 && (obj == 12 || obj == 13))
        SetStoreReply(1001, code);
    if (cls == 15 || (cls >= 92 && cls <= 97) || (cls == 24 && obj >= 22) || (cls == 26 && obj >= 90))
        return -1;
    LogAt(LOG_NOTE, className_ + "::OnError " + ConText() + " Obj(" + std::to_string(cls) + "," + std::to_string(obj) +
                        ") Errorcode=" + std::to_string(code));
    return ++errorCount;
}

// --- reactions to text objects ---------------------------------------------------------

void LineArrayHandler::TextObjectCallback(uint32_t, ObjectT<char>& object, uint32_t)
{
    const int cls = object.id, obj = object.sid;
    if (cls != 9)
        return;
    const std::vector<char> bytes = object.data;
    if (obj == 8) {
        SetDeviceName(CharsToString(bytes));
    } else if (obj == 9 || obj == 6) {
        // The record is the GUI thread's.
        RunOnGuiThread([this, obj, bytes] {
            int number = obj == 9 ? info_.LibNumber : info_.TypeNumber;
            const std::string name = SplitNameNumber(bytes, number);
            if (obj == 9) {
                info_.LibName = name;
                info_.LibNumber = number;
            } else {
                info_.TypeName = name;
                info_.TypeNumber = number;
            }
        });
    } else if (obj >= 10 && obj <= 33 && obj - 9 == presetAux) {
        auxVector = bytes;
        SetLocalChars(InternalObject::Key(InternalObject::PRESET_SHOWN), bytes, TEXT_LOCAL, false);
    }
}

// --- connection helpers ----------------------------------------------------------------

void LineArrayHandler::StoreAddressText()
{
    SetLocalString(InternalObject::Key(InternalObject::ADDRESS), info_.Con.GetIP(), DF_STORE_ONLY | DF_FILL, false);
}

void LineArrayHandler::SetOnlineObject(int v)
{
    SetLocalValueI32(InternalObject::Key(InternalObject::ONLINE), v, DF_STORE_ONLY, false);
}

void LineArrayHandler::PostRemove(int devId, bool keep)
{
    HandlerHost* host = Host();
    if (!host)
        return;
    // Never inside the caller: the device removed may be the caller itself.
    host->PostRemoveDevice(devId, keep);
}

int LineArrayHandler::HeldOutputSum(int obj, int otherwise) const
{
    std::vector<char> bytes;
    if (GetObjectText(static_cast<uint32_t>(GetDevId()), 34, obj, bytes) == 0) {
        // A received text keeps only what comes before its first zero byte:
        // the bytes beyond are zero.
        uint32_t word = 0;
        for (size_t i = std::min<size_t>(bytes.size(), 4); i-- > 0;)
            word = (word << 8) | static_cast<uint8_t>(bytes[i]);
        return static_cast<int>(word);
    }
    int v = otherwise;
    GetObjectValueI32(34, obj, v);
    return v;
}

int LineArrayHandler::MuteAll(int v)
{
    int r = 0;
    for (int i = 0; i < 2; ++i) {
        SetLocalValueI32(Key(100 + i, 20), v, DF_STORE_ONLY | DF_NO_LINK, false);
        r = SendWriteI32(100 + i, 20, v);
    }
    if (v == 0)
        for (int i = 0; i < BlockOutputCount(); ++i) {
            SetLocalValueI32(Key(22, 14 + i), 0, DF_STORE_ONLY | DF_NO_LINK, false);
            r = SendWriteI32(22, 14 + i, 0);
        }
    return r;
}

// --- upload and resets ---------------------------------------------------------------------

void LineArrayHandler::UploadData()
{
    auto* d = GetDispatcherBase();
    ObjectList* live = d ? d->GetObjectList(static_cast<uint32_t>(GetDevId())) : nullptr;
    if (!live)
        return;
    std::unique_ptr<ObjectList> copy;
    {
        auto g = d->Lock();
        copy = std::make_unique<ObjectList>(*live);
    }
    const std::string logName = className_ == "VORN3FARSKDeviceHandler" ? "KavroDeviceHandler" : className_;
    for (int i = 0; i < copy->GetCount(); ++i) {
        const ObjectO& o = (*copy)[i];
        const bool speaker = o.id == 5 && o.sid >= 14 && o.sid <= 21;
        if (!(o.id == 5 && o.sid == 10) && !speaker && !o.IsSysParam())
            continue;
        LogAt(LOG_DEBUG,
              logName + "::UploadData: Uploading Obj=(" + std::to_string(o.id) + "," + std::to_string(o.sid) + ")");
        SendObject0(&o, *copy, 4);
        PauseKeepingGuiAlive(1);
    }
}

void LineArrayHandler::ResetDefault(int cls, int obj)
{
    if (auto* d = GetDispatcherBase()) {
        const uint32_t key = Key(cls, obj);
        d->PublishObject(static_cast<uint32_t>(GetDevId()), &key, OM_DEF, 0, nullptr);
    }
}

void LineArrayHandler::ResetLimiter(int ch)
{
    for (int o : {10, 12, 13, 90, 92, 93})
        ResetDefault(29, o + 10 * ch);
}

void LineArrayHandler::ResetOutputChannel(int ch)
{
    for (int b = 0; b < 10; ++b)
        for (int s = 0; s < 4; ++s)
            ResetDefault(80 + ch, 10 + 4 * b + s);
    for (int o : {11, 15, 10, 14})
        ResetDefault(60 + ch, o);
    ResetLimiter(ch);
    if (ResetsDynamicEq())
        for (int s = 1; s <= 17; ++s)
            if (s != 8)
                ResetDefault(90 + ch, s);
    ResetDefault(24, 14 + ch);
    ResetDefault(26, 10 + 10 * ch);
    ResetDefault(26, 11 + 10 * ch);
    ResetDefault(22, 14 + ch);
    ResetDefault(34, 10 + ch);
    ResetDefault(6, 10 + ch);
}

void LineArrayHandler::RefreshPage(int kind, int channel)
{
    RefreshPageResult(kind, channel);
}

int LineArrayHandler::RefreshPageResult(int kind, int ch)
{
    const int outputs = BlockOutputCount();
    // A channel from a command object is checked before it names objects.
    const bool outCh = ch >= 0 && ch < outputs;
    switch (kind) {
    case 0:
    case 3:
        return 0;
    case 1:
        for (int c = 0; c < outputs; ++c)
            ResetOutputChannel(c);
        return 0;
    case 2:
        if (outCh)
            ResetOutputChannel(ch);
        return outCh ? 0 : -1;
    case 4:
        if (!outCh)
            return -1;
        for (int o : {11, 15, 10, 14})
            ResetDefault(60 + ch, o);
        return 0;
    case 9:
        if (!outCh)
            return -1;
        ResetLimiter(ch);
        return 0;
    case 10:
        if (!outCh)
            return -1;
        for (int b = 0; b < 10; ++b)
            for (int s = 0; s < 4; ++s)
                ResetDefault(80 + ch, 10 + 4 * b + s);
        return 0;
    case 11:
        if (ch < 0 || ch > 1)
            return -1;
        for (int b = 0; b < 15; ++b)
            for (int s = 0; s < 4; ++s)
                ResetDefault(50 + ch, 10 + 4 * b + s);
        return 0;
    default:
        return -1;
    }
}

// --- merge -----------------------------------------------------------------------------------

int LineArrayHandler::MergeDevice(int virtualDevId)
{
    const std::string v = std::to_string(virtualDevId);
    LogAt(LOG_DEBUG, ">>>>>>>>>>>>>>>>>" + className_ + "::MergeDevice: virt-devid=" + v);
    if (!IsRealDevice()) {
        LogAt(LOG_NOTE, className_ + "::MergeDevice: Error: no real device" + Dev());
        return -1;
    }
    CDeviceHandler* source = laHost_ ? laHost_->FindDevice(virtualDevId) : nullptr;
    if (!source && GetUi())
        source = GetUi()->FindDevice(virtualDevId);
    auto* d = GetDispatcherBase();
    ObjectList* live = d ? d->GetObjectList(static_cast<uint32_t>(virtualDevId)) : nullptr;
    if (!source || source == this || source->IsRealDevice() || !live) {
        LogAt(LOG_NOTE, className_ + "::MergeDevice: Error: source not a virtual device" + v);
        return -1;
    }
    std::unique_ptr<ObjectList> list;
    {
        auto g = d->Lock();
        live->SetDirty(static_cast<uint32_t>(-1), true);
        list = std::make_unique<ObjectList>(*live);
    }
    const int last = TakeStoredPreset(*list);
    if (NeedsStoredPresetLoad(last)) {
        LogAt(LOG_INFO, className_ + "::MergeDevice: dev=" + Dev() + " LoadPreset " + std::to_string(last) +
                            " lastpreset=" + std::to_string(presetAux));
        ChangeDeviceState(CDS_LOADOUTPRESET, last);
    }
    LogAt(LOG_INFO, className_ + "::MergeDevice: dev=" + Dev() + " Dump Input");
    LogAt(LOG_DEBUG, className_ + "::MergeDevice: Merging With Preset: " + std::to_string(last));
    const bool special = Host() && Host()->IsMergeSpecialParameters();
    for (int i = 0; i < list->GetCount(); ++i) {
        const ObjectO& o = (*list)[i];
        if (o.IsVirtual())
            continue;
        const MergeAction action = MergeActionFor(o, last, special);
        if (action == MERGE_SKIP)
            continue;
        if (action == MERGE_COPY) {
            ExportMergingTest(o, last, special);
            ChangeCopyObject(o.GetKey(), *list);
        }
        if (i % 25 == 24)
            PauseKeepingGuiAlive(50);
    }
    ChangeCopyObject(Key(9, 8), *list);
    CopyGroupMemberships(*source);
    SetFlagBits(FLAG_SYSTEM_MEMBER, true);
    if (HandlerHost* host = Host()) {
        host->ChangeDevIdInGroups(virtualDevId, GetDevId());
        host->ChangeDevId(virtualDevId, GetDevId());
        host->UpdateGroupValuesFromTable(GetDevId());
        host->GUI_SelectDevice(GetDevId(), 0);
    }
    LogAt(LOG_DEBUG, "<<<<<<<<<<<<<<<<<<" + className_ + "::MergeDevice: DONE virt-devid=" + v);
    PostRemove(virtualDevId, false);
    return 0;
}

// --- system element ---------------------------------------------------------------------

int LineArrayHandler::ParseSystemXML(const pugi::xml_node& device)
{
    return ReadSystemElement(device, className_);
}

// --- menus ------------------------------------------------------------------------------------

std::vector<HandlerMenuEntry> LineArrayHandler::ShowSpeakerExportMenu()
{
    std::vector<HandlerMenuEntry> m;
    for (int c = 0; c < 4; ++c) {
        HandlerMenuEntry e;
        e.text = "Export Speaker channel " + std::to_string(c + 1) + " to File";
        e.icon = 20;
        e.action = [this, c] { StoreSpeakerToDiskDlg(c); };
        m.push_back(std::move(e));
    }
    return m;
}

// --- states both families share ----------------------------------------------------------------------

int LineArrayHandler::FinishConnect()
{
    int result = 0;
    if (!(GetFlags() & FLAG_ONLINE)) {
        if (HasViewControl())
            UploadData();
        else
            result = CControl(1, 0, 0);
        SetStateFlag(2, true);
    } else {
        LogAt(LOG_WARNING, className_ + "::ChangeDeviceState: ERR allready online:" + Dev());
    }
    GetLink().Read(0, 999, false);
    SetReconnectTries(MaxRetries());
    SetReconnectRunning(false);
    StoreAddressText();
    return result;
}

void LineArrayHandler::Reconnected()
{
    GetLink().Read(1, 3, false);
    // As last reported: the device's values come again with the load below.
    WriteHeldSwitches({{10, 15}});
    // What the user changed while the device was away goes first; then the
    // device reports everything, so the page shows what it holds. No upload
    // of the program's copy: it writes the current preset and the outputs'
    // speakers, which the device takes as orders to load them.
    SendOfflineEdits();
    LogAt(LOG_DEBUG, className_ + "::ChangeDeviceState:CDS_RECONNECTED:->LOADALL:" + Dev());
    CControl(1, 0, 0);
    SetStateFlag(2, true);
    SetStateFlag(1, true);
    UpdatePresetList(1);
    UpdateSpeakerList(1);
    SetOnlineObject(1);
    reconnectCount = 0;
    SetReconnectTries(MaxRetries());
    SetReconnectRunning(false);
}

void LineArrayHandler::AnswersComplete()
{
    // Every value has been reported by now.
    WriteHeldSwitches({{10, 9}, {10, 15}});
    GetLink().Read(5, 11, false);
    SetStateFlag(1, true);
    SetOnlineObject(1);
    // Devices rely on this output-sum word being written on every connection;
    // it carries the routing the device reported (every value was read
    // before this fence was answered), so the write changes nothing.
    for (int i = 0; i < BlockOutputCount(); ++i)
        SendWriteI32(34, 10 + i, HeldOutputSum(10 + i, 257));
    // Runs on the transport thread that delivered the fence answer: the
    // lists are controls.
    RunOnGuiThread([this] {
        UpdatePresetList(1);
        UpdateSpeakerList(1);
    });
    StoreAddressText();
}

int LineArrayHandler::CommonDeviceState(int state, int arg)
{
    auto flagsOff = [this] {
        SetStateFlag(1, false);
        SetStateFlag(2, false);
    };
    switch (state) {
    case CDS_RECONNECT: {
        const int s = GetConState();
        if (s == DeviceLink::LOST || s == DeviceLink::IDLE) {
            LogAt(LOG_DEBUG, className_ + "::ChangeDeviceState: CDS_RECONNECT: Try to recconect Dev=" + Dev());
            flagsOff();
            SetOnlineObject(0);
            CControl(3, 0, 0);
        } else {
            LogAt(LOG_WARNING, className_ + "::ChangeDeviceState: " + Dev() +
                                   " CDS_RECONNECT. ERROR not possible. State= " + std::to_string(s));
        }
        SetLinkedDevice(true);
        return 0;
    }
    case CDS_RELOAD:
        SetStateFlag(1, true);
        return CControl(1, 0, 0);
    case CDS_DISCONNECT:
        SetReconnectTries(0);
        LogAt(LOG_DEBUG, className_ + "::ChangeDeviceState:CDS_DISCONNECT:" + Dev());
        flagsOff();
        SetOnlineObject(0);
        CControl(2, 0, 0);
        SetLinkedDevice(false);
        return 0;
    case CDS_LOADPRESET:
        LogAt(LOG_DEBUG, className_ + "::ChangeDeviceState:CDS_LOADPRESET:" + Dev());
        SetLocalValueI32(Key(5, 10), arg, DF_STORE_ONLY, false);
        SendWriteI32(5, 10, arg);
        return 0;
    case CDS_LOADOUTPRESET: {
        LogAt(LOG_DEBUG, className_ + "::ChangeDeviceState:CDS_LOADOUTPRESET:" + Dev());
        SetLocalValueI32(Key(5, 9), arg, DF_STORE_ONLY, false);
        SendWriteI32(5, 9, arg);
        const int r = Wait(1000);
        if (r >= 0) {
            CControl(6, 0, 0);
            return 0;
        }
        SetStateFlag(2, false);
        LogAt(LOG_WARNING, className_ + "::ChangeDeviceState: CDS_LOADOUTPRESET: Error on loading");
        return r;
    }
    case CDS_PARAMDIRTY:
        LogAt(LOG_DEBUG, className_ + "::ChangeDeviceState:CDS_PARAMDIRTY:" + Dev());
        SetStateFlag(2, false);
        SetOnlineObject(0);
        return 0;
    case CDS_ONLINE:
        LogAt(LOG_DEBUG, className_ + "::ChangeDeviceState:CDS_ONLINE:" + Dev());
        SetStateFlag(2, true);
        SetOnlineObject(1);
        return 0;
    case CDS_PHYSICALDEVICE:
        LogAt(LOG_DEBUG, className_ + "::ChangeDeviceState:CDS_PHYSICALDEVICE:" + Dev());
        return -1;
    case CDS_PUSH:
        SetStateFlag(2, true);
        UploadData();
        SetOnlineObject(1);
        return 0;
    default:
        return -1;
    }
}

// --- lists and received words both families share ---------------------------------------------------

void LineArrayHandler::FillPresetAndSpeakerLists()
{
    int v = 0;
    if (GetObjectValueI32(5, 4, v) == 0)
        presetCount = v;
    if (GetObjectValueI32(5, 5, v) == 0)
        speakerCount = v;
    if (GetObjectValueI32(100, 0, v) == 0)
        inputDelayCount = v;
    ChangeArrayCtrl(InternalObject::Key(InternalObject::PRESET_LIST), GetPresetCount(), 2);
    for (int i = 0; i < GetPresetCount(); ++i) {
        ChangeArrayCtrl(InternalObject::Key(InternalObject::PRESET_LIST), i, 0, std::to_string(i + 1));
        ChangeArrayCtrl(InternalObject::Key(InternalObject::PRESET_LIST), i, 1, "--------");
    }
    ChangeArrayCtrl(InternalObject::Key(InternalObject::SPEAKER_LIST), GetSpeakerCount(), 2);
    for (int i = 0; i < GetSpeakerCount(); ++i) {
        ChangeArrayCtrl(InternalObject::Key(InternalObject::SPEAKER_LIST), i, 0,
                        std::to_string(GetPresetCount() + i + 1));
        ChangeArrayCtrl(InternalObject::Key(InternalObject::SPEAKER_LIST), i, 1, "--------");
    }
}

void LineArrayHandler::OnStatusWord(int obj, const std::vector<int>& values)
{
    const int v = values.empty() ? 0 : values[0];
    if (obj == 101) {
    } else if (obj == 102) {
        for (int b = 0; b < 8; ++b) {
            DeviceData_Change(Key(61004, 300 + b), (v >> b) & 1, 1);
            DeviceData_Change(Key(61004, 200 + b), (v >> (8 + b)) & 1, 1);
        }
    } else if (obj == 103) {
        DeviceData_Change(Key(61005, 10), v & 1, 1);
        DeviceData_Change(Key(61005, 11), (v >> 1) & 1, 1);
    } else {
        DeviceData_Change(Key(48, obj), values, 3);
    }
}

void LineArrayHandler::OnPresetWord(int obj, const std::vector<int>& values)
{
    if (obj == 11) {
        DeviceData_Change(InternalObject::Key(InternalObject::PRESET), values, 3);
        DeviceData_Change(Key(5, 11), values, 1);
    } else if (obj >= 100 && obj <= 107) {
        DeviceData_Change(Key(5, obj - 86), values, 1);
    }
}

// --- GLL export -------------------------------------------------------------------------------------

int LineArrayHandler::SaveGlcFile(const std::string& proposedName,
                                  const std::function<void(GlcConfiguration&)>& build)
{
    HandlerUi* ui = GetUi();
    if (!ui)
        return -1;
    FileDialogSpec spec;
    spec.save = true;
    spec.title = "Export XGLC File";
    spec.typeName = "XGLC File";
    spec.patterns = "*.xglc";
    spec.folder = ui->GetProgramFolder();
    spec.proposedName = proposedName;
    const auto path = ui->ChooseFile(spec);
    if (!path)
        return -1;
    GlcConfiguration cfg;
    build(cfg);
    std::string error;
    if (!GlcSaveFile(path->string(), cfg, error)) {
        ui->ShowMessage("Export XGLC File", error, "OK");
        return -3;
    }
    return 0;
}

// --- object callbacks both families share ------------------------------------------------------------

bool LineArrayHandler::WritesUserChange(ValueKind kind, int cls, int obj) const
{
    if (!CDeviceHandler::WritesUserChange(kind, cls, obj))
        return false;
    if (kind == ValueKind::Int && cls == 29 && obj % 10 == 0) {
        LogAt(LOG_DEBUG, className_ + "::DeviceObjectCallback: Warning shouldnt Send Limiter Threshold in dBFs");
        return false;
    }
    return true;
}

void LineArrayHandler::GroupInputObject(uint32_t devId, int cls, int obj, int v, uint32_t flags)
{
    if (cls == 100 && obj == 0)
        inputDelayCount = v;
    if (cls >= 100 && cls <= 103) {
        const int q = obj / 10, r = obj % 10;
        if (r <= 5 && q != 0)
            DoGroup(devId, q, cls - 100, flags);
    }
}

void LineArrayHandler::MirrorLinkedChannel(int cls, int obj, int v, uint32_t flags)
{
    if (flags & DF_DERIVED)
        return;
    int other = -1;
    if ((cls == 50 || cls == 51) && obj >= 10 && obj <= 29)
        other = cls == 50 ? 51 : 50;
    else if ((cls == 100 || cls == 101) && obj % 10 == 0)
        other = cls == 100 ? 101 : 100;
    if (other >= 0) {
        SetLocalValueI32(Key(other, obj), v, DF_STORE_ONLY | DF_NO_LINK, false);
        SendWriteI32(other, obj, v);
    }
}

bool LineArrayHandler::OnFenceError(int cls, int obj, const std::string& logName)
{
    if (cls == 0 && obj == 999) {
        ChangeDeviceState(CDS_ANSWERSCOMPLETE, 0);
        return true;
    }
    if (cls == 0 && obj == 1000) {
        // The base's fence has taken the answer; a second one has no wait.
        if (GetWaitResult() != 0)
            LogAt(LOG_NOTE, logName + "::OnError: ?");
        return true;
    }
    return false;
}
