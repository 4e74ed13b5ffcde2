#include "guiobjects/LogPos.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace {

uint32_t Pack15(int v)
{
    return static_cast<uint32_t>(std::clamp(v, LOGPOS_MIN, LOGPOS_MAX)) & 0x7FFFu;
}

int Unpack15(uint32_t bits)
{
    bits &= 0x7FFFu;
    return (bits & 0x4000u) ? static_cast<int>(bits) - 0x8000 : static_cast<int>(bits);
}

// What a widget carries: its two words, and whether the filter below
// watches it. Kept beside the widgets rather than as properties on them: a
// page copies hundreds of controls from their template, and each property
// set or read looks its name up through the widget's class chain.
struct Carried {
    // Null once the widget is gone: the entry is then stale.
    QPointer<QWidget> self;
    uint32_t x = 0, y = 0;
    bool placed = false;
    bool watched = false;
};

// One filter for the whole process: on a parent it re-places the children
// that carry words when the parent's size changes; on a child it follows a
// move to another parent. It also holds what every widget carries, until
// a while after the widget is destroyed.
class LogPosAnchor : public QObject {
public:
    static LogPosAnchor& Get()
    {
        static LogPosAnchor* anchor = new LogPosAnchor; // lives as long as the widgets it watches
        return *anchor;
    }

    Carried& Of(QWidget* w)
    {
        auto [it, added] = carried_.try_emplace(w);
        if (!added && it->second.self != w)
            it->second = Carried{}; // another widget's, at the same address
        if (!it->second.self) {
            it->second.self = w;
            if (++addedSinceSweep_ > keptAtSweep_ + 1024)
                return Sweep(w);
        }
        return it->second;
    }
    const Carried* Find(const QWidget* w) const
    {
        const auto it = carried_.find(w);
        return it == carried_.end() || it->second.self != w ? nullptr : &it->second;
    }

    void Watch(QWidget* w)
    {
        if (!w)
            return;
        Carried& c = Of(w);
        if (c.watched)
            return;
        c.watched = true;
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::Resize:
            if (auto* w = qobject_cast<QWidget*>(obj))
                LayoutByLogPos(w);
            break;
        case QEvent::ParentChange:
            if (auto* w = qobject_cast<QWidget*>(obj); w && w->parentWidget()) {
                const Carried* c = Find(w);
                if (c && c->placed) {
                    Watch(w->parentWidget());
                    Place(w);
                }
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

private:
    // What destroyed widgets carried goes now and then, in one sweep, not as
    // each widget goes: a signal connection per widget made closing hundreds
    // of pages slower. Returns w's entry.
    Carried& Sweep(QWidget* w)
    {
        std::erase_if(carried_, [](const auto& entry) { return !entry.second.self; });
        keptAtSweep_ = carried_.size();
        addedSinceSweep_ = 0;
        return carried_.at(w);
    }

    // GUI thread only, as the widgets.
    std::unordered_map<const QObject*, Carried> carried_;
    std::size_t addedSinceSweep_ = 0, keptAtSweep_ = 0;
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
    Carried& c = LogPosAnchor::Get().Of(child);
    c.x = x;
    c.y = y;
    c.placed = true;
    LogPosAnchor::Get().Watch(child);
    if (child->parentWidget())
        LogPosAnchor::Get().Watch(child->parentWidget());
    LogPosAnchor::Place(child);
}

bool GetLogPos(const QWidget* child, uint32_t& x, uint32_t& y)
{
    const Carried* c = child ? LogPosAnchor::Get().Find(child) : nullptr;
    if (!c || !c->placed)
        return false;
    x = c->x;
    y = c->y;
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
