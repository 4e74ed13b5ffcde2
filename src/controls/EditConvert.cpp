#include "controls/EditConvert.h"

#include "controls/engine/ValueConverters.h"
#include "foundation/NumberText.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

bool IsNullValue(double v)
{
    return v <= ValueConvert::DoubleNull || std::isnan(v);
}

std::string Trim(std::string s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// The value's low 32 bits as the int the integer converters take: the
// integer edit objects hold addresses and bit masks up to 2^32 - 1.
int Low32(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(v);
    if (t < -2147483648.0 || t > 4294967295.0)
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(t, 4294967296.0))));
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(t)));
}

QString FromStd(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Only plain ASCII reaches the engine's filters.
QChar AsciiFilter(QChar c, char (*filter)(char))
{
    if (c.unicode() == 0 || c.unicode() > 127)
        return QChar();
    const char r = filter(static_cast<char>(c.unicode()));
    return r ? QChar(r) : QChar();
}

} // namespace

EditConvertDouble::EditConvertDouble(std::string pattern)
{
    SetPattern(std::move(pattern));
}

void EditConvertDouble::SetPattern(std::string pattern)
{
    // Exactly one double conversion and no other: the pattern comes from a
    // description's unit text, which must never reach printf as a format.
    std::string safe;
    bool seen = false;
    std::string after;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%') {
            (seen ? after : safe) += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            (seen ? after : safe) += "%%";
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < pattern.size() && std::strchr("0123456789.+- #", pattern[j]))
            ++j;
        if (!seen && j < pattern.size() && std::strchr("gGfFeE", pattern[j])) {
            safe += pattern.substr(i, j - i + 1);
            seen = true;
            i = j;
        } else {
            (seen ? after : safe) += "%%";
        }
    }
    // A pattern without a conversion is the unit alone: the number goes first.
    if (!seen) {
        after = safe;
        safe = "%g";
    }
    pattern_ = safe + after;
    std::string unit;
    for (size_t i = 0; i < after.size(); ++i) {
        unit += after[i];
        if (after[i] == '%' && i + 1 < after.size() && after[i + 1] == '%')
            ++i;
    }
    unit_ = Trim(unit);
}

QString EditConvertDouble::Format(double v) const
{
    if (IsNullValue(v))
        return QString();
    return FromStd(NumberText::Format(pattern_, {v}));
}

EditScan EditConvertDouble::Scan(const QString& text) const
{
    std::string s = Trim(text.toStdString());
    if (s.empty())
        return EditScan::None();
    for (char& c : s)
        if (c == ',')
            c = '.';
    // Only the plain decimal form is a number here (no "inf", "nan" or
    // hexadecimal), whatever the process locale says about the point.
    const auto number = NumberText::ScanPrefix(s);
    if (!number || !std::isfinite(number->value))
        return EditScan::Bad();
    const double v = number->value;
    const std::string rest = Trim(s.substr(number->used));
    if (!rest.empty() && rest != unit_)
        return EditScan::Bad();
    return EditScan::Of(v);
}

QChar EditConvertDouble::Filter(QChar c) const
{
    if (c == u',')
        return QChar(u'.');
    if (c.isDigit() && c.unicode() < 128)
        return c;
    if (c.unicode() < 128 && std::strchr("+-.eE ", static_cast<char>(c.unicode())))
        return c;
    if (c.unicode() < 128 && c.unicode() > 32 && unit_.find(static_cast<char>(c.unicode())) != std::string::npos)
        return c;
    return QChar();
}

QString EditConvertHex::Format(double v) const
{
    if (IsNullValue(v))
        return QString();
    return FromStd(
        ConvertHex::Format(static_cast<int>(std::trunc(std::fmax(std::fmin(v, 2147483647.0), -2147483648.0)))));
}

EditScan EditConvertHex::Scan(const QString& text) const
{
    std::optional<int> v = ConvertHex::Scan(text.trimmed().toStdString());
    return v ? EditScan::Of(*v) : EditScan::Bad();
}

QChar EditConvertHex::Filter(QChar c) const
{
    return AsciiFilter(c, &ConvertHex::Filter);
}

QString EditConvertIP::Format(double v) const
{
    if (IsNullValue(v))
        return QString();
    return FromStd(ConvertIP::Format(Low32(v)));
}

EditScan EditConvertIP::Scan(const QString& text) const
{
    std::optional<int> v = ConvertIP::Scan(text.trimmed().toStdString());
    // The field's number is the unsigned address, so the range of an
    // address object (0 .. 2^32 - 1) holds every address.
    return v ? EditScan::Of(static_cast<double>(static_cast<std::uint32_t>(*v))) : EditScan::Bad();
}

QChar EditConvertIP::Filter(QChar c) const
{
    return AsciiFilter(c, &ConvertIP::Filter);
}

namespace {
template <class C> QString FormatDb(double v)
{
    if (IsNullValue(v))
        return QString();
    return FromStd(C::Format(v));
}
template <class C> EditScan ScanDb(const QString& text)
{
    std::optional<double> v = C::Scan(text.trimmed().toStdString());
    return v ? EditScan::Of(*v) : EditScan::Bad();
}
} // namespace

QString EditConvertdBf::Format(double v) const
{
    return FormatDb<ConvertdBf>(v);
}
EditScan EditConvertdBf::Scan(const QString& text) const
{
    return ScanDb<ConvertdBf>(text);
}
QString EditConvertdBs_48k::Format(double v) const
{
    return FormatDb<ConvertdBs_48k>(v);
}
EditScan EditConvertdBs_48k::Scan(const QString& text) const
{
    return ScanDb<ConvertdBs_48k>(text);
}
QString EditConvertdBs_96k::Format(double v) const
{
    return FormatDb<ConvertdBs_96k>(v);
}
EditScan EditConvertdBs_96k::Scan(const QString& text) const
{
    return ScanDb<ConvertdBs_96k>(text);
}
