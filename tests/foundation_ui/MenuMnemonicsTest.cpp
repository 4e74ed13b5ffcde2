// The Alt-letters given to menu entries: one per entry, unique within the
// menu, the words unchanged.
#include "foundation/ui/MenuMnemonics.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuMnemonicsTest, EachEntryGetsALetterOfItsOwnWithoutChangingItsWords)
{
    const struct {
        const char* what;
        QStringList texts, marked;
    } cases[] = {
        {"first letters of the words, then any letter",
         {"Import System", "Export System", "", "Exit"},
         {"&Import System", "&Export System", "", "E&xit"}},
        {"a numbered row takes its own digits",
         {"Clear System", "Edit System Shortcuts", "", "Load System 1", "Load System 2", "Load System 8"},
         {"&Clear System", "&Edit System Shortcuts", "", "Load System &1", "Load System &2", "Load System &8"}},
        {"a letter the Parts marked stays and is taken", {"Settings", "&Save"}, {"S&ettings", "&Save"}},
        {"a literal ampersand is no marker", {"R&&D", "Rest"}, {"&R&&D", "R&est"}},
        {"no letter left: the entry stays as it is", {"a", "A", "b"}, {"&a", "A", "&b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithMnemonics(c.texts), c.marked) << c.what;
}

TEST(MenuMnemonicsTest, TextsFromOutsideShowTheirAmpersands)
{
    EXPECT_EQ(LiteralMenuText("Rock & Roll"), "Rock && Roll");
    EXPECT_EQ(WithMnemonics({LiteralMenuText("&x")}), QStringList{"&&&x"});
}

} // namespace
