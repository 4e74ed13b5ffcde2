// Speed of the receive side of the device protocol: frames cut from a byte
// stream and their entries walked, against a memcpy of the same bytes. Prints
// frames per second and MB/s; asserts nothing.
#include "foundation/ASPFrameParser.h"
#include "foundation/ASPPacket.h"
#include "foundation/PacketBuilder.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace frame_bench {

namespace {

// Best of several runs, so a busy machine shows the code's speed, not the load.
double BestSeconds(const std::function<void()>& run)
{
    double best = 1e9;
    for (int rep = 0; rep < 7; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

volatile long long g_sink;

} // namespace

int Main(int, char**)
{
    // A stream like a bulk read's answers: frames of up to 60 entries (4120 bytes at most), each
    // holding value entries of 1 to 16 int32 elements, and now and then a
    // 4 KB frame of one byte-string entry.
    std::vector<std::uint8_t> stream;
    long long frames = 0, entries = 0;
    ASPFrameWriter w;
    std::vector<std::int32_t> values(16, 7);
    std::vector<std::uint8_t> big(ASP_MAX_PAYLOAD, 'x');
    for (int i = 0; stream.size() < (32u << 20); i++) {
        values.resize(std::size_t(1 + i % 16));
        if (!w.Fits(int(values.size() * 4)) || (i % 60 == 0 && !w.Empty())) {
            auto f = w.Finish();
            stream.insert(stream.end(), f.begin(), f.end());
            frames++;
        }
        if (i % 997 == 0) {
            w.Add(ASP_CMD_VALUE | ASP_TYPE_BYTE, 9, 1, big.data(), int(big.size()));
        } else {
            w.AddInts(ASP_CMD_VALUE | ASP_TYPE_INT, 1 + i % 50, i % 1000, values);
        }
        entries++;
    }
    auto f = w.Finish();
    stream.insert(stream.end(), f.begin(), f.end());
    frames++;
    const double mb = double(stream.size()) / 1e6;

    std::vector<std::uint8_t> copy(stream.size());
    const double tCopy = BestSeconds([&] {
        std::memcpy(copy.data(), stream.data(), stream.size());
        g_sink = copy[copy.size() / 2];
    });

    // The parser alone, walking every entry of every frame.
    const double tParse = BestSeconds([&] {
        ASPFrameParser p;
        long long n = 0;
        p.Parse(stream.data(), stream.size(), [&](const std::uint8_t* fr, int len) {
            ASPFrameParser::ForEachEntry(fr, len, [&](const ASPPacket& e) { n += e.GetCount(); });
        });
        g_sink = n + p.GetFrames();
    });

    // The stream in 1500-byte reads through the packet builder, as a link
    // receives it: entries reach a bound callback.
    const double tBuilder = BestSeconds([&] {
        BufferStream out;
        PacketBuilder<ASPPacket> pb(out);
        long long n = 0;
        pb.WhenPacket = [&](PacketBuilder<ASPPacket>&, const ASPPacket& e) { n += e.GetCount(); };
        BufferStream in;
        std::size_t parsed = 0;
        for (std::size_t at = 0; at < stream.size(); at += 1500) {
            std::size_t len = std::min<std::size_t>(1500, stream.size() - at);
            in.Seek(in.GetSize());
            in.Put(stream.data() + at, len);
            in.Seek(parsed);
            in.SetLoading();
            pb.Parse(in);
            parsed = in.GetPos();
            in.SetStoring();
            if (parsed == in.GetSize() && parsed > 8192) {
                in.SetSize(0);
                parsed = 0;
            }
        }
        g_sink = n;
    });

    std::printf("frame_bench: %.1f MB in %lld frames, %lld entries\n", mb, frames, entries);
    std::printf("  memcpy                   %9.0f MB/s\n", mb / tCopy);
    std::printf("  parser (frames+entries)  %9.0f MB/s  %12.0f frames/s  (%.1f%% of memcpy)\n", mb / tParse,
                double(frames) / tParse, 100.0 * tCopy / tParse);
    std::printf("  builder, 1500-byte reads %9.0f MB/s  %12.0f frames/s  %12.0f entries/s\n", mb / tBuilder,
                double(frames) / tBuilder, double(entries) / tBuilder);
    return 0;
}

} // namespace frame_bench
