#include "deviceview/ui/MyImg2.h"

#include "foundation/ui/DrawnImageList.h"
#include "platform/ProgramDir.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <iterator>
#include <vector>

namespace {

const char* const kNames[] = {
#define MYIMG2_NAME(name) #name,
    MYIMG2_LIST(MYIMG2_NAME)
#undef MYIMG2_NAME
};

const QColor kGreen(40, 140, 60), kRed(190, 40, 40), kOrange(220, 130, 20), kGrey(90, 90, 100),
    kBlue(40, 90, 170), kTeal(20, 130, 140), kYellow(230, 190, 30);

void Speaker(QPainter& p, const QColor& c)
{
    p.setPen(IconStroke(c.darker(150), 5));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(14, 38), QPointF(32, 38), QPointF(54, 18), QPointF(54, 82), QPointF(32, 62),
                             QPointF(14, 62)}));
}

void Magnifier(QPainter& p, int digit)
{
    p.setPen(IconStroke(kTeal.darker(130), 8));
    p.setBrush(QColor(220, 240, 245));
    p.drawEllipse(QRectF(8, 8, 60, 60));
    p.setPen(IconStroke(kTeal.darker(150), 14));
    p.drawLine(QPointF(62, 62), QPointF(90, 90));
    IconDigit(p, digit, QRectF(30, 22, 16, 32), QColor(30, 30, 30));
}

// A round-cornered button face; back: only a coloured rim around a grey face.
void ButtonFace(QPainter& p, const QColor& face, const QColor& rim, bool raised)
{
    p.setPen(IconStroke(rim, 8));
    QLinearGradient g(0, 0, 0, 100);
    g.setColorAt(0, raised ? face.lighter(135) : face.darker(110));
    g.setColorAt(1, raised ? face.darker(115) : face.lighter(120));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(8, 8, 84, 84), 18, 18);
}

void DrawImage(QPainter& p, int i)
{
    using I = MyImg2;
    const QColor grey(200, 200, 205);
    switch (i) {
    case I::ADD:
        p.setPen(IconStroke(kGreen.darker(120), 16));
        p.drawLine(QPointF(50, 14), QPointF(50, 86));
        p.drawLine(QPointF(14, 50), QPointF(86, 50));
        break;
    case I::import_system:
        p.setPen(IconStroke(kGrey, 6));
        p.setBrush(QColor(235, 235, 240));
        p.drawRect(QRectF(10, 40, 80, 50));
        p.setPen(IconStroke(kGreen.darker(120), 10));
        p.drawLine(QPointF(50, 6), QPointF(50, 64));
        p.drawPolyline(QPolygonF({QPointF(32, 46), QPointF(50, 66), QPointF(68, 46)}));
        break;
    case I::collapsed:
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        p.drawPolygon(QPolygonF({QPointF(30, 14), QPointF(76, 50), QPointF(30, 86)}));
        break;
    case I::expanded:
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        p.drawPolygon(QPolygonF({QPointF(14, 30), QPointF(86, 30), QPointF(50, 76)}));
        break;
    case I::unmute:
        Speaker(p, kGreen);
        p.setPen(IconStroke(kGreen.darker(130), 6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(44, 26, 36, 48), -60 * 16, 120 * 16);
        p.drawArc(QRectF(40, 12, 54, 76), -60 * 16, 120 * 16);
        break;
    case I::mute:
        Speaker(p, kRed);
        p.setPen(IconStroke(kRed.darker(130), 8));
        p.drawLine(QPointF(64, 34), QPointF(90, 66));
        p.drawLine(QPointF(90, 34), QPointF(64, 66));
        break;
    case I::off:
    case I::on: {
        QRadialGradient g(QPointF(40, 40), 50);
        const QColor c = i == I::on ? kGreen : QColor(120, 120, 120);
        g.setColorAt(0, c.lighter(170));
        g.setColorAt(1, c);
        p.setPen(IconStroke(c.darker(150), 4));
        p.setBrush(g);
        p.drawEllipse(QRectF(12, 12, 76, 76));
        break;
    }
    case I::signal:
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawEllipse(QRectF(40, 40, 20, 20));
        p.setBrush(Qt::NoBrush);
        p.setPen(IconStroke(kOrange, 7));
        for (int k = 1; k <= 2; ++k) {
            const QRectF ring(50 - 18 * k - 4, 50 - 18 * k - 4, 36 * k + 8, 36 * k + 8);
            p.drawArc(ring, -45 * 16, 90 * 16);
            p.drawArc(ring, 135 * 16, 90 * 16);
        }
        break;
    case I::Size1:
    case I::Size2:
    case I::Size3:
    case I::Size4:
        Magnifier(p, i - I::Size1 + 1);
        break;
    // The list holds Size6 before Size5; each shows its own number.
    case I::Size5:
        Magnifier(p, 5);
        break;
    case I::Size6:
        Magnifier(p, 6);
        break;
    case I::windows:
        p.setPen(IconStroke(kBlue.darker(130), 5));
        p.setBrush(QColor(235, 240, 250));
        p.drawRect(QRectF(6, 20, 60, 50));
        p.drawRect(QRectF(34, 36, 60, 50));
        p.setBrush(kBlue);
        p.drawRect(QRectF(34, 36, 60, 10));
        break;
    case I::dummy:
    case I::null:
        break;
    case I::Rack:
        p.setPen(IconStroke(QColor(40, 40, 40), 5));
        p.setBrush(QColor(70, 70, 75));
        p.drawRect(QRectF(14, 6, 72, 88));
        p.setBrush(QColor(150, 150, 155));
        for (int k = 0; k < 4; ++k)
            p.drawRect(QRectF(22, 14 + 20 * k, 56, 12));
        break;
    case I::amp:
        p.setPen(IconStroke(QColor(40, 40, 40), 5));
        p.setBrush(QColor(90, 90, 100));
        p.drawRoundedRect(QRectF(6, 30, 88, 40), 6, 6);
        p.setBrush(kGreen);
        p.drawEllipse(QRectF(16, 44, 12, 12));
        p.setBrush(QColor(200, 200, 205));
        p.drawEllipse(QRectF(62, 38, 24, 24));
        break;
    case I::GB:
    case I::B:
        ButtonFace(p, grey, QColor(110, 110, 115), true);
        break;
    case I::GBh:
    case I::Bh:
        ButtonFace(p, grey.lighter(112), kBlue.lighter(130), true);
        break;
    case I::GBd:
    case I::Bd:
        ButtonFace(p, QColor(228, 228, 228), QColor(180, 180, 180), true);
        break;
    case I::GB_yellowback:
        ButtonFace(p, grey, kYellow, true);
        break;
    case I::GB_yellow:
        ButtonFace(p, kYellow, kYellow.darker(140), false);
        break;
    case I::GB_greenback:
        ButtonFace(p, grey, kGreen, true);
        break;
    case I::GB_green:
        ButtonFace(p, kGreen.lighter(130), kGreen.darker(140), false);
        break;
    case I::GB_redback:
        ButtonFace(p, grey, kRed, true);
        break;
    case I::GB_red:
        ButtonFace(p, kRed.lighter(130), kRed.darker(140), false);
        break;
    case I::GB_blueback:
        ButtonFace(p, grey, kBlue, true);
        break;
    case I::GB_blue:
        ButtonFace(p, kBlue.lighter(140), kBlue.darker(140), false);
        break;
    case I::B_1:
    case I::B_2:
    case I::B_3:
    case I::B_4: {
        const int n = i == I::B_1 ? 1 : i == I::B_2 ? 2 : i == I::B_3 ? 3 : 4;
        ButtonFace(p, grey, QColor(110, 110, 115), true);
        IconDigit(p, n, QRectF(42, 28, 16, 44), QColor(30, 30, 30));
        break;
    }
    case I::BOp:
        ButtonFace(p, kOrange.lighter(120), kOrange.darker(140), false);
        break;
    case I::Bp:
        ButtonFace(p, grey.darker(115), QColor(90, 90, 95), false);
        break;
    default:
        break;
    }
}

// Toolbar pictures are 24 pixels square; buttons and the rest 16.
int SizeOf(int i)
{
    return i <= MyImg2::amp ? 24 : 16;
}

QImage Draw(int i)
{
    const int size = SizeOf(i);
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    DrawImage(p, i);
    return img;
}

DrawnImageList& List()
{
    static DrawnImageList list(std::vector<const char*>(std::begin(kNames), std::end(kNames)), Draw,
                               [] { return GetProgramDir() / "Grafik" / MyImg2::SubFolder; });
    return list;
}

} // namespace

const char* MyImg2::Name(int index)
{
    return List().Name(index);
}

int MyImg2::Find(std::string_view name)
{
    return List().Find(name);
}

QImage MyImg2::Get(int index)
{
    return List().Get(index);
}

QImage MyImg2::Get(std::string_view name)
{
    return Get(Find(name));
}

QImage MyImg2::Drawn(int index)
{
    return List().Drawn(index);
}

int MyImg2::LoadFolder(const std::filesystem::path& folder)
{
    return List().LoadFolder(folder);
}
