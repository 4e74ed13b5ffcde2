#include "foundation/XmlEscape.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

const XmlFormat kFormats[] = {XmlFormat::ObjectList, XmlFormat::GuiDescription, XmlFormat::DeviceViewRecord,
                              XmlFormat::FirmwareConfig};

const char* FormatName(XmlFormat f)
{
    switch (f) {
    case XmlFormat::ObjectList:
        return "object list";
    case XmlFormat::GuiDescription:
        return "GUI description";
    case XmlFormat::DeviceViewRecord:
        return "device view record";
    case XmlFormat::FirmwareConfig:
        return "firmware configuration";
    }
    return "?";
}

// Reads a text back the way the suite's readers do: pugixml with its default
// options (references resolved, attribute white space and line ends normalised).
std::string ReadBack(const std::string& escaped, XmlField field)
{
    const std::string doc = field == XmlField::Attribute ? "<e a=\"" + escaped + "\"/>" : "<e>" + escaped + "</e>";
    pugi::xml_document d;
    const pugi::xml_parse_result r = d.load_buffer(doc.data(), doc.size());
    EXPECT_TRUE(r) << r.description() << " in " << doc;
    const pugi::xml_node e = d.child("e");
    return field == XmlField::Attribute ? e.attribute("a").value() : e.text().get();
}

bool IsValidUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8Length(std::string_view(s).substr(i));
        if (!n)
            return false;
        i += n;
    }
    return true;
}

} // namespace

// Every character that means something to XML, to its normalisations or to
// UTF-8 comes back from every format and field as it went in, or, where XML
// cannot carry it, as the one stand-in the writer promises.
TEST(XmlEscape, TheCharactersThatMatterReadBackInEveryFormat)
{
    const std::string kReplacement = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string text;
        std::string readBack;
    };
    const Case cases[] = {
        {"reserved characters", "a & b < c > d ]]> e", "a & b < c > d ]]> e"},
        {"both quotes", "say \"hi\" it's", "say \"hi\" it's"},
        {"what looks like a reference", "&amp; &#65; &lt;", "&amp; &#65; &lt;"},
        {"tab and line feed", "a\tb\nc", "a\tb\nc"},
        {"carriage returns", "a\r\nb\rc", "a\r\nb\rc"},
        {"control characters",
         std::string("a\x01"
                     "b\x1F"
                     "c\x00"
                     "d",
                     7),
         "a" + kReplacement + "b" + kReplacement + "c" + kReplacement + "d"},
        {"delete",
         "a\x7F"
         "b",
         "a\x7F"
         "b"},
        {"UTF-8 of two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x8A",
         "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x8A"},
        {"a stray byte",
         "a\xFF"
         "b",
         "a\xC3\xBF"
         "b"},
        {"a cut sequence", "a\xE2\x82", "a\xC3\xA2\xC2\x82"},
        {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"an overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
    };
    for (const XmlFormat format : kFormats)
        for (const XmlField field : {XmlField::Text, XmlField::Attribute})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(FormatName(format)) + (field == XmlField::Text ? " text, " : " attribute, ") +
                             c.what);
                const std::string escaped = XmlEscaped(c.text, field, format);
                EXPECT_TRUE(IsValidUtf8(escaped)) << escaped;
                EXPECT_EQ(ReadBack(escaped, field), c.readBack) << escaped;
            }
}

// The quoting is the only place where the formats differ: files written
// before keep their bytes.
TEST(XmlEscape, EachStoredFormatKeepsItsQuoting)
{
    struct Case {
        XmlFormat format;
        XmlField field;
        const char* written;
    };
    const Case cases[] = {
        {XmlFormat::ObjectList, XmlField::Text, "&lt;\"'&gt;"},
        {XmlFormat::ObjectList, XmlField::Attribute, "&lt;&quot;'&gt;"},
        {XmlFormat::GuiDescription, XmlField::Text, "&lt;\"'&gt;"},
        {XmlFormat::GuiDescription, XmlField::Attribute, "&lt;&quot;&apos;&gt;"},
        {XmlFormat::DeviceViewRecord, XmlField::Text, "&lt;&quot;'&gt;"},
        {XmlFormat::FirmwareConfig, XmlField::Text, "&lt;&quot;&apos;&gt;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlEscaped("<\"'>", c.field, c.format), c.written) << FormatName(c.format);
}

TEST(XmlEscape, AppendsToWhatIsThere)
{
    std::string out = "<e a=\"";
    AppendXmlEscaped(out, "x\ty", XmlField::Attribute, XmlFormat::ObjectList);
    EXPECT_EQ(out, "<e a=\"x&#9;y");
}
