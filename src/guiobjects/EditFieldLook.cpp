#include "guiobjects/EditFieldLook.h"

#include "guiobjects/FontScale.h"

#include "foundation/SharedRoutines.h"
#include "guiobjects/ImageCache.h"
#include "guiobjects/ObjectParams.h"
#include "guiobjects/ParseColor.h"

#include <QFontInfo>
#include <QPalette>
#include <QWidget>

#include <string>
#include <vector>

void ReadEditFieldLook(const CInit& r, QWidget& field, EditFieldStyle& style, int& baseFontHeight)
{
    const CParamMap& p = r.params;
    if (const int i = p.Find("Color"); i >= 0)
        style.text = ParseColor(p[i], style.text.isValid() ? style.text : field.palette().color(QPalette::Text));
    QFont font = field.font();
    if (const int i = p.Find("Fontname"); i >= 0 && !p[i].empty())
        font.setFamily(QString::fromStdString(p[i]));
    if (const int i = p.Find("Fontsize"); i >= 0) {
        baseFontHeight = UnzoomedPixelSize(font);
        if (auto n = ReadIntParam(r, "Fontsize"); n && *n >= 1 && *n <= 199)
            baseFontHeight = *n;
        else
            LogParamIgnored(r, "Fontsize", "'" + p[i] + "' lies outside 1 to 199: the font keeps its height");
        font.setPixelSize(baseFontHeight);
    }
    if (const int i = p.Find("Fontmode"); i >= 0)
        for (const std::string& word : SplitNonEmpty(p[i], ',')) {
            if (word == "Bold")
                font.setBold(true);
            else if (word == "Italic")
                font.setItalic(true);
            else if (word == "Underline")
                font.setUnderline(true);
        }
    field.setFont(font);

    const QPalette pal = field.palette();
    auto colour = [&](const char* name, QColor& c, const QColor& current) {
        if (const int i = p.Find(name); i >= 0)
            c = ParseColor(p[i], c.isValid() ? c : current);
    };
    colour("PaperCol", style.paper, pal.color(QPalette::Active, QPalette::Base));
    colour("DisabledCol", style.disabledPaper, pal.color(QPalette::Disabled, QPalette::Base));
    colour("FocusCol", style.focusPaper, pal.color(QPalette::Active, QPalette::Base));
    colour("InvalidCol", style.invalidPaper, QColor(255, 192, 192));

    if (const int i = p.Find("EdgeStylepath"); i >= 0) {
        // The pictures must lie inside the installation; a missing one leaves
        // its edge as it was.
        for (int k = 0; k < 4; ++k) {
            const std::string name = p[i] + "_" + std::to_string(k + 1) + ".png";
            if (!IsSafeInstalledName(name)) {
                LogParamIgnored(r, "EdgeStylepath", "names a path outside the installation: no edge picture");
                break;
            }
            const QImage img = GetCachedImage(name);
            if (!img.isNull())
                style.edge[k] = img;
        }
    }
}
