#include "deviceview/ui/BildCtrl.h"

#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PictureCodec.h"

#include <QFontMetrics>
#include <QPainter>

#include <pugixml.hpp>

#include <cstring>

BildCtrl::BildCtrl(const QImage& pic, QWidget* parent) : CaptionedCtrl(-1, parent), picture(pic)
{
    Init();
    logicalRect.right = logicalRect.left + picture.width() * 0.001f;
    logicalRect.bottom = logicalRect.top + picture.height() * 0.001f;
    setGeometry(0, 0, picture.width(), picture.height());
}

BildCtrl::BildCtrl(QWidget* parent) : CaptionedCtrl(-1, parent)
{
    Init();
    resizable = true;
}

void BildCtrl::Init()
{
    movable = true;
    selectable = true;
    RegisterCommonProperties();
    AddEntry(9, 7);
    AddEntry(10, 7);
    AddEntry(15, 7);
}

bool BildCtrl::SetFilename(const QString& path)
{
    refusal.clear();
    const std::optional<QImage> img = PictureCodec::LoadFile(path);
    if (!img)
        return false;
    // The view's pictures together stay within what its reader takes back.
    refusal = Orvilla3Test1::PictureRoom(this, img->size());
    if (!refusal.isEmpty())
        return false;
    filename = path;
    picture = *img;
    update();
    return true;
}

DCtrl* BildCtrl::Clone(NewBar_Group&) const
{
    auto* copy = new BildCtrl(picture);
    copy->CopyFrom(*this);
    copy->name = name + "*";
    copy->CopyCaptionFrom(*this);
    copy->Caption().SetName(copy->name);
    copy->filename = filename;
    copy->UpdateRect();
    return copy;
}

std::string BildCtrl::ToXml() const
{
    std::string c;
    c += DCtrlXml::TextElement("Name", name.toStdString()) + "\n";
    c += DCtrlXml::TextElement("Filename", filename.toStdString()) + "\n";
    c += DCtrlXml::TextElement("Bild", PictureText()) + "\n";
    c += XmlBody();
    return DCtrlXml::Element(GetTypeKeyword(), c);
}

const std::string& BildCtrl::PictureText() const
{
    if (picture.isNull()) {
        pictureText.clear();
        pictureTextKey = 0;
    } else if (pictureTextKey != picture.cacheKey()) {
        pictureText = PictureCodec::Encode(picture);
        pictureTextKey = picture.cacheKey();
    }
    return pictureText;
}

int BildCtrl::LoadXml(const pugi::xml_node& element)
{
    const int n = DCtrl::LoadXml(element);
    devId = -1;
    return n;
}

int BildCtrl::LoadOwnTag(const pugi::xml_node& child)
{
    const char* tag = child.name();
    const char* t = child.text().get();
    const bool hasText = t && *t;
    if (!std::strcmp(tag, "Name")) {
        // Through SetName: the caption and the tooltip show the name too,
        // or a stored picture comes back with an empty caption.
        if (hasText)
            SetName(QString::fromUtf8(t));
        return 0;
    }
    if (!std::strcmp(tag, "Filename")) {
        if (hasText)
            filename = QString::fromUtf8(t);
        return 0;
    }
    if (!std::strcmp(tag, "Bild")) {
        if (hasText) {
            pictureError.clear();
            // A text that gives no picture leaves none: the object then shows
            // that it has no image, rather than a stale or partial one.
            const std::optional<QImage> img = PictureCodec::Decode(t, &pictureError, pixelBudget);
            picture = img ? *img : QImage();
            if (img) {
                // What was read is what a store writes back: base64 of the
                // same PNG, without the white space.
                pictureText.clear();
                for (const char* c = t; *c; ++c)
                    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
                        pictureText += *c;
                pictureTextKey = picture.cacheKey();
            }
        }
        return 0;
    }
    return -1;
}

void BildCtrl::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter p(this);
    const QRect all(0, 0, width(), height());
    if (picture.width() > 0 && picture.height() > 0) {
        p.drawImage(all, picture);
        return;
    }
    p.fillRect(all, QColor(128, 128, 128));
    // The words, as large as the object lets them be whole (a picture
    // object is often small on the sheet); where even small letters do not
    // fit, the crossed box every picture program shows for a missing picture.
    const QString text = "no image";
    const QRect room = all.adjusted(2, 1, -2, -1);
    QFont f("Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    for (int size = 12; size >= 7; --size) {
        f.setPixelSize(size);
        const QFontMetrics fm(f);
        if (fm.horizontalAdvance(text) <= room.width() && fm.height() <= room.height()) {
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(room, Qt::AlignLeft | Qt::AlignTop, text);
            return;
        }
    }
    p.setPen(QColor(80, 80, 80));
    p.drawRect(all.adjusted(0, 0, -1, -1));
    p.drawLine(all.topLeft(), all.bottomRight());
    p.drawLine(all.bottomLeft(), all.topRight());
}
