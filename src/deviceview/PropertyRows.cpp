#include "deviceview/PropertyRows.h"

#include "controls/engine/ValueConverters.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace PropertyRows {

namespace {

constexpr int Metres = 4; // a tenth of a millimetre

const Row Rows[] = {
    {TYPE, "Type", Editor::None, {}, 0},
    {TYPE_NAME, "TypeName", Editor::None, {}, 0},
    {NAME, "Name", Editor::Text, {}, 0},
    {LEFT, "Left", Editor::DoubleSpin, {0, 10, 0.1}, Metres},
    {TOP, "Top", Editor::DoubleSpin, {0, Unbounded, 0.1}, Metres},
    {WIDTH, "Width", Editor::DoubleSpin, {0, Unbounded, 0.1}, Metres},
    {HEIGHT, "Height", Editor::DoubleSpin, {0, Unbounded, 0.1}, Metres},
    {LOCK, "Lock", Editor::LockOption, {}, 0},
    {SHOW_NAME, "Show Name", Editor::Option, {}, 0},
    {TEXT_SIZE, "Text Size", Editor::IntSpin, {1, 100, 1}, 0},
    {FRAME_SIZE, "Frame Size", Editor::IntSpin, {0, 10, 1}, 0},
    {TEXT_COLOR, "Text Color", Editor::Color, {}, 0},
    {BACK_COLOR, "Back Color", Editor::Color, {}, 0},
    {FRAME_COLOR, "Frame Color", Editor::Color, {}, 0},
    {TRANSPARENT, "Transparent", Editor::TransparentOption, {}, 0},
    {ALIGN_H, "Align H", Editor::DropList, {}, 0},
    {ALIGN_V, "Align V", Editor::DropList, {}, 0},
    {FILENAME, "Filename", Editor::File, {}, 0},
    {CLEAR_GROUP, "Clear Group", Editor::Button, {}, 0},
    {SIGNALING, "Signaling", Editor::Button, {}, 0},
    {ADD_GROUP_CH, "Add Group CH", Editor::Switch, {}, 0},
    {BIQUADS, "Number of biquads", Editor::None, {}, 0},
    {MERGE_DEVICE, "Merge Device", Editor::Button, {}, 0},
    {EDIT, "Edit", Editor::Button, {}, 0},
    {SHEET_WIDTH, "Sheet Width", Editor::DoubleSpin, {1, 100, 0.1}, Metres},
    {SHEET_HEIGHT, "Sheet Height", Editor::DoubleSpin, {1, 100, 0.1}, Metres},
    {SHOW_GRID, "Show Grid", Editor::GridOption, {}, 0},
    {GRID_COLOR, "Grid Color", Editor::Color, {}, 0},
    {SHEET_BACK_COLOR, "Back Color", Editor::Color, {}, 0},
    {GRID_X, "Grid-X", Editor::DoubleSpin, {0.1, 10, 0.1}, Metres},
    {GRID_Y, "Grid-Y", Editor::DoubleSpin, {0.1, 10, 0.1}, Metres},
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

const Row* Find(int kind)
{
    for (const Row& r : Rows)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

void CollectKinds(std::vector<PropertyEntry>& kinds, const std::vector<PropertyEntry>& entries, bool several)
{
    if (kinds.empty()) {
        const int wanted = several ? PropertyEntry::SEVERAL : PropertyEntry::ALONE;
        for (const PropertyEntry& e : entries)
            if ((e.flags & wanted) != 0 &&
                std::none_of(kinds.begin(), kinds.end(), [&](const PropertyEntry& k) { return k.kind == e.kind; }))
                kinds.push_back(e);
        return;
    }
    std::erase_if(kinds, [&](const PropertyEntry& k) {
        return std::none_of(entries.begin(), entries.end(), [&](const PropertyEntry& e) { return e.kind == k.kind; });
    });
}

std::optional<double> ParseNumber(std::string_view text, bool integral)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t end = text.size();
    while (end > i && text[end - 1] == ' ')
        --end;
    const std::string_view t = text.substr(i, end - i);
    std::size_t p = 0;
    if (p < t.size() && (t[p] == '-' || t[p] == '+'))
        ++p;
    int digits = 0;
    while (p < t.size() && IsDigit(t[p])) {
        ++p;
        ++digits;
    }
    if (p < t.size() && t[p] == '.') {
        if (integral)
            return std::nullopt;
        ++p;
        while (p < t.size() && IsDigit(t[p])) {
            ++p;
            ++digits;
        }
    }
    // Long enough for any field; longer texts are no numbers a field shows.
    if (digits == 0 || p != t.size() || t.size() > 40)
        return std::nullopt;
    // from_chars takes no '+' and reads the point whatever the process's locale.
    const std::string_view n = t[0] == '+' ? t.substr(1) : t;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != n.data() + n.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool InRange(const Row& row, double value)
{
    return std::isfinite(value) && value >= row.range.min && value <= row.range.max;
}

Entry CheckEntry(const Row& row, std::string_view text)
{
    const bool integral = row.editor == Editor::IntSpin;
    if (const std::optional<double> v = ParseNumber(text, integral))
        return InRange(row, *v) ? Entry::Acceptable : Entry::Intermediate;
    // What typing goes through on the way to a number.
    std::string t(text);
    std::erase(t, ' ');
    if (t.empty() || t == "-" || t == "+" || (!integral && (t == "." || t == "-." || t == "+.")))
        return Entry::Intermediate;
    return Entry::Invalid;
}

std::optional<double> AcceptNumber(const Row& row, std::string_view text)
{
    const std::optional<double> v = ParseNumber(text, row.editor == Editor::IntSpin);
    if (!v || !InRange(row, *v))
        return std::nullopt;
    return v;
}

std::string FormatNumber(double value, int decimals)
{
    return ValueConvert::FormatFixed(value, decimals);
}

bool AcceptSheetValue(int op, double value)
{
    int kind = 0;
    switch (op) {
    case SET_SHEET_WIDTH:
        kind = SHEET_WIDTH;
        break;
    case SET_SHEET_HEIGHT:
        kind = SHEET_HEIGHT;
        break;
    case SET_GRID_X:
        kind = GRID_X;
        break;
    case SET_GRID_Y:
        kind = GRID_Y;
        break;
    default:
        return true;
    }
    const Row* row = Find(kind);
    if (kind == GRID_X || kind == GRID_Y)
        // The grid keeps its step as a float: the row's bounds as floats, so
        // the narrowed lower bound itself is taken.
        return std::isfinite(value) && static_cast<float>(value) >= static_cast<float>(row->range.min) &&
               static_cast<float>(value) <= static_cast<float>(row->range.max);
    return InRange(*row, value);
}

std::vector<std::pair<int, int>> GroupChannelRows(const std::vector<int>& channels, const std::vector<int>& states,
                                                  int templateChannels)
{
    std::vector<std::pair<int, int>> rows;
    for (int c : channels) {
        const int state =
            c >= 0 && static_cast<std::size_t>(c) < states.size() ? states[static_cast<std::size_t>(c)] : 0;
        rows.emplace_back(c, state);
        if (templateChannels > 1)
            break;
    }
    return rows;
}

std::string GroupChannelLabel(int channel)
{
    return "Add Group CH" + std::to_string(channel);
}

} // namespace PropertyRows
