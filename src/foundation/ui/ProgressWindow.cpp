#include "foundation/ui/ProgressWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include <algorithm>

// The operations behind the window (firmware, libraries, merges) have no
// safe point to stop at; closing the window would only hide it while they go
// on. So the close is refused, and the user is told why. The window's own
// Close hides it without a close event, so only the user's attempts land here.
class ProgressWindow::CloseRefusal : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* target, QEvent* e) override
    {
        auto* dialog = qobject_cast<QWidget*>(target);
        if (!dialog || !dialog->isVisible())
            return false;
        const bool escape = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
        if (e->type() != QEvent::Close && !escape)
            return false;
        e->ignore();
        if (!telling_) {
            telling_ = true;
            QMessageBox::information(dialog, dialog->windowTitle(), kCannotStop);
            telling_ = false;
        }
        return true;
    }

private:
    bool telling_ = false;
};

ProgressWindow::ProgressWindow(QWidget* parent) : dialog_(new QProgressDialog(parent)), bar_(new QProgressBar)
{
    refusal_ = new CloseRefusal(dialog_);
    dialog_->installEventFilter(refusal_);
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
