// The installation's GUI style applied to the program: the skin from the base
// colour, the style file's skin colours, the program's own colours, button
// looks and logo, the slider pictures and the repaint.

#include "app/Orvilla3.h"

#include "controls/StylerSkin.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "guiobjects/ImageCache.h"

#include <pugixml.hpp>

#include <chrono>
#include <memory>

void Orvilla3::SetStyleText(const std::string& style, bool skipSlider)
{
    {
        std::lock_guard<std::mutex> g(styleLock);
        styleText = style;
        styleSkipSlider = skipSlider;
    }
    LoadStyle();
}

void Orvilla3::LoadStyle()
{
    // Styles and windows belong to the GUI thread: a worker (the loading job)
    // has the step run there and waits for it, bounded.
    if (GetGuiThreadService() && !IsGuiThread()) {
        if (!RunOnGuiAndWait([this] { LoadStyle(); }, &guiSteps))
            LogAt(LOG_WARNING, "LoadStyle: ERROR the GUI thread did not apply the style in time");
        return;
    }
    std::string text;
    bool skip = false;
    {
        std::lock_guard<std::mutex> g(styleLock);
        text = styleText;
        skip = styleSkipSlider;
    }
    {
        // The skin and the style file's colours reach the windows as one palette.
        StylerSkin::PaletteBatch onePalette;
        StylerSkin::Apply(QColor(141, 170, 200), 180, Qt::white, Qt::black);
        pugi::xml_document doc;
        if (!text.empty() && doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) {
            pugi::xml_node style = FindStyleElement(doc);
            if (style) {
                StylerSkin::Xmlize(style, false);
                XmlizeStyle(style, false);
            }
        }
    }
    if (skip)
        return;
    for (const char* name :
         {"Grafik/Slider_button.png", "Grafik/Slider_button2.png", "Grafik/Slider_back.png", "Grafik/Slider_back2.png"})
        GetCachedImage(name);
    StylerSkin::RefreshAll();
    StylerSkin::RefreshAll();
    update();
}

void Orvilla3::XmlizeStyle(pugi::xml_node& style, bool storing)
{
    programStyle.Xmlize(style, storing);
}
