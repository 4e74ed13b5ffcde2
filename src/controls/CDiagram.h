#pragma once
// The program's x/y diagram: graphs as polylines, point sets or both over a
// framed grid with linear or logarithmic axes, tick labels, captions, a title
// and two vertical and two horizontal cursors.
//
// The whole picture is rendered once into `cache`; a repaint only draws that
// image. Whatever changes what is shown (graphs, range, axes, flags, size,
// focus) drops the cache and schedules a repaint; an owner that changes graph
// points in place through `GetGraph`, or a public member such as
// `showcursors`, `title` or `font`, calls `InvalidateCache` itself (`Refresh`
// only repaints the cached picture).
//
// The range, the mapping and the ticks are the toolkit-free `DiagramAxes`;
// the tick lists are guarded by its `lock` because the axes dialog builds them
// while painting may read them. Everything else is used on the GUI thread.

#include "controls/engine/DiagramAxes.h"
#include "controls/engine/HsvToRgb.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QPrinter;

struct DiagramGraph {
    std::vector<DiagramPoint> points;
    QColor color{0, 255, 0};     // handle squares
    QColor linecolor{0, 255, 0}; // the line
    int handlesize = 8;          // below 1: no squares
    int linewidth = 0;           // below 1: no line, points only
    bool visible = true;
    bool handles = false; // points can be hit, selected and dragged
    bool movex = true;
    bool movey = true;
    std::string name;
    // Used by the filter diagrams only; the diagram neither sets nor reads them.
    int linked = -1;
    int type = 0;
    float q = 0;
};

inline QColor ToQColor(const RgbColor& c)
{
    return QColor(c.red, c.green, c.blue);
}

class CDiagram : public QWidget, public DiagramAxes {
    Q_OBJECT

public:
    // The colours of all diagrams; an owner that wants others points `style`
    // at its own copy, which must outlive the diagram.
    struct Style {
        QColor background;
        QColor grid;
        QColor text;
    };
    static Style& StyleDefault();
    // Drops the pictures of every diagram that uses this style.
    static void StyleChanged(const Style* changed);

    // Key and button flags handed to the callbacks.
    static constexpr uint32_t K_CTRL = 0x020000;
    static constexpr uint32_t K_SHIFT = 0x040000;
    static constexpr uint32_t K_ALT = 0x080000;
    static constexpr uint32_t K_MOUSERIGHT = 0x400000;
    static constexpr uint32_t K_MOUSELEFT = 0x800000;

    // Context menu entry codes.
    enum MenuCode {
        MENU_GRAPHS = 0,
        MENU_DEFAULT = 1,
        MENU_CURSORS = 2,
        MENU_AXES = 3,
        MENU_CLEAR = 4,
        MENU_ZOOMOUT = 5,
        MENU_ZOOMIN = 6,
        MENU_USEDEFAULT = 7,
        MENU_PRINT = 8,
    };

    explicit CDiagram(QWidget* parent = nullptr);
    ~CDiagram() override;

    // Graphs. The id used is returned: a negative id starts at the number of
    // graphs, and an id in use is raised to the next free one. -1 for a line
    // width outside -10..10 or a negative count (nothing added).
    int AddGraph(const std::vector<DiagramPoint>& points, QColor color, int linewidth, bool refresh, int id = -1);
    int AddGraph(const float* y, int count, float dx, QColor color, int linewidth, bool refresh, int id = -1);
    int RemoveGraph(int id, bool refresh); // the id, -1 when unknown
    int ClearGraphs(bool refresh);
    DiagramGraph* GetGraph(int id);
    int SetGraphName(int id, const std::string& name);
    void SetGraphHandles(int id, bool handles, bool movex, bool movey);
    int SetGraphHandleSize(int id, int size);
    int SetGraphLineWidth(int id, int width, bool withhandles);
    int GetGraphCount() const { return static_cast<int>(graphs.size()); }
    // Index of the graph with this id, -1 when unknown.
    int FindGraph(int id) const;

    // Prints onto one page, in 1/600 inch from the page's top left corner,
    // after the user confirmed the print dialog.
    void Print(int x, int y, int cx, int cy);
    void PrintGraphs() { Print(printpos[0], printpos[1], printpos[2], printpos[3]); }

    PixelRect ComputePlotRect(QSize sz) const;
    void InvalidateCache();
    void Refresh() { update(); }

    // A diagram that is not editable selects, zooms and scrolls but never
    // moves a point.
    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }

    // Interaction (mouse and keys arrive through Qt's events).
    void LeftDown(QPoint p, uint32_t keyflags);
    void LeftUp(QPoint p, uint32_t keyflags);
    void RightDown(QPoint p, uint32_t keyflags);
    void RightUp(QPoint p, uint32_t keyflags);
    void MouseMove(QPoint p, uint32_t keyflags);
    bool Key(int key, uint32_t keyflags);
    void LostFocus();
    bool SelectPointAt(QPoint p, uint32_t keyflags);
    bool SelectInRect(QPoint p);
    void ZoomRect(QPoint p);
    void SetCursorAt(QPoint p);

    // The context menu at p (the middle of the control when null); the chosen
    // entry runs after the menu has closed.
    virtual void ContextMenu(const QPoint* p, uint32_t keyflags);
    void RunMenuCode(int code, QPoint centre);
    void EditAxes();
    void EditGraphs();

    // The picture as it is printed (style colours inverted, no cursors), at
    // the control's size.
    QImage RenderPrintImage() const;

    std::function<void(int mode)> WhenMode;
    QString title;
    QString ycaption;
    QString xcaption;
    int linewidth = 1; // frame and grid; cursors twice as wide
    int printpos[4] = {380, 800, 4000, 2000};
    // `start`: where the released point stood when the press took it, so an
    // owner compares the end of a drag with the value its device still holds
    // (the press itself lands a few pixels beside the point).
    std::function<void(int graph, int point, const DiagramPoint& start, uint32_t keyflags)> WhenRelease;
    std::function<void(int graph, int point, const DiagramPoint& previous, uint32_t keyflags)> WhenDrag;
    Style* style;
    int mode = 0;
    int reqmode = 0;
    bool oneshot = false;
    bool editpoints = false;
    bool zoomenabled = true;
    bool showcursors = false;
    bool printenabled = true;
    bool graphmenu = false;
    QImage cache;
    bool cachevalid = false;
    QFont font;
    int active = -1;
    std::vector<QPoint> selection; // (graph index, point index), no duplicates
    QPoint downpos;
    DiagramPoint downpt;
    DiagramPoint grabbed; // the active point at the press; downpt when none was taken
    // By id, in the order of adding; a graph's index is its position.
    std::vector<std::pair<int, DiagramGraph>> graphs;
    std::atomic<int> buttons{0};
    bool tracking = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void AxesChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Runs the menu at the global position; the chosen code, -1 for none.
    virtual int ExecContextMenu(QMenu& menu, QPoint global);
    // A rubber band from p until the button is released (its own event loop);
    // the rectangle in control pixels, empty when cancelled.
    virtual QRect TrackRect(QPoint p);

    void Layout();
    void PaintAxes(QPainter& w, const PixelRect& plot, bool inverted) const;
    void PaintCursors(QPainter& w, const PixelRect& plot, bool inverted) const;
    void PaintGraphs(QPainter& w, const PixelRect& plot, bool inverted) const;
    // Shows the print dialog; false when the user cancelled it.
    virtual bool ExecutePrintDialog(QPrinter& printer);

private:
    QSize laidout; // the size of the last layout
    bool editable = true;
    bool bandreleased = false; // the rubber band took the release of the press
    QPoint bandpos;            // where that release was
    bool ValidActive() const;
    bool ValidPoint(QPoint gp) const;
    void Mode(int m);
    void PressBookkeeping(QPoint p);
    void EndBandPress(QPoint p, uint32_t keyflags);
    int ChooseId(int id) const;
    void GraphsRemoved();
    bool IsSelected(int graph, int point) const;
    void RenderCache();
};
