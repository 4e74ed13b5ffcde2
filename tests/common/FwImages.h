#pragma once
// Firmware images for the update tests: random bytes of a given size, the
// same image as the update writes it, and an image installed with its
// configuration file.

#include "foundation/AtomicFile.h"
#include "foundation/FirmwareConfig.h"
#include "library/FwImage.h"

#include "TestWait.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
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

// The image as <name>.bin in the folder with its configuration <name>.cfg for
// modules of that hardware; the configuration's path, empty when either
// file could not be written.
inline std::filesystem::path InstallFirmware(const std::filesystem::path& folder, const std::string& name,
                                             const std::string& image, int hardware)
{
    FirmwareConfig cfg;
    cfg.Filename = name + ".bin";
    cfg.DSPVersion = 6;
    cfg.FwVersion = hardware;
    cfg.FwRevision = 20;
    cfg.Checksum = ComputeChecksum(image);
    const std::filesystem::path path = folder / (name + ".cfg");
    if (!SaveFileAtomic(folder / cfg.Filename, image) || !cfg.Store(path))
        return {};
    return path;
}

// The program's setting that shortens the update's waits and pauses for a
// test: a quarter of their length on a machine at rest, longer as the run's
// wait factor grows (a sanitizer, a loaded machine), at most their own length,
// so a module answering late under load is not taken for a silent one.
inline std::string FirmwareWaitSetting()
{
    const int percent = std::min(100, static_cast<int>(25 * TestWaitFactor()));
    return "\nFirmwareWaitPercent=" + std::to_string(percent) + "\n";
}
