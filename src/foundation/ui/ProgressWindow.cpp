#include "foundation/ui/ProgressWindow.h"

#include <algorithm>

ProgressWindow::ProgressWindow(QWidget* parent) : dialog_(new QProgressDialog(parent)), bar_(new QProgressBar)
{
    dialog_->setBar(bar_);
    dialog_->setCancelButton(nullptr);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setWindowModality(Qt::ApplicationModal);
    // The dialog would show itself after its minimum duration even when no
    // operation runs; it is shown by Open only.
    dialog_->reset();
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
    if (bar_)
        bar_->setMaximum(total);
}

void ProgressWindow::SetPos(int pos)
{
    if (bar_)
        bar_->setValue(pos);
}

void ProgressWindow::Step()
{
    if (bar_ && bar_->value() < bar_->maximum())
        bar_->setValue(std::max(bar_->value(), bar_->minimum()) + 1);
}
