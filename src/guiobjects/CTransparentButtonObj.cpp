#include "guiobjects/CTransparentButtonObj.h"

ProtectorGlass::ProtectorGlass(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAutoFillBackground(false);
    setAutoRepeat(true);
}

QSize ProtectorGlass::minimumSizeHint() const
{
    return minSize_.isValid() ? minSize_ : QAbstractButton::minimumSizeHint();
}

template <class T> CTransparentButtonObj<T>::CTransparentButtonObj()
{
    glass = this;
    // With auto-repeat on, clicked fires on the release and on every repeat while held.
    QObject::connect(glass, &QAbstractButton::clicked, glass, [this] { OnAction(); });
}

template <class T> void CTransparentButtonObj<T>::OnAction()
{
    if (this->IsReadOnly()) {
        LogAt(LOG_DEBUG, "CTransparentButtonObj::OnAction: " + DescribeElement(this->init) + " is read-only: nothing sent");
        return;
    }
    if (isButton)
        SetValue(buttonValue);
    else
        SendDeviceId();
}

template <class T> void CTransparentButtonObj<T>::SendDeviceId()
{
    const auto& subs = this->GetSubscriptions();
    CDispatchBase* d = this->GetDispatcher();
    if (subs.empty() || !d)
        return;
    const DispatchSubscription s = subs.front();
    const uint32_t key = s.Key();
    const uint32_t target = s.id == TRANSBUTTON_OWN_DEVICE_ID ? s.devId : 0;
    const std::vector<U> one{VT::Raw(VT::FromWhole(static_cast<int64_t>(s.devId)))};
    d->SetValue<U>(target, &key, one, 0, static_cast<CDispatchObject0*>(static_cast<CBase*>(this)));
}

template <class T> void CTransparentButtonObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    U element{};
    if (this->ElementAt(object, element))
        value = VT::FromRaw(element);
}

template <class T> bool CTransparentButtonObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    // Every Init starts as a plain click area.
    isButton = r.params.Has("IsButton");
    if (auto v = ReadValueParam<T>(r, "SetValue"))
        buttonValue = *v;
    return true;
}

template class CTransparentButtonObj<char>;
template class CTransparentButtonObj<int>;
template class CTransparentButtonObj<float>;
template class CTransparentButtonObj<spec_dataobj::gain>;
template class CTransparentButtonObj<spec_dataobj::quali>;
template class CTransparentButtonObj<spec_dataobj::temp>;
template class CTransparentButtonObj<spec_dataobj::voltage>;
template class CBaseT<ProtectorGlass>;
VELTANO_CONTROL_INSTANCES(, ProtectorGlass)
