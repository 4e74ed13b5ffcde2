#include "app/QtAppPrompts.h"

#include <QApplication>
#include <QMessageBox>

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
