#include "devices/GroupValuePacking.h"


#include <algorithm>

void GroupValuePacking::Pack(const ReadInt& read, std::uint32_t& word0, std::uint32_t& word1, std::uint32_t* bands)
{
    auto value = [&read](int cls, int obj, int missing) { return read(cls, obj).value_or(missing); };
    const int mute = value(GROUP_CLASS, MUTE, 0);
    const int gain = std::clamp(value(GROUP_CLASS, GAIN, 0), GAIN_MIN, GAIN_MAX);
    // Compared unsigned: a negative delay is out of range, not small.
    const std::uint32_t delay = std::min(static_cast<std::uint32_t>(value(GROUP_CLASS, DELAY, 0)), DELAY_MAX);
    word0 = GroupTableEntry::PackV0(mute, delay);
    word1 = GroupTableEntry::PackV1(gain);
    if (!bands)
        return;
    for (int b = 0; b < BANDS; ++b) {
        const int obj = FIRST_BAND + 4 * b;
        const int type = value(BAND_CLASS, obj, 0);
        // The frequency field is unsigned 16 bits: a negative frequency
        // would otherwise land there as a large one.
        const int frequency = std::clamp(value(BAND_CLASS, obj + 1, MISSING_FREQUENCY), 0, FREQUENCY_MAX);
        const int bandGain = std::clamp(value(BAND_CLASS, obj + 2, 0), BAND_GAIN_MIN, BAND_GAIN_MAX);
        const int quality = value(BAND_CLASS, obj + 3, MISSING_QUALITY);
        bands[2 * b] = GroupTableEntry::PackA(type, frequency, bandGain);
        bands[2 * b + 1] = (bands[2 * b + 1] & ~0x3FFFFu) | GroupTableEntry::PackB(quality);
    }
}

std::uint32_t GroupValuePacking::FiveBiquadMode(std::uint32_t mode)
{
    // Bits 9, 10, 12, 14 cleared; 7, 8, 11, 13 set: equaliser grouped, and
    // the biquad count in bits 11-14 reads 5.
    return (mode & ~0x5600u) | 0x2980u;
}

std::uint32_t GroupValuePacking::EntryMode(std::uint32_t mode, int formatFlag)
{
    if (formatFlag == 1)
        mode = (mode & ~0x6FFu) | 0x1F1u; // one channel; mute, gain, delay, EQ grouped; bit 8
    return FiveBiquadMode(mode);
}

void GroupValuePacking::Unpack(const GroupTableEntry& e, int biquads, const WriteInt& write)
{
    write(GROUP_CLASS, BAND_LAYOUT, 5);
    write(GROUP_CLASS, MUTE, GroupTableEntry::Mute(e.V0));
    write(GROUP_CLASS, GAIN, GroupTableEntry::Gain(e.V1));
    write(GROUP_CLASS, DELAY, GroupTableEntry::Delay(e.V0));
    const int count = std::clamp(biquads, 0, BANDS);
    for (int b = 0; b < count; ++b) {
        const std::uint32_t a = e.bands[static_cast<std::size_t>(2 * b)];
        const std::uint32_t q = e.bands[static_cast<std::size_t>(2 * b + 1)];
        const int obj = FIRST_BAND + 4 * b;
        write(BAND_CLASS, obj, GroupTableEntry::P0(a));
        write(BAND_CLASS, obj + 1, GroupTableEntry::P1(a));
        write(BAND_CLASS, obj + 2, GroupTableEntry::P2(a));
        write(BAND_CLASS, obj + 3, GroupTableEntry::P3(q));
    }
}
