#include "library/FwImage.h"

#include <array>

namespace {

constexpr std::array<unsigned char, 256> MakeMirrorTable()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (i & (1 << bit))
                r |= 0x80 >> bit;
        t[std::size_t(i)] = static_cast<unsigned char>(r);
    }
    return t;
}

constexpr auto kMirror = MakeMirrorTable();

} // namespace

unsigned char MirrorByte(unsigned char b) { return kMirror[b]; }

std::uint32_t MirrorWord(std::uint32_t w)
{
    return std::uint32_t(kMirror[w & 0xFF]) << 24 | std::uint32_t(kMirror[(w >> 8) & 0xFF]) << 16 |
           std::uint32_t(kMirror[(w >> 16) & 0xFF]) << 8 | std::uint32_t(kMirror[w >> 24]);
}

void ImageToWords(std::string_view image, std::vector<int>& words)
{
    words.clear();
    words.reserve((image.size() + 3) / 4);
    for (std::size_t at = 0; at < image.size(); at += 4) {
        std::uint32_t w = 0;
        for (std::size_t j = 0; j < 4 && at + j < image.size(); ++j)
            w |= std::uint32_t(static_cast<unsigned char>(image[at + j])) << (8 * j);
        words.push_back(static_cast<int>(MirrorWord(w)));
    }
}

std::vector<int> PackName16(std::string_view name)
{
    std::vector<int> out(4, 0);
    for (std::size_t i = 0; i < name.size() && i < 16; ++i) {
        std::uint32_t b = static_cast<unsigned char>(name[i]);
        out[i / 4] = static_cast<int>(std::uint32_t(out[i / 4]) | b << (8 * (i % 4)));
    }
    return out;
}

bool FwImageFits(std::string_view image)
{
    return image.size() <= FW_MAX_IMAGE_BYTES;
}

void FwPageAddress(int page, int& cls, int& obj)
{
    if (page < 246) {
        cls = 2;
        obj = page + 10;
    } else if (page < 502) {
        cls = 3;
        obj = page - 246;
    } else {
        cls = 4;
        obj = page - 502;
    }
}

int FwDateWord(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    return (tm.tm_mday << 24) | ((tm.tm_mon + 1) << 16) | (tm.tm_year + 1900);
}
