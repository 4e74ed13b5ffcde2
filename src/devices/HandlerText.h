#pragma once
// Small text helpers the device handlers share.

#include "foundation/XmlEscape.h"
#include "model/ObjectXml.h"

#include <algorithm>
#include <string>
#include <vector>

namespace HandlerText {

// An int in decimal.
inline std::string Str(int v)
{
    return std::to_string(v);
}

// A text escaped for an XML attribute.
inline std::string Attr(const std::string& text)
{
    return XmlEscaped(text, XmlField::Attribute, XmlFormat::ObjectList);
}

// The bytes before the first zero byte; all of them when there is none.
inline std::vector<char> UpToZero(const std::vector<char>& bytes)
{
    return std::vector<char>(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

} // namespace HandlerText
