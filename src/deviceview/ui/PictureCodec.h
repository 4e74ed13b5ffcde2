#pragma once
// Pictures as a stored view carries them: PNG, base64 text in the XML. The
// text of a system file is outside input: its length and the picture's pixel
// count are checked before anything is decoded, and only PNG is read from it.
// GUI thread (QImage is used there only).

#include <QImage>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace PictureCodec {

// The longest picture text taken from a file: 48 MiB of base64 (36 MiB of PNG).
constexpr std::size_t MaxEncodedLength = 48u << 20;
// The most pixels a picture may have, from a file or chosen by the user
// (e.g. 6000 x 4000); 4 bytes each in memory.
constexpr long long MaxPixels = 24'000'000;

// What the pictures of one view may decode to together, in pixels: three of
// the largest pictures (288 MB in memory). The editor lets no user add more,
// and a stored view is read against the same figure, so whatever the program
// stores it reads back whole; it counts decoded pixels only, so neither the
// text's length nor its white space can buy a file more.
constexpr long long ViewPixels = 3 * MaxPixels;

class PixelBudget {
public:
    explicit PixelBudget(long long pixels) : left(pixels) {}
    // Takes the pixels when they are still left; false (nothing taken) else.
    bool Take(long long pixels);
    long long Left() const { return left; }

private:
    long long left;
};

// The picture as base64 PNG text; empty for a null picture.
std::string Encode(const QImage& picture);
// The picture of a base64 PNG text (ASCII white space is ignored); nullopt
// with the reason in *error for a text that is too long, not base64, not a
// PNG, larger than MaxPixels or broken, or (with a budget) larger than what
// is left of the budget; the budget pays for the picture before it is decoded.
std::optional<QImage> Decode(std::string_view text, QString* error = nullptr, PixelBudget* budget = nullptr);
// The first picture of a file, in any format the program's image readers
// know; nullopt when none can read it or it is larger than MaxPixels.
std::optional<QImage> LoadFile(const QString& path, QString* error = nullptr);

} // namespace PictureCodec
