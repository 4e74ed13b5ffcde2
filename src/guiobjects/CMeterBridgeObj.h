#pragma once
// Several elements of one device parameter side by side: element i on level
// meter i of a meter bridge, the scale meter beside them carrying the step
// labels. "Steps" (highest first, in display units) makes every meter a
// segment meter; "SetFontHeight" sizes the scale's labels. The bridge takes
// no input; its range comes only from the data object.

#include "controls/MeterBridge.h"
#include "guiobjects/CControlObj.h"

template <class T> class CMeterBridgeObj : public CControlObj<MeterBridge, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CMeterBridgeObj()
    {
        bridge = this;
        // It only shows levels: the keyboard passes it by.
        this->setFocusPolicy(Qt::NoFocus);
    }
    // Silenced before its own members and bases go (see CControlObj).
    ~CMeterBridgeObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CMeterBridgeObj* Clone() override
    {
        auto* o = new CMeterBridgeObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "DEVICEMETER"; }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return 1;
    }
    void SetReadOnly(bool ro) override { (void)ro; }
    T GetValue() override { return T{}; }
    // Writes one vector holding the value once per level meter; shows nothing.
    void SetValue(T v) override;
    T GetMax() override { return T{}; }
    void SetMax(T) override {}
    T GetMin() override { return T{}; }
    void SetMin(T) override {}

    MeterBridge* bridge = nullptr;
};

extern template class CMeterBridgeObj<char>;
extern template class CMeterBridgeObj<int>;
extern template class CMeterBridgeObj<float>;
extern template class CMeterBridgeObj<spec_dataobj::gain>;
extern template class CMeterBridgeObj<spec_dataobj::quali>;
extern template class CMeterBridgeObj<spec_dataobj::temp>;
extern template class CMeterBridgeObj<spec_dataobj::voltage>;
extern template class CBaseT<MeterBridge>;
VELTANO_CONTROL_INSTANCES(extern, MeterBridge)
