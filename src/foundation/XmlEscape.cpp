#include "foundation/XmlEscape.h"

namespace {

struct Quoting {
    bool quotInText;
    bool aposInText;
    bool aposInAttribute; // '"' is always a reference inside attributes: they are written in double quotes
};

constexpr Quoting QuotingOf(XmlFormat format)
{
    switch (format) {
    case XmlFormat::ObjectList:
        return {false, false, false};
    case XmlFormat::GuiDescription:
        return {false, false, true};
    case XmlFormat::DeviceViewRecord:
        return {true, false, false};
    case XmlFormat::FirmwareConfig:
        return {true, true, true};
    }
    return {true, true, true};
}

} // namespace

void AppendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t Utf8Length(std::string_view s)
{
    if (s.empty())
        return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    std::size_t n;
    unsigned cp;
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // Surrogates, the two non-characters of the basic plane and overlong forms are not XML text.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

void AppendXmlEscaped(std::string& out, std::string_view text, XmlField field, XmlFormat format)
{
    const Quoting q = QuotingOf(format);
    const bool attribute = field == XmlField::Attribute;
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = Utf8Length(text.substr(i));
            if (n) {
                out.append(text.data() + i, n);
                i += n;
            } else {
                AppendUtf8(out, c); // a stray byte, taken as Latin-1
                ++i;
            }
            continue;
        }
        ++i;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute || q.quotInText ? "&quot;" : "\"";
            break;
        case '\'':
            out += (attribute ? q.aposInAttribute : q.aposInText) ? "&apos;" : "'";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (c < 0x20)
                AppendUtf8(out, 0xFFFD); // XML 1.0 cannot carry these
            else
                out += static_cast<char>(c);
        }
    }
}

std::string XmlEscaped(std::string_view text, XmlField field, XmlFormat format)
{
    std::string out;
    AppendXmlEscaped(out, text, field, format);
    return out;
}
