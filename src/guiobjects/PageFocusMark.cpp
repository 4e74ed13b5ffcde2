#include "guiobjects/PageFocusMark.h"

#include "guiobjects/CFactory.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {

// The ring's width outside the control: a black and a white line, so one
// of them stands out on any ground.
constexpr int kRing = 2;

QPointer<PageFocusMark>& Mark()
{
    static QPointer<PageFocusMark> mark;
    return mark;
}

// The screen that holds w (a screen in design mode is edited, not used).
CFactory* ScreenOf(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* screen = dynamic_cast<CFactory*>(p))
            return screen->designMode ? nullptr : screen;
    return nullptr;
}

} // namespace

PageFocusMark::PageFocusMark(QWidget* screen) : QWidget(screen)
{
    setObjectName("PageFocusMark");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PageFocusMark::Install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { Follow(now); });
}

QWidget* PageFocusMark::Screen()
{
    PageFocusMark* m = Mark();
    return m && m->isVisible() ? m->parentWidget() : nullptr;
}

void PageFocusMark::Follow(QWidget* now)
{
    PageFocusMark* m = Mark();
    if (m && m->target_)
        m->target_->removeEventFilter(m);
    CFactory* screen = ScreenOf(now);
    if (!screen) {
        if (m)
            m->hide();
        return;
    }
    if (!m) {
        m = new PageFocusMark(screen);
        Mark() = m;
    } else if (m->parentWidget() != screen) {
        m->setParent(screen);
    }
    m->target_ = now;
    now->installEventFilter(m);
    m->Place();
}

void PageFocusMark::Place()
{
    if (!target_ || !target_->isVisible()) {
        hide();
        return;
    }
    const QRect at(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size());
    setGeometry(at.adjusted(-kRing, -kRing, kRing, kRing));
    // Only the ring covers the screen; the control inside stays as it draws itself.
    setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(kRing, kRing, -kRing, -kRing))));
    raise();
    show();
    update();
}

bool PageFocusMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_)
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            Place();
            break;
        default:
            break;
        }
    return QWidget::eventFilter(watched, event);
}

void PageFocusMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}
