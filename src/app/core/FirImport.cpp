#include "app/core/FirImport.h"

#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "library/JsonPreset.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// Bank defaults when the object list gives no maximum element count.
constexpr int Bank1DefaultTaps = 512;
constexpr int Bank2DefaultTaps = 1024;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A double read from its little-endian bytes, whatever the host's order.
double LoadDouble(const unsigned char* p)
{
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | p[i];
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

float LoadFloat(const unsigned char* p)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | p[i];
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// A value that is no finite float refuses the file.
bool FiniteFloat(double d, float& out)
{
    if (!std::isfinite(d))
        return false;
    const float f = static_cast<float>(d);
    if (!std::isfinite(f))
        return false;
    out = f;
    return true;
}

FirReadStatus ParseBinary(std::string_view bytes, std::size_t width, std::size_t minBytes, int tapLimit,
                          std::vector<float>& out)
{
    if (bytes.size() % width != 0 || bytes.size() < minBytes)
        return FirReadStatus::ReadError;
    const std::size_t n = bytes.size() / width;
    if (n > static_cast<std::size_t>(std::max(tapLimit, 0)))
        return FirReadStatus::TooManyTaps;
    std::vector<float> values;
    values.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < n; ++i, p += width) {
        float f;
        if (!FiniteFloat(width == 8 ? LoadDouble(p) : double(LoadFloat(p)), f))
            return FirReadStatus::ReadError;
        values.push_back(f);
    }
    out = std::move(values);
    return FirReadStatus::Ok;
}

FirReadStatus ParseText(std::string_view text, int tapLimit, std::vector<float>& out, bool logEach)
{
    std::vector<float> values;
    const std::size_t limit = static_cast<std::size_t>(std::max(tapLimit, 0));
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i >= text.size())
            break;
        const std::size_t start = i;
        while (i < text.size() && !IsSpace(text[i]))
            ++i;
        const std::string_view token = text.substr(start, i - start);
        // A longer run would have to be split into several numbers that the
        // file never held.
        if (token.size() > MaxFirTokenChars)
            return FirReadStatus::ReadError;
        const std::optional<double> d = NumberText::Scan(token);
        float f = 0;
        if (!d || !FiniteFloat(*d, f))
            return FirReadStatus::ReadError;
        if (values.size() == limit)
            return FirReadStatus::TooManyTaps;
        if (logEach)
            LogAt(LOG_DEBUG, "READ" + std::to_string(values.size()) + " :" + std::string(token) + "=" +
                                 NumberText::Fixed(static_cast<double>(f), 6));
        values.push_back(f);
    }
    if (values.empty())
        return FirReadStatus::ReadError;
    out = std::move(values);
    return FirReadStatus::Ok;
}

FirReadStatus ParseJson(std::string_view text, int tapLimit, std::vector<float>& out)
{
    JsonPreset preset;
    preset.Parse(text);
    JsonFir fir;
    if (!preset.GetFirstEnabledFir(fir) || fir.Coefs.empty())
        return FirReadStatus::ReadError;
    for (float c : fir.Coefs)
        if (!std::isfinite(c))
            return FirReadStatus::ReadError;
    if (fir.Coefs.size() > static_cast<std::size_t>(std::max(tapLimit, 0)))
        return FirReadStatus::TooManyTaps;
    out = std::move(fir.Coefs);
    return FirReadStatus::Ok;
}

} // namespace

const std::vector<FirFileType>& FirFileTypes()
{
    static const std::vector<FirFileType> types = {
        {"FIR coeffs 64bit", "*.fir", FirFileKind::Doubles},
        {"FIR coeffs 32bit", "*.f32", FirFileKind::Floats},
        {"FIR coeffs text", "*.fit", FirFileKind::Text},
        {"JSON", "*.json", FirFileKind::Json},
        {"All files", "*.*", FirFileKind::Json},
    };
    return types;
}

FirReadStatus ParseFirBytes(FirFileKind kind, std::string_view bytes, int tapLimit, std::vector<float>& out,
                            bool logEach)
{
    switch (kind) {
    case FirFileKind::Doubles:
        return ParseBinary(bytes, 8, 32, tapLimit, out);
    case FirFileKind::Floats:
        return ParseBinary(bytes, 4, 16, tapLimit, out);
    case FirFileKind::Text:
        return ParseText(bytes, tapLimit, out, logEach);
    case FirFileKind::Json:
        return ParseJson(bytes, tapLimit, out);
    }
    return FirReadStatus::ReadError;
}

FirReadStatus ReadFirFile(FirFileKind kind, const std::filesystem::path& path, int tapLimit, std::vector<float>& out,
                          bool logEach)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return FirReadStatus::ReadError;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return FirReadStatus::ReadError;
    // A well-sized binary file is judged by its count before any byte is read.
    const std::size_t width = kind == FirFileKind::Doubles ? 8 : kind == FirFileKind::Floats ? 4 : 0;
    if (width && size % width == 0 && size >= 4 * width &&
        size / width > static_cast<std::uintmax_t>(std::max(tapLimit, 0)))
        return FirReadStatus::TooManyTaps;
    if (size > MaxFirFileBytes)
        return FirReadStatus::ReadError;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FirReadStatus::ReadError;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size && !in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return FirReadStatus::ReadError;
    // A file that grew meanwhile is not cut silently.
    if (in.peek() != std::char_traits<char>::eof())
        return FirReadStatus::ReadError;
    return ParseFirBytes(kind, bytes, tapLimit, out, logEach);
}

std::uint32_t FirCoefficientKey(bool bank1, int channel)
{
    return ObjectKey::Make(static_cast<std::uint16_t>((bank1 ? 40 : 70) + channel), 100);
}

std::uint32_t FirNameKey(bool bank1, int channel)
{
    return ObjectKey::Make(9, static_cast<std::uint16_t>((bank1 ? 200 : 210) + channel));
}

int FirTapLimit(bool bank1, int maxCount)
{
    if (maxCount < 0)
        return bank1 ? Bank1DefaultTaps : Bank2DefaultTaps;
    return maxCount;
}

std::string FirFilterName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos && dot != 0)
        name = name.substr(0, dot);
    return std::string(name);
}

std::vector<char> FirNameObject(std::string_view name)
{
    std::vector<char> bytes(FirNameBytes, '\0');
    std::memcpy(bytes.data(), name.data(), std::min(name.size(), FirNameBytes));
    return bytes;
}

std::vector<float> FirBypassCoefficients(int n)
{
    if (n <= 0)
        return {};
    std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
    v[0] = 1.0f;
    return v;
}
