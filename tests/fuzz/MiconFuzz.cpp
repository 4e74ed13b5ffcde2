// The "*.micon" text reader of the monochrome bitmap editor: a file from
// outside is read into a picture that must either take the header's size
// whole or stay exactly as it was.
#include "FuzzSeeds.h"

#include "controls/engine/MyDrawControlBitmap.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MonoBitmap small;
    small.Resize(9, 3);
    small.Set(0, 0, true);
    small.Set(8, 2, true);
    MonoBitmap wide;
    wide.Resize(40, 2);
    wide.Invert();
    WriteSeedsIfAsked("micon", {small.ToMicon(), wide.ToMicon(), "0x4D300101, 0x80000000", "0x4D30FFFF",
                                "0x4D300203,0x1,0x2", "0xZZ, 0x1", ""});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MonoBitmap bitmap;
    bitmap.Resize(33, 2); // two words a row, so a size mix-up shows
    bitmap.Set(0, 0, true);
    bitmap.Set(32, 1, true);
    const std::vector<std::uint32_t> before = bitmap.Save();
    const int result = bitmap.FromMicon(text);
    const std::vector<std::uint32_t> after = bitmap.Save();
    switch (result) {
    case MonoBitmap::Ok:
        if (after.size() != 1 + std::size_t(bitmap.RowWords()) * std::size_t(bitmap.Height()))
            __builtin_trap();
        // A header may give a side of 0 (an empty picture, as a device may
        // send): only the 8-bit bound holds.
        if (bitmap.Width() < 0 || bitmap.Width() > MonoBitmap::MaxSide || bitmap.Height() < 0 ||
            bitmap.Height() > MonoBitmap::MaxSide)
            __builtin_trap();
        break;
    case MonoBitmap::Empty:
    case MonoBitmap::BadHeader:
    case MonoBitmap::TooFewWords:
        if (after != before || bitmap.Width() != 33 || bitmap.Height() != 2)
            __builtin_trap();
        break;
    default:
        __builtin_trap();
    }
    return 0;
}
