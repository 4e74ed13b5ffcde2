#include "guiobjects/CDelayObj.h"

#include "controls/FieldWheel.h"
#include "controls/engine/DelayUnits.h"
#include "guiobjects/LogPos.h"
#include "model/ObjectKey.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
// Delay data objects of the devices' internal signal blocks: never shown here.
constexpr uint16_t INTERNAL_SIGNAL_ID = 60001;
} // namespace

template <class T> CDelayObj<T>::CDelayObj() : CDelayObj(false) {}

template <class T>
CDelayObj<T>::CDelayObj(bool fixedUnit)
    : CEditObj<T>(), DelayRateBase<T>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this))), unitList(this),
      fixedUnit_(fixedUnit)
{
    unitList.setObjectName("UnitList");
    unitList.setFocusPolicy(Qt::NoFocus);
    KeepWheelForFocus(unitList);
    for (int u = DelayUnits::M; u <= DelayUnits::MS; ++u)
        unitList.addItem(DelayUnits::Name(u), u);
    unitList.setCurrentIndex(DelayUnits::MS);
    unitList.hide();
    QObject::connect(&unitList, &QComboBox::activated, &unitList, [this](int) { OnUnitChange(); });
    if constexpr (!std::is_same_v<U, int>)
        this->OnRate = [this](const ObjectT<int>& o) {
            if (TakeRate(o))
                Reexpress();
        };
    this->SetData(0.0);
}

template <class T> double CDelayObj<T>::SamplesToUnit(T samples, int u) const
{
    return DelayUnits::SamplesToUnit(VT::Shown(samples), u, sampleRate);
}

template <class T> T CDelayObj<T>::UnitToSamples(double value, int u) const
{
    const double samples = DelayUnits::UnitToSamples(value, u, sampleRate);
    if constexpr (std::is_same_v<T, float>) {
        return VT::FromShown(samples);
    } else {
        // A typed time lands on the nearest whole step: 9 ms at 96 kHz comes
        // out of the division a hair below 864, and cutting it would send 863
        // and show 8.99 back to the user.
        const double scale = static_cast<double>(VT::scale);
        return VT::FromShown(std::round(samples * scale) / scale);
    }
}

template <class T> double CDelayObj<T>::ToField(T v) const
{
    return SamplesToUnit(v, unit);
}

template <class T> T CDelayObj<T>::FromField(double d) const
{
    return UnitToSamples(d, unit);
}

template <class T> void CDelayObj<T>::BeforeRefresh(const CInit& record)
{
    // The unit is settled before any value shows, so the first number the
    // field shows is already in the unit the description asks for.
    const CParamMap& p = record.params;
    if (p.Has("Unit"))
        if (const int u = DelayUnits::FromName(p.Get("Unit")); u >= 0)
            unit = u;
    const bool hide = p.Has("HideUnit");
    if (hide)
        if (const int u = DelayUnits::FromName(p.Get("HideUnit")); u >= 0)
            unit = u;
    if (hide || fixedUnit_) {
        listPlace = UNITLIST_NONE;
        this->SetPattern(std::string("%.2f ") + DelayUnits::Name(unit));
    } else {
        const LogPos y = UnpackPos(record.y);
        listPlace = y.b < BOTTOM_FROM ? UNITLIST_RIGHT : UNITLIST_BOTTOM;
        this->SetPattern("%.2f");
    }
    unitList.setCurrentIndex(unit <= DelayUnits::MS ? unit : -1);
}

template <class T> void CDelayObj<T>::ApplyUnit(const std::string& text)
{
    // The unit list, not the edit field's converters, handles the unit.
    if (text == "m" || text == "ft")
        this->SetLengthMode(1);
}

template <class T> bool CDelayObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    const int unitBefore = unit;
    const bool ok = CEditObj<T>::Init(deviceId, record);
    stepInUnit = this->step;
    stepUnit = unitBefore;
    const auto& subs = this->GetSubscriptions();
    const bool hasRate = std::any_of(
        subs.begin(), subs.end(), [](const DispatchSubscription& s) { return s.id == RATE_ID && s.sid == RATE_SID; });
    // Later changes of the device's rate reach the object.
    if (!hasRate)
        this->AddSubscription(subs.empty() ? deviceId : subs.front().devId, RATE_ID, RATE_SID);
    Reexpress();
    LayoutUnitList();
    return ok;
}

template <class T> CDelayObj<T>* CDelayObj<T>::Clone()
{
    auto* o = new CDelayObj<T>;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

template <class T> bool CDelayObj<T>::TakeRate(const ObjectT<int>& rateObject)
{
    if (rateObject.data.empty())
        return false;
    const std::optional<double> r = DelayUnits::RateOf(rateObject.data.front());
    if (!r || *r == sampleRate)
        return false;
    sampleRate = *r;
    return true;
}

template <class T> bool CDelayObj<T>::ReadRate()
{
    const auto& subs = this->GetSubscriptions();
    CDispatchBase* d = this->GetDispatcher();
    if (subs.empty() || !d)
        return false;
    std::unique_ptr<ObjectO> o = d->CopyObject(subs.front().devId, ObjectKey::Make(RATE_ID, RATE_SID));
    const auto* ints = dynamic_cast<const ObjectT<int>*>(o.get());
    return ints && TakeRate(*ints);
}

template <class T> bool CDelayObj<T>::Refresh()
{
    // The rate first: the values pulled next show in it.
    const bool changed = ReadRate();
    CEditObj<T>::Refresh();
    if (changed)
        Reexpress();
    return !this->GetSubscriptions().empty();
}

template <class T> void CDelayObj<T>::Reexpress()
{
    const double d = DelayUnits::UnitToSamples(static_cast<double>(stepInUnit), stepUnit, sampleRate);
    if constexpr (std::is_same_v<T, char>) {
        // A signed byte of samples; a larger step keeps its direction.
        this->step = static_cast<float>(std::clamp<int64_t>(SaturateInt64(d), -128, 127));
    } else if constexpr (std::is_same_v<T, float>) {
        this->step = static_cast<float>(d);
    } else if constexpr (VT::scale > 1) {
        this->step = static_cast<float>(VT::Raw(VT::FromShown(d))) / static_cast<float>(VT::scale);
    } else {
        this->step = static_cast<float>(VT::FromShown(d));
    }
    MyEditDouble::SetMin(SamplesToUnit(minSamples, unit));
    MyEditDouble::SetMax(SamplesToUnit(maxSamples, unit));
    this->ShowValue(this->shown_);
}

template <class T> void CDelayObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    if (object.id == RATE_ID && object.sid == RATE_SID) {
        if constexpr (std::is_same_v<U, int>)
            if (TakeRate(object))
                Reexpress();
        return;
    }
    if (object.id == INTERNAL_SIGNAL_ID)
        return;
    this->TakeMarkAndRange(object, flags);
    U raw{};
    if (!this->ElementAt(object, raw))
        return;
    this->ShowValue(VT::FromRaw(raw));
}

template <class T> void CDelayObj<T>::SetMax(T v)
{
    maxSamples = v;
    MyEditDouble::SetMax(SamplesToUnit(v, unit));
    this->update();
}

template <class T> void CDelayObj<T>::SetMin(T v)
{
    minSamples = v;
    MyEditDouble::SetMin(SamplesToUnit(v, unit));
    this->update();
}

template <class T> void CDelayObj<T>::OnCommit()
{
    const std::optional<double> d = this->GetData();
    if (!d)
        return;
    this->SetValue(UnitToSamples(*d, unit));
}

template <class T> void CDelayObj<T>::OnUnitChange()
{
    // Picking the unit already shown still makes the step count in it.
    const int u = unitList.currentData().toInt();
    // Only the display follows: the device keeps its samples.
    unit = u;
    stepUnit = u;
    Reexpress();
}

template <class T> void CDelayObj<T>::LayoutUnitList()
{
    QRect r = this->rect();
    if (listPlace == UNITLIST_RIGHT) {
        const int w = std::min(LIST_WIDTH, r.width());
        unitList.setGeometry(r.left() + r.width() - w, r.top(), w, r.height());
        r.setWidth(r.width() - w);
    } else if (listPlace == UNITLIST_BOTTOM) {
        const int h = std::min(LIST_HEIGHT, r.height());
        unitList.setGeometry(r.left(), r.top() + r.height() - h, r.width(), h);
        r.setHeight(r.height() - h);
    }
    unitList.setVisible(listPlace != UNITLIST_NONE);
    if (listPlace == UNITLIST_NONE)
        return;
    this->spin.FrameLayout(r);
    this->setTextMargins(r.left(), 0, this->width() - (r.left() + r.width()), this->height() - (r.top() + r.height()));
}

template <class T> void CDelayObj<T>::resizeEvent(QResizeEvent* e)
{
    CEditObj<T>::resizeEvent(e);
    LayoutUnitList();
}

template class CDelayObj<char>;
template class CDelayObj<int>;
template class CDelayObj<float>;
template class CDelayObj<spec_dataobj::gain>;
template class CDelayObj<spec_dataobj::quali>;
template class CDelayObj<spec_dataobj::temp>;
template class CDelayObj<spec_dataobj::voltage>;
