#include "app/SelectDeviceTypeDlg.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

QLineEdit* ShowField(QWidget* parent, const std::string& text, const QRect& r)
{
    auto* e = new QLineEdit(QString::fromStdString(text), parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setGeometry(r);
    return e;
}

} // namespace

ChangeDevTypeDlg::ChangeDevTypeDlg(const DeviceInfo& record, const PRODUCTNAMES& table,
                                   const std::function<std::string(int)>& dspName, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Select DeviceTypeName");
    setFixedSize(476, 328);

    auto* suggested = new QGroupBox("suggested devices type", this);
    suggested->setGeometry(4, 4, 468, 208);
    auto* firmware = new QGroupBox("firmware name", this);
    firmware->setGeometry(4, 216, 230, 52);
    auto* type = new QGroupBox("Devicetype", this);
    type->setGeometry(240, 216, 232, 52);

    ac = new QTableWidget(0, 4, suggested);
    ac->setGeometry(8, 20, 452, 180);
    ac->setHorizontalHeaderLabels({"Index", "DeviceType", "TypeId", "FirmwareName"});
    ac->setSelectionBehavior(QAbstractItemView::SelectRows);
    ac->setSelectionMode(QAbstractItemView::SingleSelection);
    ac->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ac->verticalHeader()->hide();
    ac->horizontalHeader()->setStretchLastSection(true);

    firmwarename = ShowField(firmware, record.Name, QRect(8, 20, 214, 24));
    devicetypename = ShowField(type, record.DevName, QRect(8, 20, 150, 24));
    devicetypeid = ShowField(type, std::to_string(record.Type), QRect(164, 20, 60, 24));

    int cursor = -1;
    for (int i = 0; i < table.GetCount(); ++i) {
        const PRODUCTNAME& p = table[i];
        if (!p.Enable)
            continue;
        const int row = ac->rowCount();
        ac->insertRow(row);
        const std::string cells[] = {std::to_string(i), p.ProductName, std::to_string(p.Type),
                                     dspName ? dspName(p.Type) : std::string()};
        for (int c = 0; c < 4; ++c)
            ac->setItem(row, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
        if (p.ProductName == record.DevName)
            cursor = row;
    }
    if (cursor >= 0)
        ac->selectRow(cursor);
    else
        ac->clearSelection();

    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(316, 292, 76, 28);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(396, 292, 76, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int ChangeDevTypeDlg::SelectedIndex() const
{
    const auto rows = ac->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    const QTableWidgetItem* item = ac->item(rows.front().row(), 0);
    bool ok = false;
    const int index = item ? item->text().toInt(&ok) : -1;
    return ok ? index : -1;
}
