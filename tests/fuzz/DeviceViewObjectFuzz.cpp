// The common children of a device-view object's element in a stored system:
// whatever the file says, the object comes out finite, on the sheet, with a
// size the view can draw, and what it writes reads back to itself.
#include "FuzzSeeds.h"

#include "deviceview/DCtrlXml.h"
#include "deviceview/ViewScale.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool Within(double v, double low, double high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

bool Sane(const DCtrlCommon& c, const SheetLimits& sheet)
{
    const LogicalRect& r = c.rect;
    // Float sums may land a float step beyond the sheet.
    const double slack = 1e-5;
    return Within(r.left, 0, sheet.width) && Within(r.top, 0, sheet.height) &&
           Within(r.Width(), DCtrlXml::MIN_SIZE - slack, sheet.width + slack) &&
           Within(r.Height(), DCtrlXml::MIN_SIZE - slack, sheet.height + slack);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DCtrlCommon c;
    c.rect = LogicalRect{0.5f, 1.7f, 0.25f, 2.0f};
    c.locked = true;
    WriteSeedsIfAsked(
        "deviceview-object",
        {DCtrlXml::Element("TextCtrl", DCtrlXml::Body("TextCtrl", c)),
         "<RackCtrl UnitCount=\"4\"><UnitCount>4</UnitCount><devid>x</devid>"
         "<ScreenSizeV cx=\"1,5\" cy=\"1e30\"/><PosV x=\"-2\" y=\"inf\"/><Locked>True</Locked></RackCtrl>"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pugi::xml_document doc;
    // The system file's reader parses the same way: no DTD, no entities of the document's own.
    if (!doc.load_buffer(data, size, pugi::parse_default))
        return 0;
    const SheetLimits sheet;
    DCtrlCommon c;
    c.rect = LogicalRect{1, 2, 1, 2};
    DCtrlXml::Load(doc.first_child(), c, sheet, [](const pugi::xml_node&) { return -1; });
    if (!Sane(c, sheet))
        __builtin_trap();
    const DRectI px = ToPixels(c.rect, 100.0f); // must neither overflow nor trap
    if (px.Width() < 0 || px.Height() < 0)
        __builtin_trap();

    // What the object writes reads back to it.
    pugi::xml_document again;
    const std::string text = DCtrlXml::Element("TextCtrl", DCtrlXml::Body("TextCtrl", c));
    if (!again.load_string(text.c_str()))
        __builtin_trap();
    DCtrlCommon back;
    if (DCtrlXml::Load(again.first_child(), back, sheet, {}) != 5)
        __builtin_trap();
    if (back.devId != c.devId || back.locked != c.locked || back.follower != c.follower ||
        std::fabs(back.rect.left - c.rect.left) > 1e-5 || std::fabs(back.rect.top - c.rect.top) > 1e-5 ||
        std::fabs(back.rect.right - c.rect.right) > 1e-5 || std::fabs(back.rect.bottom - c.rect.bottom) > 1e-5)
        __builtin_trap();
    return 0;
}
