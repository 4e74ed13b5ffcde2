#include "app/QtAppPrompts.h"

#include "foundation/ui/LeastSize.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

std::unique_ptr<QMessageBox> QtAppPrompts::MakeBox(Kind kind, const std::string& text, const std::string& title,
                                                   const std::string& accept, const std::string& reject)
{
    auto box = std::make_unique<QMessageBox>(QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    box->setWindowTitle(title.empty() ? QApplication::applicationName() : QString::fromStdString(title));
    switch (kind) {
    case Kind::Information:
        box->setIcon(QMessageBox::Information);
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Warning:
        box->setIcon(QMessageBox::Warning);
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::YesNo:
        box->setIcon(QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Kind::YesNoCancel:
        box->setIcon(QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    case Kind::Choice:
        box->setIcon(QMessageBox::Warning);
        box->addButton(QString::fromStdString(accept), QMessageBox::AcceptRole);
        box->addButton(QString::fromStdString(reject), QMessageBox::RejectRole);
        break;
    case Kind::Message:
        box->addButton(QObject::tr("Ok"), QMessageBox::AcceptRole);
        break;
    }
    KeepRoomForTitle(*box);
    return box;
}

void QtAppPrompts::Information(const std::string& text)
{
    MakeBox(Kind::Information, text)->exec();
}

void QtAppPrompts::Warning(const std::string& text)
{
    MakeBox(Kind::Warning, text)->exec();
}

bool QtAppPrompts::AskYesNo(const std::string& text)
{
    return MakeBox(Kind::YesNo, text)->exec() == QMessageBox::Yes;
}

int QtAppPrompts::AskYesNoOrCancel(const std::string& text)
{
    const int r = MakeBox(Kind::YesNoCancel, text)->exec();
    return r == QMessageBox::Yes ? 1 : r == QMessageBox::No ? 0 : -1;
}

bool QtAppPrompts::AskChoice(const std::string& title, const std::string& text, const std::string& accept,
                             const std::string& reject)
{
    std::unique_ptr<QMessageBox> box = MakeBox(Kind::Choice, text, title, accept, reject);
    QAbstractButton* yes = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::AcceptRole)
            yes = b;
    box->exec();
    return yes && box->clickedButton() == yes;
}

void QtAppPrompts::Message(const std::string& title, const std::string& text, bool exclamation)
{
    std::unique_ptr<QMessageBox> box = MakeBox(Kind::Message, text, title);
    box->setIcon(exclamation ? QMessageBox::Warning : QMessageBox::Information);
    box->exec();
}
