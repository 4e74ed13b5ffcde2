// The locale-free number conversions: text read as a number (files, typed
// fields, device descriptions) and printf-style patterns that come from GUI
// descriptions. A number read back from its shortest text is the same number;
// a pattern never writes a comma it did not hold, nor more than its bounded
// widths allow.
#include "FuzzSeeds.h"

#include "foundation/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked("numbertext", {"%.1f dB\n-4.5", "Mouse [%.2f : %.2f]=%.2fdB\n103.449", "%g\n1e-400",
                                     "%-+#099.50e %% %d %*g\n+.5E+3x", "%G%G%G\n0.000123456789"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string_view pattern = input.substr(0, cut);
    const std::string_view number = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

    if (const auto s = NumberText::ScanPrefix(number)) {
        if (s->used == 0 || s->used > number.size() || std::isnan(s->value) || std::isinf(s->value))
            __builtin_trap();
        if (NumberText::Scan(NumberText::Shortest(s->value)) != s->value)
            __builtin_trap();
    }
    const double v = NumberText::Scan(number).value_or(1.5);
    const std::string out = NumberText::Format(pattern, {v, -v, v * 1e300});
    const auto commas = [](std::string_view t) { return std::count(t.begin(), t.end(), ','); };
    if (commas(out) > commas(pattern))
        __builtin_trap();
    // Each conversion is at most its bounded width or a double's longest
    // fixed form with 60 decimals; three values are taken at most.
    if (out.size() > pattern.size() + 3 * (999 + 400 + 64))
        __builtin_trap();
    return 0;
}
