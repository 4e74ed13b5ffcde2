#pragma once
// A meter that only shows its element (and the other elements as markers,
// as the meter object does): vertical, 0..100, no value text, drawn in mode
// 2; it takes no focus and no mouse, so it never writes. "Horizontal" lays it
// flat, "Mode" picks the drawing mode, "color1" and "color2" the bar colours
// (both green by default). Each object keeps its own style record: the meter
// only points at it.

#include "guiobjects/CMeterObj.h"

template <class T> class CStaticMeterObj : public CMeterObj<T> {
public:
    CStaticMeterObj();
    ~CStaticMeterObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CStaticMeterObj* Clone() override
    {
        auto* o = new CStaticMeterObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "STATICMETER"; }
    void SetReadOnly(bool ro) override { CObjectBase0::SetReadOnly(ro); }

    CMeter::Style style;
    bool horizontal = false;
    int drawMode = 2;
};

extern template class CStaticMeterObj<char>;
extern template class CStaticMeterObj<int>;
extern template class CStaticMeterObj<float>;
extern template class CStaticMeterObj<spec_dataobj::gain>;
extern template class CStaticMeterObj<spec_dataobj::quali>;
extern template class CStaticMeterObj<spec_dataobj::temp>;
extern template class CStaticMeterObj<spec_dataobj::voltage>;
