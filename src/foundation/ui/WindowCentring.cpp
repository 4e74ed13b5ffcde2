#include "foundation/ui/WindowCentring.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QScreen>

#include <algorithm>

namespace {

// Set on a window once it has been placed: later shows keep the user's place.
constexpr const char* kPlaced = "windowCentringPlaced";

int Clamp(int pos, int length, int lo, int hi)
{
    // Where the window is longer than the room, its top or left edge (title
    // bar, first controls) stays reachable.
    if (length >= hi - lo)
        return lo;
    return std::clamp(pos, lo, hi - length);
}

} // namespace

WindowCentring::WindowCentring(QWidget& mainWindow) : main_(&mainWindow)
{
    qApp->installEventFilter(this);
}

WindowCentring::~WindowCentring()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QPoint WindowCentring::CentredPos(const QSize& size, const QRect& anchor, const QRect& bounds)
{
    const QPoint c = anchor.center();
    const int x = c.x() - (size.width() - 1) / 2;
    const int y = c.y() - (size.height() - 1) / 2;
    if (!bounds.isValid())
        return {x, y};
    return {Clamp(x, size.width(), bounds.left(), bounds.right() + 1),
            Clamp(y, size.height(), bounds.top(), bounds.bottom() + 1)};
}

void WindowCentring::Centre(QWidget& window) const
{
    if (!main_)
        return;
    const QRect anchor = main_->frameGeometry();
    // The room is the main window's screen, and the main window itself where
    // it reaches beyond it: a window centred over it stays where the user
    // already looks.
    QRect bounds = anchor;
    if (const QScreen* screen = main_->screen())
        bounds = bounds.united(screen->availableGeometry());
    window.move(CentredPos(window.frameGeometry().size(), anchor, bounds));
}

bool WindowCentring::Wants(const QWidget& w) const
{
    if (!w.isWindow() || &w == main_.data() || !main_ || !main_->isVisible() || main_->isMinimized())
        return false;
    switch (w.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default:
        return false;
    }
    if (qobject_cast<const QDockWidget*>(&w))
        return false;
    if (w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return false;
    // A QDialog clears this after its own placement; set, the window was
    // placed on purpose by its code.
    if (w.testAttribute(Qt::WA_Moved))
        return false;
    return !w.property(kPlaced).toBool();
}

bool WindowCentring::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        if (Wants(*w)) {
            w->setProperty(kPlaced, true);
            settling_ = w;
            Centre(*w);
        }
        break;
    case QEvent::Resize:
        if (w == settling_.data())
            Centre(*w);
        break;
    case QEvent::ShowToParent:
    case QEvent::Hide:
        if (w == settling_.data())
            settling_.clear();
        break;
    default:
        break;
    }
    return false;
}
