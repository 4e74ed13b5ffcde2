#include "controls/DiagramDlgC.h"

#include "controls/CDiagram.h"
#include "controls/DiagramColorButton.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

QTableWidgetItem* CheckItem(bool on)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem* FixedItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

DiagramDlgC::DiagramDlgC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Graph Settings"));
    setFixedSize(600, 200);
    Set = new QTableWidget(0, COLUMNS, this);
    Set->setGeometry(0, 0, 600, 172);
    Set->setHorizontalHeaderLabels(
        {"Name", "Show", "LineColor", "LineWidth", "PointColor", "PointWidth", "Remove", "Val #", "mov", "Key"});
    Set->verticalHeader()->hide();
    Set->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    print = new QPushButton(QStringLiteral("Print"), this);
    print->setGeometry(184, 174, 56, 24);
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(488, 174, 56, 24);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(544, 174, 56, 24);
    connect(ok, &QPushButton::clicked, this, &DiagramDlgC::accept);
    connect(cancel, &QPushButton::clicked, this, &DiagramDlgC::reject);
}

void DiagramDlgC::Fill(const CDiagram& d)
{
    Set->setRowCount(d.GetGraphCount());
    for (int row = 0; row < d.GetGraphCount(); ++row) {
        const int id = d.graphs[row].first;
        const DiagramGraph& g = d.graphs[row].second;
        Set->setItem(row, NAME, new QTableWidgetItem(QString::fromStdString(g.name)));
        Set->setItem(row, SHOW, CheckItem(g.visible));
        auto* lc = new DiagramColorButton;
        lc->SetColor(g.linecolor);
        Set->setCellWidget(row, LINECOLOR, lc);
        // Line widths are held to what a new graph accepts.
        auto* lw = new QSpinBox;
        lw->setRange(-10, 10);
        lw->setValue(g.linewidth);
        Set->setCellWidget(row, LINEWIDTH, lw);
        auto* pc = new DiagramColorButton;
        pc->SetColor(g.color);
        Set->setCellWidget(row, POINTCOLOR, pc);
        auto* pw = new QSpinBox;
        pw->setRange(-100, 100);
        pw->setValue(g.handlesize);
        Set->setCellWidget(row, POINTWIDTH, pw);
        Set->setItem(row, REMOVE, CheckItem(false));
        Set->setItem(row, COUNT, FixedItem(QString::number(g.points.size())));
        Set->setItem(row, MOV, FixedItem(g.handles ? QStringLiteral("true") : QStringLiteral("false")));
        Set->setItem(row, KEY, FixedItem(QString::number(id)));
    }
}

DiagramDlgC::Row DiagramDlgC::GetRow(int row) const
{
    Row r;
    r.id = Set->item(row, KEY)->text().toInt();
    r.name = Set->item(row, NAME)->text().toStdString();
    r.visible = Set->item(row, SHOW)->checkState() == Qt::Checked;
    r.linecolor = static_cast<DiagramColorButton*>(Set->cellWidget(row, LINECOLOR))->GetColor();
    r.linewidth = static_cast<QSpinBox*>(Set->cellWidget(row, LINEWIDTH))->value();
    r.color = static_cast<DiagramColorButton*>(Set->cellWidget(row, POINTCOLOR))->GetColor();
    r.handlesize = static_cast<QSpinBox*>(Set->cellWidget(row, POINTWIDTH))->value();
    r.remove = Set->item(row, REMOVE)->checkState() == Qt::Checked;
    return r;
}
