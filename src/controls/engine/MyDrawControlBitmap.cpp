#include "controls/engine/MyDrawControlBitmap.h"

#include <cstdio>

std::uint32_t MonoBitmap::BitOf(int column)
{
    const int c = column % 32;
    return std::uint32_t{1} << ((3 - c / 8) * 8 + c % 8);
}

std::uint32_t MonoBitmap::Header(int width, int height)
{
    return (Mark << 16) | (static_cast<std::uint32_t>(width & 0xFF) << 8) | static_cast<std::uint32_t>(height & 0xFF);
}

bool MonoBitmap::Resize(int width, int height)
{
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return false;
    width_ = width;
    height_ = height;
    words_.assign(static_cast<std::size_t>(RowWordsFor(width)) * static_cast<std::size_t>(height), 0);
    return true;
}

bool MonoBitmap::SetWords(const std::vector<std::uint32_t>& words)
{
    if (words.size() != words_.size())
        return false;
    words_ = words;
    return true;
}

bool MonoBitmap::Get(int x, int y) const
{
    if (!Contains(x, y))
        return false;
    return (words_[static_cast<std::size_t>(y * RowWords() + x / 32)] & BitOf(x)) != 0;
}

bool MonoBitmap::Set(int x, int y, bool on)
{
    if (!Contains(x, y))
        return false;
    std::uint32_t& w = words_[static_cast<std::size_t>(y * RowWords() + x / 32)];
    const std::uint32_t before = w;
    if (on)
        w |= BitOf(x);
    else
        w &= ~BitOf(x);
    return w != before;
}

void MonoBitmap::Clear()
{
    for (auto& w : words_)
        w = 0;
}

void MonoBitmap::Invert()
{
    for (auto& w : words_)
        w = ~w;
}

int MonoBitmap::Load(const std::vector<std::uint32_t>& data)
{
    if (data.empty())
        return Empty;
    if ((data[0] >> 16) != Mark)
        return BadHeader;
    const int w = static_cast<int>((data[0] >> 8) & 0xFF);
    const int h = static_cast<int>(data[0] & 0xFF);
    const std::size_t n = static_cast<std::size_t>(RowWordsFor(w)) * static_cast<std::size_t>(h);
    if (data.size() < n + 1)
        return TooFewWords;
    width_ = w;
    height_ = h;
    words_.assign(data.begin() + 1, data.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    return Ok;
}

std::vector<std::uint32_t> MonoBitmap::Save() const
{
    std::vector<std::uint32_t> out;
    out.reserve(words_.size() + 1);
    out.push_back(Header(width_, height_));
    out.insert(out.end(), words_.begin(), words_.end());
    return out;
}

std::string MonoBitmap::ToMicon() const
{
    std::string text;
    char buf[16];
    for (const std::uint32_t w : Save()) {
        if (!text.empty())
            text += ", ";
        std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(w));
        text += buf;
    }
    return text;
}

namespace {

// One piece between commas: blanks, an optional 0x, up to eight hexadecimal
// digits, blanks. Anything else is refused rather than read as 0, which would
// turn a damaged file into a wrong picture.
bool ParseHexWord(std::string_view piece, std::uint32_t& out)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t i = 0;
    while (i < piece.size() && isBlank(piece[i]))
        ++i;
    std::size_t end = piece.size();
    while (end > i && isBlank(piece[end - 1]))
        --end;
    if (end - i >= 2 && piece[i] == '0' && (piece[i + 1] == 'x' || piece[i + 1] == 'X'))
        i += 2;
    if (i == end || end - i > 8)
        return false;
    std::uint32_t v = 0;
    for (; i < end; ++i) {
        const char c = piece[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    out = v;
    return true;
}

} // namespace

int MonoBitmap::FromMicon(std::string_view text)
{
    std::vector<std::uint32_t> data;
    std::size_t wanted = 1; // the header first; it tells how many follow
    std::size_t pos = 0;
    while (pos <= text.size() && data.size() < wanted) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view piece = text.substr(pos, comma - pos);
        pos = comma + 1;
        if (piece.find_first_not_of(" \t\r\n") == std::string_view::npos)
            continue; // empty pieces are dropped
        std::uint32_t w;
        if (!ParseHexWord(piece, w))
            return BadHeader;
        data.push_back(w);
        if (data.size() == 1) {
            if ((w >> 16) != Mark)
                return BadHeader;
            wanted = 1 + static_cast<std::size_t>(RowWordsFor(static_cast<int>((w >> 8) & 0xFF))) * (w & 0xFF);
        }
    }
    return Load(data);
}
