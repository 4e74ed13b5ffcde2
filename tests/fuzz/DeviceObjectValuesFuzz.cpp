// What a device sends its view object: the view-parameter words it stores
// and the bytes of its name. Whatever they hold, the place read from them
// lies within 0 .. 65.535 m and packs again within 0 .. 65 m, and a name cut
// for the device is a prefix of the text that splits no character.
#include "FuzzSeeds.h"

#include "deviceview/DeviceObjectGeometry.h"
#include "model/ValueConversions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked("device-object-values",
                      {std::string("\xe8\xfd\xe8\xfd\x03\x00\x00\x00", 8), "ABCDEFGHIJKLMNO\xc3\xa4",
                       std::string("\xff\xff\xff\xff", 4)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace DeviceObjectGeometry;
    std::vector<int> words(size / 4);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 4);
    if (!words.empty()) {
        const Millimetres mm = UnpackPosition(words[0]);
        if (mm.x < 0 || mm.x > 0xFFFF || mm.y < 0 || mm.y > 0xFFFF)
            __builtin_trap();
        const Millimetres again = UnpackPosition(PackPosition(mm.x * 0.001f, mm.y * 0.001f));
        if (again.x > MaxMillimetres || again.y > MaxMillimetres)
            __builtin_trap();
    }
    (void)HasFlags(words);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<char> name = TextToChars(text, 16);
    if (name.size() != 16)
        __builtin_trap();
    const std::size_t kept = Utf8PrefixLength(text, 16);
    if (kept > 16 || kept > size || std::memcmp(name.data(), data, kept) != 0)
        __builtin_trap();
    for (std::size_t i = kept; i < 16; ++i)
        if (name[i] != '\0')
            __builtin_trap();
    // A cut inside the text ends before a character's first byte.
    if (kept > 0 && kept < size && (data[kept] & 0xC0u) == 0x80u)
        __builtin_trap();
    return 0;
}
