#include "model/ValueConversions.h"

#include <algorithm>

std::vector<char> StringToChars(std::string_view text, int size)
{
    std::vector<char> out(text.begin(), text.end());
    if (size >= 0)
        out.resize(static_cast<size_t>(size), '\0');
    return out;
}

std::string ObjectCharsToString(const std::vector<char>& bytes)
{
    auto end = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), end);
}
