#include "guiobjects/CEditObj.h"

#include "guiobjects/EditFieldLook.h"
#include "guiobjects/FontScale.h"

#include "controls/engine/DelayUnits.h"
#include "guiobjects/ImageCache.h"
#include "guiobjects/ParseColor.h"
#include "model/DispatchFlags.h"
#include "model/IdRelationTable.h"
#include "model/LengthUnit.h"
#include "model/ValueRegistry.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <type_traits>

template <class T> CEditObj<T>::CEditObj()
{
    baseFontHeight = UnzoomedPixelSize(this->font());
    writablePolicy_ = this->focusPolicy();
    min_ = VT::FromShown(MyEditDouble::DefaultMin);
    max_ = VT::FromShown(MyEditDouble::DefaultMax);
    this->WhenLostFocus = [this] {
        if (!commitPending_)
            return;
        commitPending_ = false;
        // The user typed what the field showed (or typed and took it back):
        // the device holds it already, and writing it again could overwrite
        // a newer value of the device's with the shown one.
        if (this->text() == shownText_)
            return;
        OnCommit();
    };
    this->spin.WhenInc = [this] { OnSpinUp(); };
    this->spin.WhenDec = [this] { OnSpinDown(); };
    this->spin.inc->installEventFilter(this);
    this->spin.dec->installEventFilter(this);
}

template <class T> double CEditObj<T>::ToField(T v) const
{
    if constexpr (std::is_same_v<T, int>)
        if (ipMode_)
            return static_cast<double>(static_cast<uint32_t>(v));
    return VT::Shown(v);
}

template <class T> T CEditObj<T>::FromField(double d) const
{
    if constexpr (std::is_same_v<T, int>)
        if (ipMode_)
            return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(SaturateInt64(d))));
    return VT::FromShown(d);
}

template <class T> void CEditObj<T>::ShowValue(T v)
{
    shown_ = v;
    this->SetData(ToField(v));
    shownText_ = this->text();
}

template <class T> bool CEditObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    lengthMode = 0;
    lengthUnit = 0;
    beamSelector = 0;
    hasBeamSelector = false;
    BeforeRefresh(record);
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    const CParamMap& p = r.params;
    this->ShowSpin(this->IncDec);

    if (p.Has("Unit")) {
        const auto& subs = this->GetSubscriptions();
        if (!subs.empty() && IdRelationTable::Contains(subs.front().id, subs.front().sid)) {
            // A length shows in the installation's unit, whatever the text says.
            lengthUnit = ::GetLengthUnit();
            SelectUnitConverter(LengthUnitSuffix(lengthUnit));
        } else {
            ApplyUnit(p.Get("Unit"));
        }
    }
    if (p.Has("SecondBeamControl")) {
        beamSelector = ValueRegistry::Get().GetControlCounter();
        hasBeamSelector = true;
    }
    ReadLook();
    return true;
}

template <class T> void CEditObj<T>::ApplyUnit(const std::string& text)
{
    SelectUnitConverter(text);
}

template <class T> void CEditObj<T>::ReadLook()
{
    const CInit& r = this->init;
    const CParamMap& p = r.params;
    ReadEditFieldLook(r, *this, style, baseFontHeight);
    if (const int i = p.Find("SpinStylepath"); i >= 0) {
        std::string path;
        QPoint hot1, hot2;
        if (ParseImageSetSpec(p[i], path, hot1, hot2)) {
            if (!IsSafeInstalledName(path + "_1.png"))
                LogParamIgnored(r, "SpinStylepath",
                                "names a path outside the installation: the buttons keep their look");
            else if (LoadButtonImageSet(path, spinInc, spinDec, hot1, hot2) > 0)
                spinLooks = true;
        }
        this->spin.inc->update();
        this->spin.dec->update();
    }
    this->SetStyle(style);
}

template <class T> void CEditObj<T>::SelectUnitConverter(const std::string& unit)
{
    const EditUnitChoice c = ChooseEditUnit(unit);
    ipMode_ = false;
    switch (c.kind) {
    case EditUnitChoice::Pattern:
        if (c.lengthMode)
            SetLengthMode(1);
        this->SetConvert(nullptr);
        this->SetPattern(c.pattern);
        break;
    case EditUnitChoice::dBf:
        this->SetConvert(&dBf_);
        break;
    case EditUnitChoice::dBs48k:
        this->SetConvert(&dBs48_);
        break;
    case EditUnitChoice::dBs96k:
        this->SetConvert(&dBs96_);
        break;
    case EditUnitChoice::Hex:
        this->SetConvert(&hex_);
        break;
    case EditUnitChoice::IP:
        // The field holds the unsigned address; the object's limits apply to
        // the device's signed word.
        ipMode_ = true;
        this->SetConvert(&ip_);
        this->MinMax(0.0, 4294967295.0);
        break;
    case EditUnitChoice::Keep:
        break;
    }
    ShowValue(shown_);
}

template <class T> CEditObj<T>* CEditObj<T>::Clone()
{
    auto* o = new CEditObj<T>;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

template <class T> void CEditObj<T>::SetZoom(float factor)
{
    if (factor == zoom)
        return;
    zoom = factor;
    QFont f = this->font();
    f.setPixelSize(ZoomedPixelSize(baseFontHeight, factor));
    this->setFont(f);
}

template <class T> void CEditObj<T>::EnableForBeam(int selector, bool enabled)
{
    if (hasBeamSelector && selector == beamSelector)
        SetReadOnly(!enabled);
}

template <class T> void CEditObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    if (flags & DF_DISABLE)
        this->setEnabled(false);
    if (flags & DF_ENABLE)
        this->setEnabled(true);
    U raw{};
    if (!this->ElementAt(object, raw))
        return;
    // Shown in place: a field the screen hides stays hidden.
    ShowValue(VT::FromRaw(raw));
}

template <class T> void CEditObj<T>::SetReadOnly(bool ro)
{
    if (ro == this->IsReadOnly())
        return;
    CObjectBase0::SetReadOnly(ro);
    if (ro) {
        writablePolicy_ = this->focusPolicy();
        this->setFocusPolicy(Qt::NoFocus);
    } else {
        this->setFocusPolicy(writablePolicy_);
    }
    this->setAttribute(Qt::WA_TransparentForMouseEvents, ro);
    this->setReadOnly(ro);
    this->spin.inc->setEnabled(!ro);
    this->spin.dec->setEnabled(!ro);
}

template <class T> T CEditObj<T>::GetValue()
{
    // The text the object wrote is its value rounded for display: the value
    // itself counts until the user types (a step from 96 samples shown as
    // 1.13 ft starts from 96, not from 95).
    if (!this->isModified())
        return shown_;
    const std::optional<double> d = this->GetData();
    return d ? FromField(*d) : shown_;
}

template <class T> void CEditObj<T>::SetValue(T v)
{
    ShowValue(v);
    this->SendAt(VT::Raw(v));
}

template <class T> void CEditObj<T>::SetMax(T v)
{
    max_ = v;
    if (!ipMode_)
        MyEditDouble::SetMax(ToField(v));
    this->update();
}

template <class T> void CEditObj<T>::SetMin(T v)
{
    min_ = v;
    if (!ipMode_)
        MyEditDouble::SetMin(ToField(v));
    this->update();
}

template <class T> void CEditObj<T>::OnCommit()
{
    const std::optional<double> d = this->GetData();
    if (!d)
        return;
    SetValue(FromField(*d));
}

template <class T> void CEditObj<T>::OnSpinUp()
{
    if (!this->IsReadOnly())
        this->StepUp();
}

template <class T> void CEditObj<T>::OnSpinDown()
{
    if (!this->IsReadOnly())
        this->StepDown();
}

template <class T> void CEditObj<T>::focusOutEvent(QFocusEvent* e)
{
    if (e->reason() != Qt::PopupFocusReason) {
        const bool edited = this->isModified();
        commitPending_ = false;
        if (edited) {
            if (this->Scan().kind == EditScan::Value)
                commitPending_ = true;
            else
                // Nothing readable was typed: the field shows what it held.
                ShowValue(shown_);
        }
    }
    MyEditDoubleSpin::focusOutEvent(e);
    commitPending_ = false;
}

template <class T> bool CEditObj<T>::eventFilter(QObject* watched, QEvent* e)
{
    if (!spinLooks || e->type() != QEvent::Paint)
        return MyEditDoubleSpin::eventFilter(watched, e);
    auto* b = qobject_cast<QToolButton*>(watched);
    if (!b || (b != this->spin.inc && b != this->spin.dec))
        return MyEditDoubleSpin::eventFilter(watched, e);
    const ButtonLook* looks = b == this->spin.inc ? spinInc : spinDec;
    const int state = !b->isEnabled() ? 3 : b->isDown() ? 2 : b->underMouse() ? 1 : 0;
    const ButtonLook& look = looks[state].IsEmpty() ? looks[0] : looks[state];
    if (look.IsEmpty())
        return MyEditDoubleSpin::eventFilter(watched, e);
    QPainter painter(b);
    look.Paint(painter, b->rect());
    return true;
}

template class CEditObj<char>;
template class CEditObj<int>;
template class CEditObj<float>;
template class CEditObj<spec_dataobj::gain>;
template class CEditObj<spec_dataobj::quali>;
template class CEditObj<spec_dataobj::temp>;
template class CEditObj<spec_dataobj::voltage>;
template class CBaseT<MyEditDoubleSpin>;
VELTANO_CONTROL_INSTANCES(, MyEditDoubleSpin)
