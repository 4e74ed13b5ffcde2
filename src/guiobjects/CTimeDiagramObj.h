#pragma once
// The time diagram ("TIMEDIAGRAM") and the UIP meter ("UIPMETER"): a strip
// chart of one channel fed with the whole number of element elem, either a
// sample per received value or, in time mode 1, one sample per period (the
// last value of the period, the channel's minimum when none came). Range
// updates change the channel's range only: its colour stays as "color" set it.

#include "controls/CTimeDiagram2.h"
#include "guiobjects/CControlObj.h"

// The colour of channel 0 without "color".
inline const QColor TIMEDIAGRAM_COLOR(128, 0, 0);

template <class T, class Ctl> class CStripChartObj : public CControlObj<Ctl, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CStripChartObj();
    ~CStripChartObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CStripChartObj* Clone() override
    {
        auto* o = new CStripChartObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override;

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    T GetValue() override { return value; }
    // Plots v on channel 0 and writes it.
    void SetValue(T v) override
    {
        value = v;
        chart->SetValue(0, static_cast<int>(VT::Whole(v)));
        this->SendAt(VT::Raw(v));
    }
    T GetMax() override;
    void SetMax(T v) override { SetRange(false, v); }
    T GetMin() override;
    void SetMin(T v) override { SetRange(true, v); }

    Ctl* chart = nullptr;
    T value{};

private:
    void SetRange(bool lower, T v);
};

template <class T> using CTimeDiagramObj = CStripChartObj<T, CTimeDiagram2>;
template <class T> using CUIPMeterObj = CStripChartObj<T, CUIPMeter>;

#define VELTANO_STRIP_EXTERN(T)                                                                                        \
    extern template class CStripChartObj<T, CTimeDiagram2>;                                                            \
    extern template class CStripChartObj<T, CUIPMeter>;
VELTANO_STRIP_EXTERN(char)
VELTANO_STRIP_EXTERN(int)
VELTANO_STRIP_EXTERN(float)
VELTANO_STRIP_EXTERN(spec_dataobj::gain)
VELTANO_STRIP_EXTERN(spec_dataobj::quali)
VELTANO_STRIP_EXTERN(spec_dataobj::temp)
VELTANO_STRIP_EXTERN(spec_dataobj::voltage)
#undef VELTANO_STRIP_EXTERN
extern template class CBaseT<CTimeDiagram2>;
VELTANO_CONTROL_INSTANCES(extern, CTimeDiagram2)
extern template class CBaseT<CUIPMeter>;
VELTANO_CONTROL_INSTANCES(extern, CUIPMeter)
