#pragma once
// A table of every element of the data object: one row per element, the
// element's number (from 1) and its value. No header, no insert entries; it
// only shows values and never writes.

#include "guiobjects/CControlObj.h"

#include <QTableWidget>

template <class T> class CValueTableCtrlOb : public CControlObj<QTableWidget, T> {
public:
    using U = ElementOf<T>;

    CValueTableCtrlOb();
    ~CValueTableCtrlOb() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CValueTableCtrlOb* Clone() override
    {
        auto* o = new CValueTableCtrlOb;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "VALUETABLE"; }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    void SetReadOnly(bool) override {}
    T GetValue() override { return T{}; }
    // The table shows values only: nothing is written.
    void SetValue(T) override {}
    T GetMax() override { return T{}; }
    void SetMax(T) override {}
    T GetMin() override { return T{}; }
    void SetMin(T) override {}

    // The text of a cell, empty when it has none (tests and screenshots).
    QString CellText(int row, int column) const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void SetCell(int row, int column, const QString& text);
};

extern template class CValueTableCtrlOb<char>;
extern template class CValueTableCtrlOb<int>;
extern template class CValueTableCtrlOb<float>;
extern template class CValueTableCtrlOb<spec_dataobj::gain>;
extern template class CValueTableCtrlOb<spec_dataobj::quali>;
extern template class CValueTableCtrlOb<spec_dataobj::temp>;
extern template class CValueTableCtrlOb<spec_dataobj::voltage>;
extern template class CBaseT<QTableWidget>;
VELTANO_CONTROL_INSTANCES(extern, QTableWidget)
