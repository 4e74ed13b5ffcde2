#include "controls/CTimeDiagram2.h"

#include "foundation/GuiThread.h"

#include <QLine>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// ---- TimeChannel -------------------------------------------------------------

int TimeChannel::HeightOf(int value) const
{
    const std::int64_t span = std::int64_t(maxValue) - minValue;
    if (span == 0)
        return 0;
    return static_cast<int>((std::int64_t(value) - minValue) * plotHeight / span);
}

void TimeChannel::Add(int value)
{
    const size_t keep = static_cast<size_t>(std::max({history, plotWidth, 0}));
    if (points.size() > keep)
        points.resize(keep);
    points.push_front({value, HeightOf(value)});
}

void TimeChannel::SetPlotSize(int w, int h)
{
    plotWidth = w;
    if (h == plotHeight)
        return;
    plotHeight = h;
    for (Point& p : points)
        p.height = HeightOf(p.value);
}

// ---- CTimeDiagram2 -------------------------------------------------------------

CTimeDiagram2::CTimeDiagram2(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CTimeDiagram2::~CTimeDiagram2()
{
    // A sampling callback left behind would run on a dead control.
    StopTimer();
}

int CTimeDiagram2::SetChannelCount(int n)
{
    if (configured)
        return -1;
    if (n < 1)
        return -2;
    SyncLayout();
    channels.assign(static_cast<size_t>(n), TimeChannel{});
    for (TimeChannel& c : channels) {
        c.mode = defaultMode;
        c.SetPlotSize(plotWidth, plotHeight);
    }
    latest.assign(static_cast<size_t>(n), 0);
    if (timeMode == 1)
        StartTimer();
    else
        StopTimer();
    configured = true;
    dirty = true;
    update();
    return 0;
}

const TimeChannel* CTimeDiagram2::GetChannel(int channel)
{
    SyncLayout();
    if (channel < 0 || channel >= GetChannelCount())
        return nullptr;
    return &channels[static_cast<size_t>(channel)];
}

int CTimeDiagram2::SetValue(int channel, int value)
{
    if (!configured)
        return -1;
    if (channel < 0 || channel >= GetChannelCount())
        return -2;
    if (timeMode == 1) {
        latest[static_cast<size_t>(channel)] = value;
        return 0;
    }
    SyncLayout();
    channels[static_cast<size_t>(channel)].Add(value);
    dirty = true;
    update();
    return 0;
}

int CTimeDiagram2::SetChannel(int channel, QColor colour, int lineWidth, int min, int max)
{
    if (channel < 0 || channel >= GetChannelCount())
        return -1;
    if (min == max)
        return -2;
    TimeChannel& c = channels[static_cast<size_t>(channel)];
    c.color = colour;
    c.lineWidth = lineWidth;
    c.minValue = min;
    c.maxValue = max;
    c.history = 1000;
    // Stored points keep their heights until the plot height changes, as the
    // scale of values already drawn is not re-read.
    dirty = true;
    update();
    return 0;
}

int CTimeDiagram2::GetChannelRange(int channel, int& min, int& max) const
{
    if (channel < 0 || channel >= GetChannelCount())
        return -1;
    const TimeChannel* c = &channels[static_cast<size_t>(channel)];
    min = c->minValue;
    max = c->maxValue;
    return 0;
}

int CTimeDiagram2::SetMode(int mode)
{
    defaultMode = mode;
    for (TimeChannel& c : channels)
        c.mode = mode;
    dirty = true;
    update();
    return 0;
}

int CTimeDiagram2::SetTimeMode(int mode)
{
    if (mode != 0 && mode != 1)
        return -1;
    timeMode = mode;
    if (mode == 1)
        StartTimer();
    else
        StopTimer();
    return 0;
}

int CTimeDiagram2::SetTimerMs(int period)
{
    const std::int64_t ms = std::llabs(std::int64_t(period));
    if (ms < 100)
        return -1;
    if (ms > 10000)
        return -2;
    periodMs = -static_cast<int>(ms);
    if (timeMode == 1)
        StartTimer();
    return 0;
}

void CTimeDiagram2::StartTimer()
{
    // periodMs < 0: a repeating callback; a new one under the same id
    // replaces the running one.
    SetTimeCallback(
        periodMs, [this] { Tick(); }, &timerRunning);
    timerRunning = true;
}

void CTimeDiagram2::StopTimer()
{
    if (!timerRunning)
        return;
    KillTimeCallback(&timerRunning);
    timerRunning = false;
}

void CTimeDiagram2::Tick()
{
    SyncLayout();
    for (size_t i = 0; i < channels.size(); ++i) {
        channels[i].Add(latest[i]);
        // A period without news records the channel's minimum.
        latest[i] = channels[i].minValue;
    }
    dirty = true;
    update();
}

void CTimeDiagram2::resizeEvent(QResizeEvent*)
{
    SyncLayout();
}

void CTimeDiagram2::SyncLayout()
{
    if (laidOut == size())
        return;
    laidOut = size();
    plotWidth = std::max(0, width() - 4);
    plotHeight = PlotHeightFor(height());
    for (TimeChannel& c : channels)
        c.SetPlotSize(plotWidth, plotHeight);
    dirty = true;
}

void CTimeDiagram2::DrawChannel(QPainter& p, const TimeChannel& c, bool smooth)
{
    const int n = std::min(static_cast<int>(c.points.size()), c.plotWidth);
    if (n <= 1)
        return;
    const int x0 = c.plotWidth - n;
    // Smoothed lines sit on pixel centres so that a one-pixel line covers
    // exactly one column or row.
    const qreal o = smooth ? 0.5 : 0.0;
    QPen pen(c.color, c.lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    auto y = [&](const TimeChannel::Point& pt) { return qreal(c.plotHeight - pt.height); };
    if (c.mode == 0) {
        QVector<QLineF> lines;
        lines.reserve(n);
        for (int i = 0; i < n; ++i) {
            const TimeChannel::Point& pt = c.points[static_cast<size_t>(n - 1 - i)];
            lines.append(QLineF(x0 + i + o, y(pt), x0 + i + o, c.plotHeight));
        }
        p.drawLines(lines);
    } else if (c.mode == 1) {
        QPolygonF line;
        line.reserve(n);
        for (int i = 0; i < n; ++i)
            line << QPointF(x0 + i + o, y(c.points[static_cast<size_t>(n - 1 - i)]) + o);
        p.drawPolyline(line);
    } else {
        QVector<QLineF> dots;
        dots.reserve(n);
        for (int i = 0; i < n; ++i) {
            const qreal yy = y(c.points[static_cast<size_t>(i)]);
            dots.append(QLineF(x0 + i + o, yy + o, x0 + i + 1 + o, yy + 1 + o));
        }
        p.drawLines(dots);
    }
}

void CTimeDiagram2::DrawChannels(QPainter& p) const
{
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    for (const TimeChannel& c : channels)
        DrawChannel(p, c, smooth);
}

void CTimeDiagram2::Render()
{
    const QSize s = size();
    if (background.size() != s) {
        // White, shaded towards the lower right: the light falls from the
        // upper left quarter.
        background = QImage(s, QImage::Format_ARGB32_Premultiplied);
        background.fill(Qt::white);
        QPainter bp(&background);
        QRadialGradient g(QPointF(s.width() / 4.0, s.height() / 4.0), std::max(1, s.width()));
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 100));
        g.setSpread(QGradient::PadSpread);
        bp.fillRect(background.rect(), g);
    }
    image = background.copy();
    if (ChannelsInImage() && !image.isNull()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        DrawChannels(p);
    }
    dirty = false;
}

void CTimeDiagram2::paintEvent(QPaintEvent*)
{
    SyncLayout();
    if (dirty || image.size() != size())
        Render();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(2, 2, image);
    if (!ChannelsInImage()) {
        p.translate(2, 2);
        DrawChannels(p);
    }
}
