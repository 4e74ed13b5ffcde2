#include "library/ui/AutoRenameDlg.h"

#include "foundation/ui/LeastSize.h"
#include "foundation/ui/ReadableText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The fill of the layout's grey panels; the panels' texts take the skin's
// text colour that reads on it.
const QColor kPanelFill(89, 89, 89);

// A bordered panel of the layout; fill none: the background shows through.
QFrame* Panel(QWidget* parent, bool filled)
{
    auto* f = new QFrame(parent);
    // Only the panel itself: its labels and buttons keep their own look.
    f->setObjectName("panel");
    f->setStyleSheet(filled ? "QFrame#panel { border: 3px solid black; background-color: rgb(89, 89, 89); }"
                            : "QFrame#panel { border: 3px solid black; background: transparent; }");
    if (filled) {
        QPalette p = f->palette();
        p.setColor(QPalette::Window, kPanelFill);
        f->setPalette(p);
    }
    return f;
}

// The texts of a filled panel in the skin's text colour that reads on its
// fill. A switched-off option is told apart by a colour between that and
// the fill, yet no closer to the fill than still reads: the user reads what
// the option would do before switching it on. Set on each text itself, since
// the panel's style sheet leaves its children the window's colours.
void PaintPanelTexts(QFrame& panel)
{
    const QColor text = TextColourOn(kPanelFill, panel.palette());
    QColor off = text;
    for (double t = 0.5; t > 0.0; t -= 0.05) {
        const QColor c(int(text.red() + (kPanelFill.red() - text.red()) * t),
                       int(text.green() + (kPanelFill.green() - text.green()) * t),
                       int(text.blue() + (kPanelFill.blue() - text.blue()) * t));
        if (ContrastRatio(c, kPanelFill) >= kReadableContrast) {
            off = c;
            break;
        }
    }
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w))
            continue;
        QPalette p = w->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            p.setColor(QPalette::Active, role, text);
            p.setColor(QPalette::Inactive, role, text);
            p.setColor(QPalette::Disabled, role, off);
        }
        w->setPalette(p);
    }
}

QLabel* Text(QWidget* parent, const char* text, int height, bool bold = false)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setTextFormat(Qt::PlainText);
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
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 42, 0));
    setPalette(p);

    // The panels: the title across the top, the cases and the settings side
    // by side, the buttons between two plain panels at the bottom.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(8);
    QFrame* top = Panel(this, true);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(8, 0, 8, 8);
    topLayout->addWidget(Text(top, "Auto Renamer", 12, true));
    topLayout->addWidget(Text(top, "Renames devices with the same name", 10));
    root->addWidget(top);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(8);
    QFrame* cases = Panel(this, true);
    auto* casesLayout = new QVBoxLayout(cases);
    casesLayout->setContentsMargins(8, 0, 8, 8);
    casesLayout->setSpacing(0);
    casesLayout->addWidget(Text(cases, "Devicetypes to rename", 10));
    mode = new QButtonGroup(this);
    const char* const names[3] = {"virtual only", "real only", "virtual and real"};
    for (int i = 0; i < 3; ++i) {
        modes[i] = new QRadioButton(names[i], cases);
        modes[i]->setObjectName(QString("mode%1").arg(i));
        mode->addButton(modes[i], i);
        casesLayout->addWidget(modes[i]);
    }
    casesLayout->addStretch(1);
    middle->addWidget(cases);

    QFrame* settings = Panel(this, true);
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(8, 0, 8, 8);
    settingsLayout->setSpacing(4);
    settingsLayout->addWidget(Text(settings, "Settings", 10));
    const char* const virtualTip = "virtual and real devices can have same name";
    ignore = new QCheckBox("ignore physical names for virtual devices", settings);
    ignore->setObjectName("ignore");
    ignore->setToolTip(virtualTip);
    keep = new QCheckBox("keep filename", settings);
    keep->setObjectName("keep");
    keep->setToolTip("instead of changing the filename completely, the filename only gets an additional index");
    advance = new QCheckBox("advanced mode", settings);
    advance->setObjectName("advance");
    advance->setToolTip(virtualTip);
    settingsLayout->addWidget(ignore);
    settingsLayout->addWidget(keep);
    settingsLayout->addStretch(1);
    settingsLayout->addWidget(advance);
    middle->addWidget(settings, 1);
    root->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    QFrame* left = Panel(this, true);
    left->setMinimumSize(104, 40);
    QFrame* centre = Panel(this, false);
    QFrame* right = Panel(this, true);
    right->setMinimumSize(104, 40);
    // The platform's order of the two buttons, in the place the layout gives them.
    auto* buttons = new QDialogButtonBox(centre);
    ok = buttons->addButton("Rename", QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    cancel = buttons->addButton("CANCEL", QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    auto* centreLayout = new QHBoxLayout(centre);
    centreLayout->setContentsMargins(8, 4, 8, 4);
    centreLayout->addWidget(buttons);
    bottom->addWidget(left);
    bottom->addWidget(centre, 1);
    bottom->addWidget(right);
    root->addLayout(bottom);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ok->setDefault(true);

    for (QFrame* panel : {top, cases, settings})
        PaintPanelTexts(*panel);

    connect(advance, &QCheckBox::toggled, this, [this] { OnAdvanced(); });
    Load(AutoRenameC::Settings{});
    // The layout's size is the least; the window is as large as its texts need.
    KeepLeastSize(*this, QSize(W, H));
    setMaximumSize(minimumSize());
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
