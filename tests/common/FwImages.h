#pragma once
// Firmware images for the update tests: random bytes of a given size, and
// the same image as the update writes it.

#include "library/FwImage.h"

#include <cstddef>
#include <random>
#include <string>

inline std::string RandomImage(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(rng());
    return s;
}

// The image as the update writes it: whole words and whole pages, zero-filled.
inline std::string Padded(std::string image)
{
    const std::size_t page = FW_PAGE_BYTES;
    image.resize((image.size() + page - 1) / page * page, '\0');
    return image;
}
