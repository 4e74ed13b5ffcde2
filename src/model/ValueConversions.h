#pragma once
// Names in device objects are byte strings (16 bytes, zero-padded).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The text's bytes; with size >= 0 exactly `size` bytes (padded with zero
// bytes or cut), with a negative size the text's own length.
std::vector<char> StringToChars(std::string_view text, int size);
// The same for a text that people read (a device's name): a cut falls on a
// UTF-8 character boundary, so no half character reaches the device and
// comes back as garbage; the rest is padded with zero bytes.
std::vector<char> TextToChars(std::string_view text, int size);
// The length of the longest prefix of at most `size` bytes that ends on a
// UTF-8 character boundary.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t size);
// The bytes up to the first zero byte (or all of them).
std::string ObjectCharsToString(const std::vector<char>& bytes);
