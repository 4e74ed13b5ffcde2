#pragma once
// The one writer of XML character data for every file the suite stores.
//
// What XML itself needs is the same for every format: '&' and '<' (and '>',
// for readers that trip on "]]>") as references; tab and line feed as
// references inside attributes, where attribute-value normalisation would turn
// them into spaces; carriage return as a reference everywhere, where line-end
// normalisation would drop it; the other control characters, which XML 1.0
// cannot carry at all, as U+FFFD; and bytes that are not UTF-8 taken as
// Latin-1, so the result is always well-formed UTF-8.
//
// Where the formats differ is only in which quote characters they write as
// references. Files written before keep their bytes that way, and the
// programs and tools that compare or sign them see no change; the quoting of
// each stored format is listed here and nowhere else.

#include <string>
#include <string_view>

enum class XmlFormat {
    ObjectList,       // object lists, system files and the handlers' texts inside them
    GuiDescription,   // GUI descriptions written from the screens
    DeviceViewRecord, // the device view's object records
    FirmwareConfig,   // the firmware configuration file
};

enum class XmlField { Text, Attribute };

void AppendXmlEscaped(std::string& out, std::string_view text, XmlField field, XmlFormat format);
std::string XmlEscaped(std::string_view text, XmlField field, XmlFormat format);

// Appends the UTF-8 form of a code point below U+10000.
void AppendUtf8(std::string& out, unsigned cp);
// The length of the valid UTF-8 sequence at the start of s; 0 when there is none.
std::size_t Utf8Length(std::string_view s);
