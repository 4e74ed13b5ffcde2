// The handler's share of the system file, the merge of a virtual device onto
// a real one, device groups and the DSP block clipboard.

#include "devices/CDeviceHandler.h"
#include "devices/HandlerText.h"
#include "devices/ObjectWordBits.h"
#include "foundation/Log.h"
#include "model/DispatchFlags.h"
#include "model/InternalObjects.h"
#include "model/ObjectXml.h"

#include <algorithm>

namespace {

using ObjectKey::Key;

using HandlerText::Attr;

} // namespace

std::string CDeviceHandler::ExportSystem()
{
    std::string objects;
    if (auto copy = CopyObjectList(GetDevId())) {
        copy->version = "3";
        // The writer's mask lets through exactly the objects kept here, so
        // the rest are only reported, not taken out of the copy one by one
        // (each removal re-indexes the list: a large device took quadratic
        // time).
        for (int i = 0; i < copy->GetCount(); ++i) {
            const ObjectO& o = (*copy)[i];
            if (o.GetKey() == InternalObject::Key(InternalObject::PRESET))
                continue;
            if (o.Matches(SYSTEM_OBJECTS)) {
                ExportSystemTest(o, true);
                continue;
            }
            if (o.GetFlagWord() & ObjectWordBits::DSP_PROC)
                LogAt(LOG_DEBUG, "CDeviceHandler::ExportSystemTest: WARNING DSPPROC removed (" + std::to_string(o.id) +
                                     "," + std::to_string(o.sid) + ")");
        }
        objects = WriteDeviceXML(*copy, SYSTEM_OBJECTS, false, false);
    }
    const DeviceInfo& d = GetInfo();
    return "<device type=\"" + std::to_string(d.Type) + "\" DeviceTypeName=\"" + Attr(d.DevName) +
           "\" DeviceName=\"" + Attr(d.UserName) + "\">" + ConnInfoElement() + "<head>" + objects + "</head></device>";
}

std::string CDeviceHandler::ConnInfoElement() const
{
    const DeviceInfo& d = GetInfo();
    if (d.Con.kind == ConnString::NOT_SET && d.Serial == -1)
        return {};
    std::string out = "<conninfo";
    if (d.Con.kind != ConnString::NOT_SET)
        out += " text=\"" + Attr(d.Con.GetText()) + "\"";
    if (d.Serial != -1)
        out += " serial=\"" + std::to_string(d.Serial) + "\"";
    return out + "/>";
}

int CDeviceHandler::WalkSystemElement(const pugi::xml_node& device,
                                      const std::function<void(const pugi::xml_node&)>& skip,
                                      const std::function<int(const pugi::xml_node&)>& readList)
{
    for (pugi::xml_node child : device.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string tag = child.name();
        if (tag == "conninfo")
            continue;
        if (tag != "head") {
            skip(child);
            continue;
        }
        for (pugi::xml_node item : child.children()) {
            if (item.type() != pugi::node_element)
                continue;
            if (std::string(item.name()) != "objectlist") {
                skip(item);
                continue;
            }
            if (const int r = readList(item); r != 0)
                return r;
        }
    }
    return 0;
}

int CDeviceHandler::ParseSystemXML(const pugi::xml_node& device)
{
    return ReadSystemElement(device, "CDeviceHandler");
}

int CDeviceHandler::ReadSystemElement(const pugi::xml_node& device, const std::string& logName)
{
    (void)device.attribute("type");
    (void)device.attribute("DeviceName");
    (void)device.attribute("DeviceTypeName");
    auto skip = [&logName](const pugi::xml_node& n) {
        LogAt(LOG_NOTE, logName + "::ParseSystemXMLskipping unknown tag '" + n.name() + "'");
    };
    return WalkSystemElement(device, skip, [&](const pugi::xml_node& item) {
        // Read into a copy first: a broken element fails the load and
        // leaves the device's list as it was.
        auto copy = CopyObjectList(GetDevId());
        if (!copy) {
            LogAt(LOG_WARNING, "Could not parse device preset");
            return -1;
        }
        copy->SetDirty(static_cast<uint32_t>(-1), false);
        if (ParseDeviceXML(*copy, item, static_cast<uint32_t>(-1), false) != 0) {
            LogAt(LOG_WARNING, "Could not parse device preset");
            return -1;
        }
        std::vector<const ObjectO*> stored;
        for (int i = 0; i < copy->GetCount(); ++i) {
            const ObjectO& o = (*copy)[i];
            // The last preset is a virtual object of the program's own class:
            // it is taken whatever its marks say, the device's values only
            // when the file set them.
            if (o.GetKey() == InternalObject::Key(InternalObject::PRESET)) {
                DispatchStoredObject(o);
                stored.push_back(&o);
                if (auto* t = dynamic_cast<const ObjectT<int>*>(&o); t && !t->data.empty())
                    LogAt(LOG_DEBUG, logName + "::ParseSystemXML: LastPreset=" + std::to_string(t->data[0]));
            } else if (o.IsClean() && !o.IsVirtual() && o.id < 60000) {
                DispatchStoredObject(o);
                stored.push_back(&o);
            }
        }
        KeepStoredValues(stored);
        ShowStoredPreset(*copy);
        if (ObjectList* live = GetDispatcherBase()->GetObjectList(static_cast<uint32_t>(GetDevId()))) {
            auto g = GetDispatcherBase()->Lock();
            live->SetDirty(static_cast<uint32_t>(-1), false);
        }
        return 0;
    });
}

int CDeviceHandler::MergeDevice(int virtualDevId)
{
    if (!IsRealDevice() || !ui_)
        return -1;
    CDeviceHandler* from = ui_->FindDevice(virtualDevId);
    if (!from || from == this || from->IsRealDevice())
        return -1;
    auto source = CopyObjectList(virtualDevId);
    auto target = CopyObjectList(GetDevId());
    if (!source || !target)
        return -1;
    for (int i = 0; i < source->GetCount(); ++i) {
        const ObjectO& o = (*source)[i];
        if (o.IsVirtual() || o.id >= 60000 || !target->Find(o.GetKey()))
            continue;
        if (!(o.GetFlagWord() & (OF_SYSPARAM | OF_AUTOSAVE | OF_PRESET | ObjectWordBits::GROUPING)))
            continue;
        ExportMergingTest(o, 0, false);
        ChangeCopyObject(o.GetKey(), *source);
    }
    CopyGroupMemberships(*from);
    SetFlagBits(FLAG_SYSTEM_MEMBER, true);
    return 0;
}

CDeviceHandler::MergeAction CDeviceHandler::MergeActionFor(const ObjectO& o, int lastPreset, bool special)
{
    if (o.IsVirtual())
        return MERGE_KEEP;
    const uint32_t word = o.GetFlagWord();
    if (o.IsSysParam())
        return (word & ObjectWordBits::SPECIAL) && !special ? MERGE_SKIP : MERGE_COPY;
    if (lastPreset != 0 && o.GetKey() == Key(5, 10))
        return MERGE_COPY;
    return o.IsPreset() || o.IsAutosave() ? MERGE_COPY : MERGE_KEEP;
}

void CDeviceHandler::ForgetSpeakerChanges()
{
    std::lock_guard<std::mutex> lock(speakerLock_);
    std::fill(speakerChanges_.begin(), speakerChanges_.end(), 0);
}

bool CDeviceHandler::NeedsStoredPresetLoad(int storedPreset)
{
    if (storedPreset == 0)
        return false;
    int active = 0;
    return GetObjectValueI32(5, 11, active) != 0 || active != storedPreset;
}

void CDeviceHandler::ShowStoredPreset(const ObjectList& loaded)
{
    // The file keeps the preset only as the stored preset; the page shows
    // (5, 10) and (5, 11), which no file holds. Not the user's change: nothing
    // is queued for the device. The active preset is the device's to report,
    // so only a forced store sets it.
    if (IsRealDevice())
        return;
    const ObjectT<int>* last = loaded.FindT<int>(InternalObject::Key(InternalObject::PRESET));
    if (!last || last->data.empty() || last->data[0] <= 0)
        return;
    for (const uint32_t key : {Key(5, 10), Key(5, 11)})
        SetLocalValueI32(key, last->data[0], DF_STORE_ONLY | DF_STORED | DF_FORCE, false);
}

int CDeviceHandler::TakeStoredPreset(ObjectList& list)
{
    int p = 0;
    if (const ObjectT<int>* last = list.FindT<int>(InternalObject::Key(InternalObject::PRESET));
        last && last->GetCount() > 0)
        p = last->data[0];
    if (p == 0)
        return 0;
    if (ObjectT<int>* current = list.FindT<int>(Key(5, 10)); current && current->GetCount() > 0)
        current->data[0] = p;
    return p;
}

int CDeviceHandler::DoGroup(uint32_t devId, int mode, int c, uint32_t flags)
{
    // Channels 0 .. inputs - 1. A family whose input count answers 0 still
    // has the inputs its group slots were set up for, and at least one.
    const int channels = std::max({GetInputCount(), groupAllocation_.GetChannelCount(), 1});
    if (c < 0 || c >= channels) {
        LogAt(LOG_NOTE, "CDeviceHandler::DoGroup: ERROR channel " + std::to_string(c));
        return -1;
    }
    if (mode < 1 || mode > 3) {
        LogAt(LOG_NOTE, "CDeviceHandler::DoGroup: ERROR mode " + std::to_string(mode));
        return -1;
    }
    CDispatchBase* d = GetDispatcherBase();
    if (!d)
        return -1;
    const int k = 100 + c;
    const int first = mode == 1 ? 10 : mode == 2 ? 20 : 30;
    long long sum = 0;
    for (int s = 0; s < 6; ++s) {
        std::vector<int> v;
        if (d->GetValues<int>(devId, Key(k, first + s), v) && !v.empty())
            sum += v[0];
    }
    uint32_t target = 0;
    if (mode == 1) {
        sum = std::clamp<long long>(sum, -1200, 150);
        target = Key(20, 10 + 4 * c);
    } else if (mode == 2) {
        if (sum >= 1)
            sum = 1;
        target = Key(22, 10 + c);
    } else {
        target = Key(24, 10 + c);
        long long max = 0;
        if (auto o = d->CopyObject(devId, target))
            if (auto* t = dynamic_cast<ObjectT<int>*>(o.get()))
                max = t->max();
        sum = std::min(sum, max);
    }
    sum = std::clamp<long long>(sum, INT32_MIN, INT32_MAX);
    SetDeviceValueI32(devId, target, static_cast<int>(sum), static_cast<int>(flags | DF_STORE_ONLY), false);
    return 0;
}

int CDeviceHandler::ClearGroupParam(int)
{
    ClearGroups(false);
    CDispatchBase* d = GetDispatcherBase();
    if (!d)
        return 0;
    const uint32_t devId = static_cast<uint32_t>(GetDevId());
    std::vector<uint32_t> grouping;
    if (auto copy = CopyObjectList(GetDevId()))
        for (int i = 0; i < copy->GetCount(); ++i)
            if ((*copy)[i].GetFlagWord() & ObjectWordBits::GROUPING)
                grouping.push_back(copy->GetKey(i));
    for (uint32_t key : grouping)
        d->PublishObject(devId, &key, OM_DEF, DF_FORCE | DF_SKIP_OBJECT, nullptr);
    for (int o = 30; o <= 68; ++o)
        for (int cls = 50; cls <= 53; ++cls) {
            const uint32_t key = Key(cls, o);
            d->PublishObject(devId, &key, OM_DEF, DF_FORCE, nullptr);
        }
    return 0;
}

bool CDeviceHandler::HasGroupAssignments()
{
    for (int k = 100; k <= 107; ++k)
        for (int base : {10, 20, 30})
            for (int s = 0; s < 8; ++s) {
                std::vector<int> v;
                if (GetDispatcherBase()->GetValues<int>(static_cast<uint32_t>(GetDevId()), Key(k, base + s), v) &&
                    !v.empty() && v[0] != 0)
                    return true;
            }
    return false;
}

std::vector<int> CDeviceHandler::GetGroupList()
{
    std::vector<int> v;
    GetDispatcherBase()->GetValues<int>(static_cast<uint32_t>(GetDevId()), Key(16, 1), v);
    return v;
}

namespace {

struct BlockArgs {
    int section;
    std::vector<int> effects;
    bool perChannel;
};

bool BlockKind(int kind, BlockArgs& a)
{
    switch (kind) {
    case 0: a = {0, {5}, false}; return true;
    case 1: a = {4145, {0}, false}; return true;
    case 2: a = {4128, {0}, true}; return true;
    case 3: a = {4112, {0}, true}; return true;
    case 4: a = {4128, {7}, true}; return true;
    case 9: a = {4128, {8, 9}, true}; return true;
    case 10: a = {4128, {5}, true}; return true;
    case 11: a = {4112, {5}, true}; return true;
    default: return false;
    }
}

} // namespace

int CDeviceHandler::CopyBlock(uint32_t, int kind, int channel)
{
    BlockArgs a;
    if (!BlockKind(kind, a))
        return -1;
    if (ui_)
        ui_->CopyBlockEffects(*this, a.section, a.effects, a.perChannel ? channel : 0);
    return 0;
}

int CDeviceHandler::PasteBlock(uint32_t, int kind, int channel)
{
    BlockArgs a;
    if (!BlockKind(kind, a))
        return -1;
    if (kind == 0)
        return 0;
    if (ui_)
        ui_->PasteBlockEffects(*this, a.section, a.effects, a.perChannel ? channel : 0);
    return 0;
}
