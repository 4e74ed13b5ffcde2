#include "guiobjects/GuiBudget.h"

#include "guiobjects/GuiXml.h"
#include "guiobjects/MyArrayCtrl.h"
#include "guiobjects/ObjectTypeMap.h"

#include <algorithm>
#include <cstring>

namespace {

std::size_t BudgetFor(std::size_t bytes)
{
    const std::size_t perByte = bytes > kGuiBudgetCap / kGuiUnitsPerByte ? kGuiBudgetCap : bytes * kGuiUnitsPerByte;
    return std::min(kGuiBudgetCap, kGuiBudgetBase + perByte);
}

// The parameters whose text names pictures: one per path, a pair list
// ("value/path/...") names one per pair.
bool NamesPictures(std::string_view name)
{
    return name == "Imagepath" || name == "Imagepath2" || name == "ImageB1" || name == "ImageB2" ||
           name == "ImageK1" || name == "ImageK2";
}

std::size_t Slashes(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '/'));
}

// A table size as the array control reads it: the positive leading number
// of the text, each entry adding to the last.
std::size_t Count(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    std::size_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min<std::size_t>(n * 10 + static_cast<std::size_t>(text[i] - '0'), std::size_t{1} << 31);
    return n;
}

// A text from the file in a log line: no control characters, bounded.
std::string Shown(std::string_view text)
{
    std::string out = GuiXml::EscapeText(text.substr(0, 64));
    if (text.size() > 64)
        out += "...";
    return out;
}

} // namespace

GuiBudget::GuiBudget(std::string source, std::string_view text)
    : source_(std::move(source)), text_(text), total_(BudgetFor(text.size())), left_(total_)
{
}

std::size_t GuiBudget::Line(const pugi::xml_node& at) const
{
    const ptrdiff_t offset = at.offset_debug();
    if (offset < 0 || static_cast<std::size_t>(offset) > text_.size())
        return 0;
    return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + offset, '\n'));
}

bool GuiBudget::Charge(const pugi::xml_node& control, int typeId, int depth)
{
    if (Refused())
        return false;
    std::size_t textBytes = std::strlen(control.attribute("name").value());
    std::size_t entries = 0, items = 0, pictures = 0, columns = 0, rows = 0;
    for (pugi::xml_node param = control.child("param"); param; param = param.next_sibling("param")) {
        for (pugi::xml_node c = param.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            const std::string_view name = c.name();
            if (name == "key")
                continue;
            const std::string_view text = c.text().get();
            ++entries;
            textBytes += name.size() + text.size();
            if (name == "AddVal")
                items += Slashes(text) / 2;
            else if (NamesPictures(name))
                pictures += std::max<std::size_t>(1, Slashes(text) / 2);
            else if (typeId == OT_ARRAYCTRL && name == "Cols")
                columns += Count(text);
            else if (typeId == OT_ARRAYCTRL && name == "Rows")
                rows += Count(text);
        }
    }
    // The table's own bounds (its Init cuts what is declared beyond them).
    columns = std::min<std::size_t>(columns, MyArrayCtrl::MAX_COLUMNS);
    rows = std::min<std::size_t>(rows, MyArrayCtrl::MAX_ROWS);
    // The declared size of a control that draws a map of its own size; a
    // size that follows the parent (fill) is bounded by the screen.
    std::size_t width = 0, height = 0;
    if (typeId == OT_BEAMV2 || typeId == OT_BEAMV2_OLD) {
        auto size = [](const pugi::xml_node& n, const char* attr) {
            return static_cast<std::size_t>(std::clamp(GuiXml::ParseDecimal(n.attribute(attr).value()), 0, 1 << 15));
        };
        for (pugi::xml_node c = control.first_child(); c; c = c.next_sibling()) {
            const std::string_view n = c.name();
            if (n == "window") {
                width = std::max(width, size(c, "w"));
                height = std::max(height, size(c, "h"));
            } else if (n == "left" || n == "right" || n == "hcenter") {
                width = std::max(width, size(c, "size"));
            } else if (n == "top" || n == "bottom" || n == "vcenter") {
                height = std::max(height, size(c, "size"));
            }
        }
    }

    struct Part {
        std::size_t units;
        std::string what;
    };
    const std::size_t level = static_cast<std::size_t>(std::max(depth, 0));
    const Part parts[] = {
        {kGuiControlUnits + level * kGuiNestingUnits, ""},
        {columns * rows * kGuiCellUnits,
         "a table of " + std::to_string(columns) + " columns x " + std::to_string(rows) + " rows"},
        {textBytes * kGuiTextByteUnits + entries * kGuiTextEntryUnits,
         std::to_string(entries) + " parameters of " + std::to_string(textBytes) + " bytes"},
        {items * kGuiListItemUnits, std::to_string(items) + " list items"},
        {pictures * kGuiImageUnits, std::to_string(pictures) + " pictures"},
        {width * height * kGuiPixelUnits,
         "a drawing of " + std::to_string(width) + " x " + std::to_string(height) + " pixels"},
    };
    std::size_t units = 0;
    const Part* largest = &parts[0];
    for (const Part& p : parts) {
        units += p.units;
        if (p.units > largest->units)
            largest = &p;
    }
    if (units <= left_) {
        left_ -= units;
        ++controls_;
        return true;
    }
    std::string asks;
    if (largest == &parts[0])
        asks = "is control number " + std::to_string(controls_ + 1) + ", nested " + std::to_string(level) +
               " deep: more controls than";
    else
        asks = "asks for " + largest->what + ": more than";
    error_ = source_;
    if (const std::size_t line = Line(control))
        error_ += ", line " + std::to_string(line);
    error_ += ": control '" + Shown(control.attribute("name").value()) + "' type '" +
              Shown(control.attribute("type").value()) + "' " + asks + " a description of " +
              std::to_string(text_.size()) + " bytes may make";
    left_ = 0;
    return false;
}
