#include "controls/AxesDlgC.h"

#include "controls/CDiagram.h"
#include "controls/DiagramColorButton.h"
#include "foundation/ui/TypedNumber.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

namespace {

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w = 30)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setGeometry(x, y, w, 20);
    return l;
}

QLineEdit* DoubleField(QWidget* parent, int x, int y)
{
    auto* e = new QLineEdit(parent);
    e->setValidator(TypedNumber::NewValidator(e));
    e->setGeometry(x, y, 96, 22);
    return e;
}

QSpinBox* IntField(QWidget* parent, int x, int y, int lo, int hi, int w = 96)
{
    auto* s = new QSpinBox(parent);
    s->setRange(lo, hi);
    s->setGeometry(x, y, w, 22);
    return s;
}

// One axis group: "min", "max", "res" and the lin/log switch.
QGroupBox* AxisGroup(QWidget* parent, const char* title, int x, QLineEdit*& min, QLineEdit*& max, QSpinBox*& res,
                     QButtonGroup*& scale)
{
    auto* g = new QGroupBox(QString::fromLatin1(title), parent);
    g->setGeometry(x, 4, 148, 152);
    Label(g, "min", 8, 24);
    min = DoubleField(g, 44, 22);
    Label(g, "max", 8, 52);
    max = DoubleField(g, 44, 50);
    Label(g, "res", 8, 80);
    res = IntField(g, 44, 78, 0, 1000);
    scale = new QButtonGroup(g);
    auto* lin = new QRadioButton(QStringLiteral("lin"), g);
    lin->setGeometry(44, 110, 48, 20);
    auto* log = new QRadioButton(QStringLiteral("log"), g);
    log->setGeometry(94, 110, 48, 20);
    scale->addButton(lin, 0);
    scale->addButton(log, 1);
    lin->setChecked(true);
    return g;
}

} // namespace

AxesDlgC::AxesDlgC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Edit Axes Properties"));
    setFixedSize(456, 192);
    AxisGroup(this, "Y - Axe", 4, YMin, YMax, YMarkRes, YAxeScale);
    AxisGroup(this, "X - Axe", 156, XMin, XMax, XMarkRes, XAxeScale);

    auto* look = new QGroupBox(this);
    look->setGeometry(308, 4, 144, 152);
    look->lower();
    Label(this, "Size", 382, 16, 60);
    const int tops[3] = {36, 84, 132};
    const char* rows[3] = {"Back", "Line", "Text"};
    DiagramColorButton** pickers[3] = {&back, &line, &text};
    QSpinBox** sizes[3] = {&BackSize, &LineSize, &TextSize};
    for (int i = 0; i < 3; ++i) {
        Label(this, rows[i], 323, tops[i] - 18, 50);
        *pickers[i] = new DiagramColorButton(this);
        (*pickers[i])->setGeometry(323, tops[i], 50, 20);
        *sizes[i] = IntField(this, 382, tops[i] - 1, 0, 200, 60);
    }

    sizedef = new QCheckBox(QStringLiteral("Set Size as default"), this);
    sizedef->setGeometry(8, 162, 200, 22);
    sizedef->setChecked(true);
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(316, 162, 64, 24);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(386, 162, 64, 24);
    connect(ok, &QPushButton::clicked, this, &AxesDlgC::accept);
    connect(cancel, &QPushButton::clicked, this, &AxesDlgC::reject);
}

void AxesDlgC::Fill(const CDiagram& d)
{
    auto num = [](float v) { return QString::number(static_cast<double>(v), 'g', 7); };
    YMin->setText(num(d.range[DiagramAxes::YMIN]));
    YMax->setText(num(d.range[DiagramAxes::YMAX]));
    YMarkRes->setValue(d.ytickcount);
    YAxeScale->button(d.logy ? 1 : 0)->setChecked(true);
    XMin->setText(num(d.range[DiagramAxes::XMIN]));
    XMax->setText(num(d.range[DiagramAxes::XMAX]));
    XMarkRes->setValue(d.xtickcount);
    XAxeScale->button(d.logx ? 1 : 0)->setChecked(true);
    BackSize->setValue(0);
    LineSize->setValue(d.linewidth);
    // The program's own font has no height of its own: 0.
    TextSize->setValue(std::max(0, d.font.pixelSize()));
    back->SetColor(d.style->background);
    line->SetColor(d.style->grid);
    text->SetColor(d.style->text);
    sizedef->setChecked(true);
}

float AxesDlgC::Value(const QLineEdit* field)
{
    return static_cast<float>(TypedNumber::Scan(field->text()).value_or(0.0));
}

void AxesDlgC::accept()
{
    // A range field that is no number keeps the dialog open on that field.
    for (QLineEdit* e : {YMin, YMax, XMin, XMax}) {
        if (!e->hasAcceptableInput()) {
            e->setFocus();
            e->selectAll();
            return;
        }
    }
    QDialog::accept();
}
