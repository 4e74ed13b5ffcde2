#include "controls/engine/SkinColors.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

namespace {

const SkinRgb kBase{141, 170, 200};
const SkinRgb kWhite{255, 255, 255};
const SkinRgb kBlack{0, 0, 0};
const SkinRgb kHighlight{48, 140, 198};
const SkinRgb kMenuMark{1, 2, 3};

SkinColorSet Standard()
{
    SkinColorSet s;
    for (int id = 0; id < SKIN_COLOR_COUNT; ++id)
        s[id] = SkinRgb{id, id, id};
    s[SKIN_HIGHLIGHT] = kHighlight;
    s[SKIN_MENUMARK] = kMenuMark;
    return s;
}

std::string Stored(const SkinColorSet& set)
{
    pugi::xml_document doc;
    pugi::xml_node style = doc.append_child("style");
    StoreSkinColors(style, set);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

} // namespace

TEST(SkinColors, TableOfDerivedColoursAtTwoLevels)
{
    struct Case {
        int level;
        SkinRgb face, shadow, ltface, dkshadow, disabled, paper, text, highlighttext;
    } cases[] = {
        {180,
         {221, 230, 238},
         {41, 49, 58},
         {230, 236, 243},
         {30, 36, 42},
         {110, 133, 157},
         {239, 243, 247},
         {19, 23, 27},
         {248, 250, 251}},
        // From level 235 on the alphas of the last six reach 255: paper is the
        // light colour, text the dark one, disabled the base.
        {250, {252, 253, 253}, {2, 3, 3}, kWhite, kBlack, kBase, kWhite, kBlack, kWhite},
    };
    for (const Case& c : cases) {
        const SkinColorSet s = DeriveSkinColors(kBase, c.level, kWhite, kBlack, Standard());
        SCOPED_TRACE(c.level);
        EXPECT_EQ(*s[SKIN_FACE], c.face);
        EXPECT_EQ(*s[SKIN_SHADOW], c.shadow);
        EXPECT_EQ(*s[SKIN_LTFACE], c.ltface);
        EXPECT_EQ(*s[SKIN_DKSHADOW], c.dkshadow);
        EXPECT_EQ(*s[SKIN_DISABLED], c.disabled);
        EXPECT_EQ(*s[SKIN_PAPER], c.paper);
        EXPECT_EQ(*s[SKIN_TEXT], c.text);
        EXPECT_EQ(*s[SKIN_HIGHLIGHTTEXT], c.highlighttext);
        // The copies and the kept standard colours.
        EXPECT_EQ(*s[SKIN_HIGHLIGHT], kHighlight);
        EXPECT_EQ(*s[SKIN_MENUMARK], kMenuMark);
        EXPECT_EQ(*s[SKIN_LIGHT], kHighlight);
        EXPECT_EQ(*s[SKIN_LABELBOX], kHighlight);
        for (int id : {SKIN_MENU, SKIN_INFO})
            EXPECT_EQ(*s[id], c.paper) << SkinColorKey(id);
        for (int id : {SKIN_MENUTEXT, SKIN_INFOTEXT, SKIN_MARK, SKIN_LABEL, SKIN_LABELBOXTEXT})
            EXPECT_EQ(*s[id], c.text) << SkinColorKey(id);
    }
}

TEST(SkinColors, BlendEndsAtBothColoursAndLimitsItsAlpha)
{
    struct Case {
        int alpha;
        SkinRgb expected;
    } cases[] = {
        {-10, {10, 200, 100}}, {0, {10, 200, 100}},   {127, {64, 140, 111}},
        {128, {65, 139, 112}}, {255, {120, 80, 124}}, {400, {120, 80, 124}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinBlend({10, 200, 100}, {120, 80, 124}, c.alpha), c.expected) << c.alpha;
}

TEST(SkinColors, StoringWritesEverySetColourInKeyOrder)
{
    SkinColorSet set = DeriveSkinColors(kBase, 180, kWhite, kBlack, Standard());
    const std::string all = Stored(set);
    EXPECT_EQ(all.rfind("<style><face red=\"221\" green=\"230\" blue=\"238\"/><shadow ", 0), 0u) << all;
    std::size_t pos = 0;
    for (int id = 0; id < SKIN_COLOR_COUNT; ++id) {
        const std::size_t at = all.find(std::string("<") + SkinColorKey(id) + " ", pos);
        ASSERT_NE(at, std::string::npos) << SkinColorKey(id);
        pos = at + 1;
    }
    set[SKIN_MENUMARK].reset();
    const std::string without = Stored(set);
    EXPECT_EQ(without.find("<menumark"), std::string::npos);
    EXPECT_NE(without.find("<menutext"), std::string::npos);
}

TEST(SkinColors, LoadingChangesOnlyThePresentColoursOrNothingAtAll)
{
    const SkinColorSet before = DeriveSkinColors(kBase, 180, kWhite, kBlack, Standard());
    struct Case {
        const char* xml;
        bool ok;
        const char* error;
    } cases[] = {
        {"<style><paper red=\"1\" green=\"2\" blue=\"3\"/></style>", true, ""},
        {"<style><paper red=\"1\" green=\"2\" blue=\"3\"/><paper red=\"9\" green=\"9\" blue=\"9\"/></style>", true, ""},
        {"<style><paper red=\"1\" green=\"2\" blue=\"3\"/><text red=\"1\" green=\"2\"/></style>", false, "text"},
        {"<style><paper red=\"1\" green=\"2\" blue=\"3\"/><face red=\"256\" green=\"0\" blue=\"0\"/></style>", false,
         "face"},
        {"<style><paper red=\"x\" green=\"2\" blue=\"3\"/></style>", false, "paper"},
        {"<style><other red=\"1\"/></style>", true, ""},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        SkinColorSet set = before;
        std::string error;
        EXPECT_EQ(LoadSkinColors(doc.document_element(), set, &error), c.ok) << c.xml;
        EXPECT_EQ(error, c.error) << c.xml;
        for (int id = 0; id < SKIN_COLOR_COUNT; ++id) {
            const bool paperChanged = c.ok && id == SKIN_PAPER && std::string(c.xml).find("paper") != std::string::npos;
            EXPECT_EQ(set[id], paperChanged ? std::optional<SkinRgb>(SkinRgb{1, 2, 3}) : before[id])
                << c.xml << " " << SkinColorKey(id);
        }
    }
}
