#include "guiobjects/CEditHexObj.h"

#include "guiobjects/FontScale.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
CDispatchObject0* Owner(CEditHexObj* o)
{
    return static_cast<CDispatchObject0*>(static_cast<CBase*>(o));
}
} // namespace

CEditHexObj::CEditHexObj() : CDispatchObject<float>(Owner(this)), CDispatchObject<char>(Owner(this))
{
    QFont f = font();
    f.setPixelSize(BaseFontHeight);
    SetFont(f);
    WhenLostFocus = [this] { Commit(); };
    SetData(0);
}

bool CEditHexObj::Init(uint32_t deviceId, const CInit& record)
{
    const bool ok = CBase::Init(deviceId, record);
    minimum = 0;
    maximum = 0;
    ReadObjectBaseParams<int>(init, *this);
    const std::string unit = init.params.Get("Unit");
    SetUnit(unit == "bin" ? UnitBin : unit == "dez" ? UnitInt : UnitHex);
    Refresh();
    return ok;
}

CEditHexObj* CEditHexObj::Clone()
{
    auto* o = new CEditHexObj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

void CEditHexObj::SetZoom(float factor)
{
    if (factor == zoom)
        return;
    zoom = factor;
    QFont f = font();
    f.setPixelSize(ZoomedPixelSize(BaseFontHeight, factor));
    SetFont(f);
}

void CEditHexObj::SetReadOnly(bool ro)
{
    CObjectBase0::SetReadOnly(ro);
    setReadOnly(ro);
}

int CEditHexObj::GetValue()
{
    // The field keeps its last good value when the text cannot be read.
    const std::int64_t v = GetData().value_or(0);
    if (v >= INT32_MIN && v <= INT32_MAX)
        return static_cast<int>(v);
    // The views show the low 32 bits: "FFFFFFFF" is the device's -1.
    if (v > INT32_MAX && v <= static_cast<std::int64_t>(UINT32_MAX))
        return static_cast<int>(static_cast<std::uint32_t>(v));
    // A longer decimal number saturates, so the limits still apply to it.
    return v < 0 ? INT32_MIN : INT32_MAX;
}

int CEditHexObj::Clamp(int v)
{
    if (minimum < maximum)
        return std::clamp(v, minimum, maximum);
    const auto& subs = GetSubscriptions();
    CDispatchBase* d = GetDispatcher();
    if (subs.empty() || !d)
        return v;
    std::unique_ptr<ObjectO> o = d->CopyObject(subs.front().devId, subs.front().Key());
    const auto* ints = dynamic_cast<const ObjectT<int>*>(o.get());
    if (!ints || ints->min() > ints->max())
        return v;
    return std::clamp(v, ints->min(), ints->max());
}

void CEditHexObj::SetValue(int v)
{
    const int sent = Clamp(v);
    if (sent != v)
        LogAt(LOG_INFO, "CEditHexObj::SetValue: " + DescribeElement(init) + " " + std::to_string(v) +
                            " lies outside the limits: " + std::to_string(sent) + " is sent");
    SetData(sent);
    SendAt(sent);
}

void CEditHexObj::Commit()
{
    SetValue(GetValue());
}

void CEditHexObj::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    (void)devId;
    (void)flags;
    int v = 0;
    if (ElementAt(object, v))
        SetData(v);
}

void CEditHexObj::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}

void CEditHexObj::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}

template class CBaseT<CEditHex>;
template class CControlObj<CEditHex, int>;
