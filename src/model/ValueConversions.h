#pragma once
// Names in device objects are byte strings (16 bytes, zero-padded).

#include <string>
#include <string_view>
#include <vector>

// The text's bytes; with size >= 0 exactly `size` bytes (padded with zero
// bytes or cut), with a negative size the text's own length.
std::vector<char> StringToChars(std::string_view text, int size);
// The bytes up to the first zero byte (or all of them).
std::string ObjectCharsToString(const std::vector<char>& bytes);
