// What a GUI description may make is paid from a budget in proportion to its
// text before anything is made: a document past it is refused whole, with
// the file, the line and what was too large; ordinary screens pass far
// inside it.

#include "ScreenFixture.h"
#include "guiobjects/ControlObjects.h"
#include "guiobjects/GuiBudget.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>

namespace {

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string Param(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

std::string Control(const std::string& type, const std::string& name, const std::string& params,
                    const std::string& inner = "")
{
    return "<control type=\"" + type + "\" id=\"3\" sid=\"17\" name=\"" + name + "\">\n<param>" + params +
           "</param>" + inner + "</control>\n";
}

// A label as the installed screens have them: position and a few parameters.
std::string Label(int i)
{
    return "<control type=\"LABEL\" id=\"3\" sid=\"17\" name=\"Label" + std::to_string(i) +
           "\">\n<left a=\"4\" size=\"60\"/>\n<top a=\"" + std::to_string(20 * i) +
           "\" size=\"18\"/>\n<param>\n<Fontsize>11</Fontsize>\n<Fontmode>Bold</Fontmode>\n</param>\n</control>\n";
}

} // namespace

// The program's own control objects, as the templates are made of them.
struct GuiBudgetTest : ScreenFixture {
    GuiBudgetTest() { RegisterControlObjects(creators); }
};

TEST_F(GuiBudgetTest, ADescriptionPastItsBudgetIsRefusedWholeNamingTheLineAndWhatWasTooLarge)
{
    struct Case {
        const char* what;
        std::string bomb;   // the control that asks too much, in the second screen
        std::string asks;   // what the message names
    } cases[] = {
        {"one table of every row and column a table may have",
         Control("ARRAYCTRL", "Tbl", Param("Cols", "256") + Param("Rows", "4096")),
         "control 'Tbl' type 'ARRAYCTRL' asks for a table of 256 columns x 4096 rows"},
        {"a table whose size is declared in many small entries",
         Control("ARRAYCTRL", "Sum", Repeat(Param("Cols", "16"), 16) + Repeat(Param("Rows", "512"), 8)),
         "control 'Sum' type 'ARRAYCTRL' asks for a table of 256 columns x 4096 rows"},
        {"thousands of pictures",
         Control("NSTATEBUTTON", "Pics", Param("Imagepath", Repeat("1/x/", 20000))),
         "control 'Pics' type 'NSTATEBUTTON' asks for 20000 pictures"},
        {"a beam view larger than any screen",
         "<control type=\"BEAMV2\" id=\"3\" sid=\"17\" name=\"Beam\"><window x=\"0\" y=\"0\" w=\"16000\" "
         "h=\"16000\"/></control>\n",
         "control 'Beam' type 'BEAMV2' asks for a drawing of 16000 x 16000 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map.screens.clear();
        log.clear();
        // A good screen first: the whole document goes, not only the screen
        // that asked too much.
        const std::string text = "<root>" + Screen(Label(0)) + "\n<guilist><desc>bomb</desc><body>\n" + c.bomb +
                                 Label(1) + "</body></guilist></root>";
        ASSERT_NE(text.find(c.bomb), std::string::npos);
        EXPECT_EQ(Read(text, 0, "Bomb"), GUI_DOC_SCREEN_FAILED);
        EXPECT_EQ(map.GetCount(), 0);
        const std::size_t line = 1 + std::count(text.begin(), text.begin() + text.find(c.bomb), '\n');
        const std::string expected = "Bomb, line " + std::to_string(line) + ": " + c.asks + ": more than a description of " +
                                     std::to_string(text.size()) + " bytes may make";
        EXPECT_EQ(map.lastError, expected);
        EXPECT_TRUE(Logged("GUI description refused: " + expected));
    }
}

TEST_F(GuiBudgetTest, ARefusalInsideANestedControlRefusesTheDocumentInsteadOfDroppingTheControl)
{
    const std::string inner = Control("ARRAYCTRL", "Deep", Param("Cols", "256") + Param("Rows", "4096"));
    const std::string text =
        Doc("<control type=\"GROUP\" id=\"3\" sid=\"17\" name=\"g\">" + Label(1) + inner + "</control>");
    EXPECT_EQ(Read(text, 0, "Nested"), GUI_DOC_SCREEN_FAILED);
    EXPECT_EQ(map.GetCount(), 0);
    const std::size_t line = 1 + std::count(text.begin(), text.begin() + text.find(inner), '\n');
    EXPECT_EQ(map.lastError.rfind("Nested, line " + std::to_string(line) +
                                      ": control 'Deep' type 'ARRAYCTRL' asks for a table of 256",
                                  0),
              0u)
        << map.lastError;
    EXPECT_FALSE(Logged("left out")) << "a refusal is not a nested control left out";
}

TEST_F(GuiBudgetTest, WhatATextMayMakeGrowsWithItsSize)
{
    // Tables of 64 x 64 cells each: a few fit any document, many fit only a
    // document long enough to pay for them.
    const std::string table = Control("ARRAYCTRL", "T", Param("Cols", "64") + Param("Rows", "64"));
    const std::string filler = Repeat(Label(2), 1);
    struct Case {
        int tables;
        int fillers;
        int result;
    } cases[] = {
        {4, 0, 0},
        {400, 0, GUI_DOC_SCREEN_FAILED},
        // The same tables with text around them that pays for them.
        {400, 800, 0},
    };
    for (const Case& c : cases) {
        map.screens.clear();
        EXPECT_EQ(Read(Doc(Repeat(table, c.tables) + Repeat(filler, c.fillers))), c.result)
            << c.tables << " tables, " << c.fillers << " labels";
        EXPECT_EQ(map.GetCount(), c.result == 0 ? 1 : 0);
        EXPECT_LE(map.lastBudgetSpent, map.lastBudget);
    }
}

TEST_F(GuiBudgetTest, ScreensAsTheInstallationWritesThemSpendLittleOfTheirBudget)
{
    std::string body;
    for (int i = 0; i < 120; ++i)
        body += Label(i);
    body += Control("ARRAYCTRL", "List", Param("Cols", "4") + Param("Rows", "16") + Param("ColWidths", "40 40 40 40"));
    body += Control("DROPLIST", "Mode", Param("AddVal", Repeat("1/Mode/", 12)));
    ASSERT_EQ(Read(Doc(body)), 0);
    ASSERT_EQ(map.GetCount(), 1);
    EXPECT_GT(map.lastBudgetSpent, 120 * kGuiControlUnits);
    EXPECT_LT(map.lastBudgetSpent * 4, map.lastBudget);
}

TEST(GuiBudget, ChargesEveryPartOfAControlAndRefusesEveryChargeOnceSpent)
{
    pugi::xml_document doc;
    const std::string text = "<control type=\"DROPLIST\" name=\"ab\"><param><AddVal>1/x/2/y/</AddVal>"
                             "<Imagepath>G/a.png</Imagepath><key>5</key></param></control>";
    ASSERT_TRUE(doc.load_string(text.c_str()));
    GuiBudget budget("doc", text);
    const std::size_t before = budget.UnitsLeft();
    ASSERT_TRUE(budget.Charge(doc.first_child(), 0, 2));
    const std::size_t textBytes = 2 + (6 + 8) + (9 + 7); // name, then each entry's name and text
    EXPECT_EQ(before - budget.UnitsLeft(), kGuiControlUnits + 2 * kGuiNestingUnits + textBytes * kGuiTextByteUnits +
                                               2 * kGuiTextEntryUnits + 2 * kGuiListItemUnits + kGuiImageUnits);
    EXPECT_EQ(budget.Controls(), 1);
    EXPECT_EQ(budget.Units(), kGuiBudgetBase + text.size() * kGuiUnitsPerByte);

    // Spent down to less than a control: the next one is refused, and so is
    // every one after it, however small.
    while (budget.UnitsLeft() >= kGuiControlUnits * 64 && budget.Charge(doc.first_child(), 0, 0)) {
    }
    pugi::xml_document small;
    ASSERT_TRUE(small.load_string("<control type=\"LABEL\"/>"));
    while (budget.Charge(small.first_child(), 0, 0)) {
    }
    EXPECT_TRUE(budget.Refused());
    EXPECT_EQ(budget.UnitsLeft(), 0u);
    EXPECT_NE(budget.Error().find("more controls than a description of"), std::string::npos) << budget.Error();
    EXPECT_FALSE(budget.Charge(small.first_child(), 0, 0));
}
