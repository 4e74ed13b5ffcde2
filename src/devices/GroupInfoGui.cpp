#include "devices/GroupInfoGui.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <mutex>
#include <sstream>

namespace {

std::string ElementText(const char* name, const std::string& text, const char* attr = nullptr, long long attrValue = 0)
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child(name);
    if (attr)
        node.append_attribute(attr) = attrValue;
    if (!text.empty())
        node.append_child(pugi::node_pcdata).set_value(text.c_str());
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::strchr(" \t\r\n", s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back()))
        s.remove_suffix(1);
    return s;
}

bool ParseNumber(std::string_view s, long long& out)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out, 10);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The integer attribute named like the element; false when absent or not a number.
bool NumberAttribute(const pugi::xml_node& e, long long& out)
{
    const pugi::xml_attribute a = e.attribute(e.name());
    return a && ParseNumber(a.value(), out) && out >= INT32_MIN && out <= UINT32_MAX;
}

// The flag bits of a mode text written by ModeText; the channel count and the
// four switches replace those of mode, every other bit stays.
bool ModeFromText(std::string_view text, std::uint32_t& mode)
{
    static const struct {
        const char* key;
        std::uint32_t mask;
        unsigned max;
    } fields[] = {
        {"Count", _GroupInfoGui::MODE_COUNT, 15}, {"Mute", _GroupInfoGui::MODE_MUTE, 1},
        {"Gain", _GroupInfoGui::MODE_GAIN, 1},    {"Delay", _GroupInfoGui::MODE_DELAY, 1},
        {"EQ", _GroupInfoGui::MODE_EQ, 1},
    };
    std::uint32_t result = mode;
    int seen = 0;
    std::istringstream in{std::string(text)};
    std::string item;
    while (in >> item) {
        const auto eq = item.find('=');
        if (eq == std::string::npos)
            return false;
        const std::string key = item.substr(0, eq);
        long long v = 0;
        if (!ParseNumber(std::string_view(item).substr(eq + 1), v) || v < 0)
            return false;
        bool known = false;
        for (const auto& f : fields) {
            if (key != f.key)
                continue;
            if (v > f.max)
                return false;
            result &= ~f.mask;
            result |= f.max == 1 ? (v ? f.mask : 0) : static_cast<std::uint32_t>(v);
            known = true;
            ++seen;
        }
        if (!known)
            return false;
    }
    if (seen == 0)
        return false;
    mode = result;
    return true;
}

struct TemplateState {
    std::mutex lock;
    _GroupInfoGui record;
};

TemplateState& Template()
{
    static TemplateState* state = new TemplateState; // read from destructors at exit
    return *state;
}

} // namespace

std::string _GroupInfoGui::ModeText(std::uint32_t mode)
{
    auto bit = [mode](std::uint32_t m) { return (mode & m) ? "1" : "0"; };
    return "Count=" + std::to_string(mode & MODE_COUNT) + " Mute=" + bit(MODE_MUTE) + " Gain=" + bit(MODE_GAIN) +
           " Delay=" + bit(MODE_DELAY) + " EQ=" + bit(MODE_EQ);
}

std::string _GroupInfoGui::ToXml() const
{
    std::string out;
    out += ElementText("TypeName", TypeName) + "\n";
    out += ElementText("Name", Name) + "\n";
    out += ElementText("Enable", Enable ? "true" : "false", "Enable", Enable ? 1 : 0) + "\n";
    out += ElementText("Mode", ModeText(), "Mode", static_cast<long long>(Mode)) + "\n";
    out += ElementText("uid", uid.ToText()) + "\n";
    out += ElementText("TypeId", std::to_string(TypeId), "TypeId", TypeId);
    return out;
}

int _GroupInfoGui::ParseXML(const pugi::xml_node& e)
{
    if (e.type() != pugi::node_element)
        return 0;
    const std::string_view name = e.name();
    const std::string_view text = e.child_value();
    long long v = 0;
    if (name == "TypeName") {
        TypeName = text;
    } else if (name == "Name") {
        Name = text;
    } else if (name == "uid") {
        uid.FromText(text);
    } else if (name == "Enable") {
        if (NumberAttribute(e, v))
            Enable = v != 0;
        else if (Trim(text) == "true" || Trim(text) == "1")
            Enable = true;
        else if (Trim(text) == "false" || Trim(text) == "0")
            Enable = false;
    } else if (name == "Mode") {
        if (NumberAttribute(e, v))
            Mode = static_cast<std::uint32_t>(v);
        else
            ModeFromText(text, Mode);
    } else if (name == "TypeId") {
        if (NumberAttribute(e, v) || (ParseNumber(text, v) && v >= INT32_MIN && v <= INT32_MAX))
            TypeId = static_cast<int>(v);
    }
    return 0;
}

_GroupInfoGui GetGroupTemplate()
{
    TemplateState& t = Template();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.record;
}

void SetGroupTemplate(const _GroupInfoGui& record)
{
    TemplateState& t = Template();
    std::lock_guard<std::mutex> guard(t.lock);
    t.record = record;
}

void InitGroupTemplate()
{
    TemplateState& t = Template();
    std::lock_guard<std::mutex> guard(t.lock);
    t.record.Name = "4CH Grp";
    t.record.Enable = false;
    t.record.Mode = (t.record.Mode & ~0x7FFFu) | 0x74u;
}
