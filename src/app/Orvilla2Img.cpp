#include "app/Orvilla2Img.h"

#include "foundation/ui/DrawnImageList.h"
#include "platform/ProgramDir.h"

#include <QPainter>
#include <QPainterPath>

#include <iterator>
#include <cmath>

// Menus, tiles and the network view name these images by number.
static_assert(Orvilla2Img::devicon == 5 && Orvilla2Img::devtype == 11 && Orvilla2Img::remove == 15 &&
                  Orvilla2Img::reload == 16 && Orvilla2Img::invert == 17 && Orvilla2Img::open == 19 &&
                  Orvilla2Img::save == 20 && Orvilla2Img::info_24 == 59 && Orvilla2Img::reconnect == 91 &&
                  Orvilla2Img::disconnect == 92 && Orvilla2Img::firmware == 110 && Orvilla2Img::libover_24 == 115 &&
                  Orvilla2Img::pen_24 == 119 && Orvilla2Img::signal == 121 && Orvilla2Img::encoder == 128,
              "numbered images keep their index");

namespace {

const char* const kNames[] = {
#define ORVILLA2IMG_NAME(name) #name,
    ORVILLA2IMG_LIST(ORVILLA2IMG_NAME)
#undef ORVILLA2IMG_NAME
};

// The pictograms the images are made of; each is drawn on a 100 x 100 grid.
enum class Glyph {
    Logo,
    Tree,
    Device,
    Group,
    Folder,
    Disk,
    Cross,
    Reload,
    Swap,
    Broom,
    Document,
    Network,
    Meter,
    Sidebar,
    Speaker,
    SpeakerMute,
    Chip,
    Exit,
    List,
    Book,
    Pen,
    Gear,
    Lock,
    Info,
    Question,
    Warning,
    Check,
    Globe,
    Windows,
    Copy,
    Cut,
    Clipboard,
    Undo,
    Redo,
    Magnifier,
    Printer,
    Arrow,
    Link,
    Unlink,
    Amp,
    Mixer,
    Eq,
    Crossover,
    Limiter,
    Clock,
    Gain,
    Phase,
    Fir,
    Person,
    Factory,
    Waves,
    Knob,
    Star,
    Plug,
    Led,
    Layout
};

// A small sign in the lower right corner that tells related images apart.
enum class Badge { None, Digit, Down, Up, Plus, Magnifier, Cross, Check };

struct Recipe {
    Glyph glyph;
    QColor colour;
    int size = 24;
    Badge badge = Badge::None;
    int value = 0; // the digit of Badge::Digit; the direction of Glyph::Arrow (0 up, 1 right, 2 down, 3 left)
};

const QColor kBlue(40, 90, 170), kGreen(40, 140, 60), kRed(190, 40, 40), kOrange(220, 130, 20), kGrey(90, 90, 100),
    kYellow(215, 175, 30), kPurple(120, 60, 150), kTeal(20, 130, 140), kBrown(140, 90, 40);

int SizeOf(std::string_view name)
{
    if (name.size() > 3 && name.substr(name.size() - 3) == "_16")
        return 16;
    if (name.size() > 2 && name.substr(name.size() - 2) == "_S")
        return 16;
    if (name == "logo_32x32")
        return 32;
    return 24;
}

Recipe RecipeOf(int i)
{
    using I = Orvilla2Img;
    if (i >= I::LoadSys1 && i <= I::LoadSys8)
        return {Glyph::Folder, kYellow, 24, Badge::Digit, i - I::LoadSys1 + 1};
    if (i >= I::LoadSys1_24 && i <= I::LoadSys8_24)
        return {Glyph::Folder, kYellow, 24, Badge::Digit, i - I::LoadSys1_24 + 1};
    switch (i) {
    case I::logo_16x16:
    case I::logo_32x32:
        return {Glyph::Logo, kBlue};
    case I::interface_16:
    case I::interface_24:
        return {Glyph::Tree, kTeal};
    case I::device_16:
    case I::devicon:
        return {Glyph::Device, kGrey};
    case I::AddDev:
        return {Glyph::Device, kGrey, 24, Badge::Plus};
    case I::AddGroup:
        return {Glyph::Group, kBlue, 24, Badge::Plus};
    case I::group_16:
        return {Glyph::Group, kBlue};
    case I::LoadSys:
    case I::LoadSys_24:
        return {Glyph::Folder, kYellow, 24, Badge::Down};
    case I::StoreSys:
    case I::StoreSys_24:
    case I::StoreSys_S:
        return {Glyph::Disk, kBlue};
    case I::devtype:
        return {Glyph::Chip, kPurple, 24, Badge::Check};
    case I::remove:
        return {Glyph::Cross, kRed};
    case I::reload:
        return {Glyph::Reload, kGreen};
    case I::invert:
        return {Glyph::Swap, kBlue};
    case I::clearsys_24:
        return {Glyph::Broom, kBrown};
    case I::open:
        return {Glyph::Folder, kYellow};
    case I::save:
        return {Glyph::Disk, kBlue, 24, Badge::Down};
    case I::RFN:
        return {Glyph::Network, kTeal, 24, Badge::Down};
    case I::STN:
        return {Glyph::Network, kTeal, 24, Badge::Up};
    case I::NetScn:
    case I::NetScn_24:
        return {Glyph::Network, kTeal, 24, Badge::Magnifier};
    case I::mBridge:
        return {Glyph::Meter, kGreen};
    case I::sidebar:
        return {Glyph::Sidebar, kBlue};
    case I::Mute:
        return {Glyph::SpeakerMute, kRed};
    case I::DeMute:
        return {Glyph::Speaker, kGreen};
    case I::StoreDevParam:
        return {Glyph::Chip, kPurple, 24, Badge::Down};
    case I::exit_3:
    case I::exit_3_S:
        return {Glyph::Exit, kRed};
    case I::devlist_24:
        return {Glyph::List, kTeal};
    case I::devupdate_24:
        return {Glyph::Chip, kPurple, 24, Badge::Up};
    case I::libedit_24:
        return {Glyph::Book, kBrown, 24, Badge::Plus};
    case I::rename_24:
        return {Glyph::Pen, kOrange};
    case I::syssetting_24:
        return {Glyph::Gear, kGrey};
    case I::crypt_24:
        return {Glyph::Lock, kOrange};
    case I::help_24:
        return {Glyph::Question, kBlue};
    case I::language_24:
        return {Glyph::Globe, kTeal};
    case I::windows_24:
        return {Glyph::Windows, kBlue};
    case I::layout_24:
        return {Glyph::Layout, kBlue};
    case I::about_24:
    case I::info_24:
        return {Glyph::Info, kBlue};
    case I::new_file:
        return {Glyph::Document, kGrey, 24, Badge::Plus};
    case I::close_file:
        return {Glyph::Document, kGrey, 24, Badge::Cross};
    case I::copy:
        return {Glyph::Copy, kGrey};
    case I::cut:
        return {Glyph::Cut, kGrey};
    case I::paste:
        return {Glyph::Clipboard, kBrown};
    case I::erase:
        return {Glyph::Cross, kRed, 24, Badge::Cross};
    case I::undo:
        return {Glyph::Undo, kBlue};
    case I::redo:
        return {Glyph::Redo, kBlue};
    case I::find:
        return {Glyph::Magnifier, kGrey};
    case I::print:
        return {Glyph::Printer, kGrey};
    case I::zoom_in:
        return {Glyph::Magnifier, kBlue, 24, Badge::Plus};
    case I::zoom_out:
        return {Glyph::Magnifier, kBlue, 24, Badge::Cross};
    case I::zoom_fit:
        return {Glyph::Magnifier, kBlue, 24, Badge::Check};
    case I::zoom_tiny:
    case I::zoom_small:
    case I::zoom_normal:
    case I::zoom_large:
    case I::zoom_verylarge:
    case I::zoom_extreme:
        return {Glyph::Magnifier, kTeal, 24, Badge::Digit, i - I::zoom_tiny + 1};
    case I::import_16:
        return {Glyph::Document, kGrey, 24, Badge::Down};
    case I::export_16:
        return {Glyph::Document, kGrey, 24, Badge::Up};
    case I::up:
        return {Glyph::Arrow, kBlue, 24, Badge::None, 0};
    case I::right:
        return {Glyph::Arrow, kBlue, 24, Badge::None, 1};
    case I::down:
        return {Glyph::Arrow, kBlue, 24, Badge::None, 2};
    case I::left:
        return {Glyph::Arrow, kBlue, 24, Badge::None, 3};
    case I::ok:
    case I::check:
        return {Glyph::Check, kGreen};
    case I::cancel:
        return {Glyph::Cross, kGrey};
    case I::warning:
        return {Glyph::Warning, kOrange};
    case I::error:
        return {Glyph::Warning, kRed};
    case I::question:
        return {Glyph::Question, kBlue};
    case I::lock:
        return {Glyph::Lock, kGrey};
    case I::reconnect:
        return {Glyph::Link, kGreen};
    case I::disconnect:
        return {Glyph::Unlink, kRed};
    case I::online:
        return {Glyph::Led, kGreen};
    case I::offline:
        return {Glyph::Led, kGrey};
    case I::link:
        return {Glyph::Link, kBlue};
    case I::unlink:
        return {Glyph::Unlink, kBlue};
    case I::speaker:
    case I::speaker_24:
        return {Glyph::Speaker, kGrey};
    case I::amp:
    case I::amp_24:
        return {Glyph::Amp, kGrey};
    case I::mixer:
        return {Glyph::Mixer, kGrey};
    case I::meter:
        return {Glyph::Meter, kOrange};
    case I::eq:
        return {Glyph::Eq, kBlue};
    case I::crossover:
        return {Glyph::Crossover, kPurple};
    case I::limiter:
        return {Glyph::Limiter, kRed};
    case I::delay:
    case I::clock:
        return {Glyph::Clock, kGrey};
    case I::gain:
        return {Glyph::Gain, kGreen};
    case I::phase:
        return {Glyph::Phase, kPurple};
    case I::fir:
        return {Glyph::Fir, kTeal};
    case I::firmware:
        return {Glyph::Chip, kPurple, 24, Badge::Up};
    case I::chip:
        return {Glyph::Chip, kPurple};
    case I::network:
        return {Glyph::Network, kTeal};
    case I::ethernet:
        return {Glyph::Plug, kTeal};
    case I::serial:
        return {Glyph::Plug, kBrown};
    case I::libover_24:
        return {Glyph::Book, kBrown};
    case I::preset:
    case I::preset_24:
        return {Glyph::Document, kBlue, 24, Badge::Check};
    case I::user:
        return {Glyph::Person, kBlue};
    case I::pen_24:
        return {Glyph::Pen, kBlue};
    case I::manufacturer:
        return {Glyph::Factory, kGrey};
    case I::signal:
        return {Glyph::Waves, kOrange};
    case I::identify:
        return {Glyph::Device, kOrange, 24, Badge::Magnifier};
    case I::folder:
        return {Glyph::Folder, kYellow};
    case I::file:
        return {Glyph::Document, kGrey};
    case I::system_16:
        return {Glyph::Tree, kBlue};
    case I::star:
        return {Glyph::Star, kYellow};
    case I::encoder:
        return {Glyph::Knob, kGrey};
    default:
        return {Glyph::Document, kGrey};
    }
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal width)
{
    p.setPen(IconStroke(c, width));
    p.drawLine(from, to);
    const QLineF line(to, from);
    QLineF a = line, b = line;
    a.setLength(width * 2.2);
    b.setLength(width * 2.2);
    a.setAngle(line.angle() + 35);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void DrawBadge(QPainter& p, const Recipe& r)
{
    if (r.badge == Badge::None)
        return;
    const QRectF area(52, 52, 46, 46);
    p.setPen(IconStroke(Qt::white, 4));
    p.setBrush(Qt::white);
    p.drawEllipse(area);
    const QColor ink = r.badge == Badge::Cross ? kRed : (r.badge == Badge::Check ? kGreen : QColor(30, 30, 30));
    p.setBrush(Qt::NoBrush);
    switch (r.badge) {
    case Badge::Digit:
        IconDigit(p, r.value, QRectF(66, 60, 18, 30), ink);
        break;
    case Badge::Down:
        Arrow(p, {75, 58}, {75, 92}, kGreen.darker(120), 8);
        break;
    case Badge::Up:
        Arrow(p, {75, 92}, {75, 58}, kOrange.darker(120), 8);
        break;
    case Badge::Plus:
        p.setPen(IconStroke(kGreen.darker(120), 9));
        p.drawLine(QPointF(75, 60), QPointF(75, 90));
        p.drawLine(QPointF(60, 75), QPointF(90, 75));
        break;
    case Badge::Cross:
        p.setPen(IconStroke(ink, 9));
        p.drawLine(QPointF(63, 63), QPointF(87, 87));
        p.drawLine(QPointF(87, 63), QPointF(63, 87));
        break;
    case Badge::Check:
        p.setPen(IconStroke(ink, 9));
        p.drawPolyline(QPolygonF({QPointF(61, 76), QPointF(71, 87), QPointF(90, 62)}));
        break;
    case Badge::Magnifier:
        p.setPen(IconStroke(QColor(30, 30, 30), 6));
        p.drawEllipse(QRectF(60, 58, 22, 22));
        p.drawLine(QPointF(79, 78), QPointF(92, 92));
        break;
    case Badge::None:
        break;
    }
}

void DrawSpeaker(QPainter& p, const QColor& c)
{
    p.setPen(IconStroke(c.darker(150), 5));
    p.setBrush(c);
    p.drawPolygon(QPolygonF(
        {QPointF(10, 38), QPointF(28, 38), QPointF(52, 16), QPointF(52, 84), QPointF(28, 62), QPointF(10, 62)}));
}

void DrawGlyph(QPainter& p, const Recipe& r)
{
    const QColor c = r.colour;
    const QColor dark = c.darker(150);
    const QPen outline = IconStroke(dark, 5);
    p.setPen(outline);
    p.setBrush(c);
    switch (r.glyph) {
    case Glyph::Logo: {
        p.drawRoundedRect(QRectF(6, 6, 88, 88), 18, 18);
        p.setPen(IconStroke(Qt::white, 12));
        p.drawPolyline(QPolygonF({QPointF(26, 28), QPointF(50, 74), QPointF(74, 28)}));
        break;
    }
    case Glyph::Tree:
        p.drawRect(QRectF(8, 8, 30, 22));
        p.drawRect(QRectF(56, 40, 34, 20));
        p.drawRect(QRectF(56, 72, 34, 20));
        p.setPen(IconStroke(dark, 6));
        p.drawPolyline(QPolygonF({QPointF(22, 30), QPointF(22, 82), QPointF(56, 82)}));
        p.drawLine(QPointF(22, 50), QPointF(56, 50));
        break;
    case Glyph::Device:
        p.drawRoundedRect(QRectF(6, 26, 88, 48), 8, 8);
        p.setBrush(QColor(60, 220, 60));
        p.drawEllipse(QRectF(16, 42, 14, 14));
        p.setPen(IconStroke(Qt::white, 6));
        p.drawLine(QPointF(42, 50), QPointF(82, 50));
        break;
    case Glyph::Group:
        p.drawRoundedRect(QRectF(6, 10, 60, 34), 6, 6);
        p.drawRoundedRect(QRectF(20, 32, 60, 34), 6, 6);
        p.drawRoundedRect(QRectF(34, 54, 60, 34), 6, 6);
        break;
    case Glyph::Folder:
        p.drawPolygon(QPolygonF(
            {QPointF(6, 20), QPointF(36, 20), QPointF(44, 30), QPointF(94, 30), QPointF(94, 84), QPointF(6, 84)}));
        p.setBrush(c.lighter(125));
        p.drawPolygon(QPolygonF({QPointF(6, 84), QPointF(18, 42), QPointF(98, 42), QPointF(94, 84)}));
        break;
    case Glyph::Disk:
        p.drawPolygon(QPolygonF({QPointF(8, 8), QPointF(80, 8), QPointF(92, 20), QPointF(92, 92), QPointF(8, 92)}));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(24, 8, 46, 28));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(20, 54, 60, 38));
        break;
    case Glyph::Cross:
        p.setPen(IconStroke(c, 18));
        p.drawLine(QPointF(18, 18), QPointF(82, 82));
        p.drawLine(QPointF(82, 18), QPointF(18, 82));
        break;
    case Glyph::Reload: {
        p.setBrush(Qt::NoBrush);
        p.setPen(IconStroke(c, 12));
        p.drawArc(QRectF(14, 14, 72, 72), 60 * 16, 280 * 16);
        p.setBrush(c);
        p.setPen(IconStroke(c, 4));
        p.drawPolygon(QPolygonF({QPointF(56, 4), QPointF(84, 14), QPointF(62, 34)}));
        break;
    }
    case Glyph::Swap:
        Arrow(p, {10, 32}, {88, 32}, c, 10);
        Arrow(p, {90, 68}, {12, 68}, c.darker(130), 10);
        break;
    case Glyph::Broom:
        p.setPen(IconStroke(dark, 10));
        p.drawLine(QPointF(80, 8), QPointF(48, 56));
        p.setPen(outline);
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF({QPointF(34, 48), QPointF(62, 64), QPointF(46, 94), QPointF(6, 80)}));
        break;
    case Glyph::Document:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(16, 6), QPointF(62, 6), QPointF(84, 28), QPointF(84, 94), QPointF(16, 94)}));
        p.setPen(IconStroke(c, 5));
        for (int y = 40; y <= 76; y += 12)
            p.drawLine(QPointF(28, y), QPointF(72, y));
        break;
    case Glyph::Network:
        p.setPen(IconStroke(dark, 6));
        p.drawLine(QPointF(50, 26), QPointF(20, 74));
        p.drawLine(QPointF(50, 26), QPointF(80, 74));
        p.drawLine(QPointF(20, 74), QPointF(80, 74));
        p.setPen(outline);
        for (const QPointF& n : {QPointF(50, 24), QPointF(20, 74), QPointF(80, 74)})
            p.drawEllipse(n, 16, 16);
        break;
    case Glyph::Meter:
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(QRectF(6, 6, 88, 88));
        for (int k = 0; k < 4; ++k) {
            static const qreal kLevels[4] = {40, 64, 30, 54};
            const qreal h = kLevels[k];
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRect(QRectF(14 + k * 20, 88 - h, 14, h));
            p.setBrush(kRed);
            p.drawRect(QRectF(14 + k * 20, 12, 14, 8));
        }
        break;
    case Glyph::Sidebar:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 10, 88, 80));
        p.setBrush(c);
        p.drawRect(QRectF(6, 10, 30, 80));
        p.drawRect(QRectF(6, 10, 88, 14));
        break;
    case Glyph::Speaker:
        DrawSpeaker(p, c);
        p.setBrush(Qt::NoBrush);
        p.setPen(IconStroke(c, 7));
        p.drawArc(QRectF(46, 30, 24, 40), -60 * 16, 120 * 16);
        p.drawArc(QRectF(42, 14, 46, 72), -60 * 16, 120 * 16);
        break;
    case Glyph::SpeakerMute:
        DrawSpeaker(p, kGrey);
        p.setPen(IconStroke(c, 10));
        p.drawLine(QPointF(64, 34), QPointF(92, 66));
        p.drawLine(QPointF(92, 34), QPointF(64, 66));
        break;
    case Glyph::Chip:
        p.setPen(IconStroke(dark, 6));
        for (int k = 0; k < 4; ++k) {
            const qreal o = 26 + k * 16;
            p.drawLine(QPointF(o, 4), QPointF(o, 96));
            p.drawLine(QPointF(4, o), QPointF(96, o));
        }
        p.setPen(outline);
        p.drawRect(QRectF(18, 18, 64, 64));
        break;
    case Glyph::Exit:
        p.setBrush(kBrown);
        p.drawRect(QRectF(10, 8, 48, 84));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(44, 48, 8, 8));
        Arrow(p, {46, 50}, {94, 50}, c, 10);
        break;
    case Glyph::List:
        for (int k = 0; k < 4; ++k) {
            p.setPen(outline);
            p.setBrush(c);
            p.drawRect(QRectF(8, 10 + k * 22, 14, 14));
            p.setPen(IconStroke(dark, 7));
            p.drawLine(QPointF(34, 17 + k * 22), QPointF(92, 17 + k * 22));
        }
        break;
    case Glyph::Book:
        p.drawRect(QRectF(14, 8, 66, 84));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(24, 18, 46, 20));
        p.setPen(IconStroke(dark, 8));
        p.drawLine(QPointF(24, 8), QPointF(24, 92));
        break;
    case Glyph::Pen:
        p.drawPolygon(QPolygonF({QPointF(70, 8), QPointF(92, 30), QPointF(34, 88), QPointF(12, 66)}));
        p.setBrush(QColor(240, 210, 160));
        p.drawPolygon(QPolygonF({QPointF(12, 66), QPointF(34, 88), QPointF(6, 94)}));
        break;
    case Glyph::Gear: {
        QPainterPath gear;
        for (int k = 0; k < 8; ++k) {
            QTransform t;
            t.translate(50, 50);
            t.rotate(k * 45);
            gear.addPolygon(t.map(QPolygonF(QRectF(-9, -46, 18, 20))));
        }
        gear.addEllipse(QPointF(50, 50), 32, 32);
        p.drawPath(gear.simplified());
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(50, 50), 12, 12);
        break;
    }
    case Glyph::Lock:
        p.setBrush(Qt::NoBrush);
        p.setPen(IconStroke(dark, 10));
        p.drawArc(QRectF(26, 8, 48, 56), 0, 180 * 16);
        p.drawLine(QPointF(26, 36), QPointF(26, 46));
        p.drawLine(QPointF(74, 36), QPointF(74, 46));
        p.setPen(outline);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(14, 44, 72, 50), 6, 6);
        break;
    case Glyph::Info:
    case Glyph::Question:
        p.drawEllipse(QRectF(6, 6, 88, 88));
        p.setPen(IconStroke(Qt::white, 11));
        if (r.glyph == Glyph::Info) {
            p.drawPoint(QPointF(50, 28));
            p.drawLine(QPointF(50, 46), QPointF(50, 74));
        } else {
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(34, 20, 32, 30), -90 * 16, 270 * 16);
            p.drawLine(QPointF(50, 50), QPointF(50, 58));
            p.drawPoint(QPointF(50, 76));
        }
        break;
    case Glyph::Warning:
        p.drawPolygon(QPolygonF({QPointF(50, 6), QPointF(95, 90), QPointF(5, 90)}));
        p.setPen(IconStroke(Qt::white, 10));
        p.drawLine(QPointF(50, 34), QPointF(50, 60));
        p.drawPoint(QPointF(50, 76));
        break;
    case Glyph::Check:
        p.setBrush(Qt::NoBrush);
        p.setPen(IconStroke(c, 16));
        p.drawPolyline(QPolygonF({QPointF(12, 52), QPointF(38, 80), QPointF(88, 20)}));
        break;
    case Glyph::Globe:
        p.setBrush(c.lighter(140));
        p.drawEllipse(QRectF(8, 8, 84, 84));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(30, 8, 40, 84));
        p.drawLine(QPointF(8, 50), QPointF(92, 50));
        p.drawLine(QPointF(50, 8), QPointF(50, 92));
        break;
    case Glyph::Windows:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 6, 60, 50));
        p.drawRect(QRectF(34, 44, 60, 50));
        p.setBrush(c);
        p.drawRect(QRectF(6, 6, 60, 12));
        p.drawRect(QRectF(34, 44, 60, 12));
        break;
    case Glyph::Layout:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 6, 88, 88));
        p.setBrush(c);
        p.drawRect(QRectF(6, 6, 30, 88));
        p.drawRect(QRectF(36, 64, 58, 30));
        break;
    case Glyph::Copy:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 8, 54, 64));
        p.drawRect(QRectF(38, 28, 54, 64));
        break;
    case Glyph::Cut:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(10, 62, 28, 28));
        p.drawEllipse(QRectF(62, 62, 28, 28));
        p.setPen(IconStroke(dark, 7));
        p.drawLine(QPointF(32, 66), QPointF(72, 8));
        p.drawLine(QPointF(68, 66), QPointF(28, 8));
        break;
    case Glyph::Clipboard:
        p.drawRoundedRect(QRectF(14, 12, 72, 84), 6, 6);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(24, 26, 52, 60));
        p.setBrush(kGrey);
        p.drawRect(QRectF(36, 4, 28, 14));
        break;
    case Glyph::Undo:
    case Glyph::Redo: {
        const bool undo = r.glyph == Glyph::Undo;
        p.setBrush(Qt::NoBrush);
        p.setPen(IconStroke(c, 11));
        p.drawArc(QRectF(20, 24, 62, 62), undo ? 0 : 180 * 16, undo ? 150 * 16 : -150 * 16);
        Arrow(p, {undo ? 40.0 : 60.0, 30}, {undo ? 14.0 : 86.0, 30}, c, 10);
        break;
    }
    case Glyph::Magnifier:
        p.setBrush(c.lighter(160));
        p.drawEllipse(QRectF(8, 8, 56, 56));
        p.setPen(IconStroke(dark, 14));
        p.drawLine(QPointF(58, 58), QPointF(90, 90));
        break;
    case Glyph::Printer:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(26, 6, 48, 34));
        p.setBrush(c);
        p.drawRoundedRect(QRectF(6, 36, 88, 38), 6, 6);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(26, 62, 48, 32));
        break;
    case Glyph::Arrow: {
        static const QPointF kFrom[4] = {{50, 90}, {10, 50}, {50, 10}, {90, 50}};
        static const QPointF kTo[4] = {{50, 10}, {90, 50}, {50, 90}, {10, 50}};
        Arrow(p, kFrom[r.value & 3], kTo[r.value & 3], c, 14);
        break;
    }
    case Glyph::Link:
    case Glyph::Unlink: {
        p.setBrush(Qt::NoBrush);
        p.setPen(IconStroke(c, 10));
        const qreal gap = r.glyph == Glyph::Unlink ? 8 : 0;
        p.drawRoundedRect(QRectF(6 - gap, 34, 52, 32), 16, 16);
        p.drawRoundedRect(QRectF(42 + gap, 34, 52, 32), 16, 16);
        if (gap != 0) {
            p.setPen(IconStroke(kRed, 6));
            p.drawLine(QPointF(50, 10), QPointF(50, 26));
            p.drawLine(QPointF(50, 74), QPointF(50, 90));
        }
        break;
    }
    case Glyph::Amp:
        p.drawRect(QRectF(6, 22, 88, 56));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(36, 34), QPointF(66, 50), QPointF(36, 66)}));
        break;
    case Glyph::Mixer:
        for (int k = 0; k < 3; ++k) {
            const qreal x = 20 + k * 30;
            p.setPen(IconStroke(dark, 6));
            p.drawLine(QPointF(x, 8), QPointF(x, 92));
            p.setPen(outline);
            p.drawRect(QRectF(x - 10, 20 + 24 * ((k * 2 + 1) % 3), 20, 14));
        }
        break;
    case Glyph::Eq:
    case Glyph::Crossover:
    case Glyph::Limiter:
    case Glyph::Gain:
    case Glyph::Phase:
    case Glyph::Fir: {
        p.setBrush(Qt::white);
        p.setPen(IconStroke(kGrey, 4));
        p.drawRect(QRectF(4, 4, 92, 92));
        p.setBrush(Qt::NoBrush);
        p.setPen(IconStroke(c, 8));
        QPainterPath curve;
        switch (r.glyph) {
        case Glyph::Eq:
            curve.moveTo(8, 60);
            curve.cubicTo(30, 60, 34, 20, 50, 20);
            curve.cubicTo(66, 20, 70, 60, 92, 60);
            break;
        case Glyph::Crossover:
            curve.moveTo(8, 30);
            curve.cubicTo(40, 30, 50, 40, 70, 90);
            curve.moveTo(92, 30);
            curve.cubicTo(60, 30, 50, 40, 30, 90);
            break;
        case Glyph::Limiter:
            curve.moveTo(8, 92);
            curve.lineTo(60, 36);
            curve.lineTo(92, 30);
            break;
        case Glyph::Gain:
            curve.moveTo(8, 80);
            curve.lineTo(92, 80);
            curve.lineTo(92, 16);
            curve.closeSubpath();
            break;
        case Glyph::Phase:
            curve.moveTo(8, 50);
            curve.cubicTo(22, 0, 36, 0, 50, 50);
            curve.cubicTo(64, 100, 78, 100, 92, 50);
            break;
        default:
            curve.moveTo(8, 80);
            for (int k = 0; k < 8; ++k) {
                const qreal x = 14 + k * 10, h = k == 3 ? 66 : (k % 2 ? 20 : 34);
                curve.moveTo(x, 80);
                curve.lineTo(x, 80 - h);
            }
            break;
        }
        p.drawPath(curve);
        break;
    }
    case Glyph::Clock:
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 88, 88));
        p.setPen(IconStroke(c, 8));
        p.drawLine(QPointF(50, 50), QPointF(50, 20));
        p.drawLine(QPointF(50, 50), QPointF(72, 62));
        break;
    case Glyph::Person:
        p.drawEllipse(QRectF(32, 6, 36, 36));
        p.drawChord(QRectF(12, 48, 76, 84), 0, 180 * 16);
        break;
    case Glyph::Factory:
        p.drawPolygon(QPolygonF({QPointF(6, 92), QPointF(6, 40), QPointF(34, 56), QPointF(34, 40), QPointF(62, 56),
                                 QPointF(62, 10), QPointF(80, 10), QPointF(80, 92)}));
        break;
    case Glyph::Waves:
        p.setBrush(c);
        p.drawEllipse(QRectF(40, 40, 20, 20));
        p.setBrush(Qt::NoBrush);
        p.setPen(IconStroke(c, 7));
        for (int k = 1; k <= 2; ++k) {
            const QRectF ring(50 - 18 * k - 4, 50 - 18 * k - 4, 36 * k + 8, 36 * k + 8);
            p.drawArc(ring, -45 * 16, 90 * 16);
            p.drawArc(ring, 135 * 16, 90 * 16);
        }
        break;
    case Glyph::Knob:
        p.drawEllipse(QRectF(8, 8, 84, 84));
        p.setBrush(c.lighter(140));
        p.drawEllipse(QRectF(24, 24, 52, 52));
        p.setPen(IconStroke(Qt::white, 8));
        p.drawLine(QPointF(50, 50), QPointF(50, 28));
        p.setPen(IconStroke(kOrange, 6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(2, 2, 96, 96), 30 * 16, 120 * 16);
        break;
    case Glyph::Star: {
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            const qreal a = -M_PI / 2 + k * M_PI / 5, rad = k % 2 ? 20 : 46;
            star << QPointF(50 + rad * std::cos(a), 54 + rad * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case Glyph::Plug:
        p.drawRect(QRectF(22, 30, 56, 46));
        p.setPen(IconStroke(dark, 8));
        p.drawLine(QPointF(38, 10), QPointF(38, 30));
        p.drawLine(QPointF(62, 10), QPointF(62, 30));
        p.drawLine(QPointF(50, 76), QPointF(50, 94));
        break;
    case Glyph::Led: {
        QRadialGradient g(QPointF(40, 40), 50);
        g.setColorAt(0, c.lighter(170));
        g.setColorAt(1, c);
        p.setBrush(g);
        p.drawEllipse(QRectF(10, 10, 80, 80));
        break;
    }
    }
}

QImage Draw(int i)
{
    const Recipe r = RecipeOf(i);
    const int size = SizeOf(kNames[i]);
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    DrawGlyph(p, r);
    DrawBadge(p, r);
    return img;
}

DrawnImageList& List()
{
    static DrawnImageList list(std::vector<const char*>(std::begin(kNames), std::end(kNames)), Draw,
                               [] { return GetProgramDir() / "Grafik"; });
    return list;
}

} // namespace

const char* Orvilla2Img::Name(int index)
{
    return List().Name(index);
}

int Orvilla2Img::Find(std::string_view name)
{
    return List().Find(name);
}

QImage Orvilla2Img::Get(int index)
{
    return List().Get(index);
}

QImage Orvilla2Img::Get(std::string_view name)
{
    return Get(Find(name));
}

QImage Orvilla2Img::Drawn(int index)
{
    return List().Drawn(index);
}

int Orvilla2Img::LoadFolder(const std::filesystem::path& folder)
{
    return List().LoadFolder(folder);
}
