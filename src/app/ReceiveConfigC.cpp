#include "app/ReceiveConfigC.h"

#include "foundation/ui/WindowMouseInput.h"
#include "foundation/GuiThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFrame* Framed(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

} // namespace

ReceiveConfigC::ReceiveConfigC(QWidget* parent) : QDialog(parent)
{
    setObjectName("ReceiveConfig");
    setWindowTitle("Device Configuration");
    // No close box: the window closes through its handler only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    // The four framed rectangles: heading, bar, text field and button row.
    QFrame* frames[4];
    for (QFrame*& f : frames) {
        f = Framed(this);
        outer->addWidget(f);
    }
    title = new QLabel("Scanning devices and rebuilding groups", frames[0]);
    title->setObjectName("title");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setTextFormat(Qt::PlainText);
    (new QVBoxLayout(frames[0]))->addWidget(title);

    progress = new QProgressBar(frames[1]);
    progress->setObjectName("progress");
    progress->setRange(0, 10);
    progress->setValue(0);
    (new QVBoxLayout(frames[1]))->addWidget(progress);

    info = new QLabel(frames[2]);
    info->setObjectName("info");
    info->setFrameShape(QFrame::StyledPanel);
    // Step texts carry device names from the network: never rich text.
    info->setTextFormat(Qt::PlainText);
    // The merge result may add a sentence about the planned devices.
    info->setWordWrap(true);
    info->setMinimumHeight(3 * info->fontMetrics().lineSpacing() + 2 * info->frameWidth() + 4);
    (new QVBoxLayout(frames[2]))->addWidget(info);
    outer->setStretch(2, 1);

    ok = new QPushButton("Close", frames[3]);
    ok->setObjectName("ok");
    auto* row = new QHBoxLayout(frames[3]);
    row->addStretch(1);
    row->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { CloseHandler(); });
    // The layout's size is the least: the result's longest text (three lines) reads whole.
    resize(std::max(380, sizeHint().width()), std::max(200, sizeHint().height()));

    startTimer.setSingleShot(true);
    connect(&startTimer, &QTimer::timeout, this, [this] {
        auto lists = std::move(pending);
        pending.reset();
        Start(std::move(lists));
    });
}

ReceiveConfigC::~ReceiveConfigC()
{
    startTimer.stop();
    if (mouseIgnored)
        qApp->removeEventFilter(this);
}

void ReceiveConfigC::MergeSystem(ReceiveConfigOwner* o)
{
    if (o)
        owner = o;
    pending.reset();
    title->setText("Merging virtual system with real devices");
    ok->hide();
    stepCounter = 0;
    progress->setRange(0, 10);
    progress->setValue(0);
    progress->show();
    if (owner && owner->Window() && parentWidget() != owner->Window())
        setParent(owner->Window(), windowFlags());
    show();
    IgnoreMouse(true);
    startTimer.start(0);
}

void ReceiveConfigC::MergeSystem(ReceiveConfigOwner* o, const std::vector<DeviceInfo>& physical,
                                 const std::vector<DeviceInfo>& virtuals)
{
    MergeSystem(o);
    pending.emplace(physical, virtuals);
}

void ReceiveConfigC::Start(std::optional<std::pair<std::vector<DeviceInfo>, std::vector<DeviceInfo>>> lists)
{
    if (!owner || !owner->StartMergeJob(std::move(lists), *this)) {
        // Nothing will end this merge: the window can be closed at once.
        SetInfo("Merge not started");
        ShowClose(true);
    }
}

void ReceiveConfigC::StepProgress(const std::string& text)
{
    ShowInfo(text);
    ++stepCounter;
    progress->setRange(0, std::max(stepTotal, 1));
    progress->setValue(std::min(stepCounter, progress->maximum()));
}

void ReceiveConfigC::SetTitle(const std::string& text)
{
    title->setText(QString::fromStdString(text));
}

void ReceiveConfigC::SetInfo(const std::string& text)
{
    ShowInfo(text);
}

void ReceiveConfigC::ShowInfo(const std::string& text)
{
    info->setText(QString::fromStdString(text));
}

void ReceiveConfigC::SetProgress(int pos, int total)
{
    stepCounter = pos;
    stepTotal = total;
    progress->setRange(0, std::max(total, 1));
    progress->setValue(std::clamp(pos, 0, progress->maximum()));
}

void ReceiveConfigC::ShowClose(bool on)
{
    ok->setVisible(on);
    // The merge is over once "Close" shows: this window and its owner take
    // the mouse again.
    IgnoreMouse(!on);
    if (on && owner)
        owner->TakeMouseAgain();
}

void ReceiveConfigC::CloseHandler()
{
    closing = true;
    done(QDialog::Rejected);
    closing = false;
    IgnoreMouse(false);
    ReceiveConfigOwner* o = owner;
    if (!o)
        return;
    // Posted, so the owner acts after this window has gone, in this order.
    const bool mergerOpen = o->IsMergerOpen();
    QPointer<ReceiveConfigC> self(this);
    PostToGui([self, mergerOpen] {
        if (!self || !self->owner)
            return;
        if (mergerOpen)
            self->owner->MergerCloseIfOpen();
        self->owner->TakeMouseAgain();
    });
}

void ReceiveConfigC::closeEvent(QCloseEvent* e)
{
    if (closing) {
        // The handler's own close: the plain widget close, not the dialog's
        // (which would reject, and so run the handler again).
        QWidget::closeEvent(e);
        return;
    }
    // Any other close request goes through the handler; while the merge runs
    // the window stays, as the merge still writes to it.
    e->ignore();
    if (!mouseIgnored)
        CloseHandler();
}

void ReceiveConfigC::reject()
{
    if (closing) {
        QDialog::reject();
        return;
    }
    // Escape: the close action, refused while the merge runs.
    if (!mouseIgnored)
        CloseHandler();
}

void ReceiveConfigC::IgnoreMouse(bool on)
{
    if (on == mouseIgnored)
        return;
    mouseIgnored = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool ReceiveConfigC::eventFilter(QObject* target, QEvent* e)
{
    return mouseIgnored && IsMouseInputToWindow(target, e, this);
}
