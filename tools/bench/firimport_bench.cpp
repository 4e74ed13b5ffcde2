// Reading a FIR filter of 1024 taps from each file kind the import offers,
// beside reading the same file's bytes alone: what the checks and number
// conversion add to the file access.

#include "app/core/FirImport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace firimport_bench {

namespace fs = std::filesystem;

namespace {

constexpr int kTaps = 1024;
constexpr int kRounds = 1000;

std::vector<double> Taps()
{
    std::vector<double> v(kTaps);
    for (int i = 0; i < kTaps; ++i)
        v[static_cast<std::size_t>(i)] = std::sin(0.01 * i) * std::exp(-0.004 * i);
    return v;
}

void Write(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string LittleEndian(const void* value, std::size_t n)
{
    std::string b(n, '\0');
    std::memcpy(b.data(), value, n); // the bench runs on little-endian hosts
    return b;
}

std::string ReadBytes(const fs::path& p)
{
    // The way the import reads: size first, then one read.
    std::string bytes(static_cast<std::size_t>(fs::file_size(p)), '\0');
    std::ifstream(p, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

template <class F> double MicrosPerRound(F&& f)
{
    for (int i = 0; i < kRounds / 10; ++i) // warm the file cache and the allocator
        f();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / kRounds;
}

} // namespace

int Main(int, char**)
{
    const fs::path dir = fs::temp_directory_path() / "firimport_bench";
    fs::create_directories(dir);
    const std::vector<double> taps = Taps();
    std::string doubles, floats, text, json = R"({"preset":{"processing-blocks":[{"fir":{"enable":true,"coefs":[)";
    for (int i = 0; i < kTaps; ++i) {
        const double d = taps[static_cast<std::size_t>(i)];
        const float f = static_cast<float>(d);
        doubles += LittleEndian(&d, 8);
        floats += LittleEndian(&f, 4);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.9g", d);
        text += buf;
        text += (i % 8 == 7) ? "\n" : " ";
        json += buf;
        json += i + 1 < kTaps ? "," : "";
    }
    json += "]}}]}}";
    struct Kind {
        const char* name;
        fs::path file;
        FirFileKind kind;
    };
    const Kind kinds[] = {{"doubles (.fir)", dir / "taps.fir", FirFileKind::Doubles},
                          {"floats (.f32)", dir / "taps.f32", FirFileKind::Floats},
                          {"text (.fit)", dir / "taps.fit", FirFileKind::Text},
                          {"JSON preset", dir / "taps.json", FirFileKind::Json}};
    Write(kinds[0].file, doubles);
    Write(kinds[1].file, floats);
    Write(kinds[2].file, text);
    Write(kinds[3].file, json);

    std::printf("FIR import of %d taps, mean of %d rounds (microseconds per file)\n", kTaps, kRounds);
    std::printf("%-16s %8s %12s %12s %8s\n", "kind", "bytes", "bytes only", "import", "ratio");
    int failures = 0;
    for (const Kind& k : kinds) {
        std::size_t sink = 0;
        const double raw = MicrosPerRound([&] { sink += ReadBytes(k.file).size(); });
        std::vector<float> out;
        FirReadStatus status = FirReadStatus::Ok;
        const double full = MicrosPerRound([&] { status = ReadFirFile(k.kind, k.file, kTaps, out); });
        if (status != FirReadStatus::Ok || out.size() != static_cast<std::size_t>(kTaps))
            ++failures;
        std::printf("%-16s %8zu %12.1f %12.1f %8.1f\n", k.name, static_cast<std::size_t>(fs::file_size(k.file)), raw,
                    full, full / raw);
        (void)sink;
    }
    fs::remove_all(dir);
    if (failures)
        std::printf("ERROR: %d kinds did not read %d taps\n", failures, kTaps);
    return failures ? 1 : 0;
}

} // namespace firimport_bench
