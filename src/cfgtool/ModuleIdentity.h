#pragma once
// The values a module is personalised with and the texts its identity is shown
// with. Plain functions so that the window, the session and the tests share them.

#include <cstdint>
#include <string>

// Keys of the window's drop lists that make up the DSP mode word.
struct ModeFields {
    int dspVersion = 6;  // 6 "21479"
    int maxFreq = 15;    // 3 "200MHZ", 5 "250MHZ", 6 "275MHZ", 7 "300MHZ", 15 "notset"
    int nrInput = 15;    // inputs minus one
    int nrOutput = 3;    // outputs minus one
    int moduleType = 3;  // 0 "VORN3P", 1 "VORN3C", 3 "-"
    int displayType = 7; // 0 "2x20", 1 "2x8", 2 "Kavro", 3 "OLED", 7 "-"
};

// Bits 0-3 DSP version, 4-7 clock, 8-11 inputs, 12-15 outputs, 16-17 module
// type, 18-20 display type. Modules expect bits 21-31 set: the display type
// goes in as (key | 0xFFFFFFF8) << 18, which fills them.
std::uint32_t ComputeModeWord(const ModeFields& f);

// The serial number written into a module: counter + 59300000 for "VORN3C",
// + 58300000 for "VORN3P", -1 for any other module type.
int ComputeDspSerial(int moduleType, int counter);

// At most 16 bytes of a UTF-8 text, cut before a character that would not fit whole.
std::string CutName16(const std::string& text);

// A name object as the module reports it: 16 bytes (four int32 words, low byte
// first), ending at the first zero byte; control characters removed so that it
// can be shown and logged as plain text.
std::string DecodeName(const std::uint8_t* bytes, std::size_t count);

std::string SerialText(int serial);   // "%.8d"
std::string ModeText(int mode);       // "%Xh"
std::string VersionText(int version); // "HWV=" hardware "." software
std::string DateText(int date);       // day "." month "." year
std::string HexText(int value);       // "%X" (image checksums, mode word log)
