#include "system/CDefaultGroupHandler2.h"

#include "devices/CDeviceHandler.h"
#include "foundation/Log.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"

namespace {

using ObjectKey::Key;

// Kind of band parameter j (P0 mode, P1 frequency, P2 gain, P3 quality).
constexpr int kBandKind[4] = {5, 8, 6, 7};

} // namespace

CDefaultGroupHandler2::CDefaultGroupHandler2(const GroupInfo& info, CDispatchBase* dispatcher, GroupHandlerHost* main)
    : CGroupHandler2(info, dispatcher, main)
{
    if (!DUID::IsValid(info_.GroupUid))
        DUID::Make(&info_.GroupUid, "G1CH");
    AddSubscription(static_cast<uint32_t>(info_.groupid), ObjectKey::WILDCARD);
    SetDispatcher(dispatcher);
}

CDefaultGroupHandler2::~CDefaultGroupHandler2()
{
    StopDispatch();
}

int CDefaultGroupHandler2::OnIntValue(uint32_t, ObjectT<int>& object, uint32_t)
{
    const int cls = object.id, obj = object.sid;
    if (cls < 1000)
        return 0;
    const int v = object.GetCount() > 0 ? object.data[0] : 0;
    GroupHandlerHost* host = Host();
    const DUID& id = GetUid();
    if (cls == 62003) {
        switch (obj) {
        case 1:
            if (CDispatchBase* d = Dispatcher())
                for (int m : std::vector<int>(members_)) {
                    const uint32_t key = Key(7, 10);
                    d->SetValue<int>(static_cast<uint32_t>(m), &key, object.data, DF_NO_LINK, this);
                }
            break;
        case 6:
            // Bands 5 to 9 are the ones the members carry in their band
            // slots: they are shown whether or not the group has members
            // (refusing them once it had some left no band a user could
            // reach on the members).
            for (int band = 5; band <= 9; ++band)
                ShowBand(GetGroupId(), 62010, band, true);
            break;
        case 10:
        case 11:
        case 12:
            if (host)
                for (int m : std::vector<int>(members_))
                    host->Group_SetValue(m, id, obj - 9, 0, v);
            break;
        case 14:
            if (host)
                for (int m : std::vector<int>(members_))
                    host->Group_SetValue(m, id, object.data);
            break;
        default:
            break;
        }
    } else if (cls == 62010 && obj >= 10) {
        const int k = obj - 10;
        if (host)
            for (int m : std::vector<int>(members_))
                host->Group_SetValue(m, id, kBandKind[k % 4], k / 4, v);
    }
    return 0;
}

int CDefaultGroupHandler2::OnCharValue(uint32_t, ObjectT<char>&, uint32_t)
{
    return 0;
}

int CDefaultGroupHandler2::OnFloatValue(uint32_t, ObjectT<float>& object, uint32_t)
{
    // A message box here would run a modal loop inside the dispatcher's
    // notification; the unexpected float object is logged instead.
    LogAt(LOG_NOTE, "float:OBJ(" + std::to_string(object.id) + "," + std::to_string(object.sid) + ")");
    return 0;
}

int CDefaultGroupHandler2::ShowBand(int groupid, int cls, int band, bool shown)
{
    return SwitchBand(groupid, cls, band, shown);
}

int CDefaultGroupHandler2::SwitchBand(int key, int cls, int band, bool on)
{
    GroupScreen* screen = Host() ? Host()->FindGroupScreen(key) : nullptr;
    if (!screen)
        return -1;
    static constexpr uint32_t kHidden[4] = {DF_DISABLE | DF_BAND_HIDDEN, DF_DISABLE | DF_BAND_HIDDEN, DF_DISABLE,
                                            DF_DISABLE};
    if (CDispatchBase* d = Dispatcher())
        for (int j = 0; j < 4; ++j) {
            const uint32_t objKey = Key(cls, 4 * band + 10 + j);
            d->PublishIntObject(static_cast<uint32_t>(key), &objKey, 4, on ? DF_ENABLE.bits : kHidden[j], this);
        }
    for (GroupBandDiagram* diagram : screen->GetIIRDiagrams(cls)) {
        if (on && !diagram->HasBand(band))
            diagram->AddBand(band, 1);
        else if (!on && diagram->HasBand(band))
            diagram->RemoveBand(band);
    }
    return 0;
}

void CDefaultGroupHandler2::SetName(const std::string& name)
{
    CGroupHandler2::SetName(name);
    for (int obj = 10; obj <= 13; ++obj)
        SetGroupChars(61032, obj, name, DF_FORCE | DF_GROUP_NAME);
}

void CDefaultGroupHandler2::SetMemberObjects(int devId, uint32_t flags, bool fanOut)
{
    GroupHandlerHost* host = Host();
    CDispatchBase* d = Dispatcher();
    const int gid = GetGroupId();
    auto setOwn = [&](int cls, int obj, int v) {
        const uint32_t key = Key(cls, obj);
        if (d)
            d->SetValue<int>(static_cast<uint32_t>(devId), &key, std::vector<int>{v}, flags, this);
    };
    for (int obj = 10; obj <= 12; ++obj) {
        int v = 0;
        GetGroupIntValue(gid, 62003, obj, v);
        setOwn(62003, obj, v);
        if (fanOut && host)
            host->Group_SetValue(devId, GetUid(), obj - 9, 0, v);
    }
    for (int n = 5; n <= 9; ++n)
        for (int j = 0; j < 4; ++j) {
            int v = 0;
            GetGroupIntValue(gid, 62010, 4 * n + 10 + j, v);
            // A device takes no zero frequency or quality.
            if ((j == 1 || j == 3) && v == 0)
                v = 1000;
            setOwn(62010, 4 * n + 10 + j, v);
            if (fanOut && host)
                host->Group_SetValue(devId, GetUid(), kBandKind[j], n, v);
        }
}

void CDefaultGroupHandler2::SyncDevice(int devId)
{
    SetMemberObjects(devId, DF_FORCE, true);
}

void CDefaultGroupHandler2::UpdateGroup(int devId)
{
    LogAt(LOG_DEBUG, "CDefaultGroupHandler::UpdateGroup: [" + std::to_string(GetGroupId()) +
                         " ] GroupId=" + std::to_string(devId));
    SetMemberObjects(devId, DF_FORCE | DF_NO_STORE | DF_SKIP_OBJECT, false);
}
