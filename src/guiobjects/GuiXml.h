#pragma once
// Small pieces shared by the GUI description reader and writer.

#include <string>
#include <string_view>

namespace GuiXml {

// The decimal reading of atoi: blanks, an optional sign, digits up to the
// first other character; no digits gives 0. Saturates instead of overflowing.
int ParseDecimal(std::string_view text);

// Text escaped for element content and for a double-quoted attribute value,
// with the quoting of GUI descriptions (foundation/XmlEscape.h).
std::string EscapeText(std::string_view text);
std::string EscapeAttr(std::string_view text);

// True for a name the writer can use as an element name.
bool IsXmlName(std::string_view name);

// At most this many bytes of description text are read; deeper nesting of
// controls than this is refused.
constexpr size_t MAX_DOCUMENT_BYTES = 32u << 20;
constexpr int MAX_CONTROL_DEPTH = 32;
constexpr int MAX_PARAMS = 4096;
constexpr size_t MAX_PARAM_BYTES = 64u << 10;

} // namespace GuiXml
