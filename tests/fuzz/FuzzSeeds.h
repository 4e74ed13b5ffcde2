#pragma once
// Seeds a target makes itself: when VELTANO_FUZZ_SEED_DIR is set, the
// target's initialisation writes them there (scripts/fuzz does it before the
// first run), so the corpus starts from well-formed inputs built with the
// program's own writers rather than from files that drift from them.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline void WriteSeedsIfAsked(const char* name, const std::vector<std::string>& seeds)
{
    const char* dir = std::getenv("VELTANO_FUZZ_SEED_DIR");
    if (!dir || !*dir)
        return;
    for (std::size_t i = 0; i < seeds.size(); i++) {
        std::ofstream f(std::string(dir) + "/" + name + "-" + std::to_string(i), std::ios::binary);
        f.write(seeds[i].data(), std::streamsize(seeds[i].size()));
    }
}

inline std::string Bytes(const std::vector<std::uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}
