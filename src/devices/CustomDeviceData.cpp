#include "devices/CustomDeviceData.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Doubles in the shortest form that reads back to the same value, never in
// the locale's form: files travel between machines.
std::string DoubleText(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ReadDouble(const pugi::xml_attribute& a, double& out)
{
    if (!a)
        return false;
    std::string_view s = a.value();
    while (!s.empty() && std::strchr(" \t\r\n", s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back()))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Sizes feed the view's geometry: a value that is not a finite number is
    // taken as absent.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool IsPresent(const pugi::xml_node& n)
{
    return n && (n.first_child() || n.first_attribute());
}

bool IsNameEnd(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

void CustomDeviceData::Xmlize(pugi::xml_node& element, bool storing)
{
    if (storing)
        StoreXml(element);
    else
        LoadXml(element);
}

void CustomDeviceData::StoreXml(pugi::xml_node& element) const
{
    pugi::xml_node logic = element.append_child("LogicDimension");
    logic.append_attribute("cx") = DoubleText(LogicDimension.cx).c_str();
    logic.append_attribute("cy") = DoubleText(LogicDimension.cy).c_str();
    pugi::xml_node dim = element.append_child(DIMENSION3D);
    dim.append_attribute("x") = DoubleText(Dimension3D.x).c_str();
    dim.append_attribute("y") = DoubleText(Dimension3D.y).c_str();
    dim.append_attribute("z") = DoubleText(Dimension3D.z).c_str();
    const std::pair<const char*, const std::string*> texts[] = {
        {"ImageName", &ImageName},     {"TypeName", &TypeName},
        {"ControlType", &ControlType}, {"Name", &Name},
        {"SpeakerTyp", &SpeakerTyp},   {"Category", &Category},
        {"Series", &Series},           {"ManufacturerName", &ManufacturerName},
    };
    for (const auto& [key, value] : texts) {
        pugi::xml_node n = element.append_child(key);
        if (!value->empty())
            n.append_child(pugi::node_pcdata).set_value(value->c_str());
    }
    element.append_child("Language").append_attribute("id") = LanguageText(Language).c_str();
}

void CustomDeviceData::LoadXml(const pugi::xml_node& element)
{
    if (const pugi::xml_node logic = element.child("LogicDimension"); IsPresent(logic)) {
        ReadDouble(logic.attribute("cx"), LogicDimension.cx);
        ReadDouble(logic.attribute("cy"), LogicDimension.cy);
    }
    pugi::xml_node dim = element.child(DIMENSION3D_PARSED);
    if (!dim)
        dim = element.child(DIMENSION3D); // a tree built in memory
    if (IsPresent(dim)) {
        // Two forms exist: three children carrying "value" (the product table's
        // older writer) and the attributes x, y, z (written here).
        ReadDouble(dim.child("x").attribute("value"), Dimension3D.x);
        ReadDouble(dim.child("y").attribute("value"), Dimension3D.y);
        ReadDouble(dim.child("z").attribute("value"), Dimension3D.z);
        ReadDouble(dim.attribute("x"), Dimension3D.x);
        ReadDouble(dim.attribute("y"), Dimension3D.y);
        ReadDouble(dim.attribute("z"), Dimension3D.z);
    }
    const std::pair<const char*, std::string*> texts[] = {
        {"ImageName", &ImageName},     {"TypeName", &TypeName},
        {"ControlType", &ControlType}, {"Name", &Name},
        {"SpeakerTyp", &SpeakerTyp},   {"Category", &Category},
        {"Series", &Series},           {"ManufacturerName", &ManufacturerName},
    };
    for (const auto& [key, value] : texts)
        if (const pugi::xml_node n = element.child(key); IsPresent(n))
            *value = n.child_value();
    if (const pugi::xml_node lang = element.child("Language"); IsPresent(lang)) {
        const std::string_view id = lang.attribute("id").value();
        if (!id.empty())
            LanguageFromText(id, Language);
    }
}

bool CustomDeviceData::LoadXmlText(std::string_view text)
{
    const std::string accepted = AcceptXmlText(text);
    pugi::xml_document doc;
    // Default parsing: no document type processing, no entities beyond XML's own.
    if (!doc.load_buffer(accepted.data(), accepted.size(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return false;
    LoadXml(root);
    return true;
}

std::string CustomDeviceData::ToXmlText(const char* name) const
{
    pugi::xml_document doc;
    pugi::xml_node element = doc.append_child(name);
    StoreXml(element);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
    return out.str();
}

std::string CustomDeviceData::AcceptXmlText(std::string_view text)
{
    static constexpr std::string_view name = "3D-Dimension";
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, lt + 1 - i));
        i = lt + 1;
        if (i < text.size() && text[i] == '/') {
            out += '/';
            ++i;
        }
        if (text.substr(i, name.size()) == name && i + name.size() < text.size() && IsNameEnd(text[i + name.size()])) {
            out += '_';
            out.append(name);
            i += name.size();
        }
    }
    return out;
}

std::string CustomDeviceData::LanguageText(int code)
{
    if (code == 0)
        return {};
    std::string text;
    for (int shift : {15, 10, -1, 5, 0}) {
        if (shift < 0) {
            text += '-';
            continue;
        }
        const int v = (code >> shift) & 31;
        text += v >= 1 && v <= 26 ? char('A' + v - 1) : '?';
    }
    return text;
}

bool CustomDeviceData::LanguageFromText(std::string_view text, int& code)
{
    if (text.size() != 5 || text[2] != '-')
        return false;
    int value = 0;
    for (int i : {0, 1, 3, 4}) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            return false;
        value = (value << 5) | (c - 'A' + 1);
    }
    code = value;
    return true;
}
