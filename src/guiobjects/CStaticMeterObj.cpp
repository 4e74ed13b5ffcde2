#include "guiobjects/CStaticMeterObj.h"

#include "guiobjects/ParseColor.h"

template <class T> CStaticMeterObj<T>::CStaticMeterObj()
{
    this->meter->SetRange(0.0, 100.0);
    this->meter->SetOrientation(true);
    this->meter->ShowValueText(false);
    this->meter->SetDrawMode(drawMode);
    // Deaf to input: no focus, no mouse, no action.
    this->meter->setFocusPolicy(Qt::NoFocus);
    this->meter->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    this->meter->WhenAction = nullptr;
}

template <class T> bool CStaticMeterObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    style = CMeter::StyleDefault();
    style.low = QColor(0, 255, 0);
    style.high = QColor(0, 255, 0);
    horizontal = r.params.Has("Horizontal");
    if (horizontal)
        this->meter->SetOrientation(false);
    if (const auto mode = ReadIntParam(r, "Mode")) {
        drawMode = *mode;
        this->meter->SetDrawMode(drawMode);
    }
    if (const int i = r.params.Find("color1"); i >= 0)
        style.low = ParseColor(r.params[i], QColor(0, 255, 0));
    if (const int i = r.params.Find("color2"); i >= 0)
        style.high = ParseColor(r.params[i], QColor(0, 255, 0));
    this->meter->SetStyle(style);
    return true;
}

template class CStaticMeterObj<char>;
template class CStaticMeterObj<int>;
template class CStaticMeterObj<float>;
template class CStaticMeterObj<spec_dataobj::gain>;
template class CStaticMeterObj<spec_dataobj::quali>;
template class CStaticMeterObj<spec_dataobj::temp>;
template class CStaticMeterObj<spec_dataobj::voltage>;
