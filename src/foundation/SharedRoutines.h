#pragma once
// Small shared conversions and checks: dotted-address and hex parsing, the
// conversions between texts and the byte and int vectors in which devices keep
// names, list formatting, device-name and file checks. No state of their own;
// safe on any thread.
//
// Name vectors: a `char` object holds one byte per element; an `int` object
// holds four bytes per element in memory order (the first byte is the least
// significant byte of the first element), so a 16-byte name fills four
// elements. A zero byte ends a name when the vector is longer than the name.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Splits at "."; true when there are exactly four parts, each a decimal number
// 0..255 (leading blanks allowed, no sign). ip gets the numbers read so far.
bool ParseIP(std::string_view text, std::vector<int>& ip);

// Hex digits from the start up to the first other character; empty gives 0.
std::uint64_t ScanHex64(std::string_view text);

// The four bytes of value, least significant first.
std::vector<char> U32ToBytes(std::uint32_t value);

// Four int elements holding the first 16 bytes (the rest zero).
std::vector<int> StringToInts4(const std::vector<char>& bytes);
std::vector<int> StringToInts4B(std::string_view text);

// The bytes of the elements in memory order. size >= 1: at most size bytes,
// stopping after the first zero byte (kept), zero-padded to exactly size.
// size <= 0: up to the first zero byte (not included) or the end.
std::string IntsToString(const std::vector<int>& ints, int size);
// The bytes up to the first zero byte, or every byte when keepZeros.
std::string CharsToString(const std::vector<char>& bytes, bool keepZeros = false);
// As IntsToString for a byte vector.
std::string CharsToStringN(const std::vector<char>& bytes, int size);

// Name and trailing slot number. Names shorter than 2 characters come back
// unchanged and number is not touched. Two trailing characters are the number
// when the second-to-last is a digit; else one when the last is a digit; else
// the number is 0 and the name stays.
// The parts of text between the separators, empty parts left out.
std::vector<std::string> SplitNonEmpty(const std::string& text, char sep);

std::string SplitNameNumber(const std::vector<char>& bytes, int& number);
std::string SplitNameNumberInts(const std::vector<int>& ints, int& number);
std::string SplitNameNumberText(std::string_view name, int& number);

// The name cut to 14 characters followed by the number with at least two digits.
std::string MakeNumberedName(std::string_view name, int number);

// Every element followed by ",": bytes as signed decimals, ints in decimal,
// floats widened to double in their shortest exact decimal form.
std::string FormatByteList(const std::vector<char>& bytes);
std::string IntsToList(const std::vector<int>& ints);
std::string FloatsToList(const std::vector<float>& floats);

// The first max characters of text when they hold only letters a-z and A-Z,
// digits, "_", "-" and blanks, without trailing blanks; otherwise, or when max
// is above 100 or negative, the empty text (an invalid name).
std::string CheckDeviceName(std::string_view text, int max);

// Reads the whole file into content; false for an empty path, an unreadable
// or empty file. With showErrors, showError gets "Invalid Filename" or
// "File '<path>' not found" (the caller's message box).
bool CheckFileExists(const std::string& path, std::string& content, bool showErrors,
                     const std::function<void(const std::string&)>& showError = {});
// The whole file, or the empty text when it cannot be read.
std::string LoadTextFile(const std::string& path);

// The system class that sizes the scans' worker pools: older, weaker systems
// got smaller batches. Every system this suite runs on has the threads and
// sockets of the newest class (20).
int GetWindowsVersionClass();

struct OutlinePoint {
    int x;
    int y;
};
// Turns every point about (cx, cy) by angle radians, in place, in single
// precision. Coordinates are rounded to the nearest pixel: cos(pi/2) is not 0
// in floats, and cutting toward zero would leave a quarter turn a pixel short.
void RotatePoints(std::vector<OutlinePoint>& points, int cx, int cy, float angle);
// The closed outline (five points) of the rectangle turned about (cx, cy) by
// angle radians, for drawing as one polyline.
std::vector<OutlinePoint> RectOutlinePoints(int left, int top, int right, int bottom, int cx, int cy, float angle);
