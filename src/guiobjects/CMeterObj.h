#pragma once
// A level meter bound to element elem of a device parameter: it shows the
// element, and the other elements of a multi-element parameter as coloured
// markers; moving the meter with the mouse or keys writes the new value once.
// "Steps" turns it into a segment meter whose thresholds are written in the
// units the user reads (dB for a gain parameter), highest first.

#include "controls/CMeter.h"
#include "guiobjects/CControlObj.h"

#include <string>
#include <vector>

// The step values of a "Steps" text in display units, in the order written:
// pieces split at commas, empty pieces dropped; a piece that holds no number
// is left out with one log line (a null value would stand far below every
// real threshold).
template <class T> std::vector<double> ReadStepValues(const CInit& record, const std::string& text);

template <class T> class CMeterObj : public CControlObj<CMeter, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CMeterObj();
    // Silenced before its own members and bases go (see CControlObj).
    ~CMeterObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CMeterObj* Clone() override
    {
        auto* o = new CMeterObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "METER"; }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    // The element's name is shown nowhere on a meter.
    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    // A read-only meter takes no mouse or key input, so it never writes.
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
    T GetMax() override { return VT::FromShown(meter->GetMax()); }
    void SetMax(T v) override { meter->SetRange(meter->GetMin(), VT::Shown(v)); }
    T GetMin() override { return VT::FromShown(meter->GetMin()); }
    void SetMin(T v) override { meter->SetRange(VT::Shown(v), meter->GetMax()); }

    // The meter's action: its value, converted to the value type, is sent.
    void OnAction() { SetValue(VT::FromShown(meter->GetData())); }

    CMeter* meter = nullptr;
};

extern template class CMeterObj<char>;
extern template class CMeterObj<int>;
extern template class CMeterObj<float>;
extern template class CMeterObj<spec_dataobj::gain>;
extern template class CMeterObj<spec_dataobj::quali>;
extern template class CMeterObj<spec_dataobj::temp>;
extern template class CMeterObj<spec_dataobj::voltage>;
extern template class CBaseT<CMeter>;
VELTANO_CONTROL_INSTANCES(extern, CMeter)
