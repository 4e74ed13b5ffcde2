#pragma once
// The word layout of the monochrome bitmap editor's picture, its header word
// and its "*.micon" text form. The picture is kept in the device's own layout
// (rows of 32-bit words), so what the editor shows is exactly what is sent.
//
// Pixel (x, y) is one bit of word y * RowWords + x / 32. Within a word the
// columns run byte by byte from the most significant byte down, and inside a
// byte from its lowest bit up: columns 0..7 are bits 24..31, 8..15 bits
// 16..23, 16..23 bits 8..15, 24..31 bits 0..7. A set bit is a lit pixel.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MonoBitmap {
public:
    static constexpr std::uint32_t Mark = 0x4D30; // upper half of the header word
    // The header keeps width and height in 8 bits each.
    static constexpr int MaxSide = 255;

    // Return codes of Load.
    static constexpr int Ok = 0;
    static constexpr int Empty = -1;
    static constexpr int BadHeader = -2;
    static constexpr int TooFewWords = -4;

    MonoBitmap() { Resize(128, 64); }

    static int RowWordsFor(int width) { return (width + 31) / 32; }
    static std::uint32_t BitOf(int column);
    static std::uint32_t Header(int width, int height);

    // Sets the size and clears every word; false (nothing changes) outside 1..MaxSide.
    bool Resize(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int RowWords() const { return RowWordsFor(width_); }
    const std::vector<std::uint32_t>& Words() const { return words_; }
    // Replaces the words of a picture of the same size; false (nothing changes) otherwise.
    bool SetWords(const std::vector<std::uint32_t>& words);

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    bool Get(int x, int y) const;
    // Sets or clears one pixel; true when its value changed. Outside the picture nothing happens.
    bool Set(int x, int y, bool on);
    void Clear();
    // Complements every word, the unused columns of a row's last word included.
    void Invert();

    // Header word then the picture: Ok, or Empty / BadHeader / TooFewWords
    // leaving the picture as it was. Extra words after the picture are ignored.
    int Load(const std::vector<std::uint32_t>& data);
    // The header word followed by every word of the picture.
    std::vector<std::uint32_t> Save() const;

    // The "*.micon" text: every word of Save() as "0x%08X", separated by ", ".
    std::string ToMicon() const;
    // Reads a "*.micon" text into this picture with the checks of Load; a piece
    // that is no 32-bit hexadecimal number gives BadHeader. At most the words
    // the header asks for are kept, so the text's length bounds nothing else.
    int FromMicon(std::string_view text);

    // The largest "*.micon" text worth reading: a 255 x 255 picture with room
    // for blanks and line ends around every word.
    static constexpr std::size_t MaxMiconBytes = 256 * 1024;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> words_;
};
