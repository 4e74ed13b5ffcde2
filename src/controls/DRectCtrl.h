#pragma once
// The selection frame: a transparent widget laid over its parent that shows
// one rectangle with grab handles and lets the user move it, resize it from any
// edge or corner, or scale it around its centre, snapped to a grid. Ctrl keeps
// the aspect ratio, Shift resizes symmetrically, Alt drags without the grid.
// A right click during a drag puts the rectangle back. The arithmetic lives in
// controls/engine/DRectCtrlMath.
//
// Coordinates are the widget's own; with the frame covering its parent they
// equal the parent's. The rectangle's right and bottom lie one past its last
// pixel (DRectI); as a QRect it is QRect(left, top, width, height).

#include "controls/engine/DRectCtrlMath.h"

#include <QColor>
#include <QPoint>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class DRectCtrl : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor fill;        // fill while enabled; an invalid colour fills nothing
        QColor handlecolor; // handle squares
        int handlesize = 3; // half a handle's side; the grab margin is handlesize + 2
        QColor linecolor;   // outline, and background of the size text
        int linewidth = 1;
        QColor textcolor; // size text
    };
    // The default look: teal fill, the palette's highlight for handles and
    // outline, its base colour for the size text. Owners copy and change it; a
    // style handed to the frame must outlive it.
    static const Style& StyleDefault();

    explicit DRectCtrl(QWidget* parent = nullptr);
    ~DRectCtrl() override;

    // Fired when the left button goes down where no handle is, with the point
    // and the key flags (DRectMath::Key).
    std::function<void(QPoint, std::uint32_t)> WhenPressOutside;
    // Fired on every right-button press of an editable, enabled frame.
    std::function<void(QPoint)> WhenRightPress;
    // Fired each time a drag has changed the rectangle (kept normalised).
    std::function<void()> WhenAction;

    const Style* style;
    QSize grid{4, 4};
    bool resizable = false;

    // The value: a QRect, or an invalid QVariant for no rectangle.
    void SetData(const QVariant& value);
    QVariant GetData() const;
    void SetRect(std::optional<DRectI> r);
    std::optional<DRectI> GetRect() const { return rect; }

    // A read-only frame shows its rectangle but takes no mouse input.
    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }

    // The handle under the pointer or being dragged, and the cursor picture's
    // name for it ("" is the arrow): what the user sees, for owners and tests.
    int GetHit() const { return hit; }
    const char* GetCursorName() const { return cursorName; }
    bool IsButtonDown() const { return buttondown; }
    // The rectangle's text form shown at the top left while the left button is
    // down; empty otherwise.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LeftDown(QPoint p, std::uint32_t keys);
    void MouseMove(QPoint p, std::uint32_t keys);
    void LeftUp();
    void RightDown(QPoint p, std::uint32_t keys);
    bool Active() const { return editable && isEnabled(); }
    void SetCursorFor(int code);
    void UpdateActionRefresh();

    std::optional<DRectI> rect;
    std::optional<QPoint> dragstart;
    std::optional<DRectI> startrect;
    int hit = 0;
    bool buttondown = false;
    bool moving = false;
    const char* cursorName = ""; // the cursor picture for the current handle
    bool editable = true;
};
