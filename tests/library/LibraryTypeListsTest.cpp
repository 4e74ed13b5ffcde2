// Which device types the library editor lists on its tabs, by access level,
// the user's settings and SuperUser types, over a product table made here.

#include "library/LibraryTypeLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

const std::vector<int> kSpeakerSet{102, 107, 108, 114, 117, 118, 120, 121, 122, 124};

std::string NameOf(int type)
{
    return "Type-" + std::to_string(type);
}

// Every type from 99 to 127, in falling order so that table order and type
// order differ.
std::vector<LibraryProduct> ProductTable()
{
    std::vector<LibraryProduct> products;
    for (int t = 127; t >= 99; --t)
        products.push_back({t, NameOf(t)});
    return products;
}

std::vector<int> Types(const std::vector<LibraryType>& list)
{
    std::vector<int> out;
    for (const LibraryType& t : list) {
        EXPECT_EQ(t.model, NameOf(t.key)) << "a row's name belongs to another type";
        out.push_back(t.key);
    }
    return out;
}

// The types of the table order among `wanted`.
std::vector<int> InTableOrder(const std::set<int>& wanted)
{
    std::vector<int> out;
    for (const LibraryProduct& p : ProductTable())
        if (wanted.count(p.type))
            out.push_back(p.type);
    return out;
}

std::set<int> Range(int first, int last)
{
    std::set<int> s;
    for (int t = first; t <= last; ++t)
        s.insert(t);
    return s;
}

TEST(LibraryTypeListsTest, ListsFollowAccessLevelSettingsAndActiveSuperUserTypes)
{
    // 102 (speaker set) and 113 are SuperUser types of the product table.
    const std::set<std::string> flagged{NameOf(102), NameOf(113)};
    const std::set<int> dsp = Range(100, 126);
    const std::set<int> speakers(kSpeakerSet.begin(), kSpeakerSet.end());
    struct Case {
        const char* what;
        bool manufacturer, presetOn, speakerOn, superUserActive;
        std::set<int> preset, speaker;
    };
    const std::vector<Case> cases{
        {"manufacturer", true, false, false, false, dsp, speakers},
        {"manufacturer whatever the settings", true, true, true, true, dsp, speakers},
        {"user, default settings", false, true, false, false, dsp, {}},
        {"user, default settings, SuperUser active", false, true, false, true, dsp, {102}},
        {"user, presets off", false, false, false, false, {}, {}},
        {"user, presets off, SuperUser active", false, false, false, true, {102, 113}, {102}},
        {"user, only speakers on", false, false, true, false, {}, speakers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryAccess access;
        access.manufacturer = c.manufacturer;
        access.userCanEditPresetLibrary = c.presetOn;
        access.userCanEditSpeakerLibrary = c.speakerOn;
        access.isSuperUserType = [&](const std::string& n) { return c.superUserActive && flagged.count(n) > 0; };
        const LibraryTypeLists lists = BuildLibraryTypeLists(ProductTable(), access);
        EXPECT_EQ(Types(lists.preset), InTableOrder(c.preset));
        EXPECT_EQ(Types(lists.speaker), InTableOrder(c.speaker));
    }
}

TEST(LibraryTypeListsTest, TheSpeakerSetIsExactlyTheTenSpeakerTypes)
{
    for (int t = 90; t <= 130; ++t)
        EXPECT_EQ(IsSpeakerSetType(t), std::count(kSpeakerSet.begin(), kSpeakerSet.end(), t) == 1) << t;
}

} // namespace
