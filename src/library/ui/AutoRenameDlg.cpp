#include "library/ui/AutoRenameDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A bordered panel of the layout; fill none: the background shows through.
QFrame* Panel(QWidget* parent, const QRect& r, bool filled)
{
    auto* f = new QFrame(parent);
    f->setGeometry(r);
    f->setStyleSheet(filled ? "QFrame { border: 3px solid black; background-color: rgb(89, 89, 89); }"
                            : "QFrame { border: 3px solid black; background: transparent; }");
    f->lower();
    return f;
}

QLabel* Text(QWidget* parent, const char* text, const QRect& r, int height, bool bold = false)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(r);
    QFont f = l->font();
    f.setPixelSize(height + 3);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

AutoRenameDlg::AutoRenameDlg(QWidget* parent) : QDialog(parent)
{
    constexpr int W = 420, H = 284;
    setObjectName("AutoRename");
    setWindowTitle("Auto Renamer");
    setFixedSize(W, H);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 42, 0));
    setPalette(p);

    Panel(this, QRect(20, 224, 104, 40), true);
    Panel(this, QRect(132, 224, W - 132 - 132, 40), false);
    Panel(this, QRect(W - 20 - 104, 224, 104, 40), true);
    Panel(this, QRect(20, 104, 132, 112), true);
    Panel(this, QRect(160, 104, W - 160 - 20, 112), true);
    Panel(this, QRect(20, 20, W - 40, 76), true);

    Text(this, "Auto Renamer", QRect(28, 20, W - 28 - 176, 20), 12, true);
    Text(this, "Renames devices with the same name", QRect(28, 48, W - 28 - 124, 20), 10);
    Text(this, "Devicetypes to rename", QRect(28, 104, W - 28 - 272, 20), 10);
    Text(this, "Settings", QRect(168, 104, W - 168 - 132, 20), 10);

    const char* const virtualTip = "virtual and real devices can have same name";
    advance = new QCheckBox("advanced mode", this);
    advance->setObjectName("advance");
    advance->setToolTip(virtualTip);
    advance->setGeometry(168, 192, 108, 16);
    ignore = new QCheckBox("ignore physical names for virtual devices", this);
    ignore->setObjectName("ignore");
    ignore->setToolTip(virtualTip);
    ignore->setGeometry(168, 132, 228, 16);
    keep = new QCheckBox("keep filename", this);
    keep->setObjectName("keep");
    keep->setToolTip("instead of changing the filename completely, the filename only gets an additional index");
    keep->setGeometry(168, 152, 96, 16);

    mode = new QButtonGroup(this);
    const char* const cases[3] = {"virtual only", "real only", "virtual and real"};
    for (int i = 0; i < 3; ++i) {
        modes[i] = new QRadioButton(cases[i], this);
        modes[i]->setObjectName(QString("mode%1").arg(i));
        modes[i]->setGeometry(28, 132 + 16 * i, 100, 16);
        mode->addButton(modes[i], i);
    }

    // The platform's order of the two buttons, in the place the layout gives them.
    auto* buttons = new QDialogButtonBox(this);
    ok = buttons->addButton("Rename", QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    cancel = buttons->addButton("CANCEL", QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    buttons->setGeometry(28, 232, W - 28 - 28, 24);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ok->setDefault(true);

    connect(advance, &QCheckBox::toggled, this, [this] { OnAdvanced(); });
    Load(AutoRenameC::Settings{});
}

void AutoRenameDlg::Load(const AutoRenameC::Settings& s)
{
    advance->setChecked(s.advance);
    ignore->setChecked(s.ignore);
    keep->setChecked(s.keep);
    const int m = s.mode >= 0 && s.mode < 3 ? s.mode : AutoRenameC::MODE_ALL;
    modes[m]->setChecked(true);
    OnAdvanced();
}

void AutoRenameDlg::Store(AutoRenameC::Settings& s) const
{
    s.advance = advance->isChecked();
    s.ignore = ignore->isChecked();
    s.keep = keep->isChecked();
    s.mode = Mode();
}

int AutoRenameDlg::Mode() const
{
    const int m = mode->checkedId();
    return m >= 0 ? m : AutoRenameC::MODE_ALL;
}

void AutoRenameDlg::OnAdvanced()
{
    const bool on = advance->isChecked();
    for (QRadioButton* b : modes)
        b->setEnabled(on);
    keep->setEnabled(on);
    ignore->setEnabled(on);
}

bool AutoRenameDlg::Run(QWidget* parent, AutoRenameC::Settings& s, const std::function<int(QDialog&)>& exec)
{
    AutoRenameDlg dialog(parent);
    dialog.Load(s);
    if (exec(dialog) != QDialog::Accepted)
        return false;
    dialog.Store(s);
    return true;
}
