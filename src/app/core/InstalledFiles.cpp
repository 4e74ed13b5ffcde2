#include "app/core/InstalledFiles.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

std::vector<InstalledFileChoice> ChooseInstalledFiles(InstalledStep step, bool debug)
{
    switch (step) {
    case InstalledStep::VirtualObjects:
        if (debug)
            return {{"virtobj.xml", false, false}, {"virtobj.xml$", true, true}};
        return {{"virtobj.xml$", true, true}};
    case InstalledStep::ObjectList:
        // The object list ships plain; the enciphered form is a developer fallback.
        if (debug)
            return {{"Veltano_NoDante.xml", false, false}, {"dspobj.xml$", true, true}};
        return {{"Veltano_NoDante.xml", false, true}};
    case InstalledStep::GroupObjects:
        if (debug)
            return {{"groupobj.xml", false, false}, {"groupobj.xml$", true, true}};
        return {{"groupobj.xml$", true, true}};
    }
    return {};
}

int GuiFileReadFlags(const std::string& name, bool manufacturerOrDebug)
{
    const std::string lower = Lower(name);
    const auto dot = lower.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : lower.substr(dot);
    if (ext == ".xml$")
        return 0x1001;
    return manufacturerOrDebug ? 1 : 0;
}

std::string GuiFileTitle(const std::string& name)
{
    const auto cut = name.find_last_of("/\\");
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    const auto dot = last.rfind('.');
    if (dot != std::string::npos && dot > 0)
        last.resize(dot);
    return last;
}

bool IsSafeScreenFileName(const std::string& name)
{
    if (name.empty() || name.size() > 200)
        return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::string OldGuiFileName(const std::string& name, const std::string& guiKind, const std::string& userMode)
{
    std::string mark;
    if (userMode == "manufacturer")
        mark = "M";
    else if (userMode == "debug")
        mark = "D";
    return name + "_" + mark + guiKind + ".xml";
}

std::string OldGuiScreenName(const std::string& name)
{
    std::stringstream in(name);
    std::string part;
    while (std::getline(in, part, ','))
        if (!part.empty())
            return part;
    return {};
}
