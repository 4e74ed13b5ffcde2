#include "guiobjects/CAnalogMeterObj.h"

template <class T> CAnalogMeterObj<T>::CAnalogMeterObj()
{
    meter = this;
    // Set with the mouse only: it takes no keys, so the Tab key passes it by.
    this->setFocusPolicy(Qt::ClickFocus);
    meter->SetMin(minimum);
    meter->SetMax(maximum);
    meter->WhenAction = [this] { OnMeterAction(); };
}

template <class T> void CAnalogMeterObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    // The dial has bounds of its own by the same names: the object's are meant.
    this->SetErrorMark(flags);
    if (flags & DF_REFRESH) {
        CObjectBase<T>& range = *this;
        range.SetMin(VT::FromRaw(object.min()));
        range.SetMax(VT::FromRaw(object.max()));
    }
    U element{};
    if (!this->ElementAt(object, element))
        return;
    meter->SetData(VT::Shown(VT::FromRaw(element)));
}

template <class T> bool CAnalogMeterObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    if (auto n = ReadIntParam(r, "Steps")) {
        // A step of 0 or below would lay out marks without end.
        if (*n > 0)
            meter->SetStep(*n);
        else
            LogParamIgnored(r, "Steps", std::to_string(*n) + " is not above 0: the scale step is kept");
    }
    if (auto n = ReadIntParam(r, "Peak"))
        meter->SetPeak(*n);
    if (auto n = ReadIntParam(r, "Angle_begin"))
        meter->SetAngleBegin(*n);
    if (auto n = ReadIntParam(r, "Angle_end"))
        meter->SetAngleEnd(*n);
    meter->SetCaption(QString::fromStdString(r.name));
    if (auto n = ReadIntParam(r, "colortype"))
        meter->SetColorType(*n);
    meter->SetNeedleResolution(1);
    return true;
}

template class CAnalogMeterObj<char>;
template class CAnalogMeterObj<int>;
template class CAnalogMeterObj<float>;
template class CAnalogMeterObj<spec_dataobj::gain>;
template class CAnalogMeterObj<spec_dataobj::quali>;
template class CAnalogMeterObj<spec_dataobj::temp>;
template class CAnalogMeterObj<spec_dataobj::voltage>;
template class CBaseT<AnalogMeter>;
VELTANO_CONTROL_INSTANCES(, AnalogMeter)
