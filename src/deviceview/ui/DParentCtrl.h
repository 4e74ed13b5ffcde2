#pragma once
// The sheet of the device view: the widget on which every top-level object is
// placed. It paints the sheet with its metre grid, keeps the selection, shows
// one frame around a selection of several objects, selects by click,
// Shift-click and rubber band, moves the selection by that frame or the arrow
// keys within its own area, restacks objects from their context menu, and
// holds the editor's mode (normal, or grouping with a group object).
//
// GUI thread only. Objects are owned by the editor and reached through
// QPointer: an entry whose object died is skipped by every loop.

#include "deviceview/ui/DCtrl.h"

#include "controls/DRectCtrl.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

class DParentCtrl : public QWidget {
    Q_OBJECT
public:
    using Selection = std::vector<QPointer<DCtrl>>;

    explicit DParentCtrl(QWidget* parent = nullptr);
    ~DParentCtrl() override;

    std::function<void(DCtrl&, int code, std::uint32_t keyflags, QPoint p)> WhenObjectEvent; // codes 1-3
    std::function<void(const Selection*)> WhenSelection;
    std::function<void(QPoint p)> WhenRightClick;
    std::function<void(QMenu*, DCtrl*)> WhenContextMenu;
    std::function<void()> WhenModeChanged;
    // A drop at a point; fromThisProcess: the data carries this process's
    // drag mark (DragOrigin).
    // True when the drop was taken.
    std::function<bool(QPoint, const QMimeData*, bool fromThisProcess)> WhenDrop;

    Selection selection;
    float scale = 100.0f;
    double sheetWidth = 10.0;
    double sheetHeight = 10.0;
    bool showGrid = true;
    DRectCtrl::Style groupFrameStyle;
    QColor gridColor{178, 178, 178};
    QColor backColor{192, 192, 192};
    float gridX = 1.0f;
    float gridY = 1.0f;

    // The frame around a selection of two or more objects.
    DRectCtrl& GroupFrame() { return *groupFrame; }

    virtual std::string GetTypeKeyword() const { return "DParentCtrl"; }
    virtual void SetScale(float s);
    virtual void SetMode(int newMode, DCtrl* object);
    virtual int GetMode() const { return mode; }
    virtual void DrawGrid(QPainter& p);

    // Places the widget as the topmost child; an object gets the canvas's
    // relay and object menu, then its OnAdded.
    void Add(QWidget& w);
    bool Select(DCtrl* object, std::uint32_t keyflags);
    void SelectObjects(const Selection* list);
    void SetSelection(const Selection* list);
    void ForgetSelection();
    void MoveSelection(QPoint offset);
    void ZOrder(DCtrl* object, int steps);
    DRectI SelectionRect(const Selection& list) const;
    void SyncGroupFrame();
    QPointF PixelToMetres(QPoint p) const;
    void SetSheetSize(double width, double height);
    DCtrl* GetModeObject() const;

    // The object menu as it would open for the object (null: the sheet's);
    // the caller owns it. The right click opens it at the pointer.
    QMenu* MakeObjectMenu(DCtrl* object);
    // A right click that a selection frame took (it lies over the whole
    // canvas), at a canvas point: on the framed object or the selection the
    // frame marks, their menu; on another object, that object's; on the free
    // sheet, the sheet's own (WhenRightClick), as if no frame were there.
    void RightPressThroughFrame(QPoint p, const DRectCtrl& frame, DCtrl* framed);
    // The topmost object (not a follower, shown) whose rectangle holds the point.
    DCtrl* ObjectAt(QPoint p) const;

    // Children from the topmost (0) to the bottom-most.
    std::vector<QWidget*> StackTopDown() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void Replace(const Selection* list, bool report);
    void Relay(DCtrl& obj, int code, std::uint32_t keyflags, QPoint p);
    void OnGroupFrameChange();
    void OpenObjectMenu(QPoint p, DCtrl* object);
    void TakeGroupFrameOff();

    QPointer<DRectCtrl> groupFrame;
    int mode = 0;
    QPointer<DCtrl> modeObject;
    std::optional<QPoint> bandStart; // the rubber band while the left button is held
    QPoint bandEnd;
};
