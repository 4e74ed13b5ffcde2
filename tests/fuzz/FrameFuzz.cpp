// The receive path of a link: bytes arrive in reads of any size, are appended
// to the receive buffer, parsed into frames and entries, and the buffer is
// compacted; every entry handed out is read whole.
#include "FuzzSeeds.h"

#include "foundation/ASPPacket.h"
#include "foundation/BufferStream.h"
#include "foundation/PacketBuilder.h"
#include "foundation/Timer.h"

#include <cstddef>
#include <cstdint>

namespace {

volatile std::uint32_t sink;

std::vector<std::string> Seeds()
{
    ASPFrameWriter w;
    w.Add(ASP_HEAD_READ, 1, 12);
    w.AddInts(ASP_HEAD_WRITE_INTS, 5, 10, {3, -1, 2147483647});
    w.AddFloats(ASP_HEAD_WRITE_FLOATS, 20, 1, {0.5f, -3.25f});
    const std::string text = "Out1";
    w.Add(ASP_HEAD_WRITE_BYTES, 9, 10, text.data(), int(text.size()));
    const std::string one = Bytes(w.Finish());
    w.Add(ASP_HEAD_READ, 0, 0);
    const std::string empty = Bytes(w.Finish());
    // First byte: the read size the target cuts the rest into.
    return {"\x07" + one, "\x40" + one + one, "\x01" + empty + one, "\x10garbage" + one};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked("frame", Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static Timer timer([] { return 0u; }, false); // never runs: no keep-alive, no batch timer
    const std::size_t slice = data[0] ? data[0] : 1;
    data++;
    size--;

    BufferStream out;
    PacketBuilder<ASPPacket> builder(out, timer, [] { return 0u; });
    builder.WhenPacket = [](PacketBuilder<ASPPacket>&, const ASPPacket& e) {
        std::uint32_t h = std::uint32_t(e.GetHead() + e.GetClass() + e.GetObject());
        for (int i = 0; i < e.GetLength(); i++)
            h = h * 31 + e.GetData()[i];
        const int n = e.GetCount();
        if (e.GetType() == ASP_TYPE_INT || e.GetType() == ASP_TYPE_FLOAT)
            for (int i = 0; i < n; i++)
                h ^= std::uint32_t(e.GetInt(i));
        sink = h;
    };
    BufferStream in;
    std::size_t parsePos = 0;
    for (std::size_t at = 0; at < size; at += slice) {
        const std::size_t n = std::min(slice, size - at);
        in.Put(data + at, n);
        // A small rewind point, so the compaction runs on short inputs too.
        builder.ParseReceived(in, parsePos, 64);
    }
    return 0;
}
