#include "deviceview/ui/PictureCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>


namespace PictureCodec {
namespace {

void Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

// Reads the one picture of the reader, after checking its announced size:
// the decoder allocates for what the header claims.
std::optional<QImage> ReadChecked(QImageReader& reader, QString* error, PixelBudget* budget = nullptr)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        Fail(error, "not a picture");
        return std::nullopt;
    }
    if (static_cast<long long>(size.width()) * size.height() > MaxPixels) {
        Fail(error, QString("picture of %1 x %2 pixels is too large").arg(size.width()).arg(size.height()));
        return std::nullopt;
    }
    if (budget && !budget->Take(static_cast<long long>(size.width()) * size.height())) {
        Fail(error, QString("picture of %1 x %2 pixels is more than the %3 pixels left to the pictures of this view")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(budget->Left()));
        return std::nullopt;
    }
    // The announced size may lie; the reader's own limit holds the decoder
    // to what was checked (in MiB, 4 bytes a pixel, rounded up).
    reader.setAllocationLimit(static_cast<int>(MaxPixels * 4 / (1024 * 1024)) + 1);
    QImage img = reader.read();
    if (img.isNull() || img.size() != size) {
        Fail(error, "broken picture: " + reader.errorString());
        return std::nullopt;
    }
    return img;
}

bool IsBase64Space(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

} // namespace

bool PixelBudget::Take(long long pixels)
{
    if (pixels < 0 || pixels > left)
        return false;
    left -= pixels;
    return true;
}

std::string Encode(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        return {};
    return png.toBase64().toStdString();
}

std::optional<QImage> Decode(std::string_view text, QString* error, PixelBudget* budget)
{
    if (text.size() > MaxEncodedLength) {
        Fail(error, QString("picture text of %1 bytes is too long").arg(text.size()));
        return std::nullopt;
    }
    QByteArray compact;
    compact.reserve(static_cast<qsizetype>(text.size()));
    for (const char ch : text)
        if (!IsBase64Space(ch))
            compact.append(ch);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(compact, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        Fail(error, "picture text is not base64");
        return std::nullopt;
    }
    QByteArray png = decoded.decoded;
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    // Only the stored format: no other decoder is offered file text.
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    return ReadChecked(reader, error, budget);
}

std::optional<QImage> LoadFile(const QString& path, QString* error)
{
    QImageReader reader(path);
    if (!reader.canRead()) {
        Fail(error, "no image reader takes " + path);
        return std::nullopt;
    }
    return ReadChecked(reader, error);
}

} // namespace PictureCodec
