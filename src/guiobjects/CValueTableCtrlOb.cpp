#include "guiobjects/CValueTableCtrlOb.h"

#include <QHeaderView>
#include <QResizeEvent>

#include <type_traits>

template <class T> CValueTableCtrlOb<T>::CValueTableCtrlOb()
{
    this->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No menu: nothing to insert or remove.
    this->setContextMenuPolicy(Qt::NoContextMenu);
    this->verticalHeader()->hide();
}

template <class T> bool CValueTableCtrlOb<T>::Init(uint32_t deviceId, const CInit& record)
{
    CBase::Init(deviceId, record);
    ReadObjectBaseParams<T>(this->init, *this);
    // A second Init starts from an empty table.
    this->clear();
    this->setRowCount(0);
    this->setColumnCount(0);
    this->Refresh();
    this->horizontalHeader()->hide();
    // The value column takes what the number leaves, also after a vertical
    // scroll bar appears: the rows never scroll sideways.
    this->horizontalHeader()->setStretchLastSection(true);
    this->setColumnCount(2);
    this->setHorizontalHeaderLabels({"#", "Val"});
    QResizeEvent e(this->size(), this->size());
    resizeEvent(&e);
    this->viewport()->update();
    return true;
}

template <class T> void CValueTableCtrlOb<T>::resizeEvent(QResizeEvent* e)
{
    QTableWidget::resizeEvent(e);
    // The number takes one part of the width, the value five.
    const int w = this->viewport()->width();
    if (this->columnCount() == 2)
        this->setColumnWidth(0, w / 6); // the value column stretches over the rest
}

template <class T> QString CValueTableCtrlOb<T>::CellText(int row, int column) const
{
    const QTableWidgetItem* it = this->item(row, column);
    return it ? it->text() : QString();
}

template <class T> void CValueTableCtrlOb<T>::SetCell(int row, int column, const QString& text)
{
    // Right after Init's pull there are no columns yet: the cell is dropped.
    if (column >= this->columnCount())
        return;
    if (row >= this->rowCount())
        this->setRowCount(row + 1);
    this->setItem(row, column, new QTableWidgetItem(text));
}

template <class T> void CValueTableCtrlOb<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    if (flags & DF_REFRESH) {
        this->SetMin(ValueTraits<T>::FromRaw(object.min()));
        this->SetMax(ValueTraits<T>::FromRaw(object.max()));
    }
    const int count = object.GetCount();
    if (count <= 0)
        return;
    const bool rebuild = this->rowCount() != count;
    if (rebuild)
        this->setRowCount(0);
    for (int i = 0; i < count; ++i) {
        if (rebuild)
            SetCell(i, 0, QString::number(i + 1));
        const U e = object.data[static_cast<size_t>(i)];
        std::string text;
        // Tagged values show their raw number, as the device holds it.
        if constexpr (std::is_same_v<T, char> || std::is_same_v<T, int> || std::is_same_v<T, float>)
            AppendValueText<T>(text, e);
        else
            text = std::to_string(e);
        SetCell(i, 1, QString::fromStdString(text));
    }
}

template class CValueTableCtrlOb<char>;
template class CValueTableCtrlOb<int>;
template class CValueTableCtrlOb<float>;
template class CValueTableCtrlOb<spec_dataobj::gain>;
template class CValueTableCtrlOb<spec_dataobj::quali>;
template class CValueTableCtrlOb<spec_dataobj::temp>;
template class CValueTableCtrlOb<spec_dataobj::voltage>;
template class CBaseT<QTableWidget>;
VELTANO_CONTROL_INSTANCES(, QTableWidget)
