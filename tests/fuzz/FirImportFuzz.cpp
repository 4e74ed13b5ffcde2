// The FIR coefficient file reader: the first byte chooses the selector type,
// the rest is the file, read once by that type and once as what it holds.
// Every value handed out is finite and within the limit; a refusal names a
// reason and a line inside the file.
#include "FuzzSeeds.h"

#include "app/core/FirImport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked(
        "firimport",
        {std::string("\x02") + "0.5 -1e-3\n+.25 abc 1e39 nan", std::string("\x00", 1) + std::string(32, '\x3f'),
         std::string("\x01") + std::string(16, '\x7f'),
         std::string("\x03") + R"({"preset":{"processing-blocks":[{"fir":{"enable":true,"coefs":[0.5]}}]}})"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto& types = FirFileTypes();
    const FirFileKind kind = types[data[0] % types.size()].kind;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const int limit = 64;
    std::vector<float> out = {7.0f};
    const FirReadStatus s = ParseFirBytes(kind, bytes, limit, out);
    if (s == FirReadStatus::Ok) {
        if (out.empty() || out.size() > static_cast<std::size_t>(limit))
            __builtin_trap();
        for (float v : out)
            if (!std::isfinite(v))
                __builtin_trap();
    } else if (out.size() != 1 || out[0] != 7.0f) {
        __builtin_trap(); // nothing is handed out on an error
    }
    // As the program loads it: the kind from the bytes, the reason kept.
    const FirFileKind held = FirKindOfFile(bytes, (data[0] & 0x80) ? "taps.f32" : "taps", kind);
    FirReadProblem why;
    std::vector<float> again;
    const FirReadStatus t = ParseFirBytes(held, bytes, limit, again, false, &why);
    if (t == FirReadStatus::ReadError) {
        const std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        if (why.reason.empty() || why.line < 0 || static_cast<std::size_t>(why.line) > lines)
            __builtin_trap();
        if (FirReadMessage(t, why).rfind(FirReadErrorText, 0) != 0)
            __builtin_trap();
    }
    if (t == FirReadStatus::Ok)
        for (float v : again)
            if (!std::isfinite(v))
                __builtin_trap();
    const std::string name = FirFilterName(bytes);
    if (name.find_first_of("/\\") != std::string::npos)
        __builtin_trap();
    return 0;
}
