#include "deviceview/ui/BeschriftungCtrl.h"

#include "deviceview/ui/MetreDrawing.h"

#include <QPainter>
#include <QPalette>

#include <pugixml.hpp>

#include <cstring>

namespace {

std::string ColorElement(const char* name, const QColor& c)
{
    return std::string("<") + name + " r=\"" + std::to_string(c.red()) + "\" g=\"" + std::to_string(c.green()) +
           "\" b=\"" + std::to_string(c.blue()) + "\"/>";
}

// A colour component as the files carry it: the low 8 bits of the number,
// 0 when it is missing or no number.
int Component(const pugi::xml_node& n, const char* name)
{
    const pugi::xml_attribute a = n.attribute(name);
    if (!a)
        return 0;
    const int v = DCtrlXml::ScanInt(a.value());
    return v == DCtrlXml::INT_NULL ? 0 : (v & 0xFF);
}

Qt::Alignment AlignOf(int h, int v)
{
    Qt::Alignment a;
    a |= h == BeschriftungCtrl::ALIGN_CENTER ? Qt::AlignHCenter
         : h == BeschriftungCtrl::ALIGN_END  ? Qt::AlignRight
                                             : Qt::AlignLeft;
    a |= v == BeschriftungCtrl::ALIGN_CENTER  ? Qt::AlignVCenter
         : v == BeschriftungCtrl::ALIGN_START ? Qt::AlignTop
                                              : Qt::AlignBottom;
    return a;
}

} // namespace

BeschriftungCtrl::BeschriftungCtrl(QWidget* parent) : DCtrl(-1, parent)
{
    backColor = QPalette().color(QPalette::Window);
    movable = true;
    selectable = true;
    resizable = true;
    RegisterCommonProperties();
    for (int kind : {9, 10, 20, 21, 22, 23, 16, 17, 24, 25})
        AddEntry(kind, 7);
}

DCtrl* BeschriftungCtrl::Clone(NewBar_Group&) const
{
    auto* copy = new BeschriftungCtrl;
    *copy = *this;
    return copy;
}

BeschriftungCtrl& BeschriftungCtrl::operator=(const BeschriftungCtrl& src)
{
    if (this == &src)
        return *this;
    CopyFrom(src);
    text = src.text;
    textColor = src.textColor;
    backColor = src.backColor;
    frameColor = src.frameColor;
    textSize = src.textSize;
    frameSize = src.frameSize;
    alignH = src.alignH;
    alignV = src.alignV;
    transparent = src.transparent;
    UpdateRect();
    update();
    return *this;
}

void BeschriftungCtrl::MakeCaption()
{
    movable = false;
    selectable = false;
    SetTextSize(8);
    SetTransparent(true);
    frameSize = 0;
    SetAlignH(ALIGN_START);
    SetAlignV(ALIGN_END);
}

void BeschriftungCtrl::SetName(const QString& name)
{
    text = name;
    update();
}

void BeschriftungCtrl::SetTextSize(int size)
{
    if (size < MinTextSize || size >= MaxTextSize)
        return;
    textSize = size;
    update();
}

void BeschriftungCtrl::SetFrameSize(int size)
{
    frameSize = size;
    update();
}

void BeschriftungCtrl::SetTextColor(const QColor& c)
{
    textColor = c;
    update();
}

void BeschriftungCtrl::SetBackColor(const QColor& c)
{
    backColor = c;
    update();
}

void BeschriftungCtrl::SetFrameColor(const QColor& c)
{
    frameColor = c;
    update();
}

void BeschriftungCtrl::SetAlignH(int a)
{
    alignH = a;
    update();
}

void BeschriftungCtrl::SetAlignV(int a)
{
    alignV = a;
    update();
}

void BeschriftungCtrl::SetTransparent(bool on)
{
    transparent = on;
    update();
}

QFont BeschriftungCtrl::LabelFont() const
{
    QFont f("Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    const float px = textSize * GetViewScale() / 100.0f;
    f.setPixelSize(std::max(1, static_cast<int>(px)));
    return f;
}

void BeschriftungCtrl::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter p(this);
    const QRect all(0, 0, width(), height());
    if (!transparent)
        p.fillRect(all, backColor);
    p.setFont(LabelFont());
    p.setPen(textColor);
    p.drawText(all, static_cast<int>(AlignOf(alignH, alignV)), text);
    DrawOutline(p, all, frameColor, frameSize);
}

std::string BeschriftungCtrl::ToXml() const
{
    std::string c;
    c += DCtrlXml::TextElement("Name", text.toStdString()) + "\n";
    c += ColorElement("textcol", textColor) + "\n";
    c += ColorElement("backcol", backColor) + "\n";
    c += ColorElement("framecol", frameColor) + "\n";
    c += DCtrlXml::TextElement("framesize", std::to_string(frameSize)) + "\n";
    c += DCtrlXml::TextElement("halign", std::to_string(alignH)) + "\n";
    c += DCtrlXml::TextElement("valign", std::to_string(alignV)) + "\n";
    c += XmlBody();
    return DCtrlXml::Element(GetTypeKeyword(), c);
}

int BeschriftungCtrl::LoadXml(const pugi::xml_node& element)
{
    const int n = DCtrl::LoadXml(element);
    devId = -1;
    return n;
}

int BeschriftungCtrl::LoadOwnTag(const pugi::xml_node& child)
{
    const char* name = child.name();
    if (!std::strcmp(name, "Name")) {
        if (const char* t = child.text().get(); t && *t)
            text = QString::fromUtf8(t);
        return 0;
    }
    QColor* color = !std::strcmp(name, "textcol")    ? &textColor
                    : !std::strcmp(name, "backcol")  ? &backColor
                    : !std::strcmp(name, "framecol") ? &frameColor
                                                     : nullptr;
    if (color) {
        *color = QColor(Component(child, "r"), Component(child, "g"), Component(child, "b"));
        return 0;
    }
    int* number = !std::strcmp(name, "framesize") ? &frameSize
                  : !std::strcmp(name, "halign")  ? &alignH
                  : !std::strcmp(name, "valign")  ? &alignV
                                                  : nullptr;
    if (number) {
        if (const int v = DCtrlXml::ScanInt(child.text().get()); v != DCtrlXml::INT_NULL)
            *number = v;
        return 0;
    }
    return -1;
}
