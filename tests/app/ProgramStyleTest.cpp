#include "app/ProgramStyle.h"
#include "app/Orvilla3.h"
#include "controls/StylerSkin.h"
#include "foundation/AtomicFile.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"
#include "guiobjects/ImageCache.h"

#include "AppTestSupport.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <atomic>
#include <thread>

namespace fs = std::filesystem;

namespace {

pugi::xml_node Parse(pugi::xml_document& doc, const std::string& text)
{
    EXPECT_TRUE(doc.load_string(text.c_str())) << text;
    return doc.document_element();
}

void SavePng(const fs::path& p, const QColor& c)
{
    fs::create_directories(p.parent_path());
    QImage img(6, 6, QImage::Format_ARGB32);
    img.fill(c);
    ASSERT_TRUE(img.save(QString::fromStdString(p.string())));
}

// A fresh image cache reading from the test's installation, put back afterwards.
struct CacheScope {
    CacheScope() { old = ImageCache::Install(&cache); }
    ~CacheScope() { ImageCache::Install(nullptr); }
    ImageCache cache;
    ImageCache* old = nullptr;
};

} // namespace

TEST(ProgramStyle, TheStyleElementIsTheStyleChildOfATopLevelElement)
{
    const std::pair<const char*, bool> cases[] = {
        {"<anything><style><face red=\"1\"/></style></anything>", true},
        {"<style><face red=\"1\"/></style>", false},
        {"<a><b><style/></b></a>", false},
    };
    for (const auto& [text, found] : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(text));
        EXPECT_EQ(static_cast<bool>(FindStyleElement(doc)), found) << text;
    }
}

TEST(ProgramStyle, PartialColoursKeepWhatTheyDoNotName)
{
    struct Case {
        const char* element;
        QColor before, after;
    } cases[] = {
        {"<c red=\"10\" green=\"20\"/>", QColor(1, 2, 3), QColor(10, 20, 3)},
        {"<c red=\"10\"/>", QColor(), QColor(10, 0, 0)},
        {"<c green=\"20\" blue=\"30\"/>", QColor(1, 2, 3), QColor(1, 2, 3)},
        {"<c red=\"300\" green=\"-4\" blue=\"5\"/>", QColor(1, 2, 3), QColor(255, 0, 5)},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        QColor colour = c.before;
        ReadPartialColour(Parse(doc, c.element), colour);
        EXPECT_EQ(colour, c.after) << c.element;
    }
}

TEST(ProgramStyle, ButtonColoursAreNumbersInCNotation)
{
    const std::pair<const char*, QColor> cases[] = {
        {"0xFF8000", QColor(255, 128, 0)},
        {"16744448", QColor(255, 128, 0)},
        {"077", QColor(0, 0, 63)},
        {"orange", QColor(0, 0, 0)},
        {"", QColor(0, 0, 0)},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(ColourOfNumber(ParseCNumber(text)), colour) << text;
}

TEST(ProgramStyle, TheRecordButtonAndLogoAreReadWithImagesInsideTheInstallation)
{
    ProgramDirScope home("style_record");
    CacheScope cache;
    SavePng(home.dir / "Grafik/b1.png", Qt::green);
    SavePng(home.dir / "Grafik/logo.png", Qt::blue);
    SavePng(home.dir.parent_path() / "outside.png", Qt::red);
    ProgramStyle s;
    s.Record("edittext") = QColor(1, 2, 3);
    pugi::xml_document doc;
    pugi::xml_node style = Parse(doc, "<style><editpaper red=\"10\" green=\"20\" blue=\"30\"/><edittext red=\"9\"/>"
                                      "<diagramtext green=\"5\"/><Button im1=\"Grafik/b1.png\" im2=\"Grafik/b1.png\" "
                                      "im3=\"../outside.png\" color2=\"0xFF8000\" OffsetY=\"3\"/>"
                                      "<Logo image=\"Grafik/logo.png\"/></style>");
    s.Xmlize(style, false);
    EXPECT_EQ(s.Record("editpaper"), QColor(10, 20, 30));
    EXPECT_EQ(s.Record("edittext"), QColor(9, 2, 3));
    EXPECT_FALSE(s.Record("diagramtext").isValid()) << "no red: unchanged";
    EXPECT_EQ(s.button[0].state.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(s.button[1].state.pixelColor(1, 1), QColor(255, 128, 0)) << "the colour replaces the image";
    EXPECT_TRUE(s.button[2].state.isNull()) << "a picture outside the installation is refused";
    EXPECT_EQ(s.pressOffset, QPoint(1, 3));
    EXPECT_EQ(s.Logo.pixelColor(1, 1), QColor(Qt::blue));
    // A logo that cannot be loaded empties it.
    pugi::xml_document doc2;
    pugi::xml_node style2 = Parse(doc2, "<style><Logo image=\"Grafik/none.png\"/></style>");
    s.Xmlize(style2, false);
    EXPECT_TRUE(s.Logo.isNull());
}

TEST(ProgramStyle, TheMainWindowAppliesSkinColoursToThePaletteAndReappliesFromTheStoredText)
{
    ProgramDirScope home("style_main");
    CacheScope cache;
    SavePng(home.dir / "Grafik/Slider_button.png", Qt::gray);
    RecordingPrompts prompts;
    ProgramGuiThread gui;
    Orvilla3 w(prompts);
    const std::string text = "<Sample><style><face red=\"200\" green=\"100\" blue=\"50\"/>"
                             "<buttonface red=\"1\" green=\"2\" blue=\"3\"/><Button color1=\"255\"/></style></Sample>";
    w.SetStyleText(text, true);
    EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(200, 100, 50));
    EXPECT_EQ(w.GetProgramStyle().record[4], QColor(1, 2, 3));
    EXPECT_EQ(w.GetProgramStyle().button[0].state.pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_TRUE(FindCachedImage("Grafik/Slider_button.png").isNull()) << "skip-slider: no slider pictures";

    w.SetStyleText(text, false);
    EXPECT_FALSE(FindCachedImage("Grafik/Slider_button.png").isNull());
    // Something else changes the colours; the stored text puts the style back without any file.
    StylerSkin::SetSystemColor(SKIN_FACE, QColor(0, 0, 0));
    w.LoadStyle();
    EXPECT_EQ(StylerSkin::GetSystemColor(SKIN_FACE), QColor(200, 100, 50));
    // Without a style element only the base skin applies.
    w.SetStyleText("<Sample><nostyle/></Sample>", true);
    EXPECT_NE(StylerSkin::GetSystemColor(SKIN_FACE), QColor(200, 100, 50));
    w.SetStyleText("not xml", true);
    EXPECT_TRUE(StylerSkin::GetSystemColor(SKIN_FACE).isValid());
}

TEST(ProgramStyle, AWorkerHasTheStyleAppliedOnTheGuiThread)
{
    ProgramDirScope home("style_worker");
    CacheScope cache;
    RecordingPrompts prompts;
    // Before the window: the window lives within it, as within the program's.
    TestGuiPump pump;
    Orvilla3 w(prompts);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        w.SetStyleText("<S><style><face red=\"7\" green=\"8\" blue=\"9\"/></style></S>", true);
        done = true;
    });
    // Nothing is applied until the GUI thread runs the posted step.
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(StylerSkin::GetSystemColor(SKIN_FACE), QColor(7, 8, 9));
}
