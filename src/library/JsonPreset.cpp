#include "library/JsonPreset.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

using nlohmann::json;

namespace {

const json& Member(const json& obj, const char* key)
{
    static const json missing; // null
    if (!obj.is_object())
        return missing;
    auto it = obj.find(key);
    return it == obj.end() ? missing : *it;
}

// True when the text nests objects and arrays no deeper than the limit. The
// parser itself copes with any depth, but turning a nested value into text
// recurses once per level.
bool DepthWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"')
            inString = true;
        else if (ch == '{' || ch == '[') {
            if (++depth > limit)
                return false;
        } else if (ch == '}' || ch == ']')
            --depth;
    }
    return true;
}

// A value as text: a string unchanged, null empty, anything else in its JSON
// form (numbers in their shortest exact decimal form).
std::string AsText(const json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_null())
        return {};
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A number as int, truncated toward zero; anything else, and numbers outside
// the int range, give the int null.
int AsInt(const json& v)
{
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            return u <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(u) : INT_MIN;
        }
        const auto i = v.get<std::int64_t>();
        return i > INT_MIN && i <= INT_MAX ? static_cast<int>(i) : INT_MIN;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d > static_cast<double>(INT_MIN) && d < static_cast<double>(INT_MAX) + 1.0)
            return static_cast<int>(d);
    }
    return INT_MIN;
}

// A number as double; anything else gives the double null (-1e308).
double AsDouble(const json& v)
{
    return v.is_number() ? v.get<double>() : -1e308;
}

// Double to float without the undefined conversion of a value beyond float's
// range: such values become the infinity of their sign (what IEEE rounding
// gives), so the null double becomes minus infinity.
float ToFloat(double d)
{
    constexpr double maxf = std::numeric_limits<float>::max();
    if (d > maxf)
        return std::numeric_limits<float>::infinity();
    if (d < -maxf)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

bool AsBool(const json& v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0.0;
    return false;
}

void ReadFir(const json& fir, JsonFir& rec)
{
    rec.Latency = AsInt(Member(fir, "latency"));
    rec.Enable = AsBool(Member(fir, "enable"));
    const json& coefs = Member(fir, "coefs");
    if (!coefs.is_array())
        return;
    if (coefs.size() > JsonPreset::MaxCoefs) {
        rec.Rejected = true;
        return;
    }
    rec.Coefs.reserve(coefs.size());
    for (const json& c : coefs) {
        const float f = c.is_number() ? ToFloat(c.get<double>()) : std::numeric_limits<float>::quiet_NaN();
        if (!std::isfinite(f)) {
            rec.Coefs.clear();
            rec.Rejected = true;
            return;
        }
        rec.Coefs.push_back(f);
    }
}

void ReadBlock(const json& obj, JsonPresetBlock& block)
{
    const json& fir = Member(obj, "fir");
    if (fir.is_object() && !fir.empty()) {
        JsonFir rec;
        rec.Enable = true;
        ReadFir(fir, rec);
        block.Firs.push_back(std::move(rec));
    }
    block.SampleRate = AsInt(Member(obj, "sample-rate"));
    for (JsonFir& rec : block.Firs)
        rec.SampleRate = block.SampleRate;
    block.Gain = ToFloat(AsDouble(Member(obj, "gain")));
    block.BlockName = AsText(Member(obj, "blockname"));
    block.Section = AsText(Member(obj, "section"));
    block.Channel = AsInt(Member(obj, "channel"));
}

} // namespace

bool JsonPreset::Parse(std::string_view text)
{
    if (text.size() > MaxTextBytes || !DepthWithin(text, MaxDepth))
        return true;
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded())
        return true;
    const json& preset = Member(doc, "preset");
    if (!preset.is_object() || preset.empty())
        return true;
    DateTime = AsText(Member(preset, "date-time"));
    Program = AsText(Member(preset, "program"));
    ProgramVersion = AsText(Member(doc, "program-version"));
    Title = AsText(Member(preset, "title"));
    const json& blocks = Member(preset, "processing-blocks");
    if (!blocks.is_array())
        return true;
    for (const json& b : blocks) {
        if (Blocks.size() >= MaxBlocks)
            break;
        JsonPresetBlock block;
        ReadBlock(b, block);
        Blocks.push_back(std::move(block));
    }
    return true;
}

bool JsonPreset::GetFirstEnabledFir(JsonFir& out) const
{
    for (const JsonPresetBlock& b : Blocks) {
        for (const JsonFir& f : b.Firs) {
            if (!f.Enable)
                continue;
            if (f.Rejected)
                return false;
            out = f;
            return true;
        }
    }
    return false;
}

bool JsonPreset::ReadFile(const std::string& path, std::string& text)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > MaxTextBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string data(static_cast<size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    // A file that grew or shrank while being read is taken as far as it was
    // read, never beyond the bound.
    data.resize(static_cast<size_t>(in.gcount()));
    text = std::move(data);
    return true;
}
