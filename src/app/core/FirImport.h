#pragma once
// Reading FIR coefficients from files for a device's FIR filters, and the
// object keys, tap limits and names the import writes. Toolkit-free: the
// window chooses the file and the kind, shows the messages and sends the
// values; everything that looks at the file's bytes is here.
//
// The files come from outside tools and their values go to a live loudspeaker
// filter, so a value is taken only when it is a finite number that fits a
// float: a text token that is no number, NaN or infinity refuses the whole
// file instead of becoming a tap.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// How a file's bytes are read (see FirKindOfFile: the content decides).
enum class FirFileKind {
    Doubles, // "*.fir": little-endian IEEE doubles, no header
    Floats,  // "*.f32": little-endian IEEE floats, no header
    Text,    // "*.fit": numbers separated by white space
    Json,    // "*.json" and "All files": a JSON preset
};

enum class FirReadStatus {
    Ok,
    ReadError,   // "Error on reading file"
    TooManyTaps, // "Error on number of FIR-taps"
};

inline constexpr const char* FirReadErrorText = "Error on reading file";
inline constexpr const char* FirTapsErrorText = "Error on number of FIR-taps";

// The selector's types in their order, with the kind each reads.
struct FirFileType {
    const char* label;
    const char* pattern;
    FirFileKind kind;
};
const std::vector<FirFileType>& FirFileTypes();

// Why a file was refused, for the user: the line of a text file (1 for the
// first, 0 where the file has no lines to name) and the reason.
struct FirReadProblem {
    int line = 0;
    std::string reason;
};
// The message of a refused file: the status's text, then the line and the
// reason when there is one.
std::string FirReadMessage(FirReadStatus status, const FirReadProblem& problem);

// The kind a file holds, read from its bytes: a JSON preset when its first
// character after white space opens an object, text when every byte is
// printable or white space, else binary values. Binary values carry no mark
// of their width: the extension ".f32" or ".fir" names it, else the type the
// user chose in the selector when it is a binary one, else doubles when the
// size allows them. Users keep coefficient files under any name and pick
// "All files" to see them, so the selector's type is only the last hint.
FirFileKind FirKindOfFile(std::string_view bytes, std::string_view path, FirFileKind chosen);

// Text tokens longer than this are refused (no number needs more).
inline constexpr std::size_t MaxFirTokenChars = 80;
// Larger files are refused before anything is read.
inline constexpr std::size_t MaxFirFileBytes = 16u << 20;

// Reads the values of a file's bytes. tapLimit bounds the count (more values
// give TooManyTaps); out holds the values only with Ok. logEach: every text
// value is logged as the import's trace ("READ<i> :<token>=<value>").
// why, when given, says what refused the bytes.
FirReadStatus ParseFirBytes(FirFileKind kind, std::string_view bytes, int tapLimit, std::vector<float>& out,
                            bool logEach = false, FirReadProblem* why = nullptr);
// The same for a file: a file that cannot be opened or is larger than
// MaxFirFileBytes is a ReadError. A binary file's size is checked before its
// values are read.
FirReadStatus ReadFirFile(FirFileKind kind, const std::filesystem::path& path, int tapLimit, std::vector<float>& out,
                          bool logEach = false, FirReadProblem* why = nullptr);
// The same with the kind read from the file's bytes (FirKindOfFile); chosen
// is the selector's type.
FirReadStatus ReadFirFileOfAnyKind(FirFileKind chosen, const std::filesystem::path& path, int tapLimit,
                                   std::vector<float>& out, bool logEach = false, FirReadProblem* why = nullptr);

// The two banks of FIR filters of a device, eight channels each.
inline constexpr int FirChannels = 8;
// (40 + ch, 100) for bank 1, (70 + ch, 100) for bank 2.
std::uint32_t FirCoefficientKey(bool bank1, int channel);
// (9, 200 + ch) for bank 1, (9, 210 + ch) for bank 2.
std::uint32_t FirNameKey(bool bank1, int channel);
// The tap limit from the coefficient object's maximum element count; a
// negative count (unknown device or object) gives the bank's default, 512 or 1024.
int FirTapLimit(bool bank1, int maxCount);

// The filter's name from the chosen file's path: the file name (after the
// last '/' or '\') cut at its first '.' unless that is its first character.
std::string FirFilterName(std::string_view path);
// A name as the 16-byte name object holds it: cut, or padded with zeros.
inline constexpr std::size_t FirNameBytes = 16;
std::vector<char> FirNameObject(std::string_view name);
// A unit impulse of n taps (empty for n <= 0).
std::vector<float> FirBypassCoefficients(int n);
