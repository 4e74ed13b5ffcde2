#include "app/core/FirImport.h"

#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "library/JsonPreset.h"
#include "model/ObjectKey.h"

#include <nlohmann/json.hpp>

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

FirReadStatus Refuse(FirReadProblem* why, int line, std::string reason)
{
    if (why)
        *why = FirReadProblem{line, std::move(reason)};
    return FirReadStatus::ReadError;
}

const char* WidthName(std::size_t width)
{
    return width == 8 ? "64-bit" : "32-bit";
}

FirReadStatus ParseBinary(std::string_view bytes, std::size_t width, std::size_t minBytes, int tapLimit,
                          std::vector<float>& out, FirReadProblem* why)
{
    if (bytes.size() % width != 0)
        return Refuse(why, 0,
                      std::to_string(bytes.size()) + " bytes are no whole number of " + WidthName(width) + " values");
    if (bytes.size() < minBytes)
        return Refuse(why, 0,
                      std::to_string(bytes.size()) + " bytes are fewer than " + std::to_string(minBytes / width) + " " +
                          WidthName(width) + " values");
    const std::size_t n = bytes.size() / width;
    if (n > static_cast<std::size_t>(std::max(tapLimit, 0)))
        return FirReadStatus::TooManyTaps;
    std::vector<float> values;
    values.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < n; ++i, p += width) {
        float f;
        if (!FiniteFloat(width == 8 ? LoadDouble(p) : double(LoadFloat(p)), f))
            return Refuse(why, 0, "value " + std::to_string(i + 1) + " is no finite number a filter can take");
        values.push_back(f);
    }
    out = std::move(values);
    return FirReadStatus::Ok;
}

// A token as the user may read it in a message: cut, control bytes shown as '?'.
std::string Quoted(std::string_view token)
{
    std::string t(token.substr(0, 24));
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return "\"" + t + (token.size() > 24 ? "...\"" : "\"");
}

FirReadStatus ParseText(std::string_view text, int tapLimit, std::vector<float>& out, bool logEach, FirReadProblem* why)
{
    std::vector<float> values;
    const std::size_t limit = static_cast<std::size_t>(std::max(tapLimit, 0));
    std::size_t i = 0;
    int line = 1;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) {
            if (text[i] == '\n')
                ++line;
            ++i;
        }
        if (i >= text.size())
            break;
        const std::size_t start = i;
        while (i < text.size() && !IsSpace(text[i]))
            ++i;
        const std::string_view token = text.substr(start, i - start);
        // A longer run would have to be split into several numbers that the
        // file never held.
        if (token.size() > MaxFirTokenChars)
            return Refuse(why, line,
                          Quoted(token) + " is longer than the " + std::to_string(MaxFirTokenChars) +
                              " characters of any number");
        const std::optional<double> d = NumberText::Scan(token);
        float f = 0;
        if (!d)
            return Refuse(why, line,
                          Quoted(token) + (token.find(',') != std::string_view::npos
                                               ? " is no number: the file must write decimals with a point"
                                               : " is no number"));
        if (!FiniteFloat(*d, f))
            return Refuse(why, line, Quoted(token) + " is no finite number a filter can take");
        if (values.size() == limit)
            return FirReadStatus::TooManyTaps;
        if (logEach)
            LogAt(LOG_DEBUG, "READ" + std::to_string(values.size()) + " :" + std::string(token) + "=" +
                                 NumberText::Fixed(static_cast<double>(f), 6));
        values.push_back(f);
    }
    if (values.empty())
        return Refuse(why, 0, "the file holds no number");
    out = std::move(values);
    return FirReadStatus::Ok;
}

// Where a JSON text stops being JSON (the parser's byte count), without
// building the document: the text is only checked.
struct JsonErrorAt : nlohmann::json_sax<nlohmann::json> {
    using J = nlohmann::json;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(J::number_integer_t) override { return true; }
    bool number_unsigned(J::number_unsigned_t) override { return true; }
    bool number_float(J::number_float_t, const J::string_t&) override { return true; }
    bool string(J::string_t&) override { return true; }
    bool binary(J::binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(J::string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override
    {
        at = position;
        return false;
    }
    std::size_t at = std::string_view::npos;
};

// The line of a byte position (1 for the first).
int LineAt(std::string_view text, std::size_t pos)
{
    pos = std::min(pos, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

FirReadStatus ParseJson(std::string_view text, int tapLimit, std::vector<float>& out, FirReadProblem* why)
{
    JsonPreset preset;
    preset.Parse(text);
    JsonFir fir;
    if (!preset.GetFirstEnabledFir(fir) || fir.Coefs.empty()) {
        if (!why)
            return FirReadStatus::ReadError;
        // The preset reader skips what it cannot read; the user is told
        // where the text stops being JSON, or else what the preset lacks.
        JsonErrorAt sax;
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax) && sax.at != std::string_view::npos)
            return Refuse(why, LineAt(text, sax.at > 0 ? sax.at - 1 : 0), "the text is no JSON from there on");
        return Refuse(why, 0, "the preset holds no enabled FIR filter with coefficients");
    }
    for (float c : fir.Coefs)
        if (!std::isfinite(c))
            return Refuse(why, 0, "a coefficient of the preset's FIR filter is no finite number");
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
                            bool logEach, FirReadProblem* why)
{
    switch (kind) {
    case FirFileKind::Doubles:
        return ParseBinary(bytes, 8, 32, tapLimit, out, why);
    case FirFileKind::Floats:
        return ParseBinary(bytes, 4, 16, tapLimit, out, why);
    case FirFileKind::Text:
        return ParseText(bytes, tapLimit, out, logEach, why);
    case FirFileKind::Json:
        return ParseJson(bytes, tapLimit, out, why);
    }
    return FirReadStatus::ReadError;
}

std::string FirReadMessage(FirReadStatus status, const FirReadProblem& problem)
{
    std::string text = status == FirReadStatus::TooManyTaps ? FirTapsErrorText : FirReadErrorText;
    if (status == FirReadStatus::ReadError && !problem.reason.empty())
        text +=
            "\n" + (problem.line > 0 ? "line " + std::to_string(problem.line) + ": " : std::string()) + problem.reason;
    return text;
}

FirFileKind FirKindOfFile(std::string_view bytes, std::string_view path, FirFileKind chosen)
{
    std::size_t i = 0;
    while (i < bytes.size() && IsSpace(bytes[i]))
        ++i;
    if (i < bytes.size() && bytes[i] == '{')
        return FirFileKind::Json;
    // Text: printable ASCII, white space and the bytes of UTF-8 characters
    // (a comment in a local language); binary values almost always hold
    // zero or control bytes.
    const bool text = std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return IsSpace(c) || (u >= 0x20 && u != 0x7f);
    });
    // An empty file holds no number of any kind; as text it says so.
    if (text)
        return FirFileKind::Text;
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    std::string ext;
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        for (char c : path.substr(dot))
            ext += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (ext == ".f32")
        return FirFileKind::Floats;
    if (ext == ".fir")
        return FirFileKind::Doubles;
    if (chosen == FirFileKind::Floats || chosen == FirFileKind::Doubles)
        return chosen;
    return bytes.size() % 8 == 0 ? FirFileKind::Doubles : FirFileKind::Floats;
}

namespace {

// The whole file, or a read error: missing, no regular file, larger than a
// filter file can be, or changing while it is read. A well-sized binary file
// of width bytes per value is judged by its count before any byte is read
// (width 0: the kind is not known yet).
FirReadStatus LoadFirBytes(const std::filesystem::path& path, std::size_t width, int tapLimit, std::string& bytes,
                           FirReadProblem* why)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return Refuse(why, 0, "the file cannot be opened");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return Refuse(why, 0, "the file cannot be opened");
    if (width && size % width == 0 && size >= 4 * width &&
        size / width > static_cast<std::uintmax_t>(std::max(tapLimit, 0)))
        return FirReadStatus::TooManyTaps;
    if (size > MaxFirFileBytes)
        return Refuse(why, 0, "the file is larger than " + std::to_string(MaxFirFileBytes >> 20) + " MiB");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Refuse(why, 0, "the file cannot be opened");
    bytes.assign(static_cast<std::size_t>(size), '\0');
    if (size && !in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return Refuse(why, 0, "the file could not be read whole");
    // A file that grew meanwhile is not cut silently.
    if (in.peek() != std::char_traits<char>::eof())
        return Refuse(why, 0, "the file changed while it was read");
    return FirReadStatus::Ok;
}

} // namespace

FirReadStatus ReadFirFile(FirFileKind kind, const std::filesystem::path& path, int tapLimit, std::vector<float>& out,
                          bool logEach, FirReadProblem* why)
{
    const std::size_t width = kind == FirFileKind::Doubles ? 8 : kind == FirFileKind::Floats ? 4 : 0;
    std::string bytes;
    const FirReadStatus loaded = LoadFirBytes(path, width, tapLimit, bytes, why);
    if (loaded != FirReadStatus::Ok)
        return loaded;
    return ParseFirBytes(kind, bytes, tapLimit, out, logEach, why);
}

FirReadStatus ReadFirFileOfAnyKind(FirFileKind chosen, const std::filesystem::path& path, int tapLimit,
                                   std::vector<float>& out, bool logEach, FirReadProblem* why)
{
    std::string bytes;
    const FirReadStatus loaded = LoadFirBytes(path, 0, tapLimit, bytes, why);
    if (loaded != FirReadStatus::Ok)
        return loaded;
    return ParseFirBytes(FirKindOfFile(bytes, path.string(), chosen), bytes, tapLimit, out, logEach, why);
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
