#include "controls/CDiagram.h"

#include "controls/AxesDlgC.h"
#include "controls/DiagramColorButton.h"
#include "controls/DiagramDlgC.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPolygon>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QRubberBand>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

QColor Inverted(const QColor& c, bool inverted)
{
    return inverted ? QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()) : c;
}

// c1 moved towards c2 by alpha / 256.
QColor Blend(const QColor& c1, const QColor& c2, int alpha)
{
    auto mix = [alpha](int a, int b) { return a + ((alpha * (b - a)) >> 8); };
    return QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue()));
}

// Texts are placed by their top left corner.
void DrawTextAt(QPainter& w, const QFontMetrics& fm, int x, int top, const QString& text)
{
    if (!text.isEmpty())
        w.drawText(x, top + fm.ascent(), text);
}

} // namespace

CDiagram::Style& CDiagram::StyleDefault()
{
    static Style style = [] {
        const QPalette pal = QApplication::palette();
        const QColor paper = pal.color(QPalette::Base);
        const QColor text = pal.color(QPalette::Text);
        return Style{paper, Blend(paper, text, 100), text};
    }();
    return style;
}

CDiagram::CDiagram(QWidget* parent) : QWidget(parent), style(&StyleDefault()), font(QWidget::font())
{
    std::copy(range, range + 4, defrange);
    std::copy(range, range + 4, dragrange);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Layout();
}

CDiagram::~CDiagram()
{
    // Nothing reaches the owner any more, whatever the widget's destruction
    // still sends (focus, hide).
    WhenMode = nullptr;
    WhenRelease = nullptr;
    WhenDrag = nullptr;
    WhenCursor = nullptr;
}

void CDiagram::InvalidateCache()
{
    cachevalid = false;
    update();
}

void CDiagram::AxesChanged()
{
    // The y labels decide the plot's left edge: mouse positions map through
    // the new one even before the next paint.
    plot = ComputePlotRect(size());
    InvalidateCache();
}

int CDiagram::FindGraph(int id) const
{
    for (size_t i = 0; i < graphs.size(); ++i)
        if (graphs[i].first == id)
            return static_cast<int>(i);
    return -1;
}

DiagramGraph* CDiagram::GetGraph(int id)
{
    const int i = FindGraph(id);
    return i < 0 ? nullptr : &graphs[i].second;
}

int CDiagram::ChooseId(int id) const
{
    if (id < 0)
        id = GetGraphCount();
    while (FindGraph(id) >= 0) {
        if (id == INT_MAX)
            return -1;
        ++id;
    }
    return id;
}

int CDiagram::AddGraph(const std::vector<DiagramPoint>& points, QColor color, int lw, bool refresh, int id)
{
    (void)refresh; // the repaint is scheduled anyway: a dropped cache must not leave a stale picture
    if (lw < -10 || lw > 10)
        return -1;
    id = ChooseId(id);
    if (id < 0)
        return -1;
    DiagramGraph g;
    g.points = points;
    g.color = color;
    g.linecolor = color;
    g.handlesize = 0;
    g.linewidth = lw;
    g.visible = true;
    g.name = std::to_string(id);
    graphs.emplace_back(id, std::move(g));
    InvalidateCache();
    return id;
}

int CDiagram::AddGraph(const float* y, int count, float dx, QColor color, int lw, bool refresh, int id)
{
    (void)refresh;
    if (count < 0 || (count > 0 && !y) || lw < -10 || lw > 10)
        return -1;
    id = ChooseId(id);
    if (id < 0)
        return -1;
    DiagramGraph g;
    g.points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        g.points.emplace_back(static_cast<float>(i) * dx, y[i]);
    g.color = color;
    g.linecolor = color;
    g.handlesize = 0;
    g.linewidth = lw;
    g.visible = true;
    graphs.emplace_back(id, std::move(g));
    InvalidateCache();
    return id;
}

void CDiagram::GraphsRemoved()
{
    // The selection holds graph and point indexes: after a removal they may
    // name another graph's points or none, so no drag may go on with them.
    selection.clear();
    active = -1;
    InvalidateCache();
}

int CDiagram::RemoveGraph(int id, bool refresh)
{
    (void)refresh;
    const int i = FindGraph(id);
    if (i < 0)
        return -1;
    graphs.erase(graphs.begin() + i);
    GraphsRemoved();
    return id;
}

int CDiagram::ClearGraphs(bool refresh)
{
    (void)refresh;
    graphs.clear();
    GraphsRemoved();
    return 0;
}

int CDiagram::SetGraphName(int id, const std::string& name)
{
    DiagramGraph* g = GetGraph(id);
    if (!g)
        return -1;
    g->name = name;
    InvalidateCache();
    return id;
}

void CDiagram::SetGraphHandles(int id, bool handles, bool movex, bool movey)
{
    if (DiagramGraph* g = GetGraph(id)) {
        g->handles = handles;
        g->movex = movex;
        g->movey = movey;
    }
}

int CDiagram::SetGraphHandleSize(int id, int size)
{
    DiagramGraph* g = GetGraph(id);
    if (!g)
        return -1;
    g->handlesize = size;
    InvalidateCache();
    return 0;
}

int CDiagram::SetGraphLineWidth(int id, int width, bool withhandles)
{
    DiagramGraph* g = GetGraph(id);
    if (!g)
        return -1;
    g->linewidth = width;
    if (withhandles)
        g->handlesize = width + 8;
    InvalidateCache();
    return 0;
}

bool CDiagram::IsSelected(int graph, int point) const
{
    return std::find(selection.begin(), selection.end(), QPoint(graph, point)) != selection.end();
}

PixelRect CDiagram::ComputePlotRect(QSize sz) const
{
    const QFontMetrics fm(font);
    int lw = 0;
    int lh = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The longest label, the later one on a tie. Without y ticks (before
        // the first range) the plot keeps 2 pixels at the left and none below.
        const DiagramTick* longest = nullptr;
        for (const auto& t : yticks)
            if (!longest || t.label.size() >= longest->label.size())
                longest = &t;
        if (longest) {
            lw = fm.horizontalAdvance(QString::fromStdString(longest->label));
            lh = fm.height();
        }
    }
    return PixelRect{lw + 2, 0, sz.width() - 1, sz.height() - lh};
}

void CDiagram::Layout()
{
    laidout = size();
    cachevalid = false;
    plot = ComputePlotRect(size());
}

void CDiagram::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt also sends resize events without a change (a hidden widget gets one
    // at every grab); only a new size drops the picture.
    if (event->size() == laidout)
        return;
    laidout = event->size();
    Layout();
    update();
}

void CDiagram::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Selection marks show only while the diagram has the focus.
    InvalidateCache();
}

void CDiagram::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The context menu takes the focus for a moment; the selection it was
    // opened on stays.
    if (event->reason() != Qt::PopupFocusReason)
        LostFocus();
    InvalidateCache();
}

void CDiagram::RenderCache()
{
    const QSize sz = size();
    plot = ComputePlotRect(sz);
    cachevalid = true;
    if (sz.isEmpty()) {
        cache = QImage();
        return;
    }
    if (cache.size() != sz)
        cache = QImage(sz, QImage::Format_RGB32);
    QPainter w(&cache);
    PaintAxes(w, plot, false);
    if (showcursors)
        PaintCursors(w, plot, false);
    PaintGraphs(w, plot, false);
}

void CDiagram::paintEvent(QPaintEvent* event)
{
    if (!cachevalid)
        RenderCache();
    QPainter w(this);
    if (cache.isNull())
        return;
    w.drawImage(event->rect().topLeft(), cache, event->rect());
}

void CDiagram::PaintAxes(QPainter& w, const PixelRect& plot, bool inverted) const
{
    const QColor background = Inverted(style->background, inverted);
    const QColor grid = Inverted(style->grid, inverted);
    const QColor text = Inverted(style->text, inverted);
    const QFontMetrics fm(font);
    w.setFont(font);
    w.fillRect(QRect(QPoint(0, 0), size()), background);

    const QPen gridPen(grid, linewidth);
    w.setPen(gridPen);
    w.drawLine(plot.left, plot.top, plot.right, plot.top);
    w.drawLine(plot.right, plot.top, plot.right, plot.bottom);
    w.drawLine(plot.right, plot.bottom, plot.left, plot.bottom);
    w.drawLine(plot.left, plot.bottom, plot.left, plot.top);

    const int yb = YToPixel(plot, range[YMIN]);
    const int yt = YToPixel(plot, range[YMAX]);
    const int xl = XToPixel(plot, range[XMIN]);
    const int xr = XToPixel(plot, range[XMAX]);
    const int th = fm.height();

    std::lock_guard<std::mutex> guard(lock);
    // A small diagram has less room than its tick labels need: every grid
    // line is drawn, but a label that would overlap one already drawn is left
    // out. The outer labels go first, so the axis always shows its ends.
    std::vector<QRect> labels;
    auto place = [&](const QRect& box, const QString& label) {
        if (label.isEmpty())
            return;
        const QRect room = box.adjusted(-fm.horizontalAdvance(QLatin1Char(' ')) / 2, 0,
                                        fm.horizontalAdvance(QLatin1Char(' ')) / 2, 0);
        for (const QRect& r : labels)
            if (r.intersects(room))
                return;
        labels.push_back(box);
        DrawTextAt(w, fm, box.left(), box.top(), label);
    };
    auto outerFirst = [](size_t n) {
        std::vector<size_t> order;
        if (n > 0)
            order.push_back(0);
        if (n > 1)
            order.push_back(n - 1);
        for (size_t i = 1; i + 1 < n; ++i)
            order.push_back(i);
        return order;
    };
    w.setPen(gridPen);
    for (const DiagramTick& t : xticks) {
        const int x = XToPixel(plot, t.value);
        w.drawLine(x, yb, x, yt);
    }
    w.setPen(text);
    for (size_t i : outerFirst(xticks.size())) {
        const int x = XToPixel(plot, xticks[i].value);
        const QString label = QString::fromStdString(xticks[i].label);
        const int tw = fm.horizontalAdvance(label);
        // The outer labels stay inside the plot's width.
        const int lx = i == 0 ? x : (i + 1 == xticks.size() ? x - tw : x - tw / 2);
        place(QRect(lx, yb, tw, th), label);
    }
    w.setPen(text);
    DrawTextAt(w, fm, plot.right - fm.horizontalAdvance(xcaption), yb - th, xcaption);

    w.setPen(gridPen);
    for (const DiagramTick& t : yticks) {
        const int y = YToPixel(plot, t.value);
        w.drawLine(xl, y, xr, y);
    }
    w.setPen(text);
    for (size_t i : outerFirst(yticks.size())) {
        const int y = YToPixel(plot, yticks[i].value);
        const QString label = QString::fromStdString(yticks[i].label);
        const int top = i == 0 ? y - th : (i + 1 == yticks.size() ? y : y - th / 2);
        const int tw = fm.horizontalAdvance(label);
        place(QRect(xl - 1 - tw, top, tw, th), label);
    }
    w.setPen(text);
    DrawTextAt(w, fm, xl, plot.top, ycaption);
    DrawTextAt(w, fm, plot.right - fm.horizontalAdvance(title), plot.top, title);
}

void CDiagram::PaintCursors(QPainter& w, const PixelRect& plot, bool inverted) const
{
    const QColor text = Inverted(style->text, inverted);
    const QFontMetrics fm(font);
    w.setFont(font);
    const int yb = YToPixel(plot, range[YMIN]);
    const int yt = YToPixel(plot, range[YMAX]);
    const int xl = XToPixel(plot, range[XMIN]);
    const int xr = XToPixel(plot, range[XMAX]);
    const int th = fm.height();
    w.setPen(QPen(text, 2 * linewidth));
    for (const auto& c : xcursors) {
        const int x = XToPixel(plot, c.value);
        w.drawLine(x, yb, x, yt);
        const QString name = QString::fromStdString(c.name);
        DrawTextAt(w, fm, x - fm.horizontalAdvance(name) / 2, yb, name);
    }
    for (const auto& c : ycursors) {
        const int y = YToPixel(plot, c.value);
        w.drawLine(xl, y, xr, y);
        const QString name = QString::fromStdString(c.name);
        DrawTextAt(w, fm, xl - 1 - fm.horizontalAdvance(name), y - th / 2, name);
    }
}

void CDiagram::PaintGraphs(QPainter& w, const PixelRect& plot, bool inverted) const
{
    if (plot.Width() < 1 || plot.Height() < 1)
        return;
    const QColor background = Inverted(style->background, inverted);
    const QColor text = Inverted(style->text, inverted);
    const QFontMetrics fm(font);
    w.setFont(font);
    const int th = fm.height();
    const bool marks = hasFocus() && !selection.empty();

    for (int gi = 0; gi < GetGraphCount(); ++gi) {
        const DiagramGraph& g = graphs[gi].second;
        if (!g.visible || g.points.empty())
            continue;
        const int s = g.handlesize;
        const int n = static_cast<int>(g.points.size());
        auto handle = [&](int k, const PixelPoint& px) {
            if (s < 1)
                return;
            w.fillRect(px.x - s / 2, px.y - s / 2, s, s, g.color);
            if (marks && IsSelected(gi, k)) {
                const int m = s / 2;
                w.fillRect(px.x - m / 2, px.y - m / 2, m, m, background);
            }
        };
        auto label = [&](int k, const PixelPoint& px) {
            const DiagramPoint& p = g.points[k];
            if (!(p.flags & DiagramPoint::LabelBits))
                return;
            w.setPen(text);
            DrawTextAt(w, fm, px.x - s, px.y - s - th, QString::fromStdString(PointLabel(p, k, g.name)));
        };

        if (g.linewidth < 1) {
            if (s < 1)
                continue;
            for (int k = 0; k < n; ++k) {
                const DiagramPoint& p = g.points[k];
                PixelPoint px;
                if (!InRange(p) || ToPixel(plot, p, px, false) != 0)
                    continue;
                if (p.flags & DiagramPoint::Handle)
                    handle(k, px);
                label(k, px);
            }
            continue;
        }

        const QPen linePen(g.linecolor, g.linewidth);
        if (s < 1) {
            // The line follows the points inside the range and runs on to the
            // first point outside it (and back in from a single one); after
            // two or more points outside it resumes at the next inside point
            // without a segment to it. Points without a pixel break the line.
            QPolygon run;
            auto flush = [&] {
                if (run.size() >= 2) {
                    w.setPen(linePen);
                    w.drawPolyline(run);
                }
                run.clear();
            };
            PixelPoint prev;
            bool havePrev = false;
            int outside = 0;
            for (int k = 0; k < n; ++k) {
                const DiagramPoint& p = g.points[k];
                PixelPoint px;
                const int st = ToPixel(plot, p, px, false);
                if (st == -2) {
                    flush();
                    havePrev = false;
                    outside = 0;
                    continue;
                }
                if (k == 0)
                    label(k, px);
                bool segment;
                if (st == 0) {
                    segment = havePrev && outside <= 1;
                    outside = 0;
                } else {
                    ++outside;
                    segment = havePrev && outside == 1;
                }
                if (segment && (p.flags & DiagramPoint::Segment)) {
                    if (run.isEmpty())
                        run << QPoint(prev.x, prev.y);
                    run << QPoint(px.x, px.y);
                } else {
                    flush();
                }
                prev = px;
                havePrev = true;
            }
            flush();
            continue;
        }

        // Line with handles: the first point clamped onto the range gets its
        // handle only when it needed no clamping.
        PixelPoint first;
        const int st0 = ToPixel(plot, g.points[0], first, true);
        if (st0 == 0 && first.x >= 0)
            handle(0, first);
        if (st0 >= 0)
            label(0, first);
        PixelPoint prev;
        bool havePrev = false;
        for (int k = 0; k < n; ++k) {
            const DiagramPoint& p = g.points[k];
            PixelPoint px;
            const int st = ToPixel(plot, p, px, false);
            if (st == -2) {
                havePrev = false;
                continue;
            }
            if (k > 0 && havePrev && (p.flags & DiagramPoint::Segment)) {
                w.setPen(linePen);
                w.drawLine(prev.x, prev.y, px.x, px.y);
            }
            if (st == 0 && px.x >= 0)
                handle(k, px);
            if (k > 0)
                label(k, px);
            prev = px;
            havePrev = true;
        }
    }
}

QImage CDiagram::RenderPrintImage() const
{
    const QSize sz = size();
    if (sz.isEmpty())
        return QImage();
    QImage image(sz, QImage::Format_RGB32);
    QPainter w(&image);
    const PixelRect pr = ComputePlotRect(sz);
    PaintAxes(w, pr, true);
    PaintGraphs(w, pr, true);
    return image;
}

bool CDiagram::ExecutePrintDialog(QPrinter& printer)
{
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
}

void CDiagram::Print(int x, int y, int cx, int cy)
{
    const QSize sz = size();
    if (sz.isEmpty() || cx <= 0 || cy <= 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (!ExecutePrintDialog(printer))
        return;
    QPainter w;
    if (!w.begin(&printer))
        return;
    // Page positions are in 1/600 inch; the picture is drawn at the control's
    // size and scaled into the rectangle, so it stays vector graphics.
    const double k = printer.resolution() / 600.0;
    w.translate(x * k, y * k);
    w.scale(cx * k / sz.width(), cy * k / sz.height());
    w.setClipRect(QRect(QPoint(0, 0), sz));
    const PixelRect pr = ComputePlotRect(sz);
    PaintAxes(w, pr, true);
    PaintGraphs(w, pr, true);
    w.end();
}

// ---- Interaction -----------------------------------------------------------

namespace {

uint32_t KeyFlags(Qt::KeyboardModifiers m, Qt::MouseButtons b)
{
    uint32_t f = 0;
    if (m & Qt::ShiftModifier)
        f |= CDiagram::K_SHIFT;
    if (m & Qt::ControlModifier)
        f |= CDiagram::K_CTRL;
    if (m & Qt::AltModifier)
        f |= CDiagram::K_ALT;
    if (b & Qt::LeftButton)
        f |= CDiagram::K_MOUSELEFT;
    if (b & Qt::RightButton)
        f |= CDiagram::K_MOUSERIGHT;
    return f;
}

// Takes the mouse events of the control while a rubber band is dragged: the
// band has its own loop, as a tracker does, and the release that ends it is
// not seen by the control.
class BandFilter : public QObject {
public:
    BandFilter(QRubberBand& band, QEventLoop& loop, QPoint start)
        : band_(band), loop_(loop), start_(start), current_(start)
    {
    }
    QRect rect;
    bool released = false;
    QPoint releasePos;

    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove:
            current_ = static_cast<QMouseEvent*>(e)->position().toPoint();
            band_.setGeometry(Normalised());
            return true;
        case QEvent::MouseButtonRelease:
            current_ = static_cast<QMouseEvent*>(e)->position().toPoint();
            rect = Normalised();
            released = true;
            releasePos = current_;
            loop_.quit();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                loop_.quit();
            return true;
        case QEvent::Hide:
        case QEvent::FocusOut:
            // The press can no longer end here: the band ends as cancelled.
            loop_.quit();
            return false;
        default:
            return false;
        }
    }

private:
    QRect Normalised() const
    {
        const int l = std::min(start_.x(), current_.x());
        const int t = std::min(start_.y(), current_.y());
        return QRect(l, t, std::abs(current_.x() - start_.x()), std::abs(current_.y() - start_.y()));
    }
    QRubberBand& band_;
    QEventLoop& loop_;
    QPoint start_;
    QPoint current_;
};

} // namespace

void CDiagram::mousePressEvent(QMouseEvent* event)
{
    const uint32_t f = KeyFlags(event->modifiers(), event->buttons());
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        LeftDown(p, f);
    else if (event->button() == Qt::RightButton)
        RightDown(p, f);
}

void CDiagram::mouseReleaseEvent(QMouseEvent* event)
{
    const uint32_t f = KeyFlags(event->modifiers(), event->buttons());
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        LeftUp(p, f);
    else if (event->button() == Qt::RightButton)
        RightUp(p, f);
}

void CDiagram::mouseMoveEvent(QMouseEvent* event)
{
    MouseMove(event->position().toPoint(), KeyFlags(event->modifiers(), event->buttons()));
}

void CDiagram::keyPressEvent(QKeyEvent* event)
{
    if (!Key(event->key(), KeyFlags(event->modifiers(), Qt::NoButton)))
        QWidget::keyPressEvent(event);
}

void CDiagram::PressBookkeeping(QPoint p)
{
    downpos = p;
    downpt = DiagramPoint(PixelToX(plot, p.x()), PixelToY(plot, p.y()));
    grabbed = downpt;
    std::copy(range, range + 4, dragrange);
    bandreleased = false;
}

bool CDiagram::ValidActive() const
{
    if (active < 0 || active >= static_cast<int>(selection.size()))
        return false;
    return ValidPoint(selection[active]);
}

bool CDiagram::ValidPoint(QPoint gp) const
{
    // The owner may shorten a graph's points while they are selected.
    return gp.x() >= 0 && gp.x() < GetGraphCount() && gp.y() >= 0 &&
           gp.y() < static_cast<int>(graphs[gp.x()].second.points.size());
}

void CDiagram::Mode(int m)
{
    if (WhenMode)
        WhenMode(m);
}

void CDiagram::EndBandPress(QPoint p, uint32_t keyflags)
{
    // The band took the release of this press: end the press here, so the
    // next press of the button is not ignored.
    if (!bandreleased)
        return;
    bandreleased = false;
    if (buttons.load() == 1) {
        LeftUp(p, keyflags & ~K_MOUSELEFT);
    } else if (buttons.load() == 0) {
        mode = 0;
        if (oneshot) {
            reqmode = 0;
            Mode(0);
        }
    }
}

void CDiagram::LeftDown(QPoint p, uint32_t keyflags)
{
    int expected = 0;
    if (!buttons.compare_exchange_strong(expected, 1))
        return;
    setFocus(Qt::MouseFocusReason);
    PressBookkeeping(p);
    if (keyflags & K_SHIFT) {
        oneshot = true;
        if (keyflags & K_MOUSELEFT) {
            if (SelectPointAt(p, keyflags)) {
                reqmode = 3;
                Mode(3);
                InvalidateCache();
                return;
            }
            reqmode = 2;
            Mode(2);
        } else {
            reqmode = 0;
            Mode(0);
        }
    } else if (keyflags & K_CTRL) {
        oneshot = true;
        reqmode = (keyflags & K_MOUSELEFT) ? 4 : 0;
        Mode(reqmode);
    } else if (keyflags & K_ALT) {
        oneshot = true;
        reqmode = (keyflags & K_MOUSELEFT) ? 3 : 0;
        Mode(reqmode);
        InvalidateCache();
    } else if (!SelectPointAt(p, keyflags)) {
        active = -1;
        selection.clear();
        InvalidateCache();
    }
    mode = reqmode;
    if (oneshot)
        reqmode = 0;
    switch (mode) {
    case 0:
        if (editpoints) {
            SelectPointAt(p, keyflags);
            InvalidateCache();
        }
        break;
    case 3:
        if (!SelectPointAt(p, keyflags)) {
            SelectInRect(p);
            InvalidateCache();
        }
        break;
    case 4:
        if (zoomenabled)
            ZoomRect(p);
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        if (showcursors)
            SetCursorAt(p);
        break;
    default:
        break;
    }
    grabbed = ValidActive() ? graphs[selection[active].x()].second.points[selection[active].y()] : downpt;
    EndBandPress(bandpos, keyflags);
}

void CDiagram::LeftUp(QPoint, uint32_t keyflags)
{
    int expected = 1;
    if (!buttons.compare_exchange_strong(expected, 0))
        return;
    mode = 0;
    if (oneshot) {
        reqmode = 0;
        Mode(0);
    }
    if (ValidActive() && IsEditable() && WhenRelease) {
        const QPoint gp = selection[active];
        WhenRelease(gp.x(), gp.y(), grabbed, keyflags);
    }
    if (cursormoved) {
        cursormoved = false;
        if (WhenCursor)
            WhenCursor();
    }
}

void CDiagram::RightDown(QPoint p, uint32_t keyflags)
{
    int expected = 0;
    if (!buttons.compare_exchange_strong(expected, 2))
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    PressBookkeeping(p);
    if (keyflags & K_SHIFT) {
        SelectInRect(p);
        InvalidateCache();
        if (bandreleased) {
            // A Shift band that selected nothing ends its press without a menu.
            bandreleased = false;
            buttons = 0;
            mode = 0;
        }
        return;
    }
    if (keyflags & K_CTRL) {
        oneshot = true;
        reqmode = (keyflags & K_MOUSERIGHT) ? 1 : 0;
        Mode(reqmode);
    } else if (!SelectPointAt(p, keyflags)) {
        selection.clear();
        active = -1;
        if (SelectInRect(p)) {
            InvalidateCache();
        } else {
            // A plain click: the band saw the release, the menu opens now.
            bandreleased = false;
            RightUp(p, keyflags);
        }
    }
    mode = buttons.load() == 2 ? reqmode : 0;
    if (oneshot)
        reqmode = 0;
    if (mode >= 6 && mode <= 9 && showcursors)
        SetCursorAt(p);
}

void CDiagram::RightUp(QPoint p, uint32_t keyflags)
{
    int expected = 2;
    if (!buttons.compare_exchange_strong(expected, 0))
        return;
    mode = 0;
    if (oneshot) {
        reqmode = 0;
        Mode(0);
    }
    ContextMenu(&p, keyflags);
}

void CDiagram::MouseMove(QPoint p, uint32_t keyflags)
{
    switch (mode) {
    case 0: {
        if (!(keyflags & K_MOUSELEFT) || !editpoints || !IsEditable() || !ValidActive())
            return;
        const QPoint ga = selection[active];
        const float x = PixelToX(plot, p.x());
        const float y = PixelToY(plot, p.y());
        DiagramGraph& g = graphs[ga.x()].second;
        const DiagramPoint a0 = g.points[ga.y()];
        if (g.movex)
            g.points[ga.y()].x = x;
        if (g.movey)
            g.points[ga.y()].y = y;
        if (WhenDrag)
            WhenDrag(ga.x(), ga.y(), a0, keyflags);
        // The owner may have changed the point, or the graphs, in its callback.
        if (!ValidPoint(ga)) {
            InvalidateCache();
            return;
        }
        const DiagramPoint a = graphs[ga.x()].second.points[ga.y()];
        const float dx = a.x - a0.x;
        const float dy = a.y - a0.y;
        const std::vector<QPoint> others = selection;
        for (const QPoint gb : others) {
            if (gb == ga || !ValidPoint(gb))
                continue;
            DiagramGraph& h = graphs[gb.x()].second;
            DiagramPoint& b = h.points[gb.y()];
            const DiagramPoint b0 = b;
            if (keyflags & K_CTRL) {
                if (h.movex)
                    b.x = a.x;
                if (h.movey)
                    b.y = a.y;
            } else {
                if (h.movex)
                    b.x += dx;
                if (h.movey)
                    b.y += dy;
            }
            if (WhenDrag)
                WhenDrag(gb.x(), gb.y(), b0, keyflags);
        }
        InvalidateCache();
        break;
    }
    case 1: {
        // The full width of the control zooms by 1000; leftwards zooms out.
        const float factor = std::pow(10.0f, static_cast<float>(p.x() - downpos.x()) * 3 / std::max(1, width()));
        ZoomAround(dragrange, downpt.x, downpt.y, factor);
        break;
    }
    case 2:
        ScrollRange(dragrange, static_cast<float>(p.x() - downpos.x()) / std::max(1, width()),
                    static_cast<float>(p.y() - downpos.y()) / std::max(1, height()));
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        if (showcursors)
            SetCursorAt(p);
        break;
    default:
        break;
    }
}

bool CDiagram::Key(int key, uint32_t keyflags)
{
    if (!(keyflags & K_CTRL) || (keyflags & (K_SHIFT | K_ALT)))
        return false;
    int m;
    switch (key) {
    case Qt::Key_Left:
        m = 6;
        break;
    case Qt::Key_Right:
        m = 7;
        break;
    case Qt::Key_Down:
        m = 8;
        break;
    case Qt::Key_Up:
        m = 9;
        break;
    default:
        return false;
    }
    reqmode = m;
    oneshot = true;
    Mode(m);
    return true;
}

void CDiagram::LostFocus()
{
    if (tracking)
        return;
    if (ValidActive() && IsEditable() && WhenRelease) {
        const QPoint gp = selection[active];
        WhenRelease(gp.x(), gp.y(), grabbed, 0);
    }
    selection.clear();
    active = -1;
    InvalidateCache();
}

bool CDiagram::SelectPointAt(QPoint p, uint32_t keyflags)
{
    int hitGraph = -1;
    int hitPoint = -1;
    for (int gi = GetGraphCount() - 1; gi >= 0 && hitGraph < 0; --gi) {
        const DiagramGraph& g = graphs[gi].second;
        if (!g.handles || !g.visible)
            continue;
        const int tolerance = std::max(g.handlesize, 4) / 2;
        for (int k = static_cast<int>(g.points.size()) - 1; k >= 0; --k) {
            const DiagramPoint& pt = g.points[k];
            if (pt.flags & DiagramPoint::Fixed)
                continue;
            PixelPoint px;
            if (ToPixel(plot, pt, px, false) != 0)
                continue;
            if (std::abs(px.x - p.x()) <= tolerance && std::abs(px.y - p.y()) <= tolerance) {
                hitGraph = gi;
                hitPoint = k;
                break;
            }
        }
    }
    if (hitGraph < 0) {
        active = -1;
        return false;
    }
    const QPoint gp(hitGraph, hitPoint);
    const auto it = std::find(selection.begin(), selection.end(), gp);
    if (it == selection.end()) {
        if (!(keyflags & K_SHIFT))
            selection.clear();
        selection.push_back(gp);
        active = static_cast<int>(selection.size()) - 1;
    } else if (keyflags & K_SHIFT) {
        selection.erase(it);
        active = -1;
    } else {
        active = static_cast<int>(it - selection.begin());
    }
    InvalidateCache();
    return true;
}

QRect CDiagram::TrackRect(QPoint p)
{
    // Only a shown control gets the release that ends the band; called on a
    // hidden one (by code) the band would wait for ever.
    if (!isVisible())
        return QRect();
    QRubberBand band(QRubberBand::Rectangle, this);
    band.setGeometry(QRect(p, QSize()));
    band.show();
    QEventLoop loop;
    BandFilter filter(band, loop, p);
    installEventFilter(&filter);
    loop.exec();
    removeEventFilter(&filter);
    if (filter.released) {
        bandreleased = true;
        bandpos = filter.releasePos;
    }
    return filter.released ? filter.rect : QRect();
}

bool CDiagram::SelectInRect(QPoint p)
{
    tracking = true;
    const QRect r = TrackRect(p);
    tracking = false;
    if (r.width() < 2 && r.height() < 2)
        return false;
    for (int gi = 0; gi < GetGraphCount(); ++gi) {
        const DiagramGraph& g = graphs[gi].second;
        if (!g.handles || !g.visible)
            continue;
        for (int k = 0; k < static_cast<int>(g.points.size()); ++k) {
            const DiagramPoint& pt = g.points[k];
            PixelPoint px;
            if ((pt.flags & DiagramPoint::Fixed) || ToPixel(plot, pt, px, false) == -2)
                continue;
            // Left and top included, right and bottom excluded.
            if (px.x >= r.left() && px.x < r.left() + r.width() && px.y >= r.top() && px.y < r.top() + r.height()) {
                const QPoint gp(gi, k);
                if (std::find(selection.begin(), selection.end(), gp) == selection.end())
                    selection.push_back(gp);
            }
        }
    }
    buttons = 0;
    return true;
}

void CDiagram::ZoomRect(QPoint p)
{
    tracking = true;
    const QRect r = TrackRect(p);
    tracking = false;
    if (r.isNull() && !bandreleased)
        return;
    const float x0 = PixelToX(plot, r.left());
    const float x1 = PixelToX(plot, r.left() + r.width());
    const float ytop = PixelToY(plot, r.top());
    const float ybottom = PixelToY(plot, r.top() + r.height());
    float out[4];
    if (!RectRange(x0, x1, ytop, ybottom, out))
        return;
    SetRange(out, false);
    buttons = 0;
    update();
}

void CDiagram::SetCursorAt(QPoint p)
{
    switch (mode) {
    case 6:
        xcursors[0].value = PixelToX(plot, p.x());
        break;
    case 7:
        xcursors[1].value = PixelToX(plot, p.x());
        break;
    case 8:
        ycursors[0].value = PixelToY(plot, p.y());
        break;
    case 9:
        ycursors[1].value = PixelToY(plot, p.y());
        break;
    default:
        break;
    }
    if (mode >= 6 && mode <= 9)
        cursormoved = true;
    InvalidateCache();
}

// ---- Context menu and dialogs ----------------------------------------------

int CDiagram::ExecContextMenu(QMenu& menu, QPoint global)
{
    const QAction* chosen = menu.exec(global);
    return chosen ? chosen->data().toInt() : -1;
}

void CDiagram::ContextMenu(const QPoint* p, uint32_t)
{
    const QPoint c = p ? *p : QPoint(width() / 2, height() / 2);
    QMenu menu(this);
    auto add = [&menu](const char* text, int code) { menu.addAction(QString::fromLatin1(text))->setData(code); };
    if (zoomenabled) {
        add("Zoom  IN x2.0", MENU_ZOOMIN);
        add("Zoom OUT x2.0", MENU_ZOOMOUT);
    }
    if (showcursors)
        add("Zoom INTO Cursors", MENU_CURSORS);
    add("Zoom DEFAULT", MENU_DEFAULT);
    add("Use as default Scale", MENU_USEDEFAULT);
    if (graphmenu)
        add("Graph Settings", MENU_GRAPHS);
    add("Axes Settings", MENU_AXES);
    if (graphmenu)
        add("Clear Graphs", MENU_CLEAR);
    add("Print Graphs", MENU_PRINT);
    const int code = ExecContextMenu(menu, p ? mapToGlobal(c) : QCursor::pos());
    if (code < 0)
        return;
    // The entry runs once the menu and the press that opened it are over: a
    // dialog or a print job must not run inside the menu's own loop.
    QMetaObject::invokeMethod(
        this, [this, code, c] { RunMenuCode(code, c); }, Qt::QueuedConnection);
}

void CDiagram::RunMenuCode(int code, QPoint c)
{
    switch (code) {
    case MENU_ZOOMIN:
    case MENU_ZOOMOUT: {
        const float r[4] = {range[0], range[1], range[2], range[3]};
        ZoomAround(r, PixelToX(plot, c.x()), PixelToY(plot, c.y()), code == MENU_ZOOMIN ? 2.0f : 0.5f);
        break;
    }
    case MENU_CURSORS: {
        const float r[4] = {xcursors[0].value, xcursors[1].value, ycursors[0].value, ycursors[1].value};
        SetRange(r, false);
        break;
    }
    case MENU_DEFAULT: {
        const float r[4] = {defrange[0], defrange[1], defrange[2], defrange[3]};
        SetRange(r, false);
        break;
    }
    case MENU_USEDEFAULT: {
        const float r[4] = {range[0], range[1], range[2], range[3]};
        SetRange(r, true);
        break;
    }
    case MENU_GRAPHS:
        EditGraphs();
        break;
    case MENU_AXES:
        EditAxes();
        break;
    case MENU_CLEAR:
        ClearGraphs(true);
        break;
    case MENU_PRINT:
        PrintGraphs();
        break;
    default:
        break;
    }
    InvalidateCache();
}

void CDiagram::StyleChanged(const Style* changed)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<CDiagram*>(w); d && d->style == changed)
            d->InvalidateCache();
}

void CDiagram::EditAxes()
{
    AxesDlgC dlg(this);
    dlg.Fill(*this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Applied in this order; a refused range at the end leaves the rest applied.
    SetLogX(dlg.XAxeScale->checkedId() == 1);
    SetLogY(dlg.YAxeScale->checkedId() == 1);
    xtickcount = dlg.XMarkRes->value();
    ytickcount = dlg.YMarkRes->value();
    const float r[4] = {dlg.Value(dlg.XMin), dlg.Value(dlg.XMax), dlg.Value(dlg.YMax), dlg.Value(dlg.YMin)};
    linewidth = dlg.LineSize->value();
    if (dlg.TextSize->value() > 0)
        font.setPixelSize(dlg.TextSize->value());
    else
        font = QWidget::font();
    style->background = dlg.back->GetColor();
    style->grid = dlg.line->GetColor();
    style->text = dlg.text->GetColor();
    StyleChanged(style);
    if (SetRange(r, dlg.sizedef->isChecked()) != 0) {
        // The tick counts changed even when the range stays.
        RebuildTicks();
    }
    Layout();
    InvalidateCache();
}

void CDiagram::EditGraphs()
{
    DiagramDlgC dlg(this);
    dlg.Fill(*this);
    dlg.print->setVisible(printenabled);
    connect(dlg.print, &QPushButton::clicked, this, [this] { PrintGraphs(); });
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Rows are matched to graphs by id, so the removals below do not shift them.
    std::vector<int> removed;
    for (int row = 0; row < dlg.Set->rowCount(); ++row) {
        const DiagramDlgC::Row values = dlg.GetRow(row);
        DiagramGraph* g = GetGraph(values.id);
        if (!g)
            continue;
        g->visible = values.visible;
        g->linecolor = values.linecolor;
        g->linewidth = values.linewidth;
        g->color = values.color;
        g->handlesize = values.handlesize;
        g->name = values.name;
        if (values.remove)
            removed.push_back(values.id);
    }
    for (int id : removed)
        RemoveGraph(id, false);
    InvalidateCache();
}
