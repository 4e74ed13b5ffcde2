#include "model/ValueConversions.h"

#include <algorithm>

std::vector<char> StringToChars(std::string_view text, int size)
{
    std::vector<char> out(text.begin(), text.end());
    if (size >= 0)
        out.resize(static_cast<size_t>(size), '\0');
    return out;
}

std::size_t Utf8PrefixLength(std::string_view text, std::size_t size)
{
    if (text.size() <= size)
        return text.size();
    // Step back over continuation bytes (10xxxxxx): the byte at `size` then
    // starts a character, so everything before it is whole.
    std::size_t n = size;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u)
        --n;
    return n;
}

std::vector<char> TextToChars(std::string_view text, int size)
{
    if (size < 0)
        return StringToChars(text, size);
    return StringToChars(text.substr(0, Utf8PrefixLength(text, static_cast<std::size_t>(size))), size);
}

std::string ObjectCharsToString(const std::vector<char>& bytes)
{
    auto end = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), end);
}
