// The FIR preset reader: a JSON text from an outside tool is parsed into
// blocks and the first enabled FIR record is taken, as the FIR import does.
#include "FuzzSeeds.h"

#include "library/JsonPreset.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked("jsonpreset",
                      {R"({"preset":{"blocks":[{"name":"B1","section":"out","channel":2,"gain":0.5,)"
                       R"("fir":{"enable":true,"latency":3,"samplerate":48000,"coefs":[0.5,-0.25,1e-3]}}]}})",
                       R"({"preset":{"blocks":[{"fir":{"enable":true,"coefs":["x",null,{}]}}]}})",
                       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonPreset preset;
    if (!preset.Parse(text))
        __builtin_trap(); // documented as always true
    if (preset.Blocks.size() > JsonPreset::MaxBlocks)
        __builtin_trap();
    JsonFir fir;
    fir.Latency = 12345;
    if (preset.GetFirstEnabledFir(fir)) {
        // A record handed out is usable: enabled, not rejected, finite taps.
        if (!fir.Enable || fir.Rejected || fir.Coefs.size() > JsonPreset::MaxCoefs)
            __builtin_trap();
        for (float c : fir.Coefs)
            if (!std::isfinite(c))
                __builtin_trap();
    } else if (fir.Latency != 12345 || fir.Enable) {
        __builtin_trap(); // false leaves out unchanged
    }
    return 0;
}
