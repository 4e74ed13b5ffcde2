// The skin's colour reader: the colour elements of a skin file's element.
// A malformed colour changes nothing; a good load stores back the same.
#include "FuzzSeeds.h"

#include "controls/engine/SkinColors.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

namespace {

std::string Store(const SkinColorSet& colours)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Skin");
    StoreSkinColors(root, colours);
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SkinColorSet standard;
    standard[SKIN_HIGHLIGHT] = SkinRgb{0, 120, 215};
    standard[SKIN_MENUMARK] = SkinRgb{255, 255, 255};
    const SkinColorSet derived = DeriveSkinColors({100, 110, 120}, 30, {255, 255, 255}, {0, 0, 0}, standard);
    WriteSeedsIfAsked("skincolors", {Store(derived), Store(standard),
                                     R"(<Skin><face red="1" green="2" blue="256"/><text red="-1" green="x" blue=""/></Skin>)"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size))
        return 0;
    SkinColorSet colours;
    colours[SKIN_FACE] = SkinRgb{1, 2, 3};
    const SkinColorSet before = colours;
    std::string error;
    if (!LoadSkinColors(doc.first_child(), colours, &error)) {
        if (colours != before)
            __builtin_trap();
        return 0;
    }
    for (const auto& c : colours)
        if (c && (c->r < 0 || c->r > 255 || c->g < 0 || c->g > 255 || c->b < 0 || c->b > 255))
            __builtin_trap();
    SkinColorSet back;
    pugi::xml_document again;
    const std::string stored = Store(colours);
    if (!again.load_string(stored.c_str()) || !LoadSkinColors(again.first_child(), back) || back != colours)
        __builtin_trap();
    return 0;
}
