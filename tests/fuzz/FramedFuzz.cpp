// The framed binary stream of the settings and identity files: arbitrary
// bytes are loaded into a small record holding a field of each kind. A load
// that succeeds must store back to a frame that loads to the same record; a
// load that fails must leave the record as it was.
#include "FuzzSeeds.h"

#include "foundation/FramedStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

struct Record {
    std::int32_t i32 = -7;
    std::uint32_t u32 = 0xDEADBEEF;
    std::int64_t i64 = -1234567890123LL;
    std::uint8_t u8 = 200;
    bool flag = true;
    double real = 2.5;
    std::string text = "old";
    std::vector<std::string> list{"a", "bc"};
    std::vector<std::uint32_t> packed{1, 2, 3}; // a count then its elements

    void Serialize(FramedStream& s)
    {
        s % i32 % u32 % i64 % u8 % flag % real % text % list;
        std::uint32_t n = std::uint32_t(packed.size());
        s.Pack(n, 4, 1000);
        if (s.IsLoading())
            packed.assign(n, 0);
        for (std::uint32_t& v : packed)
            s % v;
        s % text; // a second string after the counted part
    }

    bool operator==(const Record& o) const
    {
        return i32 == o.i32 && u32 == o.u32 && i64 == o.i64 && u8 == o.u8 && flag == o.flag &&
               std::memcmp(&real, &o.real, sizeof real) == 0 && text == o.text && list == o.list &&
               packed == o.packed;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Record r;
    Record big;
    big.text = std::string(300, 'x'); // the long form of a packed length
    big.list.assign(260, "y");
    big.packed.assign(256, 7);
    Record empty;
    empty.text.clear();
    empty.list.clear();
    empty.packed.clear();
    std::string padded = StoreFramed([&](FramedStream& s) { r.Serialize(s); });
    padded.append(13, '\0'); // bytes after the count are ignored
    WriteSeedsIfAsked("framed", {StoreFramed([&](FramedStream& s) { r.Serialize(s); }),
                                 StoreFramed([&](FramedStream& s) { big.Serialize(s); }),
                                 StoreFramed([&](FramedStream& s) { empty.Serialize(s); }), padded});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Record r;
    const Record before = r;
    if (!LoadFramedInto(bytes, r)) {
        if (!(r == before))
            __builtin_trap();
        return 0;
    }
    const std::string again = StoreFramed([&](FramedStream& s) { r.Serialize(s); });
    Record back;
    if (!LoadFramedInto(again, back) || !(back == r))
        __builtin_trap();
    // The raw stream without the framing: reads past the end only set the flag.
    FramedStream s(bytes);
    Record raw;
    raw.Serialize(s);
    if (s.IsError() && (s.Remaining() > bytes.size()))
        __builtin_trap();
    return 0;
}
