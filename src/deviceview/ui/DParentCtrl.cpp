#include "deviceview/ui/DParentCtrl.h"

#include "deviceview/GridLines.h"
#include "foundation/ui/DragOrigin.h"

#include "devices/GroupInfoGui.h"
#include "devices/GroupTable.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

bool Empty(const DRectI& r)
{
    return r.Width() <= 0 || r.Height() <= 0;
}

DRectI Union(const DRectI& a, const DRectI& b)
{
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    return DRectI{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

bool Contains(const DRectI& outer, const DRectI& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

DParentCtrl::DParentCtrl(QWidget* parent) : QWidget(parent), groupFrameStyle(DRectCtrl::StyleDefault())
{
    groupFrameStyle.fill = QColor();
    groupFrameStyle.linewidth = 5;
    groupFrame = new DRectCtrl();
    groupFrame->style = &groupFrameStyle;
    groupFrame->hide();
    groupFrame->WhenAction = [this] { OnGroupFrameChange(); };
    groupFrame->WhenPressOutside = [this](QPoint, std::uint32_t) { SelectObjects(nullptr); };
    groupFrame->WhenRightPress = [this](QPoint p) { RightPressThroughFrame(p, *groupFrame, nullptr); };
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

DParentCtrl::~DParentCtrl()
{
    delete groupFrame.data();
}

std::vector<QWidget*> DParentCtrl::StackTopDown() const
{
    std::vector<QWidget*> list;
    const QObjectList& kids = children(); // Qt keeps them bottom-most first
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (auto* w = qobject_cast<QWidget*>(*it); w && !w->isWindow())
            list.push_back(w);
    return list;
}

void DParentCtrl::Add(QWidget& w)
{
    if (w.parentWidget() != this) {
        const bool hiddenByOwner = w.testAttribute(Qt::WA_WState_ExplicitShowHide) && w.isHidden();
        w.setParent(this);
        if (!hiddenByOwner)
            w.show();
    }
    w.raise();
    if (auto* obj = qobject_cast<DCtrl*>(&w)) {
        obj->WhenObjectEvent = [this](DCtrl& o, int code, std::uint32_t keys, QPoint p) { Relay(o, code, keys, p); };
        obj->WhenRightClick = [this](QPoint p, DCtrl* o) { OpenObjectMenu(p, o); };
        obj->OnAdded();
    }
}

void DParentCtrl::Relay(DCtrl& obj, int code, std::uint32_t keyflags, QPoint p)
{
    if (code != DCtrl::EV_FRAME_CLICK) {
        if (WhenObjectEvent)
            WhenObjectEvent(obj, code, keyflags, p);
        return;
    }
    const std::vector<QWidget*> stack = StackTopDown();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto* o = qobject_cast<DCtrl*>(*it);
        if (!o || o->follower || o->isHidden())
            continue;
        if (o->geometry().contains(p)) {
            const Selection one{o};
            SelectObjects(&one);
            return;
        }
    }
    const Selection none;
    SelectObjects(&none);
}

DCtrl* DParentCtrl::ObjectAt(QPoint p) const
{
    for (QWidget* w : StackTopDown()) {
        auto* o = qobject_cast<DCtrl*>(w);
        if (o && !o->follower && !o->isHidden() && o->geometry().contains(p))
            return o;
    }
    return nullptr;
}

void DParentCtrl::RightPressThroughFrame(QPoint p, const DRectCtrl& frame, DCtrl* framed)
{
    const std::optional<DRectI> r = frame.GetRect();
    if (r && p.x() >= r->left && p.x() < r->right && p.y() >= r->top && p.y() < r->bottom) {
        OpenObjectMenu(p, framed);
        return;
    }
    if (DCtrl* under = ObjectAt(p)) {
        OpenObjectMenu(p, under);
        return;
    }
    if (WhenRightClick)
        WhenRightClick(p);
}

bool DParentCtrl::Select(DCtrl* object, std::uint32_t keyflags)
{
    if (!(keyflags & DRectMath::K_SHIFT)) {
        for (const QPointer<DCtrl>& o : Selection(selection))
            if (o)
                o->SetSelected(false);
        selection.clear();
    }
    selection.emplace_back(object);
    if (WhenSelection)
        WhenSelection(&selection);
    if (object)
        object->SetSelected(true);
    return true;
}

void DParentCtrl::TakeGroupFrameOff()
{
    groupFrame->hide();
    groupFrame->setParent(nullptr);
}

void DParentCtrl::Replace(const Selection* list, bool report)
{
    for (const QPointer<DCtrl>& o : Selection(selection))
        if (o)
            o->SetSelected(false);
    selection.clear();
    TakeGroupFrameOff();
    Selection live;
    if (list)
        for (const QPointer<DCtrl>& o : *list)
            if (o)
                live.push_back(o);
    if (live.size() == 1) {
        live[0]->SetSelected(true);
        selection.push_back(live[0]);
    } else if (live.size() >= 2) {
        groupFrame->resizable = false;
        Add(*groupFrame);
        groupFrame->setGeometry(rect());
        groupFrame->show();
        groupFrame->SetRect(SelectionRect(live));
        selection = live;
    }
    if (report && WhenSelection)
        WhenSelection(&selection);
}

void DParentCtrl::SelectObjects(const Selection* list)
{
    Replace(list, true);
}

void DParentCtrl::SetSelection(const Selection* list)
{
    Replace(list, false);
}

void DParentCtrl::ForgetSelection()
{
    selection.clear();
    TakeGroupFrameOff();
}

DRectI DParentCtrl::SelectionRect(const Selection& list) const
{
    DRectI u;
    for (const QPointer<DCtrl>& o : list)
        if (o)
            u = Union(u, o->PixelRect());
    return u;
}

void DParentCtrl::SyncGroupFrame()
{
    if (!selection.empty() && groupFrame->parentWidget() == this)
        groupFrame->SetRect(SelectionRect(selection));
}

void DParentCtrl::MoveSelection(QPoint offset)
{
    if (selection.empty())
        return;
    DRectI u;
    for (const QPointer<DCtrl>& o : selection)
        if (o && o->movable)
            u = Union(u, o->PixelRect());
    if (Empty(u))
        return;
    int dx = offset.x();
    int dy = offset.y();
    const DRectI view{0, 0, width(), height()};
    // Never past the view, and never backwards for a selection that already
    // sticks out of it.
    if (dx > 0)
        dx = std::min(dx, std::max(0, view.right - u.right));
    else if (dx < 0)
        dx = std::max(dx, std::min(0, view.left - u.left));
    if (dy > 0)
        dy = std::min(dy, std::max(0, view.bottom - u.bottom));
    else if (dy < 0)
        dy = std::max(dy, std::min(0, view.top - u.top));
    if (dx == 0 && dy == 0)
        return;
    for (const QPointer<DCtrl>& o : Selection(selection))
        if (o)
            o->MoveBy(QPoint(dx, dy));
}

void DParentCtrl::OnGroupFrameChange()
{
    if (selection.empty()) {
        TakeGroupFrameOff();
        return;
    }
    const std::optional<DRectI> r = groupFrame->GetRect();
    if (!r)
        return;
    const DRectI u = SelectionRect(selection);
    MoveSelection(QPoint(r->left - u.left, r->top - u.top));
    SyncGroupFrame();
    update();
}

void DParentCtrl::ZOrder(DCtrl* object, int steps)
{
    std::vector<QWidget*> list = StackTopDown();
    const auto it = std::find(list.begin(), list.end(), object);
    if (!object || it == list.end())
        return;
    const int pos = static_cast<int>(it - list.begin());
    const int target = std::clamp(pos + steps, 0, static_cast<int>(list.size()) - 1);
    if (target != pos)
        std::swap(list[pos], list[target]);
    std::vector<QPointer<QWidget>> guarded(list.begin(), list.end());
    for (auto w = guarded.rbegin(); w != guarded.rend(); ++w)
        if (*w) // OnAdded of an earlier one may have removed a later one
            Add(**w);
}

void DParentCtrl::SetScale(float s)
{
    scale = s;
    for (QWidget* w : StackTopDown())
        if (auto* o = qobject_cast<DCtrl*>(w))
            o->SetScale(s);
}

void DParentCtrl::SetMode(int newMode, DCtrl* object)
{
    bool changed = false;
    if (newMode == 1) {
        if (object)
            changed = mode != 1 || modeObject != object;
        mode = 1;
        modeObject = object;
        SetGroupTemplate(GetGroupRegistry().Get(dynamic_cast<GroupTableObject*>(object)));
    } else {
        changed = mode != newMode;
        mode = newMode;
        modeObject = nullptr;
        SetGroupTemplate(_GroupInfoGui{});
    }
    if (changed) {
        std::vector<QPointer<QWidget>> stack;
        for (QWidget* w : StackTopDown())
            stack.emplace_back(w);
        for (const QPointer<QWidget>& w : stack)
            if (auto* o = qobject_cast<DCtrl*>(w.data()))
                o->OnCanvasModeChanged(mode);
    }
    if (WhenModeChanged)
        WhenModeChanged();
}

DCtrl* DParentCtrl::GetModeObject() const
{
    return mode == 1 ? modeObject.data() : nullptr;
}

QPointF DParentCtrl::PixelToMetres(QPoint p) const
{
    const float inv = 1.0f / scale;
    return QPointF(static_cast<float>(p.x()) * inv, static_cast<float>(p.y()) * inv);
}

void DParentCtrl::SetSheetSize(double width, double height)
{
    sheetWidth = width;
    sheetHeight = height;
}

QMenu* DParentCtrl::MakeObjectMenu(DCtrl* object)
{
    auto* menu = new QMenu(this);
    if (object) {
        const QPointer<DCtrl> target(object);
        const struct {
            const char* text;
            int steps;
        } items[] = {{"Move back", 1}, {"Move front", -1}, {"Move first", -100}, {"Move last", 100}};
        for (const auto& item : items) {
            const int steps = item.steps;
            menu->addAction(item.text, this, [this, target, steps] {
                if (target)
                    ZOrder(target, steps);
            });
        }
    }
    if (WhenContextMenu)
        WhenContextMenu(menu, object);
    return menu;
}

void DParentCtrl::OpenObjectMenu(QPoint, DCtrl* object)
{
    QMenu* menu = MakeObjectMenu(object);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->actions().isEmpty()) {
        menu->close();
        return;
    }
    menu->popup(QCursor::pos());
}

void DParentCtrl::DrawGrid(QPainter& p)
{
    if (!showGrid)
        return;
    const GridLines g = ComputeGridLines(sheetWidth, sheetHeight, gridX, gridY, scale);
    p.setPen(QPen(gridColor, 1));
    for (const GridLine& l : g.vertical)
        p.drawLine(l.x1, l.y1, l.x2, l.y2);
    for (const GridLine& l : g.horizontal)
        p.drawLine(l.x1, l.y1, l.x2, l.y2);
}

void DParentCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (showGrid) {
        p.fillRect(rect(), backColor);
        DrawGrid(p);
    }
    if (bandStart) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(*bandStart, bandEnd).normalized());
    }
}

void DParentCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        bandStart = e->position().toPoint();
        bandEnd = *bandStart;
    } else if (e->button() == Qt::RightButton) {
        if (WhenRightClick)
            WhenRightClick(e->position().toPoint());
    }
}

void DParentCtrl::mouseMoveEvent(QMouseEvent* e)
{
    if (bandStart) {
        bandEnd = e->position().toPoint();
        update();
    }
}

void DParentCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !bandStart)
        return;
    bandEnd = e->position().toPoint();
    const DRectI band{std::min(bandStart->x(), bandEnd.x()), std::min(bandStart->y(), bandEnd.y()),
                      std::max(bandStart->x(), bandEnd.x()), std::max(bandStart->y(), bandEnd.y())};
    bandStart.reset();
    update();
    if (band.Width() > 0 && band.Height() > 0) {
        Selection found;
        for (QWidget* w : StackTopDown()) {
            auto* o = qobject_cast<DCtrl*>(w);
            if (o && o->selectable && !o->follower && Contains(band, o->PixelRect()))
                found.emplace_back(o);
        }
        SelectObjects(&found);
    } else {
        SelectObjects(nullptr);
    }
}

void DParentCtrl::keyPressEvent(QKeyEvent* e)
{
    const std::optional<QPoint> d = ArrowKeyStep(e->key());
    if (!d) {
        e->accept();
        return;
    }
    MoveSelection(*d);
    SyncGroupFrame();
    update();
    e->accept();
}

void DParentCtrl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    for (QWidget* w : StackTopDown())
        if (qobject_cast<DRectCtrl*>(w))
            w->setGeometry(rect());
    SyncGroupFrame();
}

void DParentCtrl::dragEnterEvent(QDragEnterEvent* e)
{
    if (WhenDrop)
        e->acceptProposedAction();
}

void DParentCtrl::dropEvent(QDropEvent* e)
{
    const QMimeData* clip = e->mimeData();
    const bool own = clip && DragOrigin::IsOwn(*clip);
    if (WhenDrop && WhenDrop(e->position().toPoint(), clip, own))
        e->acceptProposedAction();
    else
        e->ignore();
}
