#include "guiobjects/CPresetObj.h"

#include "foundation/GuiThread.h"
#include "model/ObjectKey.h"
#include "model/ValueConversions.h"

#include <algorithm>

namespace {
CDispatchObject0* Owner(CPresetObj* o)
{
    return static_cast<CDispatchObject0*>(static_cast<CBase*>(o));
}
} // namespace

CPresetObj::CPresetObj() = default;

CPresetObj::~CPresetObj()
{
    // A pending re-read must never reach a deleted object.
    KillTimeCallback(this);
    StopDispatch();
}

uint32_t CPresetObj::DeviceId() const
{
    const auto& subs = GetSubscriptions();
    return subs.empty() ? 0u : subs.front().devId;
}

bool CPresetObj::Init(uint32_t deviceId, const CInit& record)
{
    inInit_ = true;
    CDropListObj::Init(deviceId, record);
    auto subscribe = [&](uint16_t id, uint16_t sid) {
        for (const DispatchSubscription& s : GetSubscriptions())
            if (s.devId == deviceId && s.id == id && s.sid == sid)
                return;
        AddSubscription(deviceId, id, sid);
    };
    for (uint16_t sid : {CURRENT, ACTIVE, STORED, DELETED, SLOT_TABLE})
        subscribe(LIB_CLASS, sid);
    presetNames.clear();
    familyNames.clear();
    ampTypeNames.clear();
    ClearValues();
    for (int k = 1; k <= SLOTS; ++k) {
        presetNames.emplace_back("PRESET");
        familyNames.emplace_back("FAMILY");
        ampTypeNames.emplace_back("AMPTYPE");
        subscribe(NAME_CLASS, static_cast<uint16_t>(k + PRESET_NAME));
        subscribe(NAME_CLASS, static_cast<uint16_t>(k + FAMILY_NAME));
        subscribe(NAME_CLASS, static_cast<uint16_t>(k + AMPTYPE_NAME));
        AddValue(k, SlotLabel(k));
    }
    inInit_ = false;
    Refresh();
    return true;
}

CPresetObj* CPresetObj::Clone()
{
    auto* o = new CPresetObj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

bool CPresetObj::Refresh()
{
    CDropListObj::Refresh();
    // The drop list's own Init refreshes before the slot subscriptions exist.
    if (!inInit_)
        ReadSlots();
    return true;
}

std::string CPresetObj::SlotLabel(int k) const
{
    const auto i = static_cast<size_t>(k - 1);
    if (k < 1 || i >= presetNames.size() || i >= familyNames.size() || i >= ampTypeNames.size())
        return std::to_string(k);
    return std::to_string(k) + "|" + presetNames[i] + "|" + familyNames[i] + "|" + ampTypeNames[i];
}

void CPresetObj::ReadSlots()
{
    CDispatchBase* d = GetDispatcher();
    if (!d || GetSubscriptions().empty())
        return;
    const uint32_t dev = DeviceId();
    for (uint16_t sid : {SLOT_TABLE, ACTIVE}) {
        const uint32_t key = ObjectKey::Make(LIB_CLASS, sid);
        d->PublishObject(dev, &key, 4, 1, Owner(this));
    }
}

void CPresetObj::RebuildList()
{
    const int n = std::min(static_cast<int>(slotUsed.size()) - 1, SLOTS);
    setUpdatesEnabled(false);
    ClearValues();
    for (int k = 1; k <= n; ++k)
        AddValue(k, SlotLabel(k));
    setUpdatesEnabled(true);
}

void CPresetObj::UpdateName(uint32_t devId, uint16_t sid, const ObjectT<char>* data)
{
    std::vector<std::string>* table = nullptr;
    int k = 0;
    if (sid >= 10 && sid <= 108) {
        table = &presetNames;
        k = sid - PRESET_NAME;
    } else if (sid >= 400 && sid <= 498) {
        table = &familyNames;
        k = sid - FAMILY_NAME;
    } else if (sid >= 500 && sid <= 598) {
        table = &ampTypeNames;
        k = sid - AMPTYPE_NAME;
    } else {
        return;
    }
    if (k >= static_cast<int>(slotUsed.size()) || k > static_cast<int>(table->size()))
        return;
    std::string& name = (*table)[static_cast<size_t>(k - 1)];
    if (slotUsed[static_cast<size_t>(k)] == 0) {
        name = "[empty]";
    } else if (!data) {
        if (CDispatchBase* d = GetDispatcher()) {
            const uint32_t key = ObjectKey::Make(NAME_CLASS, sid);
            d->PublishObject(devId, &key, 4, 1, Owner(this));
        }
    } else {
        name = ObjectCharsToString(data->data);
    }
}

void CPresetObj::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    (void)flags;
    if (object.id == LIB_CLASS && object.sid == SLOT_TABLE) {
        slotUsed.assign(object.data.begin(), object.data.end());
        // The names that arrive rebuild the list again, each one; the unused
        // slots' "[empty]" shows at once, or a table without a used slot would
        // leave the placeholders up for good.
        for (int k = 1; k <= SLOTS; ++k)
            for (int base : {PRESET_NAME, FAMILY_NAME, AMPTYPE_NAME})
                UpdateName(devId, static_cast<uint16_t>(k + base), nullptr);
        RebuildList();
    } else if (object.id == NAME_CLASS) {
        UpdateName(devId, object.sid, &object);
        RebuildList();
    }
}

void CPresetObj::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}

void CPresetObj::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    if (object.GetKey() == init.ObjectKey() && object.GetCount() >= 1) {
        CDropListObj::OnDispatch(devId, object, flags);
        return;
    }
    if (object.id != LIB_CLASS)
        return;
    if (object.sid == ACTIVE) {
        // Any slot that has an entry, the last one included.
        if (object.GetCount() >= 1 && FindKey(object.data[0]) >= 0)
            ShowValue(object.data[0]);
    } else if (object.sid == STORED || object.sid == DELETED) {
        // A refresh pulls these too; only a change from the device re-reads.
        if (flags == DF_UPDATE_RANGE)
            return;
        SetTimeCallback(
            REREAD_DELAY_MS, [this] { ReadSlots(); }, this);
    }
}
