#include "devices/IIRFilter.h"

#include "devices/GlcWriter.h"

const std::array<const char*, 15> GlcTypeNames = {
    "_unkown",   "Peak",     "High-Pass",  "Low-Pass",  "High-Shelf", "Low-Shelf", "High-Pass", "Low-Pass",
    "High-Pass", "Low-Pass", "High-Shelf", "Low-Shelf", "Peak",       "All-Pass",  "All-Pass",
};

void IIRFilter::Set(int t, int f, float g, float qq)
{
    type = t;
    frequency = f;
    gain = g;
    q = qq;
    setState = 2;
}

void IIRFilter::SetPeak(int f, float g, float qq)
{
    Set(1, f, g, qq);
}
void IIRFilter::SetHighPass(int f)
{
    Set(2, f, 0.0f, 0.707f);
}
void IIRFilter::SetLowPass(int f)
{
    Set(3, f, 0.0f, 0.707f);
}
void IIRFilter::SetHighShelf(int f, float g)
{
    Set(4, f, g, 0.707f);
}
void IIRFilter::SetLowShelf(int f, float g)
{
    Set(5, f, g, 0.707f);
}
void IIRFilter::SetHighShelfQ(int f, float g, float qq)
{
    Set(10, f, g, qq);
}

namespace {

// What the simulation software reads for each type code.
struct FilterLines {
    const char* type;
    const char* shape;
    int order;
    const char* alignment;
    bool useQ;    // else 0.707
    bool useGain; // else 1.00
};

FilterLines LinesFor(int type)
{
    const char* name = (type >= 0 && type < static_cast<int>(GlcTypeNames.size())) ? GlcTypeNames[type] : "";
    switch (type) {
    case 0:
    case 2:
    case 3:
        return {name, "Butterworth", 2, "-3dB", false, false};
    case 1:
    case 12:
        return {name, "Sallen-Key", 2, "None", true, true};
    case 4:
    case 5:
        return {name, "Sallen-Key", 1, "None", false, true};
    case 6:
    case 7:
        return {name, "Butterworth", 1, "-3dB", false, false};
    case 8:
    case 9:
        return {name, "Sallen-Key", 2, "None", true, false};
    case 10:
    case 11:
        return {name, "Sallen-Key", 1, "None", true, true};
    case 13:
        return {name, "Butterworth", 1, "-3dB", true, false};
    case 14:
        return {name, "Butterworth", 2, "-3dB", true, false};
    default:
        return {"", "", 0, "None", false, false};
    }
}

} // namespace

void IIRFilter::GlcWriteFilter(std::string& out)
{
    level = baseLevel;
    out += GlcWriteIndent(level);
    out += "\"Filter\", \"" + firstName + "\", \"" + secondName + "\"\n";
    ++level;
    const bool known = type >= 0 && type < static_cast<int>(GlcTypeNames.size());
    const FilterLines l = LinesFor(type);
    GlcWriteString(out, level, "Kind of Filter", "IIR Filter");
    GlcWriteBool(out, level, "Bypass", type == 0 ? true : bypass);
    GlcWriteFloat(out, level, "Gain", overallGain);
    GlcWriteFloat(out, level, "Delay", overallDelay);
    GlcWriteString(out, level, "Type", l.type);
    GlcWriteString(out, level, "Shape", l.shape);
    GlcWriteInt(out, level, "Order", l.order);
    GlcWriteFloat(out, level, "Frequency", known ? static_cast<double>(frequency) : 1000.0);
    GlcWriteString(out, level, "Alignment", l.alignment);
    GlcWriteFloat3(out, level, "Q Factor", l.useQ ? static_cast<double>(q) : 0.707);
    GlcWriteFloat(out, level, "Parametric Gain", l.useGain ? static_cast<double>(gain) : 1.0);
}
