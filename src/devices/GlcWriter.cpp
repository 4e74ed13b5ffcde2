#include "devices/GlcWriter.h"

#include "foundation/AtomicFile.h"

#include "devices/GlcConfiguration.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

void Line(std::string& out, int level, std::string_view key, std::string_view rest)
{
    out += GlcWriteIndent(level);
    out += '"';
    out += key;
    out += '"';
    out += rest;
    out += '\n';
}

std::string Fixed(double x, int decimals)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0";
    return std::string(buf, r.ptr);
}

} // namespace

std::string GlcWriteIndent(int level)
{
    return std::string(level > 0 ? static_cast<size_t>(level) * 4 : 0, ' ');
}

void GlcWriteString(std::string& out, int level, std::string_view key)
{
    Line(out, level, key, {});
}

void GlcWriteString(std::string& out, int level, std::string_view key, std::string_view value)
{
    Line(out, level, key, ", \"" + std::string(value) + "\"");
}

void GlcWriteInt(std::string& out, int level, std::string_view key, int n)
{
    Line(out, level, key, ", " + std::to_string(n));
}

void GlcWriteFloat(std::string& out, int level, std::string_view key, double x)
{
    Line(out, level, key, ", " + Fixed(x, 2));
}

void GlcWriteFloat3(std::string& out, int level, std::string_view key, double x)
{
    Line(out, level, key, ", " + Fixed(x, 3));
}

void GlcWriteBool(std::string& out, int level, std::string_view key, bool b)
{
    Line(out, level, key, b ? ", \"Yes\"" : ", \"No\"");
}

void GlcWriteLoudspeaker(std::string& out, GlcElement& e)
{
    e.level = e.baseLevel;
    GlcWriteString(out, e.level, "Override Internal Filter", e.name.empty() ? std::to_string(e.number) : e.name);
    ++e.level;
    GlcWriteString(out, e.level, "GFB");
    GlcWriteString(out, e.level, "Format", "General Lspk");
    GlcWriteString(out, e.level, "FormatVersion", "1.0");
    GlcWriteBool(out, e.level, "Bypass", e.bypass);
    GlcWriteFloat(out, e.level, "Gain", e.gain);
    GlcWriteFloat(out, e.level, "Delay", e.delay);
    GlcWriteBool(out, e.level, "Invert Polarity", e.invertPolarity);
    GlcWriteInt(out, e.level, "Filters", static_cast<int>(e.filters.size()));
    ++e.level;
    for (auto& f : e.filters) {
        f->baseLevel = e.level;
        f->GlcWriteFilter(out);
    }
}

void GlcWriteInput(std::string& out, GlcInput& in)
{
    in.level = in.baseLevel + 1;
    GlcWriteString(out, in.level, "Internal Filter", "keyFilterDef1");
    ++in.level;
    GlcWriteString(out, in.level, "Override Setting", "New Filter");
    GlcWriteInt(out, in.level, "Internal Filters To Override", static_cast<int>(in.elements.size()));
    ++in.level;
    for (auto& e : in.elements) {
        e->baseLevel = in.level;
        GlcWriteLoudspeaker(out, *e);
    }
    // The input's own filter block: the elements carry all settings, so it
    // stays neutral whatever they hold.
    in.level = in.baseLevel + 1;
    GlcWriteString(out, in.level, "External Filter");
    ++in.level;
    GlcWriteString(out, in.level, "GFB");
    GlcWriteString(out, in.level, "Format", "General Lspk");
    GlcWriteString(out, in.level, "FormatVersion", "1.0");
    GlcWriteString(out, in.level, "Bypass", "No");
    GlcWriteFloat(out, in.level, "Gain", 0.0);
    GlcWriteFloat(out, in.level, "Delay", 0.0);
    GlcWriteString(out, in.level, "Invert Polarity", "No");
    GlcWriteInt(out, in.level, "Filters", 0);
}

void GlcWriteElement(std::string& out, GlcBoxType& box)
{
    box.level = box.baseLevel + 1;
    GlcWriteString(out, box.level, "Box Type", box.name);
    GlcWriteFloat(out, box.level, "Connecting Angle", box.connectingAngle);
    GlcWriteFloat(out, box.level, "Gain", box.gain);
    GlcWriteString(out, box.level, "Input Config", "Input");
    ++box.level;
    GlcWriteInt(out, box.level, "Inputs", static_cast<int>(box.inputs.size()));
    ++box.level;
    for (auto& in : box.inputs) {
        GlcWriteString(out, box.level, "Input");
        in->baseLevel = box.level;
        GlcWriteInput(out, *in);
    }
}

std::string GlcWriteHeader(GlcConfiguration& c)
{
    std::string out;
    c.level = c.baseLevel;
    out += "\"GLC\"\n";
    out += "\"Format\", \"GLL Configuration\"\n";
    out += "\"FormatVersion\", \"1.01\"\n";
    out += "\n";
    out += "\"Configuration\"\n";
    out += c.usedSystem + "\n";
    ++c.level;
    GlcWriteString(out, c.level, "Frame", "Frame");
    GlcWriteBool(out, c.level, "Pinpoint Used", c.pinpointUsed);
    GlcWriteInt(out, c.level, "Pinpoint", c.pinpoint);
    GlcWriteFloat(out, c.level, "Angle", c.angle);
    GlcWriteInt(out, c.level, "Elements", static_cast<int>(c.boxTypes.size()));
    for (auto& box : c.boxTypes) {
        GlcWriteString(out, c.level + 1, "Element");
        box->baseLevel = c.level + 1;
        GlcWriteElement(out, *box);
    }
    return out;
}

bool GlcSaveFile(const std::string& path, GlcConfiguration& configuration, std::string& error)
{
    error.clear();
    if (path.empty()) {
        error = "Could not write the configuration: no file name";
        return false;
    }
    return SaveFileAtomic(path, GlcWriteHeader(configuration), &error);
}
