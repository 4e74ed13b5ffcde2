// Prints how many dB texts the gain converter formats and scans per second,
// beside std::to_chars / std::from_chars of the same levels, in the same run.

#include "controls/engine/ValueConverters.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace converters_bench {

int Main(int, char**)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kValues = 200000;
    std::vector<double> factors;
    std::vector<float> levels;
    for (int i = 0; i < kValues; ++i) {
        const float db = -140.0f + 280.0f * static_cast<float>(i) / kValues;
        levels.push_back(db);
        factors.push_back(std::pow(10.0, db / 20.0));
    }
    auto rate = [](Clock::duration d) { return kValues / std::chrono::duration<double>(d).count() / 1e6; };

    std::vector<std::string> texts;
    texts.reserve(kValues);
    auto t0 = Clock::now();
    for (double f : factors)
        texts.push_back(ConvertdBf::Format(f));
    auto t1 = Clock::now();
    double sum = 0;
    for (const std::string& s : texts)
        sum += ConvertdBf::Scan(s).value_or(0);
    auto t2 = Clock::now();

    std::vector<std::string> plain;
    plain.reserve(kValues);
    char buf[32];
    auto t3 = Clock::now();
    for (float db : levels) {
        auto r = std::to_chars(buf, buf + sizeof buf, db, std::chars_format::fixed, 2);
        plain.emplace_back(buf, r.ptr);
    }
    auto t4 = Clock::now();
    double sum2 = 0;
    for (const std::string& s : plain) {
        float v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        sum2 += v;
    }
    auto t5 = Clock::now();

    std::printf("gain converter (factor <-> \"x.xx dB\"), %d values from -140 to 140 dB\n", kValues);
    std::printf("  ConvertdBf::Format   %7.2f M/s   std::to_chars   %7.2f M/s\n", rate(t1 - t0), rate(t4 - t3));
    std::printf("  ConvertdBf::Scan     %7.2f M/s   std::from_chars %7.2f M/s\n", rate(t2 - t1), rate(t5 - t4));
    std::printf("  (checksums %.3f %.3f)\n", sum, sum2);
    return 0;
}

} // namespace converters_bench
