#pragma once
// A free picture on the device view: a logo, a floor plan, a photo of a
// stage. It shows its picture stretched to its rectangle, has a name shown
// as a caption above it, remembers the file it was loaded from and carries
// the picture itself in its XML element ("BitmapCtrl"), so a stored system
// shows it again without the file. GUI thread only.

#include "deviceview/ui/CaptionedCtrl.h"
#include "deviceview/ui/PictureCodec.h"

#include <QImage>
#include <QString>

class BildCtrl : public CaptionedCtrl {
    Q_OBJECT
public:
    // A picture chosen by the user: one pixel is one millimetre, and the
    // size stays the picture's (not resizable through the frame).
    explicit BildCtrl(const QImage& picture, QWidget* parent = nullptr);
    // An empty object that an XML element fills; resizable.
    explicit BildCtrl(QWidget* parent = nullptr);

    QImage picture;
    QString filename;

    std::string GetTypeKeyword() const override { return "BitmapCtrl"; }
    DCtrl* Clone(NewBar_Group& entry) const override;
    std::string ToXml() const override;
    // A free picture never shows a device, whatever the file says.
    int LoadXml(const pugi::xml_node& element) override;
    int LoadOwnTag(const pugi::xml_node& child) override;

    // Loads the file's first picture; a file no reader takes (or one too
    // large) changes nothing and answers false. The object keeps its size.
    bool SetFilename(const QString& path) override;
    QString GetFilename() const override { return filename; }

    // The budget the pictures of the elements read next take their pixels
    // from; null for none (only a picture's own limit holds).
    void SetPixelBudget(PictureCodec::PixelBudget* budget) { pixelBudget = budget; }
    // Why the last "Bild" element gave no picture; empty when it did.
    const QString& PictureError() const { return pictureError; }
    // Why the last SetFilename left the picture as it was although the file
    // is a picture (the view has no room for it); empty when it did not.
    const QString& Refusal() const { return refusal; }
    // The length of the picture's text in a stored view.
    std::size_t StoredTextSize() const { return PictureText().size(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Init();

    // The picture's text as last written or read: storing a system again
    // does not encode unchanged pictures again. Valid while the picture's
    // cache key is the one it was made for.
    const std::string& PictureText() const;

    QString pictureError;
    QString refusal;
    PictureCodec::PixelBudget* pixelBudget = nullptr;
    mutable std::string pictureText;
    mutable qint64 pictureTextKey = 0;
};
