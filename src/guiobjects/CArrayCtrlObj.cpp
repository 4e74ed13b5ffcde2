#include "guiobjects/CArrayCtrlObj.h"

template <class T> CArrayCtrlObj<T>::CArrayCtrlObj()
{
    table = this;
    table->WhenRowChosen = [this](int row) { OnRowSelect(row); };
}

template <class T> void CArrayCtrlObj<T>::OnRowSelect(int row)
{
    // No row (-1) is sent too: the parameter then selects none.
    SetValue(VT::FromWhole(row));
}

template <class T> void CArrayCtrlObj<T>::SetSize(int rows, int columns)
{
    table->SetDimensions(rows, columns);
    // The refill dropped the current row: show the device's again.
    this->RefreshAll();
}

template <class T> void CArrayCtrlObj<T>::SetCell(int row, int column, const std::string& text)
{
    table->SetCell(row, column, QString::fromStdString(text));
}

template <class T> void CArrayCtrlObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    if (object.GetCount() < 1)
        return;
    const int64_t row = SaturateInt64(static_cast<double>(object.data[0]));
    if (row >= 0 && row < table->rowCount())
        table->SetCurrentRowQuiet(static_cast<int>(row));
}

template <class T> bool CArrayCtrlObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    CBase::Init(deviceId, record);
    ReadObjectBaseParams<T>(this->init, *this);
    const CInit& r = this->init;
    // A second Init (a clone, a refresh) starts from an empty table.
    table->Reset();
    for (const std::string& text : r.params.GetAll("Cols"))
        if (const auto n = ScanInt(text); n && *n > 0)
            table->AddColumns(static_cast<int>(std::min<int64_t>(*n, MyArrayCtrl::MAX_COLUMNS)));
    for (const std::string& text : r.params.GetAll("Rows"))
        if (const auto n = ScanInt(text); n && *n > 0)
            table->AddRows(static_cast<int>(std::min<int64_t>(*n, MyArrayCtrl::MAX_ROWS)));
    if (const int i = r.params.Find("ColWidths"); i >= 0)
        table->SetColumnWidths(r.params[i]);
    if (auto h = ReadIntParam(r, "RowDefaultHeight"))
        if (!table->SetLineCy(*h))
            LogParamIgnored(r, "RowDefaultHeight", std::to_string(*h) + " is no row height: the default stays");
    this->Refresh();
    return true;
}

template class CArrayCtrlObj<char>;
template class CArrayCtrlObj<int>;
template class CArrayCtrlObj<float>;
template class CArrayCtrlObj<spec_dataobj::gain>;
template class CArrayCtrlObj<spec_dataobj::quali>;
template class CArrayCtrlObj<spec_dataobj::temp>;
template class CArrayCtrlObj<spec_dataobj::voltage>;
template class CBaseT<MyArrayCtrl>;
VELTANO_CONTROL_INSTANCES(, MyArrayCtrl)
