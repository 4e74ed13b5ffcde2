#include "guiobjects/CTimeDiagramObj.h"

#include "guiobjects/ParseColor.h"

#include <type_traits>

template <class T, class Ctl> CStripChartObj<T, Ctl>::CStripChartObj()
{
    chart = this;
    chart->SetChannelCount(1);
    chart->setFocusPolicy(Qt::NoFocus);
    chart->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

template <class T, class Ctl> std::string CStripChartObj<T, Ctl>::GetTypeName() const
{
    return std::is_same_v<Ctl, CUIPMeter> ? "UIPMETER" : "TIMEDIAGRAM";
}

template <class T, class Ctl> T CStripChartObj<T, Ctl>::GetMax()
{
    int mn = 0, mx = 0;
    chart->GetChannelRange(0, mn, mx);
    return VT::FromWhole(mx);
}

template <class T, class Ctl> T CStripChartObj<T, Ctl>::GetMin()
{
    int mn = 0, mx = 0;
    chart->GetChannelRange(0, mn, mx);
    return VT::FromWhole(mn);
}

template <class T, class Ctl> void CStripChartObj<T, Ctl>::SetRange(bool lower, T v)
{
    const TimeChannel* c = chart->GetChannel(0);
    if (!c)
        return;
    int mn = c->minValue, mx = c->maxValue;
    (lower ? mn : mx) = static_cast<int>(VT::Whole(v));
    // The channel's colour and line stay: a range update is no restyling.
    chart->SetChannel(0, c->color, c->lineWidth, mn, mx);
}

template <class T, class Ctl>
void CStripChartObj<T, Ctl>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    U element{};
    if (!this->ElementAt(object, element))
        return;
    value = VT::FromRaw(element);
    chart->SetValue(0, static_cast<int>(VT::Whole(value)));
}

template <class T, class Ctl> bool CStripChartObj<T, Ctl>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    QColor colour = TIMEDIAGRAM_COLOR;
    if (const auto mode = ReadIntParam(r, "Mode"))
        chart->SetMode(*mode);
    if (const int i = r.params.Find("color"); i >= 0)
        colour = ParseColor(r.params[i], TIMEDIAGRAM_COLOR);
    if (const auto mode = ReadIntParam(r, "TimeMode"); mode && chart->SetTimeMode(*mode) < 0)
        LogParamIgnored(r, "TimeMode", std::to_string(*mode) + " is neither 0 nor 1");
    if (const auto ms = ReadIntParam(r, "TimerMs"); ms && chart->SetTimerMs(*ms) < 0)
        LogParamIgnored(r, "TimerMs", std::to_string(*ms) + " lies outside 100..10000 ms");
    chart->SetChannel(0, colour, 1, 0, 1000);
    return true;
}

#define VELTANO_STRIP(T)                                                                                               \
    template class CStripChartObj<T, CTimeDiagram2>;                                                                   \
    template class CStripChartObj<T, CUIPMeter>;
VELTANO_STRIP(char)
VELTANO_STRIP(int)
VELTANO_STRIP(float)
VELTANO_STRIP(spec_dataobj::gain)
VELTANO_STRIP(spec_dataobj::quali)
VELTANO_STRIP(spec_dataobj::temp)
VELTANO_STRIP(spec_dataobj::voltage)
#undef VELTANO_STRIP
template class CBaseT<CTimeDiagram2>;
VELTANO_CONTROL_INSTANCES(, CTimeDiagram2)
template class CBaseT<CUIPMeter>;
VELTANO_CONTROL_INSTANCES(, CUIPMeter)
