#include "controls/CBeamCtrl2View.h"

#include "foundation/GuiThread.h"
#include "foundation/NumberText.h"
#include "foundation/ui/DrawRectOutline.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

using namespace BeamSoundField;

namespace {

QFont SansFont(int pixelHeight)
{
    QFont f("Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelHeight);
    return f;
}

std::string Printf(const char* format, double a, double b, double c)
{
    return NumberText::Format(format, {a, b, c});
}

// Plot coordinates of the area plot (before the 20 px shift).
int PlotX(double u, int range, int pw)
{
    if (u < 0)
        return 0;
    if (u >= range)
        return pw - 1;
    return ToPixel(u / range * pw);
}

// The smallest step of 1, 2 or 5 times a power of ten that keeps labels at
// least `minPixels` apart on an axis of `extent` units over `pixels`.
double ScaleStep(double extent, int pixels, int minPixels)
{
    if (!(extent > 0) || pixels <= 0)
        return 0;
    const double perUnit = pixels / extent;
    for (double decade = 0.01; decade < 1e6; decade *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (m * decade * perUnit >= minPixels)
                return m * decade;
    return 0;
}

// Text readable on every colour of the map: white over a dark rim.
void DrawOutlinedText(QPainter& p, const QRect& r, int flags, const QString& text)
{
    p.setPen(Qt::black);
    for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        p.drawText(r.translated(d), flags, text);
    p.setPen(Qt::white);
    p.drawText(r, flags, text);
}

QString ScaleLabel(double v)
{
    return QString::fromStdString(NumberText::Fixed(v, std::fabs(v - std::round(v)) < 1e-6 ? 0 : 1));
}

int PlotY(double v, int ph)
{
    if (!(v <= 120.0))
        return 0;
    if (v <= 60.0)
        return ph - 1;
    return ToPixel((ph - 1) - (v - 60.0) / 60.0 * ph);
}

} // namespace

CBeamCtrl2View::CBeamCtrl2View(QWidget* parent) : QWidget(parent)
{
    const unsigned hw = std::thread::hardware_concurrency();
    mapThreads = static_cast<int>(std::clamp(hw, 1u, 8u));
    readout = new QLabel(this);
    readout->setTextFormat(Qt::PlainText);
    readout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // 100 px high from 40 px above the top: its line sits in the 20 px top bar.
    readout->setGeometry(10, -40, 1100, 100);
    readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(true);
    ResetCursors();
}

CBeamCtrl2View::~CBeamCtrl2View()
{
    KillTimeCallback(this);
}

void CBeamCtrl2View::SetLengthUnitQuery(std::function<bool()> q)
{
    isFeet = q;
    SetFeetUnitQuery(std::move(q));
}

float CBeamCtrl2View::ToMetresRounded(float length) const
{
    if (!Feet())
        return length;
    return static_cast<float>(RoundViaInt(FeetToMeters(length)));
}

double CBeamCtrl2View::InUnit(double metres) const
{
    return Feet() ? MetersToFeet(metres) : metres;
}

int CBeamCtrl2View::SetViewWidth(float length)
{
    viewWidth = ToMetresRounded(length);
    ResetCursors();
    return 0;
}

int CBeamCtrl2View::SetViewDepth(float length)
{
    viewDepth = ToMetresRounded(length);
    ResetCursors();
    return 0;
}

int CBeamCtrl2View::SetArea(int i, float x1, float y1, float x2, float y2)
{
    return SetAreaMetres(i, ToMetresRounded(x1), ToMetresRounded(y1), ToMetresRounded(x2), ToMetresRounded(y2));
}

int CBeamCtrl2View::SetAreaMetres(int i, float x1, float y1, float x2, float y2)
{
    if (i < 0 || i >= static_cast<int>(areas.size()))
        return -1;
    BeamListeningArea& a = areas[static_cast<std::size_t>(i)];
    a.x1 = x1;
    a.y1 = y1;
    a.x2 = x2;
    a.y2 = y2;
    return 0;
}

int CBeamCtrl2View::SelectArea(int i, const char* newTitle)
{
    // Below -1 would later index the list from the wrong end.
    if (i >= static_cast<int>(areas.size()) || i < -1)
        return -1;
    if (newTitle)
        title = newTitle;
    selectedArea = i;
    return 0;
}

bool CBeamCtrl2View::IsCursorSet(int which) const
{
    return (which == 0 ? cursor1X : cursor2X) >= 0;
}

void CBeamCtrl2View::SetTextColor(const QColor& colour)
{
    QPalette pal = readout->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, colour);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    readout->setPalette(pal);
}

void CBeamCtrl2View::ResetCursors()
{
    cursor1X = -1;
    cursor2X = -1;
    mouseText.clear();
    cursor1Text.clear();
    cursor2Text.clear();
    readoutText.clear();
}

void CBeamCtrl2View::JoinReadouts()
{
    readoutText.clear();
    for (const std::string* t : {&mouseText, &cursor1Text, &cursor2Text}) {
        if (t->empty())
            continue;
        if (!readoutText.empty())
            readoutText += "  ";
        readoutText += *t;
    }
    readout->setText(QString::fromStdString(readoutText));
}

std::string CBeamCtrl2View::CursorText(int which, float mx, float my, float level) const
{
    return Printf(which == 0 ? "Cursor1 [%.2f : %.2f]=%.2fdB" : "Cursor2 [%.2f : %.2f]=%.2fdB", InUnit(mx), InUnit(my),
                  level);
}

std::vector<BeamArray> CBeamCtrl2View::Snapshot()
{
    std::vector<BeamArray> list;
    for (int i = 0; i < GetArrayCount(); ++i)
        if (const BeamArray* a = GetArray(i))
            list.push_back(*a);
    return list;
}

QSize CBeamCtrl2View::MapSize() const
{
    return QSize(std::max(0, width() - marginLeft - marginRight), std::max(0, height() - marginTop - marginBottom));
}

BeamLevelMap CBeamCtrl2View::Probe()
{
    BeamLevelMap m;
    const QSize s = MapSize();
    m.Setup(Snapshot(), viewWidth, viewDepth, s.width(), s.height());
    return m;
}

void CBeamCtrl2View::RefreshCursors()
{
    if (!IsCursorSet(0) && !IsCursorSet(1))
        return;
    const BeamLevelMap probe = Probe();
    if (IsCursorSet(0))
        cursor1Text = CursorText(0, cursor1PosX, cursor1PosY, probe.CursorLevel(cursor1X, cursor1Y));
    if (IsCursorSet(1))
        cursor2Text = CursorText(1, cursor2PosX, cursor2PosY, probe.CursorLevel(cursor2X, cursor2Y));
    JoinReadouts();
}

void CBeamCtrl2View::OnUpdated()
{
    recompute = true;
    SetTimeCallback(
        100,
        [this] {
            ++repaintRequests;
            update();
        },
        this);
}

void CBeamCtrl2View::resizeEvent(QResizeEvent* event)
{
    // Rendering a hidden widget sends it a resize each time, with no old size:
    // only a map of another size is recomputed.
    const QSize ms = MapSize();
    if (ms.width() != map.Width() || ms.height() != map.Height())
        recompute = true;
    QWidget::resizeEvent(event);
}

void CBeamCtrl2View::ComputeAreaPlot(int w, int h)
{
    if (w <= 0 || h <= 0) {
        areaImage = QImage();
        return;
    }
    areaImage = QImage(w, h, QImage::Format_ARGB32);
    areaImage.fill(Qt::black);
    QPainter p(&areaImage);
    const int pw = w - 40;
    const int ph = h - 40;
    const bool selected = selectedArea >= 0 && selectedArea < static_cast<int>(areas.size());
    const BeamListeningArea* area = selected ? &areas[static_cast<std::size_t>(selectedArea)] : nullptr;
    const double d = area ? area->Length() : 0.0;
    const int range = DistanceRange(selected, d);
    const QColor grey(128, 128, 128);
    p.setFont(SansFont(10));
    if (area && pw > 0 && ph > 0) {
        for (int level = 120; level >= 60; level -= 10) {
            const int y = PlotY(level, ph) + 20;
            p.setPen(QPen(grey, 1));
            p.drawLine(20, y, 20 + pw - 1, y);
            p.setPen(Qt::white);
            p.drawText(QRect(0, y - 10, 19, 20), Qt::AlignRight | Qt::AlignVCenter, QString::number(level));
        }
        for (int m = 0; m <= range; m += 5) {
            const int x = PlotX(m, range, pw) + 20;
            p.setPen(QPen(grey, 1));
            p.drawLine(x, 20, x, 20 + ph - 1);
            p.setPen(Qt::white);
            const QString label =
                Feet() ? QString::fromStdString(NumberText::Fixed(MetersToFeet(m), 1)) : QString::number(m);
            p.drawText(QRect(x - 30, h - 19, 60, 14), Qt::AlignHCenter | Qt::AlignTop, label);
        }
    }
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(20, 20), QPoint(w - 21, h - 21)).adjusted(0, 0, -1, -1));
    if (area && range != 0 && pw > 0 && ph > 0) {
        const auto curve = map.AreaCurve(*area, range, pw);
        if (curve.size() > 1) {
            QPolygon line;
            for (const auto& pt : curve)
                line << QPoint(PlotX(pt.distance, range, pw) + 20, PlotY(pt.level, ph) + 20);
            p.setPen(QPen(QColor(0, 128, 0), 4));
            p.drawPolyline(line);
        }
    }
    p.setFont(SansFont(12));
    p.setPen(Qt::white);
    p.drawText(QPoint(20, 2 + QFontMetrics(p.font()).ascent()), QString::fromStdString(title));
}

void CBeamCtrl2View::DrawElements(QPainter& p, int i) const
{
    const BeamArray& a = map.Arrays()[static_cast<std::size_t>(i)];
    const BeamArrayPixels& px = map.Placement(i);
    const int n = a.elementCount;
    if (n <= 0)
        return;
    // At least three pixels an element and six wide, up from the array's
    // lower end: a short array on a large section still shows where it
    // hangs and how many elements it has.
    const double pitch = std::max(static_cast<double>(px.lengthPix) / n, 3.0);
    const double width = std::max(px.symbolPix, 6);
    p.save();
    p.translate(px.refPixX, px.refPixY);
    p.rotate(a.angle * 180.0 / std::numbers::pi);
    p.translate(-px.refPixX, -px.refPixY);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < n; ++k) {
        // Element 0 at the lower end; neighbours in two shades.
        p.setBrush(k % 2 ? QColor(150, 150, 150) : QColor(245, 245, 245));
        p.drawRect(QRectF(px.pixX - width, px.pixY - (k + 1) * pitch, width, pitch));
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(px.pixX - width, px.pixY - n * pitch, width, n * pitch));
    p.restore();
}

void CBeamCtrl2View::DrawScales(QPainter& p, int mapW, int mapH) const
{
    if (mapW <= 0 || mapH <= 0)
        return;
    const double unitW = InUnit(viewWidth), unitH = InUnit(viewDepth);
    const double stepX = ScaleStep(unitW, mapW, 48), stepY = ScaleStep(unitH, mapH, 24);
    const QString unit = Feet() ? "ft" : "m";
    p.setFont(SansFont(10));
    const QPen tick(Qt::white, 1);
    // Distance along the bottom edge.
    p.setPen(tick);
    p.drawLine(0, mapH - 1, mapW - 1, mapH - 1);
    for (double v = stepX; stepX > 0 && v < unitW - stepX / 4; v += stepX) {
        const int x = ToPixel(v / unitW * mapW);
        p.setPen(tick);
        p.drawLine(x, mapH - 1, x, mapH - 7);
        DrawOutlinedText(p, QRect(x - 30, mapH - 21, 60, 13), Qt::AlignHCenter | Qt::AlignBottom, ScaleLabel(v));
    }
    // Height along the left edge.
    p.setPen(tick);
    p.drawLine(0, 0, 0, mapH - 1);
    for (double v = stepY; stepY > 0 && v < unitH - stepY / 4; v += stepY) {
        const int y = mapH - 1 - ToPixel(v / unitH * mapH);
        p.setPen(tick);
        p.drawLine(0, y, 6, y);
        DrawOutlinedText(p, QRect(9, y - 7, 40, 14), Qt::AlignLeft | Qt::AlignVCenter, ScaleLabel(v));
    }
    DrawOutlinedText(p, QRect(mapW - 44, mapH - 21, 40, 13), Qt::AlignRight | Qt::AlignBottom, unit);
}

void CBeamCtrl2View::paintEvent(QPaintEvent*)
{
    const int cx = width();
    const int cy = height();
    const QSize ms = MapSize();
    if (recompute || ms.width() != map.Width() || ms.height() != map.Height()) {
        recompute = false;
        map.Setup(Snapshot(), viewWidth, viewDepth, ms.width(), ms.height());
        map.ComputeRows(mapThreads);
        ++mapComputations;
        mapImage = map.Width() > 0 && map.Height() > 0
                       ? QImage(reinterpret_cast<const uchar*>(map.Pixels().data()), map.Width(), map.Height(),
                                map.Width() * 4, QImage::Format_ARGB32)
                             .copy()
                       : QImage();
        ComputeAreaPlot(ms.width(), marginBottom);
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!mapImage.isNull())
        p.drawImage(marginLeft, marginTop, mapImage);
    if (!areaImage.isNull())
        p.drawImage(marginLeft, cy - marginBottom, areaImage);

    const int mapH = map.Height();
    const float mppX = map.MetresPerPixelX();
    const float mppY = map.MetresPerPixelY();
    const double pxPerM = mppX > 0 ? 1.0 / mppX : 0.0;
    const double pyPerM = mppY > 0 ? 1.0 / mppY : 0.0;
    p.save();
    p.translate(marginLeft, marginTop);
    for (std::size_t i = 0; i < map.Arrays().size(); ++i) {
        if (!map.Arrays()[i].enabled)
            continue;
        const BeamArrayPixels& a = map.Placement(static_cast<int>(i));
        DrawRectOutline(p, a.pixX - a.symbolPix, a.pixY - a.lengthPix, a.pixX, a.pixY, a.refPixX, a.refPixY,
                        map.Arrays()[i].angle, Qt::white);
        DrawElements(p, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < areas.size(); ++i) {
        BeamListeningArea& a = areas[i];
        a.px1 = ToPixel(a.x1 * pxPerM);
        a.py1 = mapH - ToPixel(a.y1 * pyPerM);
        a.px2 = ToPixel(a.x2 * pxPerM);
        a.py2 = mapH - ToPixel(a.y2 * pyPerM);
        p.setPen(QPen(i == 1 ? QColor(0, 0, 128) : QColor(Qt::white), 2));
        p.drawLine(a.px1, a.py1, a.px2, a.py2);
    }
    DrawScales(p, map.Width(), mapH);
    p.restore();

    p.fillRect(0, 0, cx, 20, QColor(0, 0, 255));
    if (!note.empty() && ms.height() > 40) {
        p.setFont(SansFont(12));
        DrawOutlinedText(p, QRect(marginLeft, marginTop + 22, ms.width() - 8, 16), Qt::AlignRight | Qt::AlignTop,
                         QString::fromStdString(note));
    }

    auto cross = [&](int x, int y, const QColor& colour) {
        for (const auto& [c, wdt] : {std::pair{QColor(Qt::black), 3}, std::pair{colour, 1}}) {
            p.setPen(QPen(c, wdt));
            p.drawLine(x - 10, y, x + 10, y);
            p.drawLine(x, y - 10, x, y + 10);
        }
    };
    // x = 0 counts as set but is not drawn.
    if (cursor1X > 0)
        cross(cursor1X + marginLeft, cursor1Y + marginTop, Qt::white);
    if (cursor2X > 0)
        cross(cursor2X + marginLeft, cursor2Y + marginTop, QColor(0, 255, 0));

    markerText.clear();
    if (markerX != NoMarker) {
        double px = 0, py = 0;
        const bool selected = selectedArea >= 0 && selectedArea < static_cast<int>(areas.size());
        if (selected && markerX >= 20) {
            const BeamListeningArea& a = areas[static_cast<std::size_t>(selectedArea)];
            const int range = DistanceRange(true, a.Length());
            // A view 40 px wide or less has no plot to follow.
            const double frac = cx - 40 > 0 ? std::min(1.0, double(markerX - 20) / double(cx - 40)) : 0.0;
            const double beta = std::atan2(a.y2 - a.y1, a.x2 - a.x1);
            px = a.x1 + frac * range * std::cos(beta);
            py = a.y1 + frac * range * std::sin(beta);
        }
        markerText = QString::fromStdString(NumberText::Format("Pos=[%.2f : %.2f]", {InUnit(px), InUnit(py)}));
        p.setFont(SansFont(12));
        p.setPen(Qt::white);
        p.drawText(QPoint(400, cy - marginBottom + 2 + QFontMetrics(p.font()).ascent()), markerText);
        if (markerX > 20 && markerX < cx - 20) {
            p.setPen(QPen(QColor(255, 255, 0), 1));
            p.drawLine(markerX, cy - 21, markerX, cy - marginBottom + 20);
            const int mx = ToPixel(px * pxPerM) + marginLeft;
            const int my = mapH - ToPixel(py * pyPerM) + marginTop;
            p.fillRect(mx - 5, my - 5, 10, 10, QColor(255, 20, 20));
            p.fillRect(mx - 4, my - 4, 8, 8, Qt::white);
        }
    }
}

void CBeamCtrl2View::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const int which = event->button() == Qt::LeftButton ? 0 : event->button() == Qt::RightButton ? 1 : -1;
    if (which < 0)
        return;
    const QSize ms = MapSize();
    const int x = event->position().toPoint().x() - marginLeft;
    const int y = event->position().toPoint().y() - marginTop;
    if (x < 0 || y < 0 || x >= ms.width() || y >= ms.height())
        return;
    const BeamLevelMap probe = Probe();
    float mx, my;
    probe.MetresAt(x, y, mx, my);
    const float level = probe.LevelAt(x, y);
    if (which == 0) {
        cursor1X = x;
        cursor1Y = y;
        cursor1PosX = mx;
        cursor1PosY = my;
        cursor1Text = CursorText(0, mx, my, level);
    } else {
        cursor2X = x;
        cursor2Y = y;
        cursor2PosX = mx;
        cursor2PosY = my;
        cursor2Text = CursorText(1, mx, my, level);
    }
    JoinReadouts();
    update();
}

void CBeamCtrl2View::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QSize ms = MapSize();
    const QPoint pos = event->position().toPoint();
    const int x = pos.x() - marginLeft;
    const int y = pos.y() - marginTop;
    if (x >= 0 && y >= 0 && x < ms.width() && y < ms.height()) {
        const BeamLevelMap probe = Probe();
        float mx, my;
        probe.MetresAt(x, y, mx, my);
        mouseText = Printf("Mouse [%.2f : %.2f]=%.2fdB", InUnit(mx), InUnit(my), probe.LevelAt(x, y));
        JoinReadouts();
        update();
    }
    const int cy = height();
    if (x >= 0 && x < ms.width() && pos.y() >= cy - marginBottom && pos.y() <= cy - 1) {
        markerX = pos.x();
        markerY = pos.y() - (cy - marginBottom);
        update();
    } else {
        // Cleared without a repaint: the marker goes at the next one.
        markerX = NoMarker;
        markerY = NoMarker;
    }
}
