#include "guiobjects/CBase.h"
#include "guiobjects/GuiXml.h"
#include "guiobjects/LogPos.h"

#include "foundation/Log.h"

#include <QWidget>

#include <pugixml.hpp>

namespace {

std::string PositionElement(uint32_t word, bool horizontal)
{
    static const char* const kH[4] = {"hcenter", "left", "right", "hfill"};
    static const char* const kV[4] = {"vcenter", "top", "bottom", "vfill"};
    const LogPos p = UnpackPos(word);
    const char* name = (horizontal ? kH : kV)[p.align & 3];
    const char* second = p.align == ALIGN_SIZE ? "b" : "size";
    return std::string("<") + name + " a=\"" + std::to_string(p.a) + "\" " + second + "=\"" + std::to_string(p.b) +
           "\"/>\n";
}

} // namespace

int CBase::ReadParams(const pugi::xml_node& param)
{
    int count = 0;
    for (pugi::xml_node c = param.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const std::string_view text = c.text().get();
        if (std::string_view(c.name()) == "key") {
            if (!text.empty())
                init.key = GuiXml::ParseDecimal(text);
            continue;
        }
        if (++count > GuiXml::MAX_PARAMS || text.size() > GuiXml::MAX_PARAM_BYTES)
            return -1;
        init.params.Add(c.name(), std::string(text));
    }
    return 0;
}

std::string CBase::ToXml()
{
    std::string content = PositionElement(init.x, true) + PositionElement(init.y, false);
    std::string params;
    for (int i = 0; i < init.params.GetCount(); ++i) {
        const std::string& name = init.params.GetKey(i);
        // A name set by code that no reader could take back would break the whole file.
        if (!GuiXml::IsXmlName(name)) {
            LogAt(LOG_WARNING, "CBase::ToXml: ERROR parameter name not written: " + GuiXml::EscapeText(name));
            continue;
        }
        params += "<" + name + ">" + GuiXml::EscapeText(init.params[i]) + "</" + name + ">\n";
    }
    if (init.key != 0)
        params += "<key>" + std::to_string(init.key) + "</key>\n";
    const std::string children = ChildrenToXml(dynamic_cast<const QWidget*>(this));
    if (!params.empty()) {
        content += "<param>\n" + params + "</param>";
        if (!children.empty())
            content += "\n";
    }
    content += children;
    if (!content.empty() && content.back() == '\n')
        content.pop_back();
    return "<control name=\"" + GuiXml::EscapeAttr(init.name) + "\" id=\"" + std::to_string(init.id) + "\" sid=\"" +
           std::to_string(init.sid) + "\" type=\"" + GuiXml::EscapeAttr(GetTypeName()) + "\">\n" + content +
           "\n</control>\n";
}

std::string CBase::ChildrenToXml(const QWidget* ctrl)
{
    std::string out;
    if (!ctrl)
        return out;
    for (const QObject* o : ctrl->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w)
            continue;
        if (auto* b = dynamic_cast<const CBase*>(w))
            out += const_cast<CBase*>(b)->ToXml();
        else
            out += ChildrenToXml(w);
    }
    return out;
}
