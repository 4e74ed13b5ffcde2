#include "controls/ColumnList.h"

#include <QApplication>
#include <QDrag>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace CtrlColumnList {

namespace {

// The host of one item's widget: keeps the widget filling the pane.
class HostPane : public QWidget {
public:
    explicit HostPane(QWidget* parent) : QWidget(parent) {}
    QPointer<QWidget> host;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (host && host->parentWidget() == this)
            host->setGeometry(rect());
    }
};

int CeilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

} // namespace

ColumnList::ColumnList(QWidget* parent) : QAbstractScrollArea(parent)
{
    cy = fontMetrics().height();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    info = new QLabel(this, Qt::ToolTip);
    info->setTextFormat(Qt::PlainText); // keys may carry device names
    info->setAutoFillBackground(true);
    info->hide();
}

ColumnList::~ColumnList()
{
    for (auto& it : items)
        Detach(*it);
}

void ColumnList::Detach(Item& it)
{
    QWidget* c = it.ctrl;
    if (c && c->parentWidget() == it.pane) {
        c->hide();
        c->setParent(nullptr);
    }
    it.ctrl = nullptr;
}

QScrollBar* ColumnList::Sb() const
{
    return mode == 1 ? horizontalScrollBar() : verticalScrollBar();
}

int ColumnList::ViewWidth() const
{
    return viewport()->width();
}

int ColumnList::ViewHeight() const
{
    return viewport()->height();
}

int ColumnList::RowsPerColumn() const
{
    if (mode == 1)
        return cy > 0 ? std::max(1, ViewHeight() / cy) : 1;
    return cy > 0 ? ViewHeight() / cy : 0;
}

int ColumnList::ColumnCx(int col) const
{
    const int w = ViewWidth();
    const int each = std::max(w / std::max(ncl, 1), 0);
    return col == ncl - 1 ? std::max(w - (ncl - 1) * each, 0) : each;
}

void ColumnList::Add(const QVariant& key, QWidget* ctrl, bool canselect)
{
    Insert(GetCount(), key, ctrl, canselect);
}

void ColumnList::Insert(int i, const QVariant& key, QWidget* ctrl, bool canselect)
{
    i = std::clamp(i, 0, GetCount());
    int c = -1;
    if (cursor >= i) {
        c = cursor + 1;
        KillCursor();
    }
    if (anchor >= i)
        ++anchor;
    auto it = std::make_unique<Item>();
    it->key = key;
    it->canselect = canselect;
    auto* pane = new HostPane(viewport());
    pane->hide();
    it->pane = pane;
    if (ctrl) {
        pane->host = ctrl;
        it->ctrl = ctrl;
        ctrl->setParent(pane);
        ctrl->setGeometry(pane->rect());
        ctrl->show();
    }
    items.insert(items.begin() + i, std::move(it));
    viewport()->update();
    SyncInfo();
    RefreshLayout();
    if (c >= 0)
        SetCursor0(c, false);
}

int ColumnList::Find(const QVariant& key) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (items[static_cast<size_t>(i)]->key == key)
            return i;
    return -1;
}

void ColumnList::Remove(int i)
{
    if (i < 0 || i >= GetCount())
        return;
    int c = -1;
    if (cursor >= i) {
        c = std::max(cursor - 1, i);
        KillCursor();
    }
    if (anchor > i)
        --anchor;
    else if (anchor == i)
        anchor = -1;
    Item& it = *items[static_cast<size_t>(i)];
    if (it.sel)
        --selcount;
    Detach(it);
    delete it.pane;
    items.erase(items.begin() + i);
    viewport()->update();
    SyncInfo();
    RefreshLayout();
    if (c >= 0 && c < GetCount())
        SetCursor0(c, false);
}

void ColumnList::Clear()
{
    KillCursor();
    for (auto& it : items) {
        Detach(*it);
        delete it->pane;
    }
    items.clear();
    selcount = 0;
    anchor = -1;
    viewport()->update();
    SyncInfo();
    RefreshLayout();
}

ColumnList& ColumnList::SetMode(int m)
{
    mode = std::clamp(m, 0, 2);
    dropPos = -1;
    if (mode == 1) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        verticalScrollBar()->setValue(0);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        horizontalScrollBar()->setValue(0);
    }
    viewport()->update();
    RefreshLayout();
    return *this;
}

ColumnList& ColumnList::Columns(int n)
{
    ncl = std::max(n, 1);
    RefreshLayout();
    return *this;
}

ColumnList& ColumnList::ItemWidth(int w)
{
    cx = std::max(w, 0);
    RefreshLayout();
    return *this;
}

ColumnList& ColumnList::ItemHeight(int h)
{
    cy = std::max(h, 0);
    RefreshLayout();
    return *this;
}

ColumnList& ColumnList::Inset(int px)
{
    inset = std::max(px, 0);
    for (auto& it : items)
        it->rect = QRect(-1, -1, 0, 0); // never a real cell: forces the placement
    LayoutItems();
    return *this;
}

ColumnList& ColumnList::Multi(bool on)
{
    multi = on;
    return *this;
}

ColumnList& ColumnList::ClickKill(bool on)
{
    clickkill = on;
    return *this;
}

ColumnList& ColumnList::PopUpEx(bool on)
{
    popupex = on;
    SyncInfo();
    return *this;
}

void ColumnList::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    RefreshLayout();
}

void ColumnList::HoldLayout(bool on)
{
    if (on) {
        ++layoutHolds;
        return;
    }
    if (layoutHolds == 0 || --layoutHolds > 0 || !layoutDue)
        return;
    layoutDue = false;
    RefreshLayout();
}

void ColumnList::RefreshLayout()
{
    if (layoutHolds > 0) {
        layoutDue = true;
        return;
    }
    if (mode == 2)
        ncl = cx > 0 ? std::max(1, ViewWidth() / cx) : 1;
    SetSb();
    LayoutItems();
    viewport()->update();
}

void ColumnList::SetSb()
{
    const int h = ViewHeight();
    int total = 0, page = 0, line = 1;
    const int n = GetCount();
    if (mode == 0) {
        total = n;
        page = ncl * RowsPerColumn();
    } else if (mode == 1) {
        total = CeilDiv(n, RowsPerColumn());
        page = ncl;
    } else {
        total = cy > 0 ? CeilDiv(n, ncl) * cy : 0;
        page = cy > 0 ? h - h % cy : h;
        line = std::max(cy, 1);
    }
    QScrollBar* sb = Sb();
    // A position clamped by the new range is laid out once by the caller, not
    // per setter; the scroll area still learns the position, so the next
    // step's distance is right.
    settingSb = true;
    sb->setRange(0, std::max(0, total - page));
    sb->setPageStep(std::max(page, 1));
    sb->setSingleStep(line);
    settingSb = false;
}

int ColumnList::GetScroll() const
{
    return Sb()->value();
}

void ColumnList::SetScroll(int pos)
{
    Sb()->setValue(pos);
}

void ColumnList::scrollContentsBy(int dx, int dy)
{
    info->hide();
    if (settingSb)
        return;
    if (mode == 2 && dx == 0) {
        // Rows scroll by pixels: the viewport moves its children and its
        // pixels in one go, so the panes that stay in view are neither moved
        // one by one nor repainted; only the strip that comes into view is
        // painted, and only panes entering or leaving the view are touched.
        viewport()->scroll(0, dy);
        LayoutItems();
        return;
    }
    // Lists and columns scroll by items: every visible cell takes another item.
    LayoutItems();
    viewport()->update();
}

void ColumnList::LayoutItems()
{
    const int n = GetCount();
    std::vector<QRect> cells(static_cast<size_t>(n));
    const int h = ViewHeight();
    const int pos = Sb()->value();
    if (mode == 2) {
        if (cy > 0 && cx > 0) {
            const int off = pos % cy;
            int row = pos / cy;
            for (int y = -off; y < cy - off + h; y += cy, ++row) {
                for (int c = 0; c < ncl; ++c) {
                    const long long i = static_cast<long long>(row) * ncl + c;
                    if (i >= n)
                        break;
                    cells[static_cast<size_t>(i)] = QRect(c * cx, y, cx, cy);
                }
                if (static_cast<long long>(row + 1) * ncl >= n)
                    break;
            }
        }
    } else if (cy > 0 && ColumnCx(0) > 0) {
        int i = mode == 0 ? pos : pos * RowsPerColumn();
        int x = 0;
        for (int col = 0; col < ncl && i < n; ++col) {
            const int cw = ColumnCx(col);
            for (int y = 0; y + cy <= h && i < n; y += cy)
                cells[static_cast<size_t>(i++)] = QRect(x, y, cw - 1, cy);
            x += cw;
        }
    }
    for (int i = 0; i < n; ++i) {
        Item& it = *items[static_cast<size_t>(i)];
        if (it.rect != cells[static_cast<size_t>(i)] || it.rect.isNull() != cells[static_cast<size_t>(i)].isNull())
            PlacePane(it, cells[static_cast<size_t>(i)]);
    }
}

void ColumnList::PlacePane(Item& it, const QRect& cell)
{
    it.rect = cell;
    const QRect r = cell.isNull() ? QRect(inset, inset, -2 * inset, -2 * inset)
                                  : QRect(cell.left() + inset, cell.top() + inset, cell.width() - 2 * inset,
                                          cell.height() - 2 * inset);
    if (r.width() <= 0 || r.height() <= 0) {
        if (!it.pane->isHidden())
            it.pane->hide();
        return;
    }
    if (it.pane->geometry() != r)
        it.pane->setGeometry(r);
    if (it.pane->isHidden())
        it.pane->show();
}

int ColumnList::GetItem(const QPoint& p) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const QRect& r = items[static_cast<size_t>(i)]->rect;
        if (!r.isNull() && r.contains(p))
            return i;
    }
    return -1;
}

void ColumnList::ScrollInto(int i)
{
    if (i < 0 || i >= GetCount())
        return;
    QScrollBar* sb = Sb();
    const int pos = sb->value();
    if (mode == 0) {
        const int page = ncl * RowsPerColumn();
        if (i < pos)
            sb->setValue(i);
        else if (page > 0 && i >= pos + page)
            sb->setValue(i - page + 1);
    } else if (mode == 1) {
        const int col = i / RowsPerColumn();
        if (col < pos)
            sb->setValue(col);
        else if (col >= pos + ncl)
            sb->setValue(col - ncl + 1);
    } else if (cy > 0) {
        const int top = (i / ncl) * cy;
        if (top < pos)
            sb->setValue(top);
        else if (top + cy > pos + ViewHeight())
            sb->setValue(top + cy - ViewHeight());
    }
}

void ColumnList::SetCursor(int i)
{
    if (i < 0 || i >= GetCount()) {
        KillCursor();
        return;
    }
    SetCursor0(i, true);
}

void ColumnList::SetCursor0(int i, bool setAnchor)
{
    if (setAnchor)
        anchor = i;
    if (i == cursor)
        return;
    cursor = i;
    ScrollInto(i);
    viewport()->update();
    SyncInfo();
    if (WhenSel)
        WhenSel();
    if (WhenAction)
        WhenAction();
}

void ColumnList::KillCursor()
{
    if (cursor < 0)
        return;
    viewport()->update();
    SyncInfo();
    cursor = -1;
    if (WhenSel)
        WhenSel();
    if (WhenAction)
        WhenAction();
}

QVariant ColumnList::GetData() const
{
    return cursor >= 0 ? items[static_cast<size_t>(cursor)]->key : QVariant();
}

void ColumnList::SetData(const QVariant& key)
{
    const int i = Find(key);
    if (i >= 0)
        SetCursor(i);
    else
        KillCursor();
}

bool ColumnList::IsSelected(int i) const
{
    return i >= 0 && i < GetCount() && items[static_cast<size_t>(i)]->sel;
}

void ColumnList::UpdateSelect()
{
    selcount = 0;
    for (auto& it : items)
        selcount += it->sel ? 1 : 0;
    viewport()->update();
    SyncInfo();
    if (WhenAction)
        WhenAction();
    if (WhenSel)
        WhenSel();
    if (WhenSelection)
        WhenSelection();
}

void ColumnList::SelectOne(int i, bool sel)
{
    if (!multi || i < 0 || i >= GetCount())
        return;
    Item& it = *items[static_cast<size_t>(i)];
    const bool v = sel && it.canselect;
    if (it.sel == v)
        return;
    it.sel = v;
    UpdateSelect();
}

void ColumnList::ClearSelection()
{
    bool changed = false;
    for (auto& it : items) {
        changed |= it->sel;
        it->sel = false;
    }
    if (changed)
        UpdateSelect();
}

void ColumnList::SelectAll()
{
    if (!multi || items.empty())
        return;
    ShiftSelect(0, GetCount() - 1);
}

void ColumnList::ShiftSelect(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    bool changed = false;
    for (int i = 0; i < GetCount(); ++i) {
        Item& it = *items[static_cast<size_t>(i)];
        const bool v = i >= from && i <= to && it.canselect;
        changed |= it.sel != v;
        it.sel = v;
    }
    if (changed)
        UpdateSelect();
}

void ColumnList::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const int i = GetItem(p);
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::RightButton) {
        if (i < 0 || !multi || !items[static_cast<size_t>(i)]->sel) {
            if (i >= 0)
                SetCursor0(i, false);
            else if (clickkill)
                KillCursor();
        }
        QMenu menu(this);
        if (WhenBar)
            WhenBar(menu);
        if (!menu.isEmpty())
            menu.exec(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    if (i < 0) {
        if (clickkill)
            KillCursor();
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (multi && (mods & Qt::ControlModifier)) {
        Item& it = *items[static_cast<size_t>(i)];
        if (it.canselect) {
            it.sel = !it.sel;
            UpdateSelect();
        }
        SetCursor0(i, true);
    } else if (multi && (mods & Qt::ShiftModifier)) {
        if (anchor < 0)
            anchor = cursor >= 0 ? cursor : i;
        ShiftSelect(anchor, i);
        SetCursor0(i, false);
    } else {
        // A plain click on a selected item keeps the selection, so that the
        // selection can be dragged.
        if (multi && !items[static_cast<size_t>(i)]->sel)
            ShiftSelect(i, i);
        SetCursor0(i, true);
    }
    dragArmed = true;
    dragStart = p;
    dragItem = i;
    if (WhenLeftClick)
        WhenLeftClick();
}

void ColumnList::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && GetItem(e->position().toPoint()) >= 0 && WhenLeftDouble)
        WhenLeftDouble();
}

void ColumnList::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if ((e->buttons() & Qt::LeftButton) && dragArmed && dragItem >= 0 && dragItem < GetCount() &&
        (p - dragStart).manhattanLength() >= QApplication::startDragDistance()) {
        dragArmed = false;
        info->hide();
        std::vector<int> idx;
        if (multi && items[static_cast<size_t>(dragItem)]->sel) {
            for (int i = 0; i < GetCount(); ++i)
                if (items[static_cast<size_t>(i)]->sel)
                    idx.push_back(i);
        } else {
            idx.push_back(dragItem);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(CreateDragData(idx));
        drag->exec(Qt::MoveAction);
        return;
    }
    if (!e->buttons())
        SyncInfo(p);
}

void ColumnList::mouseReleaseEvent(QMouseEvent* e)
{
    dragArmed = false;
    SyncInfo(e->position().toPoint());
}

void ColumnList::leaveEvent(QEvent* e)
{
    QAbstractScrollArea::leaveEvent(e);
    info->hide();
}

void ColumnList::SyncInfo()
{
    if (info->isVisible())
        SyncInfo(viewport()->mapFromGlobal(QCursor::pos()));
}

void ColumnList::SyncInfo(const QPoint& p)
{
    const int i = popupex && !QWidget::mouseGrabber() && viewport()->rect().contains(p) ? GetItem(p) : -1;
    if (i < 0) {
        info->hide();
        return;
    }
    const Item& it = *items[static_cast<size_t>(i)];
    if (!(p.x() > it.rect.left() + 3 && p.x() < it.rect.right() - 2)) {
        info->hide();
        return;
    }
    const bool hot = it.sel || (!multi && i == cursor && hasFocus());
    QPalette pal = info->palette();
    const QPalette& own = palette();
    pal.setColor(QPalette::Window, hot ? own.color(QPalette::Highlight) : own.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, hot ? own.color(QPalette::HighlightedText) : own.color(QPalette::Text));
    info->setPalette(pal);
    info->setText(display ? display(it.key) : it.key.toString());
    info->adjustSize();
    info->move(viewport()->mapToGlobal(it.rect.topLeft()));
    info->show();
}

void ColumnList::MoveCursorBy(int d, bool shift)
{
    if (items.empty())
        return;
    const int c = cursor < 0 ? 0 : std::clamp(cursor + d, 0, GetCount() - 1);
    if (multi && shift) {
        if (anchor < 0)
            anchor = cursor >= 0 ? cursor : c;
        ShiftSelect(anchor, c);
        SetCursor0(c, false);
    } else {
        if (multi)
            ShiftSelect(c, c);
        SetCursor0(c, true);
    }
}

void ColumnList::keyPressEvent(QKeyEvent* e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const int rows = std::max(RowsPerColumn(), 1);
    const int across = mode == 2 ? 1 : rows; // step of Left/Right
    const int down = mode == 2 ? ncl : 1;    // step of Up/Down
    const int page = mode == 2 ? std::max(cy > 0 ? ViewHeight() / cy : 1, 1) * ncl : std::max(ncl * rows, 1);
    switch (e->key()) {
    case Qt::Key_Left:
        MoveCursorBy(-across, shift);
        break;
    case Qt::Key_Right:
        MoveCursorBy(across, shift);
        break;
    case Qt::Key_Up:
        MoveCursorBy(-down, shift);
        break;
    case Qt::Key_Down:
        MoveCursorBy(down, shift);
        break;
    case Qt::Key_PageUp:
        MoveCursorBy(-page, shift);
        break;
    case Qt::Key_PageDown:
        MoveCursorBy(page, shift);
        break;
    case Qt::Key_Home:
        MoveCursorBy(-GetCount(), shift);
        break;
    case Qt::Key_End:
        MoveCursorBy(GetCount(), shift);
        break;
    case Qt::Key_Space:
        if (multi && (e->modifiers() & Qt::ControlModifier) && cursor >= 0) {
            SelectOne(cursor, !IsSelected(cursor));
            break;
        }
        e->ignore();
        return;
    case Qt::Key_A:
        if (multi && (e->modifiers() & Qt::ControlModifier)) {
            SelectAll();
            break;
        }
        e->ignore();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
}

void ColumnList::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void ColumnList::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

QMimeData* ColumnList::CreateDragData(const std::vector<int>& indexes) const
{
    QByteArray payload = QByteArray::number(reinterpret_cast<quintptr>(this));
    for (int i : indexes)
        payload += ' ' + QByteArray::number(i);
    auto* mime = new QMimeData;
    mime->setData(MimeType, payload);
    return mime;
}

std::vector<int> ColumnList::DragIndexes(const QMimeData* data) const
{
    std::vector<int> idx;
    if (!data || !data->hasFormat(MimeType))
        return idx;
    const QList<QByteArray> parts = data->data(MimeType).split(' ');
    // Only items dragged from this very list move inside it.
    if (parts.isEmpty() || parts.front() != QByteArray::number(reinterpret_cast<quintptr>(this)))
        return idx;
    for (qsizetype k = 1; k < parts.size(); ++k) {
        bool ok = false;
        const int i = parts[k].toInt(&ok);
        if (ok && i >= 0 && i < GetCount())
            idx.push_back(i);
    }
    return idx;
}

int ColumnList::DropPosAt(const QPoint& p) const
{
    const int i = GetItem(p);
    if (i < 0)
        return GetCount();
    const QRect& r = items[static_cast<size_t>(i)]->rect;
    const bool before = mode == 2 ? p.x() < r.center().x() : p.y() < r.center().y();
    return before ? i : i + 1;
}

void ColumnList::dragEnterEvent(QDragEnterEvent* e)
{
    if (DragIndexes(e->mimeData()).empty()) {
        e->ignore();
        return;
    }
    dropPos = DropPosAt(e->position().toPoint());
    viewport()->update();
    e->acceptProposedAction();
}

void ColumnList::dragMoveEvent(QDragMoveEvent* e)
{
    if (DragIndexes(e->mimeData()).empty()) {
        e->ignore();
        return;
    }
    const int at = DropPosAt(e->position().toPoint());
    if (at != dropPos) {
        dropPos = at;
        viewport()->update();
    }
    e->acceptProposedAction();
}

void ColumnList::dragLeaveEvent(QDragLeaveEvent*)
{
    dropPos = -1;
    viewport()->update();
}

void ColumnList::dropEvent(QDropEvent* e)
{
    const std::vector<int> idx = DragIndexes(e->mimeData());
    const int at = DropPosAt(e->position().toPoint());
    dropPos = -1;
    viewport()->update();
    if (idx.empty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    if (WhenDropInsert)
        WhenDropInsert(at, idx);
    else
        MoveItems(idx, at);
}

void ColumnList::MoveItems(std::vector<int> indexes, int at)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [&](int i) { return i < 0 || i >= GetCount(); }),
                  indexes.end());
    if (indexes.empty())
        return;
    at = std::clamp(at, 0, GetCount());
    Item* cur = cursor >= 0 ? items[static_cast<size_t>(cursor)].get() : nullptr;
    Item* anc = anchor >= 0 && anchor < GetCount() ? items[static_cast<size_t>(anchor)].get() : nullptr;
    std::vector<std::unique_ptr<Item>> moved;
    int before = 0;
    for (auto k = indexes.rbegin(); k != indexes.rend(); ++k) {
        moved.insert(moved.begin(), std::move(items[static_cast<size_t>(*k)]));
        items.erase(items.begin() + *k);
        if (*k < at)
            ++before;
    }
    at -= before;
    items.insert(items.begin() + at, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    cursor = -1;
    anchor = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (items[static_cast<size_t>(i)].get() == cur)
            cursor = i;
        if (items[static_cast<size_t>(i)].get() == anc)
            anchor = i;
    }
    viewport()->update();
    SyncInfo();
    LayoutItems();
    if (WhenAction)
        WhenAction();
}

void ColumnList::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    const QPalette& pal = palette();
    const QColor paper = pal.color(QPalette::Base);
    p.fillRect(e->rect(), paper);
    const int w = ViewWidth();
    for (int i = 0; i < GetCount(); ++i) {
        const Item& it = *items[static_cast<size_t>(i)];
        if (it.rect.isNull() || !it.rect.intersects(e->rect().adjusted(-1, -1, 1, 1)))
            continue;
        if (mode != 2) {
            // The last pixel column of each column is its separator.
            const int x = it.rect.right() + 1;
            p.fillRect(QRect(x, it.rect.top(), 1, it.rect.height()),
                       x < w - 1 ? pal.color(QPalette::Disabled, QPalette::WindowText) : paper);
        }
        if (i == cursor && hasFocus() && multi && selcount != 1 && it.canselect) {
            QStyleOptionFocusRect opt;
            opt.initFrom(this);
            opt.rect = it.rect;
            opt.backgroundColor = paper;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
        }
    }
    if (dropPos >= 0) {
        // The insert marker: before the item at the drop position, or after
        // the last item.
        QRect r;
        bool after = false;
        if (dropPos < GetCount())
            r = items[static_cast<size_t>(dropPos)]->rect;
        if (r.isNull() && dropPos > 0 && dropPos - 1 < GetCount()) {
            r = items[static_cast<size_t>(dropPos - 1)]->rect;
            after = true;
        }
        if (!r.isNull()) {
            const QColor ink = pal.color(QPalette::Highlight);
            if (mode == 2)
                p.fillRect(QRect(after ? r.right() - 1 : r.left(), r.top(), 2, r.height()), ink);
            else
                p.fillRect(QRect(r.left(), after ? r.bottom() - 1 : r.top(), r.width(), 2), ink);
        }
    }
}

} // namespace CtrlColumnList
