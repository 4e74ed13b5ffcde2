#include "controls/StylerCtrlsImg.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <iterator>
#include <mutex>

namespace {

const char* const kNames[] = {
    "S0",     "S0h",      "S0p",      "S0d",       "S1",    "S1h",   "S1p",   "S1d",   "O0",    "O0h",   "O0p",
    "O0d",    "O1",       "O1h",      "O1p",       "O1d",   "O2",    "O2h",   "O2p",   "O2d",   "B",     "Bh",
    "Bp",     "Bd",       "EB",       "EBh",       "EBp",   "EBd",   "SB",    "SBh",   "SBp",   "SBd",   "SBHT",
    "SBHTh",  "SBHTp",    "SBHTd",    "SBVT",      "SBVTh", "SBVTp", "SBVTd", "OkB",   "OkBh",  "OkBp",  "OkBd",
    "OBlack", "SBlack",   "SizeGrip", "kDA",       "kUA",   "kLA",   "kRA",   "kSpU",  "kSpD",  "DA",    "UA",
    "LA",     "RA",       "SpU",      "SpD",       "SBVU",  "SBVUh", "SBVUp", "SBVUd", "SBVL",  "SBVLh", "SBVLp",
    "SBVLd",  "SBHU",     "SBHUh",    "SBHUp",     "SBHUd", "SBHL",  "SBHLh", "SBHLp", "SBHLd", "SBVI",  "SBHI",
    "EFE",    "VE",       "HorzPos",  "HorzSplit", "HTB",   "HTBh",  "HTBp",  "HTBd",  "PI",    "VPI",   "PIC_sic",
    "PIC",    "VPIC_sic", "VPIC",     "TAB",       "TABh",  "TABs",  "TABd",  "FTAB",  "FTABh", "FTABs", "FTABd",
    "LTAB",   "LTABh",    "LTABs",    "LTABd",     "BTAB",  "BTABh", "BTABs", "BTABd", "TABB",  "SLA",   "SRA",
    "TB",     "TBh",      "TBp",      "TBd",       "TB1",   "TB1h",  "TB1p",  "TB1d",
};
static_assert(std::size(kNames) == StylerCtrlsImg::COUNT, "one name per image of the list");

struct ImageList {
    std::mutex lock;
    std::once_flag built;
    std::array<QImage, StylerCtrlsImg::COUNT> images;
};

ImageList& List()
{
    static ImageList list;
    return list;
}

// The four looks of one control: normal, hot, pushed, disabled.
enum Look { NORMAL, HOT, PUSHED, DISABLED };
const char* const kSuffix[] = {"", "h", "p", "d"};

QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// The drawn images are translucent shades of white and black, so the face
// colour of the skin shows through and they fit any base colour.
QImage Panel(int w, int h, qreal radius, Look look)
{
    QImage img = Canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    switch (look) {
    case NORMAL:
        g.setColorAt(0, QColor(255, 255, 255, 170));
        g.setColorAt(1, QColor(255, 255, 255, 30));
        break;
    case HOT:
        g.setColorAt(0, QColor(255, 255, 255, 230));
        g.setColorAt(1, QColor(255, 255, 255, 90));
        break;
    case PUSHED:
        g.setColorAt(0, QColor(0, 0, 0, 60));
        g.setColorAt(1, QColor(255, 255, 255, 40));
        break;
    case DISABLED:
        g.setColorAt(0, QColor(255, 255, 255, 60));
        g.setColorAt(1, QColor(255, 255, 255, 60));
        break;
    }
    p.setBrush(g);
    p.setPen(QPen(QColor(0, 0, 0, look == DISABLED ? 50 : look == HOT ? 150 : 110), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
    return img;
}

QImage Thumb(int w, int h, Look look)
{
    QImage img = Canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int alpha[] = {80, 115, 150, 30};
    p.setBrush(QColor(0, 0, 0, alpha[look]));
    p.setPen(QPen(QColor(0, 0, 0, alpha[look] + 40), 1));
    p.drawRoundedRect(QRectF(2.5, 2.5, w - 5, h - 5), 3, 3);
    return img;
}

QImage Page(Look look)
{
    QImage img = Canvas(16, 16);
    const int alpha[] = {20, 30, 50, 8};
    img.fill(QColor(0, 0, 0, alpha[look]));
    return img;
}

// A small filled triangle pointing along (dx, dy).
QImage Arrow(int dx, int dy)
{
    const int w = dx ? 4 : 7, h = dx ? 7 : 4;
    QImage img = Canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 190));
    QPainterPath path;
    if (dy < 0)
        path.addPolygon(QPolygonF({QPointF(0, 4), QPointF(3.5, 0), QPointF(7, 4)}));
    else if (dy > 0)
        path.addPolygon(QPolygonF({QPointF(0, 0), QPointF(3.5, 4), QPointF(7, 0)}));
    else if (dx < 0)
        path.addPolygon(QPolygonF({QPointF(4, 0), QPointF(0, 3.5), QPointF(4, 7)}));
    else
        path.addPolygon(QPolygonF({QPointF(0, 0), QPointF(4, 3.5), QPointF(0, 7)}));
    p.drawPath(path);
    return img;
}

// Check box (kind 0 off, 1 on, 2 third state) or option button (round).
QImage Indicator(bool round, int kind, Look look)
{
    QImage img = Canvas(13, 13);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill[] = {QColor(255, 255, 255, 235), QColor(255, 255, 255, 255), QColor(0, 0, 0, 45),
                           QColor(255, 255, 255, 90)};
    p.setBrush(fill[look]);
    p.setPen(QPen(QColor(0, 0, 0, look == DISABLED ? 60 : look == HOT ? 200 : 140), 1));
    const QRectF box(0.5, 0.5, 12, 12);
    if (round)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, 2, 2);
    const QColor mark(0, 0, 0, look == DISABLED ? 80 : 210);
    if (round && kind == 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawEllipse(QRectF(3.5, 3.5, 6, 6));
    } else if (!round && kind == 1) {
        p.setPen(QPen(mark, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 6.5), QPointF(5.5, 9), QPointF(10, 3.5)}));
    } else if (!round && kind == 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawRect(QRectF(3, 5.5, 7, 2));
    }
    return img;
}

void Put(std::array<QImage, StylerCtrlsImg::COUNT>& images, const std::string& name, const QImage& img)
{
    const int i = StylerCtrlsImg::Find(name);
    if (i >= 0)
        images[i] = img;
}

void DrawBuiltIn(std::array<QImage, StylerCtrlsImg::COUNT>& images)
{
    for (QImage& img : images)
        img = QImage();
    for (int look = NORMAL; look <= DISABLED; ++look) {
        const Look l = static_cast<Look>(look);
        const std::string s = kSuffix[look];
        Put(images, "B" + s, Panel(24, 24, 3, l));
        Put(images, "SB" + s, Panel(16, 16, 2, l));
        Put(images, "SBVT" + s, Thumb(16, 24, l));
        Put(images, "SBHT" + s, Thumb(24, 16, l));
        for (const char* page : {"SBVU", "SBVL", "SBHU", "SBHL"})
            Put(images, page + s, Page(l));
        for (int kind = 0; kind < 3; ++kind)
            Put(images, "O" + std::to_string(kind) + s, Indicator(false, kind, l));
        for (int kind = 0; kind < 2; ++kind)
            Put(images, "S" + std::to_string(kind) + s, Indicator(true, kind, l));
    }
    Put(images, "UA", Arrow(0, -1));
    Put(images, "DA", Arrow(0, 1));
    Put(images, "LA", Arrow(-1, 0));
    Put(images, "RA", Arrow(1, 0));
    Put(images, "SpU", Arrow(0, -1));
    Put(images, "SpD", Arrow(0, 1));
}

ImageList& Built()
{
    ImageList& list = List();
    std::call_once(list.built, [&list] {
        std::lock_guard<std::mutex> guard(list.lock);
        DrawBuiltIn(list.images);
    });
    return list;
}

} // namespace

const char* StylerCtrlsImg::Name(int index)
{
    return index >= 0 && index < COUNT ? kNames[index] : nullptr;
}

int StylerCtrlsImg::Find(std::string_view name)
{
    for (int i = 0; i < COUNT; ++i)
        if (name == kNames[i])
            return i;
    return -1;
}

QImage StylerCtrlsImg::Get(int index)
{
    if (index < 0 || index >= COUNT)
        return {};
    ImageList& list = Built();
    std::lock_guard<std::mutex> guard(list.lock);
    return list.images[index];
}

QImage StylerCtrlsImg::Get(std::string_view name)
{
    return Get(Find(name));
}

bool StylerCtrlsImg::Set(std::string_view name, const QImage& image)
{
    const int i = Find(name);
    if (i < 0)
        return false;
    ImageList& list = Built();
    std::lock_guard<std::mutex> guard(list.lock);
    list.images[i] = image;
    return true;
}

int StylerCtrlsImg::LoadFolder(const QString& folder)
{
    int loaded = 0;
    const QDir dir(folder);
    for (int i = 0; i < COUNT; ++i) {
        const QString file = dir.filePath(QString::fromLatin1(kNames[i]) + ".png");
        if (!QFileInfo(file).isFile())
            continue;
        QImage img;
        if (img.load(file, "PNG") && Set(kNames[i], img))
            ++loaded;
    }
    return loaded;
}

void StylerCtrlsImg::ResetToBuiltIn()
{
    ImageList& list = Built();
    std::lock_guard<std::mutex> guard(list.lock);
    DrawBuiltIn(list.images);
}
