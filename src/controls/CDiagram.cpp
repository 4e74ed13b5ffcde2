#include "controls/CDiagram.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPolygon>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>

#include <algorithm>
#include <climits>
#include <mutex>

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

const CDiagram::Style& CDiagram::StyleDefault()
{
    static const Style style = [] {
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
    for (size_t i = 0; i < xticks.size(); ++i) {
        const int x = XToPixel(plot, xticks[i].value);
        w.setPen(gridPen);
        w.drawLine(x, yb, x, yt);
        const QString label = QString::fromStdString(xticks[i].label);
        const int tw = fm.horizontalAdvance(label);
        // The outer labels stay inside the plot's width.
        const int lx = i == 0 ? x : (i + 1 == xticks.size() ? x - tw : x - tw / 2);
        w.setPen(text);
        DrawTextAt(w, fm, lx, yb, label);
    }
    w.setPen(text);
    DrawTextAt(w, fm, plot.right - fm.horizontalAdvance(xcaption), yb - th, xcaption);

    for (size_t i = 0; i < yticks.size(); ++i) {
        const int y = YToPixel(plot, yticks[i].value);
        w.setPen(gridPen);
        w.drawLine(xl, y, xr, y);
        const QString label = QString::fromStdString(yticks[i].label);
        const int top = i == 0 ? y - th : (i + 1 == yticks.size() ? y : y - th / 2);
        w.setPen(text);
        DrawTextAt(w, fm, xl - 1 - fm.horizontalAdvance(label), top, label);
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
