#pragma once
// A column list whose items are real child widgets: each item holds a key
// and hosts one widget (a device's tile or panel), and the list places the
// widgets in cells, in one of three modes, with scrolling, a cursor,
// multi-selection, drag and drop of items and a context menu.
//
// The hosted widgets belong to their callers. The list keeps them in panes of
// its own and reaches them through QPointer, so a widget its owner deletes
// simply leaves an empty cell (the item and its key stay until the owner
// removes them); removing an item or destroying the list gives the widget
// back unparented and hidden, never deletes it.
//
// Modes: 0 list (items flow down the columns, vertical scrolling by items),
// 1 column (items flow down columns, horizontal scrolling by columns),
// 2 rows (rows of cells of the item width, vertical scrolling by pixels).
//
// A scroll step moves only the panes whose cell changed and shows or hides
// only those that enter or leave the view; a pane without a positive size is
// hidden, since Qt cannot give a widget a negative size. GUI thread only.

#include <QAbstractScrollArea>
#include <QPointer>
#include <QRect>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QMimeData;

namespace CtrlColumnList {

class ColumnList : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Item {
        bool sel = false;
        bool canselect = true;
        QVariant key;
        QWidget* pane = nullptr; // owned by the list (child of its viewport)
        QRect rect;              // cell as last laid out; null when not visible
        QPointer<QWidget> ctrl;  // hosted widget, not owned
    };

    explicit ColumnList(QWidget* parent = nullptr);
    ~ColumnList() override;

    void Add(const QVariant& key, QWidget* ctrl, bool canselect = true);
    void Insert(int i, const QVariant& key, QWidget* ctrl, bool canselect = true);
    // Index of the first item with this key, -1 when none.
    int Find(const QVariant& key) const;
    void Remove(int i);
    void Clear();
    // While held, items added or removed are laid out once, when the last
    // hold ends, not after each one: many at once cost time by the square
    // of their count otherwise.
    void HoldLayout(bool on);

    int GetCount() const { return static_cast<int>(items.size()); }
    const QVariant& GetKey(int i) const { return items.at(static_cast<size_t>(i))->key; }
    QWidget* GetCtrl(int i) const { return items.at(static_cast<size_t>(i))->ctrl; }
    QWidget* GetPane(int i) const { return items.at(static_cast<size_t>(i))->pane; }
    QRect GetItemRect(int i) const { return items.at(static_cast<size_t>(i))->rect; }

    ColumnList& SetMode(int mode);
    int GetMode() const { return mode; }
    ColumnList& Columns(int n);
    int GetColumns() const { return ncl; }
    ColumnList& ItemWidth(int cx);
    ColumnList& ItemHeight(int cy);
    int GetItemWidth() const { return cx; }
    int GetItemHeight() const { return cy; }
    ColumnList& Inset(int px);
    int GetInset() const { return inset; }
    ColumnList& Multi(bool on = true);
    bool IsMulti() const { return multi; }
    ColumnList& ClickKill(bool on = true);
    ColumnList& PopUpEx(bool on = true);

    // Cursor.
    int GetCursor() const { return cursor; }
    bool IsCursor() const { return cursor >= 0; }
    void SetCursor(int i);
    void KillCursor();
    // The key at the cursor (invalid without one); SetData puts the cursor on
    // the first item with the key.
    QVariant GetData() const;
    void SetData(const QVariant& key);

    // Selection.
    bool IsSelected(int i) const;
    void SelectOne(int i, bool sel);
    void ClearSelection();
    void SelectAll();
    int GetSelectCount() const { return selcount; }
    int GetAnchor() const { return anchor; }

    // Scroll position in the units of the mode (items, columns or pixels).
    int GetScroll() const;
    void SetScroll(int pos);
    void ScrollInto(int i);

    // Item under a point of the viewport, -1 when none.
    int GetItem(const QPoint& p) const;
    // Insert position while items are dragged over the list, -1 otherwise.
    int GetDropPos() const { return dropPos; }
    // Moves the items (indexes) so that they stand before the item that was
    // at `at` (GetCount(): to the end), keeping their order, keys, widgets
    // and selection; the cursor stays on its item.
    void MoveItems(std::vector<int> indexes, int at);

    // What a drag of these items carries; only this list accepts it.
    QMimeData* CreateDragData(const std::vector<int>& indexes) const;

    QLabel* GetInfoPopup() const { return info; }

    // Text the info popup shows for a key; the key's own text by default.
    std::function<QString(const QVariant&)> display;

    std::function<void()> WhenAction;
    std::function<void()> WhenSel;       // cursor or selection changed
    std::function<void()> WhenSelection; // selection changed
    std::function<void()> WhenLeftClick;
    std::function<void()> WhenLeftDouble;
    // Fills the context menu; an empty menu is not shown.
    std::function<void(QMenu&)> WhenBar;
    // Items dropped at an insert position; unset: the list moves them itself.
    std::function<void(int at, const std::vector<int>& items)> WhenDropInsert;

    static constexpr const char* MimeType = "application/x-veltano-columnlist";

protected:
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    int mode = 0;
    int ncl = 1;
    int cx = 150;
    int cy = 0;
    int cursor = -1;
    int anchor = -1;
    int selcount = 0;
    int dropPos = -1;
    bool multi = false;
    bool clickkill = false;
    bool popupex = true;
    int inset = 4;
    std::vector<std::unique_ptr<Item>> items;
    QLabel* info = nullptr;
    QPoint dragStart;
    bool dragArmed = false;
    bool settingSb = false;
    int layoutHolds = 0;
    bool layoutDue = false;
    int dragItem = -1;

    QScrollBar* Sb() const;
    int ViewWidth() const;
    int ViewHeight() const;
    int RowsPerColumn() const;
    int ColumnCx(int col) const;
    void SetSb();
    void RefreshLayout();
    void LayoutItems();
    void PlacePane(Item& it, const QRect& cell);
    void SetCursor0(int i, bool sel);
    void UpdateSelect();
    void ShiftSelect(int from, int to);
    void SyncInfo();
    void SyncInfo(const QPoint& p);
    void Detach(Item& it);
    void MoveCursorBy(int d, bool shift);
    int DropPosAt(const QPoint& p) const;
    std::vector<int> DragIndexes(const QMimeData* data) const;
};

} // namespace CtrlColumnList
