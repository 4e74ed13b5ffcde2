#include "foundation/ui/ProgressWindow.h"

ProgressWindow::ProgressWindow(QWidget* parent) : dialog_(new QProgressDialog(parent))
{
    dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->hide();
}

ProgressWindow::~ProgressWindow()
{
    delete dialog_.data();
}

void ProgressWindow::Open()
{
    if (dialog_)
        dialog_->show();
}

void ProgressWindow::Close()
{
    if (dialog_)
        dialog_->hide();
}

void ProgressWindow::SetText(const std::string& text)
{
    if (dialog_)
        dialog_->setLabelText(QString::fromStdString(text));
}

void ProgressWindow::SetTotal(int total)
{
    if (dialog_)
        dialog_->setMaximum(total);
}

void ProgressWindow::SetPos(int pos)
{
    if (dialog_)
        dialog_->setValue(pos);
}

void ProgressWindow::Step()
{
    if (dialog_ && dialog_->value() < dialog_->maximum())
        dialog_->setValue(dialog_->value() + 1);
}
