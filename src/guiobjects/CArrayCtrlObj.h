#pragma once
// A table whose current row is a device parameter: the value received
// selects the row, and a row the user chooses is sent as the new value. The
// cells are not the parameter's: the device handler shapes and fills the
// table (SetCellPair, SetCell) among the subscribers of one of its
// parameters.

#include "devices/CDeviceHandler.h"
#include "guiobjects/CControlObj.h"
#include "guiobjects/MyArrayCtrl.h"

template <class T> class CArrayCtrlObj : public CControlObj<MyArrayCtrl, T>, public HandlerArrayCtrl {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CArrayCtrlObj();
    ~CArrayCtrlObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CArrayCtrlObj* Clone() override
    {
        auto* o = new CArrayCtrlObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "ARRAYCTRL"; }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    T GetValue() override { return VT::FromWhole(table->currentRow()); }
    // Sends the row as the parameter's new value (element elem).
    void SetValue(T v) override { this->SendAt(VT::Raw(v)); }
    T GetMax() override { return T{}; }
    void SetMax(T) override {}
    T GetMin() override { return T{}; }
    void SetMin(T) override {}

    // The row the user made current.
    void OnRowSelect(int row);

    // As the device handlers shape and fill the table.
    void SetSize(int rows, int columns);
    void SetCellPair(int rows, int columns) override { SetSize(rows, columns); }
    void SetCell(int row, int column, const std::string& text) override;

    MyArrayCtrl* table = nullptr;
};

extern template class CArrayCtrlObj<char>;
extern template class CArrayCtrlObj<int>;
extern template class CArrayCtrlObj<float>;
extern template class CArrayCtrlObj<spec_dataobj::gain>;
extern template class CArrayCtrlObj<spec_dataobj::quali>;
extern template class CArrayCtrlObj<spec_dataobj::temp>;
extern template class CArrayCtrlObj<spec_dataobj::voltage>;
extern template class CBaseT<MyArrayCtrl>;
VELTANO_CONTROL_INSTANCES(extern, MyArrayCtrl)
