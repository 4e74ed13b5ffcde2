#include "app/ModeDlg3C.h"

#include "foundation/ui/LeastSize.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

ModeDlg3C::ModeDlg3C(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("User Mode");
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel("User Mode", this);
    layout->addWidget(heading);
    auto* box = new QWidget(this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 0, 0, 0);
    boxLayout->addWidget(new QLabel("User Mode", box));
    mode_ = new QButtonGroup(this);
    const char* names[] = {"User", "Manufacturer", "SuperUser"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(names[i], box);
        b->setObjectName(QString("mode%1").arg(i));
        mode_->addButton(b, i);
        boxLayout->addWidget(b);
    }
    layout->addWidget(box);
    debugmode = new QCheckBox("Debug Mode", this);
    debugmode->setObjectName("debugmode");
    layout->addWidget(debugmode);
    manid = new QComboBox(this);
    manid->setObjectName("manid");
    manid->hide();
    layout->addWidget(manid);
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton("OK", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    KeepLeastSize(*this, QSize(188, 152).expandedTo(QSize(TitleBarWidth(*this), 0)));
}

QRadioButton* ModeDlg3C::modeButton(int mode) const
{
    return qobject_cast<QRadioButton*>(mode_->button(mode));
}

void ModeDlg3C::Fill(const ModeDialogState& state)
{
    modeButton(ModeDialogState::SuperUser)->setVisible(state.offerSuperUser);
    int mode = state.mode;
    if (mode == ModeDialogState::SuperUser && !state.offerSuperUser)
        mode = ModeDialogState::User;
    if (QAbstractButton* b = mode_->button(mode))
        b->setChecked(true);
    debugmode->setChecked(state.debugMode);
    manid->clear();
    for (const auto& [id, name] : state.manIds)
        manid->addItem(QString::fromStdString(name), id);
    manid->setCurrentIndex(state.manIdIndex);
    manid->setVisible(state.showManId);
    adjustSize();
}

void ModeDlg3C::Read(ModeDialogState& state) const
{
    state.mode = mode_->checkedId() < 0 ? ModeDialogState::User : mode_->checkedId();
    state.debugMode = debugmode->isChecked();
    if (state.showManId)
        state.manIdIndex = manid->currentIndex();
}

AskPwDlg2C::AskPwDlg2C(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Password:", this), 0, 0);
    pw = new QLineEdit(this);
    pw->setObjectName("pw");
    pw->setEchoMode(QLineEdit::Password);
    layout->addWidget(pw, 0, 1);
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton("OK", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 1, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A password is typed blind: the field shows a good part of it.
    pw->setMinimumWidth(pw->fontMetrics().averageCharWidth() * 24);
    KeepLeastSize(*this, QSize(184, 92).expandedTo(QSize(TitleBarWidth(*this), 0)));
}

AskPwDlg2C::~AskPwDlg2C()
{
    // The typed password does not stay in the field's memory.
    pw->setText(QString(pw->text().size(), QChar(' ')));
    pw->clear();
}

bool QtLoginDialogs::RunModeDialog(ModeDialogState& state)
{
    ModeDlg3C dlg(QApplication::activeWindow());
    dlg.Fill(state);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.Read(state);
    return true;
}

bool QtLoginDialogs::AskPassword(const std::string& title, std::string& entered)
{
    AskPwDlg2C dlg(QString::fromStdString(title), QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    entered = dlg.pw->text().toStdString();
    return true;
}

void QtLoginDialogs::Message(const std::string& text)
{
    QMessageBox box(QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Information);
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtLoginDialogs::IsCtrlDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

void QtLoginDialogs::Pause(std::chrono::milliseconds ms)
{
    // Sleeps until an event comes or the time is up, serving every event
    // meanwhile; processEvents alone returns at once when there is none and
    // would keep a processor busy for the whole pause.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
