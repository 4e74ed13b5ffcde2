// The style file (#GUI/style.xml) as the main window applies it: the style
// element found, then the skin's colours and the program's own style (the
// record colours, the button looks with their pictures and the logo) read
// from it.
#include "FuzzSeeds.h"
#include "QtFuzz.h"

#include "app/ProgramStyle.h"
#include "controls/StylerSkin.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    std::ifstream in(std::string(VELTANO_DATA_DIR) + "/#GUI/style.xml", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    WriteSeedsIfAsked("style", {s.str()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8))
        return 0;
    pugi::xml_node style = FindStyleElement(doc);
    if (!style)
        return 0;
    StylerSkin::Xmlize(style, false);
    ProgramStyle program;
    program.Xmlize(style, false);
    RunFuzzEvents();
    return 0;
}
