#include "guiobjects/CBeamStearing2Obj.h"

#include "devices/HandlerFlags.h"
#include "foundation/Log.h"
#include "guiobjects/ObjectParams.h"
#include "model/CDispatchBase.h"
#include "model/LengthUnit.h"
#include "model/ObjectKey.h"

#include <numbers>
#include <typeinfo>

namespace {
CDispatchObject0* Owner(CBeamStearing2Obj* o)
{
    return static_cast<CDispatchObject0*>(static_cast<CBase*>(o));
}
std::string AreaTitle(int i)
{
    return "Listening area " + std::to_string(i + 1);
}
bool ProgramInFeet()
{
    return GetLengthUnit() == LU_FEET;
}
// Metres of the view into the program's unit, which the device objects hold.
float MetresToProgramUnit(float metres)
{
    return ProgramInFeet() ? static_cast<float>(MetersToFeet(metres)) : metres;
}
constexpr uint32_t DF_RANGE = 0x400000;
// A value the device reported, a handler derived, or the view pulled for its
// first look is the device's own: the view follows it and writes nothing
// back; so is a stored show copied back whole, which holds what the view
// would derive. Only a change the user made is mirrored into the device's
// objects.
bool FromUser(uint32_t flags)
{
    return !(flags & (HandlerFlags::NOT_USER | HandlerFlags::STORED | DF_RANGE));
}
} // namespace

CBeamStearing2Obj::CBeamStearing2Obj()
    : CDispatchObject<int>(Owner(this)), CDispatchObject<float>(Owner(this)), CDispatchObject<char>(Owner(this))
{
    setFocusPolicy(Qt::ClickFocus);
    SetLengthUnitQuery([] { return ProgramInFeet(); });
    SetArrayCount(2);
    areas.resize(2);
    SetAreaMetres(0, 1.0f, 5.0f, 20.0f, 5.0f);
    SetAreaMetres(1, 20.0f, 5.0f, 40.0f, 20.0f);
    SetCbt(1, false);
    SetTextColor(Qt::white);
    // The level along the first listening area shows until the device picks
    // another one: an empty plot tells the user nothing.
    SelectArea(0, AreaTitle(0).c_str());
}

CBeamStearing2Obj::~CBeamStearing2Obj()
{
    StopDispatch();
}

bool CBeamStearing2Obj::Init(uint32_t devId, const CInit& record)
{
    CBase::Init(devId, record);
    deviceId = devId;
    readOnly = false;
    for (const char* name : {"Readonly", "readonly"})
        if (auto v = ReadIntParam(init, name))
            readOnly = *v != 0;
    for (uint16_t sid : {21, 12, 13, 14})
        AddSubscription(devId, SITE_CLASS, sid);
    for (uint16_t sid = 30; sid <= 39; ++sid)
        AddSubscription(devId, SITE_CLASS, sid);
    std::vector<uint16_t> own;
    for (uint16_t sid = 10; sid <= 18; ++sid)
        own.push_back(sid);
    for (uint16_t sid = 20; sid <= 29; ++sid)
        own.push_back(sid);
    for (uint16_t sid = 100; sid <= 102; ++sid)
        own.push_back(sid);
    for (uint16_t sid : own)
        AddSubscription(devId, static_cast<uint16_t>(init.id), sid);
    AddSubscription(devId, SIGNAL_CLASS, AREA_SIGNAL);
    Refresh();
    return true;
}

uint32_t CBeamStearing2Obj::FirstDevice() const
{
    const auto& subs = GetSubscriptions();
    return subs.empty() ? deviceId : subs.front().devId;
}

bool CBeamStearing2Obj::Refresh()
{
    CDispatchBase* d = GetDispatcher();
    // A screen copied from a template is moved to its device after Init: the
    // subscriptions know the device, the id given to Init may not.
    const uint32_t dev = FirstDevice();
    if (!d || !d->GetObjectList(dev))
        return false;
    const auto subs = GetSubscriptions();
    std::vector<std::unique_ptr<ObjectO>> objects;
    for (const DispatchSubscription& s : subs)
        objects.push_back(d->CopyObject(s.devId, s.Key()));
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] && typeid(*objects[i]) == typeid(ObjectT<int>))
            OnDispatch(subs[i].devId, static_cast<ObjectT<int>&>(*objects[i]), DF_RANGE);
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] && typeid(*objects[i]) == typeid(ObjectT<float>))
            OnDispatch(subs[i].devId, static_cast<ObjectT<float>&>(*objects[i]), DF_RANGE);
    return true;
}

CBeamStearing2Obj* CBeamStearing2Obj::Clone()
{
    auto* o = new CBeamStearing2Obj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

bool CBeamStearing2Obj::CanWrite() const
{
    return !readOnly && GetDispatcher() && !GetSubscriptions().empty();
}

bool CBeamStearing2Obj::DeviceHas(uint32_t devId, uint32_t key) const
{
    // Families differ in which mirror objects they hold; a write to one the
    // device lacks would reach it as an object it does not know.
    return GetDispatcher()->CopyObject(devId, key) != nullptr;
}

void CBeamStearing2Obj::WriteFloats(uint16_t cls, uint16_t sid, const std::vector<float>& values, uint32_t devId)
{
    const uint32_t key = ObjectKey::Make(cls, sid);
    if (DeviceHas(devId, key))
        GetDispatcher()->SetValue<float>(devId, &key, values, 0, Owner(this));
}

void CBeamStearing2Obj::PublishPosition(bool write)
{
    if (!CanWrite())
        return;
    const BeamArray* a = GetArray(0);
    if (!a)
        return;
    const float x = a->posX, y = a->posY;
    const float deg = a->angle * 180.0f / std::numbers::pi_v<float>;
    const uint32_t dev = FirstDevice();
    if (write) {
        WriteFloats(BEAM_CLASS, 10, {x}, dev);
        WriteFloats(BEAM_CLASS, 11, {y}, dev);
        WriteFloats(BEAM_CLASS, 15, {deg}, dev);
    }
    SetRefPoint(0, x, y);
    if (write) {
        WriteFloats(BEAM_CLASS, 20, {x}, dev);
        WriteFloats(BEAM_CLASS, 21, {y}, dev);
        WriteFloats(BEAM_CLASS, 25, {deg}, dev);
    }
    SetRefPoint(1, x, y);
    Update();
}

void CBeamStearing2Obj::ApplyElementCount(int array, int n)
{
    // A negative count is refused by the view.
    if (n < 0) {
        LogAt(LOG_INFO,
              "CBeamStearing2Obj: " + DescribeElement(init) + " element count " + std::to_string(n) + " refused");
        return;
    }
    SetElementCount(array, n);
    // An array without an on/off switch of its own (the column's second one)
    // sounds whenever it holds elements.
    if (array == 1 && GetDispatcher() && !DeviceHas(FirstDevice(), ObjectKey::Make(BEAM_CLASS, 29)))
        SetCbt(1, n > 0);
    UpdateNote();
}

void CBeamStearing2Obj::UpdateNote()
{
    // The elements' gains and delays are the outputs the user's faders and
    // delays show: the view says which of them the steering sets.
    const BeamArray* a0 = GetArray(0);
    const BeamArray* a1 = GetArray(1);
    int outputs = a0 ? a0->elementCount : 0;
    // The column's second array plays on the outputs after the first one's.
    if (a1 && a1->enabled && GetDispatcher() && !DeviceHas(FirstDevice(), ObjectKey::Make(BEAM_CLASS, 29)))
        outputs += a1->elementCount;
    note = outputs > 0 ? "Steering sets gain and delay of Out 1-" + std::to_string(outputs) : std::string();
}

void CBeamStearing2Obj::AreaFromCursors(uint32_t devId, int v)
{
    if (!IsCursorSet(0) || !IsCursorSet(1))
        return;
    const int area = v == 0 ? 0 : 1;
    SetAreaMetres(area, cursor1PosX, cursor1PosY, cursor2PosX, cursor2PosY);
    if (!readOnly && GetDispatcher())
        // The device keeps the area in the program's unit, as it is read back.
        WriteFloats(SITE_CLASS, area == 0 ? 30 : 35,
                    {MetresToProgramUnit(cursor1PosX), MetresToProgramUnit(cursor1PosY),
                     MetresToProgramUnit(cursor2PosX), MetresToProgramUnit(cursor2PosY)},
                    devId);
    Update();
}

void CBeamStearing2Obj::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    if (object.data.empty())
        return;
    const bool user = FromUser(flags);
    const int v = object.data[0];
    if (object.id == SITE_CLASS) {
        switch (object.sid) {
        case 12:
            SetPositionY(0, static_cast<float>(v) * 0.001f);
            SetPositionY(1, static_cast<float>(v) * 0.001f);
            PublishPosition(user);
            break;
        case 13:
            SetPositionX(0, static_cast<float>(v) * 0.001f);
            SetPositionX(1, static_cast<float>(v) * 0.001f);
            PublishPosition(user);
            break;
        case 21:
            // The installed loudspeakers; each array's own count is (14,16)
            // and (14,26), which the view draws.
            PublishPosition(user);
            break;
        case 34:
            SelectArea(v, v >= 0 ? AreaTitle(v).c_str() : nullptr);
            Update();
            break;
        default:
            break;
        }
        return;
    }
    if (object.id == SIGNAL_CLASS && object.sid == AREA_SIGNAL) {
        AreaFromCursors(devId, v);
        return;
    }
    if (object.id != BEAM_CLASS)
        return;
    switch (object.sid) {
    case 14:
        SetMidpoint(0, v);
        PublishPosition(user);
        return;
    case 16:
        ApplyElementCount(0, v);
        break;
    case 18:
        SetShading(0, v);
        break;
    case 24:
        SetMidpoint(1, v);
        break;
    case 26:
        ApplyElementCount(1, v);
        break;
    case 28:
        SetShading(1, v);
        break;
    case 29:
        SetCbt(1, v != 0);
        UpdateNote();
        break;
    case 102:
        SetFrequency(0, static_cast<float>(v));
        SetFrequency(1, static_cast<float>(v));
        break;
    default:
        return;
    }
    Update();
}

void CBeamStearing2Obj::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    (void)devId;
    if (object.data.empty())
        return;
    const bool user = FromUser(flags);
    const float f = object.data[0];
    if (object.id == SITE_CLASS) {
        if (object.sid == 14) {
            SetAngle(0, f);
            SetAngle(1, f);
            PublishPosition(user);
            return;
        }
        if (object.sid == 30 || object.sid == 35) {
            // An area needs four numbers; a shorter one would be read past its end.
            if (object.data.size() < 4) {
                LogAt(LOG_INFO, "CBeamStearing2Obj: " + DescribeElement(init) + " listening area (15," +
                                    std::to_string(object.sid) + ") holds " + std::to_string(object.data.size()) +
                                    " numbers, not 4: ignored");
                return;
            }
            SetArea(object.sid == 30 ? 0 : 1, object.data[0], object.data[1], object.data[2], object.data[3]);
            Update();
        }
        return;
    }
    if (object.id != BEAM_CLASS)
        return;
    switch (object.sid) {
    case 12:
        SetTilt(0, f);
        break;
    case 13:
        SetSpread(0, f);
        break;
    case 22:
        SetTilt(1, f);
        break;
    case 23:
        SetSpread(1, f);
        break;
    case 17:
        SetLength(0, f);
        break;
    case 27:
        SetLength(1, f);
        break;
    case 100:
        SetViewDepth(f);
        break;
    case 101:
        SetViewWidth(f);
        break;
    default:
        return;
    }
    Update();
}

void CBeamStearing2Obj::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}
