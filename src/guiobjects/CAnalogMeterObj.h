#pragma once
// A needle dial bound to element elem of a device parameter. Its bounds are
// whole numbers in display units (a gain dial from -20 to 6 means dB), and so
// are its class parameters: "Steps" (scale step), "Peak", "Angle_begin",
// "Angle_end" and "colortype". A value set with the mouse is written once.

#include "controls/AnalogMeter.h"
#include "guiobjects/CControlObj.h"

template <class T> class CAnalogMeterObj : public CControlObj<AnalogMeter, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CAnalogMeterObj();
    // Silenced before its own members and bases go (see CControlObj).
    ~CAnalogMeterObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CAnalogMeterObj* Clone() override
    {
        auto* o = new CAnalogMeterObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "ANALOGMETER"; }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    // The caption of the dial.
    int SetLabel(const std::string& text) override
    {
        meter->SetCaption(QString::fromStdString(text));
        return -1;
    }
    // A read-only dial takes no mouse input, so it never writes.
    void SetReadOnly(bool ro) override
    {
        CObjectBase0::SetReadOnly(ro);
        meter->setEnabled(!ro);
    }
    T GetValue() override { return VT::FromShown(meter->GetData()); }
    // Shows the value, then writes it to element elem.
    void SetValue(T v) override
    {
        meter->SetData(VT::Shown(v));
        this->SendAt(VT::Raw(v));
    }
    T GetMax() override { return VT::FromWhole(maximum); }
    void SetMax(T v) override
    {
        maximum = WholeOf(v);
        meter->SetMax(maximum);
    }
    T GetMin() override { return VT::FromWhole(minimum); }
    // Also puts the needle on the new minimum.
    void SetMin(T v) override
    {
        minimum = WholeOf(v);
        meter->SetMin(minimum);
    }

    // The dial's action: the value under the mouse, in the value type.
    void OnMeterAction() { SetValue(VT::FromShown(meter->GetData())); }

    static int WholeOf(T v) { return SaturateInt32(VT::Whole(v)); }

    int minimum = 0;
    int maximum = 100;
    AnalogMeter* meter = nullptr;
};

extern template class CAnalogMeterObj<char>;
extern template class CAnalogMeterObj<int>;
extern template class CAnalogMeterObj<float>;
extern template class CAnalogMeterObj<spec_dataobj::gain>;
extern template class CAnalogMeterObj<spec_dataobj::quali>;
extern template class CAnalogMeterObj<spec_dataobj::temp>;
extern template class CAnalogMeterObj<spec_dataobj::voltage>;
extern template class CBaseT<AnalogMeter>;
VELTANO_CONTROL_INSTANCES(extern, AnalogMeter)
