#include "deviceview/ui/RackCtrl.h"

#include "deviceview/RackGeometry.h"
#include "deviceview/ui/MetreDrawing.h"

#include <QPainter>

#include <GL/gl.h>

#include <pugixml.hpp>

namespace {

const QColor Grey(128, 128, 128);
const QColor LightGrey(192, 192, 192);
const QColor Tyre(240, 240, 240);

} // namespace

RackCtrl::RackCtrl(int units, QWidget* parent) : CaptionedCtrl(-1, parent), unitCount(units)
{
    depth = static_cast<float>(RackGeometry::Depth);
    movable = true;
    selectable = true;
    resizable = false;
    SetSelected(false);
    RegisterCommonProperties();
    setAttribute(Qt::WA_NoSystemBackground);
}

int RackCtrl::CastorOutlineWidth(const QRect& square)
{
    return square.height() >= 15 ? 3 : 1;
}

void RackCtrl::paintEvent(QPaintEvent*)
{
    using namespace RackGeometry;
    QPainter p(this);
    const int cx = width();
    const int cy = height();
    const int h = RectToPixels(0, 0, CastorHeight, CastorHeight).height();
    p.fillRect(QRect(0, 0, cx - 1, cy - h), Grey);
    p.fillRect(RectToPixels(OpeningLeft, OpeningTop, OpeningRight, UnitsHeight(unitCount) + OpeningTop), Qt::black);
    DrawRail(p, LeftRailX, OpeningTop, unitCount);
    DrawRail(p, RightRailX, OpeningTop, unitCount);
    DrawCastor(p, QRect(0, cy - h, h, h));
    DrawCastor(p, QRect(cx - h, cy - h, h, h));
}

void RackCtrl::DrawRail(QPainter& p, double x, double y, int units) const
{
    using namespace RackGeometry;
    p.fillRect(RectToPixels(x, y, x + RailWidth, y + UnitsHeight(units)), LightGrey);
    const double holeLeft = x + (RailWidth - HoleDiameter) / 2;
    for (int u = 0; u < units; ++u) {
        const double t = HoleTop(y, u);
        DrawEllipseM(p, holeLeft, t, holeLeft + HoleDiameter, t + HoleDiameter, Qt::black, 0, QColor());
        DrawEllipseM(p, holeLeft, t + HolePitch, holeLeft + HoleDiameter, t + HolePitch + HoleDiameter, Qt::black, 0,
                     QColor());
    }
}

void RackCtrl::DrawCastor(QPainter& p, const QRect& q) const
{
    const QRectF m = RectToMetres(q);
    const double L = m.left(), T = m.top(), R = m.right(), B = m.bottom();
    const int w = CastorOutlineWidth(q);
    DrawEllipseM(p, L + 0.015, T + 0.03, R - 0.015, B, Tyre, w, Qt::black);
    DrawEllipseM(p, L + 0.03, T + 0.045, R - 0.03, B - 0.015, Tyre, w, Qt::black);
    const double forkBottom = T + 0.7 * (B - T);
    DrawPolygonM(p, {{L, T}, {R - 0.04, T}, {R - 0.04, forkBottom}, {R - 0.06, forkBottom}}, LightGrey, 0, QColor());
}

void PaintBox3D(const LogicalRect& r, float depth, unsigned frontTexture)
{
    const RackGeometry::Box3D b = RackGeometry::BoxOf(r, depth);
    struct Face {
        GLfloat rgb[3];
        GLfloat v[4][3];
    };
    const Face faces[6] = {
        {{1, 0, 0}, {{b.x1, b.y1, b.z1}, {b.x2, b.y1, b.z1}, {b.x2, b.y2, b.z1}, {b.x1, b.y2, b.z1}}},
        {{0, 1, 0}, {{b.x1, b.y1, b.z2}, {b.x2, b.y1, b.z2}, {b.x2, b.y2, b.z2}, {b.x1, b.y2, b.z2}}},
        {{0, 0, 1}, {{b.x1, b.y1, b.z1}, {b.x1, b.y1, b.z2}, {b.x1, b.y2, b.z2}, {b.x1, b.y2, b.z1}}},
        {{1, 1, 0}, {{b.x2, b.y1, b.z1}, {b.x2, b.y1, b.z2}, {b.x2, b.y2, b.z2}, {b.x2, b.y2, b.z1}}},
        {{1, 0, 1}, {{b.x1, b.y2, b.z1}, {b.x2, b.y2, b.z1}, {b.x2, b.y2, b.z2}, {b.x1, b.y2, b.z2}}},
        {{0, 1, 1}, {{b.x1, b.y1, b.z1}, {b.x2, b.y1, b.z1}, {b.x2, b.y1, b.z2}, {b.x1, b.y1, b.z2}}},
    };
    for (const Face& f : faces) {
        glColor3f(f.rgb[0], f.rgb[1], f.rgb[2]);
        if (&f == &faces[0] && frontTexture != 0) {
            // The picture alone, whatever the current colour.
            glEnable(GL_TEXTURE_2D);
            glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glBindTexture(GL_TEXTURE_2D, frontTexture);
            glBegin(GL_POLYGON);
            glTexCoord2f(0, 0);
            glVertex3f(b.x1, b.y1, b.z1);
            glTexCoord2f(0, 1);
            glVertex3f(b.x1, b.y2, b.z1);
            glTexCoord2f(1, 1);
            glVertex3f(b.x2, b.y2, b.z1);
            glTexCoord2f(1, 0);
            glVertex3f(b.x2, b.y1, b.z1);
            glEnd();
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        glBegin(GL_POLYGON);
        for (const auto& v : f.v)
            glVertex3f(v[0], v[1], v[2]);
        glEnd();
    }
}

void RackCtrl::Paint3D()
{
    PaintBox3D(logicalRect, depth);
}

std::string RackCtrl::ToXml() const
{
    const std::string units = std::to_string(unitCount);
    std::string c;
    c += DCtrlXml::TextElement("UnitCount", units) + "\n";
    // Written and read back, so a stored rack keeps its name; a rack without
    // one writes no element, as readers that know no rack names expect.
    if (!name.isEmpty())
        c += DCtrlXml::TextElement("Name", name.toStdString()) + "\n";
    c += XmlBody();
    const std::string element = DCtrlXml::Element(GetTypeKeyword(), c);
    // The unit count also as the start tag's attribute: the view reads it
    // from there before the rack is made.
    return "<RackCtrl UnitCount=\"" + units + "\"" + element.substr(std::string("<RackCtrl").size());
}

int RackCtrl::LoadXml(const pugi::xml_node& element)
{
    const int n = DCtrl::LoadXml(element);
    devId = -1;
    return n;
}

int RackCtrl::LoadOwnTag(const pugi::xml_node& child)
{
    if (std::string_view(child.name()) == "Name") {
        if (const char* t = child.text().get(); t && *t)
            SetName(QString::fromUtf8(t));
        return 0;
    }
    return -1;
}
