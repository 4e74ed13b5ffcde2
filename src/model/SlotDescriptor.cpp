#include "model/SlotDescriptor.h"

#include <charconv>

namespace {

std::optional<int> ReadSlotNumber(std::string_view field)
{
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    field.remove_prefix(i);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.remove_suffix(1);
    if (field.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

} // namespace

SlotDescriptor SlotDescriptor::Read(std::string_view text)
{
    SlotDescriptor d;
    const size_t first = text.find(',');
    d.slot = ReadSlotNumber(text.substr(0, first));
    if (first == std::string_view::npos)
        return d;
    const size_t second = text.find(',', first + 1);
    d.fields = 2;
    d.path = std::string(text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                 : second - first - 1));
    if (second == std::string_view::npos)
        return d;
    d.fields = 3;
    d.comment = std::string(text.substr(second + 1));
    return d;
}

std::string SlotDescriptor::Write(int slot, std::string_view path, std::string_view comment)
{
    std::string out = std::to_string(slot);
    out += ',';
    out += path;
    out += ',';
    out += comment;
    return out;
}
