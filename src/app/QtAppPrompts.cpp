#include "app/QtAppPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

QMessageBox* MakeBox(const std::string& text)
{
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    box->setWindowTitle(QApplication::applicationName());
    return box;
}

} // namespace

void QtAppPrompts::Information(const std::string& text)
{
    std::unique_ptr<QMessageBox> box(MakeBox(text));
    box->setIcon(QMessageBox::Information);
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
}

void QtAppPrompts::Warning(const std::string& text)
{
    std::unique_ptr<QMessageBox> box(MakeBox(text));
    box->setIcon(QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
}

bool QtAppPrompts::AskYesNo(const std::string& text)
{
    std::unique_ptr<QMessageBox> box(MakeBox(text));
    box->setIcon(QMessageBox::Question);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

int QtAppPrompts::AskYesNoOrCancel(const std::string& text)
{
    std::unique_ptr<QMessageBox> box(MakeBox(text));
    box->setIcon(QMessageBox::Question);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    const int r = box->exec();
    return r == QMessageBox::Yes ? 1 : r == QMessageBox::No ? 0 : -1;
}

bool QtAppPrompts::AskChoice(const std::string& title, const std::string& text, const std::string& accept,
                             const std::string& reject)
{
    std::unique_ptr<QMessageBox> box(MakeBox(text));
    box->setWindowTitle(QString::fromStdString(title));
    box->setIcon(QMessageBox::Warning);
    QPushButton* yes = box->addButton(QString::fromStdString(accept), QMessageBox::AcceptRole);
    box->addButton(QString::fromStdString(reject), QMessageBox::RejectRole);
    box->exec();
    return box->clickedButton() == yes;
}

void QtAppPrompts::Message(const std::string& title, const std::string& text, bool exclamation)
{
    std::unique_ptr<QMessageBox> box(MakeBox(text));
    box->setWindowTitle(QString::fromStdString(title));
    box->setIcon(exclamation ? QMessageBox::Warning : QMessageBox::Information);
    box->addButton(QObject::tr("Ok"), QMessageBox::AcceptRole);
    box->exec();
}
