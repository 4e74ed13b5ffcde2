#include "guiobjects/LogPos.h"

#include <QEvent>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char* kPropX = "veltanoLogPosX";
constexpr const char* kPropY = "veltanoLogPosY";
constexpr const char* kPropWatched = "veltanoLogPosWatched";

uint32_t Pack15(int v)
{
    return static_cast<uint32_t>(std::clamp(v, LOGPOS_MIN, LOGPOS_MAX)) & 0x7FFFu;
}

int Unpack15(uint32_t bits)
{
    bits &= 0x7FFFu;
    return (bits & 0x4000u) ? static_cast<int>(bits) - 0x8000 : static_cast<int>(bits);
}

// One filter for the whole process: on a parent it re-places the children
// that carry words when the parent's size changes; on a child it follows a
// move to another parent.
class LogPosAnchor : public QObject {
public:
    static LogPosAnchor& Get()
    {
        static LogPosAnchor* anchor = new LogPosAnchor; // lives as long as the widgets it watches
        return *anchor;
    }

    void Watch(QWidget* w)
    {
        if (!w || w->property(kPropWatched).toBool())
            return;
        w->setProperty(kPropWatched, true);
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w)
            return false;
        switch (ev->type()) {
        case QEvent::Resize:
            LayoutByLogPos(w);
            break;
        case QEvent::ParentChange:
            if (w->parentWidget() && w->property(kPropX).isValid()) {
                Watch(w->parentWidget());
                Place(w);
            }
            break;
        default:
            break;
        }
        return false;
    }

public:
    static void Place(QWidget* child)
    {
        QWidget* parent = child->parentWidget();
        uint32_t x = 0, y = 0;
        if (!parent || !GetLogPos(child, x, y))
            return;
        child->setGeometry(ComputeRect(x, y, parent->size()));
    }
};

} // namespace

uint32_t PackPos(int align, int a, int b)
{
    return (static_cast<uint32_t>(align & 3) << 30) | (Pack15(a) << 15) | Pack15(b);
}

LogPos UnpackPos(uint32_t word)
{
    return {static_cast<int>(word >> 30), Unpack15(word >> 15), Unpack15(word)};
}

void PlaceSpan(const LogPos& p, int extent, int& start, int& length)
{
    switch (p.align) {
    case ALIGN_CENTER:
        start = (extent - p.b) / 2 + p.a;
        length = p.b;
        break;
    case ALIGN_LEFT:
        start = p.a;
        length = p.b;
        break;
    case ALIGN_RIGHT:
        start = extent - p.a - p.b;
        length = p.b;
        break;
    default:
        start = p.a;
        length = extent - p.a - p.b;
        break;
    }
    // A parent smaller than the fixed edges leaves an empty child, not a negative one.
    length = std::max(length, 0);
}

QRect ComputeRect(uint32_t x, uint32_t y, const QSize& parentSize)
{
    int left = 0, width = 0, top = 0, height = 0;
    PlaceSpan(UnpackPos(x), parentSize.width(), left, width);
    PlaceSpan(UnpackPos(y), parentSize.height(), top, height);
    return QRect(left, top, width, height);
}

void SetLogPos(QWidget* child, uint32_t x, uint32_t y)
{
    if (!child)
        return;
    child->setProperty(kPropX, QVariant::fromValue(x));
    child->setProperty(kPropY, QVariant::fromValue(y));
    LogPosAnchor::Get().Watch(child);
    if (child->parentWidget())
        LogPosAnchor::Get().Watch(child->parentWidget());
    LogPosAnchor::Place(child);
}

bool GetLogPos(const QWidget* child, uint32_t& x, uint32_t& y)
{
    const QVariant vx = child->property(kPropX);
    const QVariant vy = child->property(kPropY);
    if (!vx.isValid() || !vy.isValid())
        return false;
    x = vx.value<uint32_t>();
    y = vy.value<uint32_t>();
    return true;
}

void LayoutByLogPos(QWidget* parent)
{
    if (!parent)
        return;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            LogPosAnchor::Place(w);
}
