// Reading a hostile config.bin: 16 MB that are one list of 16.7 million
// empty folder names, the most the reader takes. Prints the file's size
// beside the process's peak before and after the read, and the read's time.
#include "BenchUtil.h"

#include "app/core/UserSettings.h"
#include "foundation/FramedStream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace configbin_bench {

namespace {

long PeakKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

} // namespace

int Main(int, char**)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "configbin-bench.bin";
    {
        UserSettings plain;
        std::string bytes = StoreFramed([&](FramedStream& s) { plain.Serialize(s); });
        // The folders' count (one byte after the magic) becomes the most
        // that fits, each entry an empty text of one byte.
        constexpr std::uint32_t n = (16u << 20) - 4096;
        std::string count = "\xff";
        for (int i = 0; i < 4; ++i)
            count += static_cast<char>((n >> (8 * i)) & 0xFF);
        // Written in pieces, so that the peak before the read is the
        // program's own, not the making of the file's.
        const std::uint32_t framed = static_cast<std::uint32_t>(bytes.size() - 1 + count.size() + n - 4);
        std::string end = bytes.substr(5, bytes.size() - 9);
        for (int i = 0; i < 4; ++i)
            end += static_cast<char>((framed >> (8 * i)) & 0xFF);
        std::ofstream out(file, std::ios::binary);
        out << bytes.substr(0, 4) << count;
        const std::string zeros(1u << 20, '\0');
        for (std::uint32_t left = n; left > 0;) {
            const std::uint32_t piece = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(zeros.size()));
            out.write(zeros.data(), piece);
            left -= piece;
        }
        out << end;
    }
    const long before = PeakKb();
    UserSettings settings;
    const auto t0 = std::chrono::steady_clock::now();
    const bool read = settings.LoadSettings(file);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("config.bin of %ju bytes (one list of %u empty entries): read %s, %zu entries kept, peak %ld MB "
                "(%ld MB before the read), %.1f ms\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(file)), (16u << 20) - 4096,
                read ? "yes" : "no", settings.fileSelFolders.size(), PeakKb() / 1024, before / 1024,
                bench::Ms(t1 - t0));
    std::filesystem::remove(file);
    return 0;
}

} // namespace configbin_bench
