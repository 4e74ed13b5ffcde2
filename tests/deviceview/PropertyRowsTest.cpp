#include "deviceview/PropertyRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace PropertyRows;

// The entries the view's object classes register, in their order.
const std::vector<PropertyEntry> Common = {{1, 5}, {2, 5}, {6, 7},   {3, 15},  {4, 15},
                                           {7, 7}, {8, 7}, {12, 15}, {13, 15}, {37, 14}};

std::vector<PropertyEntry> With(std::vector<PropertyEntry> more)
{
    std::vector<PropertyEntry> all = Common;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

std::vector<int> KindsOf(const std::vector<PropertyEntry>& k)
{
    std::vector<int> out;
    for (const PropertyEntry& e : k)
        out.push_back(e.kind);
    return out;
}

TEST(PropertyRows, SelectionsShowTheKindsTheirEntriesFlagForThem)
{
    const auto label = With({{9, 7}, {10, 7}, {20, 7}, {21, 7}, {22, 7}, {23, 7}, {16, 7}, {17, 7}, {24, 7}, {25, 7}});
    const auto picture = With({{9, 7}, {10, 7}, {15, 7}});
    const auto amp = With({{26, 15}, {27, 15}, {18, 7}, {19, 7}});
    const auto rack = Common;
    const struct {
        const char* what;
        std::vector<std::vector<PropertyEntry>> selection;
        std::vector<int> kinds;
    } cases[] = {
        {"one label", {label}, {1, 2, 6, 3, 4, 7, 8, 12, 13, 37, 9, 10, 20, 21, 22, 23, 16, 17, 24, 25}},
        {"label and picture", {label, picture}, {3, 4, 12, 13, 37}},
        {"two labels", {label, label}, {3, 4, 12, 13, 37}},
        {"two amplifiers", {amp, amp}, {3, 4, 12, 13, 37, 26, 27}},
        {"amplifier then rack", {amp, rack}, {3, 4, 12, 13, 37}},
        // A later object's flags are not tested, only that it has the kind.
        {"amplifier then one without flags", {amp, {{3, 0}, {26, 1}}}, {3, 26}},
        {"one amplifier", {amp}, {1, 2, 6, 3, 4, 7, 8, 12, 13, 37, 26, 27, 18, 19}},
    };
    for (const auto& c : cases) {
        std::vector<PropertyEntry> kinds;
        for (const auto& entries : c.selection)
            CollectKinds(kinds, entries, c.selection.size() > 1);
        EXPECT_EQ(KindsOf(kinds), c.kinds) << c.what;
    }
    // The kinds keep the flags they came with.
    std::vector<PropertyEntry> kinds;
    CollectKinds(kinds, amp, true);
    EXPECT_EQ(kinds.back(), (PropertyEntry{27, 15}));
}

TEST(PropertyRows, FieldsTakeOnlyNumbersInTheirRange)
{
    const struct {
        int kind;
        const char* text;
        std::optional<double> taken;
        Entry entry;
    } cases[] = {
        {LEFT, "0", 0.0, Entry::Acceptable},
        {LEFT, "10", 10.0, Entry::Acceptable},
        {LEFT, "2.25", 2.25, Entry::Acceptable},
        {LEFT, "10.5", std::nullopt, Entry::Intermediate},
        {LEFT, "-0.1", std::nullopt, Entry::Intermediate},
        {LEFT, "", std::nullopt, Entry::Intermediate},
        {LEFT, "-", std::nullopt, Entry::Intermediate},
        {LEFT, ".", std::nullopt, Entry::Intermediate},
        {LEFT, "abc", std::nullopt, Entry::Invalid},
        {LEFT, "1e3", std::nullopt, Entry::Invalid},
        {LEFT, "1,5", std::nullopt, Entry::Invalid},
        {TOP, "0", 0.0, Entry::Acceptable},
        {TOP, "250.5", 250.5, Entry::Acceptable},
        {TOP, "-1", std::nullopt, Entry::Intermediate},
        {WIDTH, "0", 0.0, Entry::Acceptable},
        {TEXT_SIZE, "1", 1.0, Entry::Acceptable},
        {TEXT_SIZE, "100", 100.0, Entry::Acceptable},
        {TEXT_SIZE, "0", std::nullopt, Entry::Intermediate},
        {TEXT_SIZE, "101", std::nullopt, Entry::Intermediate},
        {TEXT_SIZE, "12.5", std::nullopt, Entry::Invalid},
        {FRAME_SIZE, "0", 0.0, Entry::Acceptable},
        {FRAME_SIZE, "10", 10.0, Entry::Acceptable},
        {FRAME_SIZE, "11", std::nullopt, Entry::Intermediate},
        {SHEET_WIDTH, "1", 1.0, Entry::Acceptable},
        {SHEET_WIDTH, "0", std::nullopt, Entry::Intermediate},
        {SHEET_WIDTH, "-5", std::nullopt, Entry::Intermediate},
        {SHEET_WIDTH, "100.1", std::nullopt, Entry::Intermediate},
        {GRID_X, "0.1", 0.1, Entry::Acceptable},
        {GRID_X, "0", std::nullopt, Entry::Intermediate},
        {GRID_Y, "", std::nullopt, Entry::Intermediate},
        {GRID_Y, " 2.5 ", 2.5, Entry::Acceptable},
    };
    for (const auto& c : cases) {
        const Row* row = Find(c.kind);
        ASSERT_NE(row, nullptr) << c.kind;
        EXPECT_EQ(AcceptNumber(*row, c.text), c.taken) << row->label << " '" << c.text << "'";
        EXPECT_EQ(CheckEntry(*row, c.text), c.entry) << row->label << " '" << c.text << "'";
    }
}

TEST(PropertyRows, RowsHaveTheirLabelsAndEditors)
{
    const struct {
        int kind;
        const char* label;
        Editor editor;
    } cases[] = {
        {TYPE, "Type", Editor::None},
        {NAME, "Name", Editor::Text},
        {LOCK, "Lock", Editor::LockOption},
        {SHOW_NAME, "Show Name", Editor::Option},
        {ALIGN_H, "Align H", Editor::DropList},
        {FILENAME, "Filename", Editor::File},
        {SIGNALING, "Signaling", Editor::Button},
        {ADD_GROUP_CH, "Add Group CH", Editor::Switch},
        {BIQUADS, "Number of biquads", Editor::None},
        {SHOW_GRID, "Show Grid", Editor::GridOption},
        {SHEET_BACK_COLOR, "Back Color", Editor::Color},
        {TRANSPARENT, "Transparent", Editor::TransparentOption},
    };
    for (const auto& c : cases) {
        const Row* row = Find(c.kind);
        ASSERT_NE(row, nullptr) << c.kind;
        EXPECT_STREQ(row->label, c.label);
        EXPECT_EQ(row->editor, c.editor) << c.label;
    }
    for (int none : {7, 8, 0, 34, 38, -1})
        EXPECT_EQ(Find(none), nullptr) << none;
}

TEST(PropertyRows, TheSheetRefusesSizesAndStepsItCannotDraw)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        int op;
        double value;
        bool taken;
    } cases[] = {
        {SET_SHEET_WIDTH, 12.5, true},  {SET_SHEET_WIDTH, 0, false},   {SET_SHEET_WIDTH, -3, false},
        {SET_SHEET_WIDTH, nan, false},  {SET_SHEET_WIDTH, 1e6, false}, {SET_SHEET_HEIGHT, 1, true},
        {SET_SHEET_HEIGHT, 0.5, false}, {SET_GRID_X, 0.25, true},      {SET_GRID_X, 0, false},
        {SET_GRID_X, -1, false},        {SET_GRID_X, inf, false},      {SET_GRID_Y, static_cast<float>(0.1), true},
        {SET_GRID_Y, 0.05, false},      {SET_SHOW_GRID, 0, true},      {GET_SHEET_WIDTH, nan, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceptSheetValue(c.op, c.value), c.taken) << c.op << " " << c.value;
}

TEST(PropertyRows, NumbersShowWithoutFloatNoise)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {static_cast<float>(1.2), 4, "1.2"},
        {0.0, 4, "0"},
        {10.0, 4, "10"},
        {2.25, 4, "2.25"},
        {-0.00001, 4, "0"},
        {12.0, 0, "12"},
        {0.12345, 4, "0.1235"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.decimals), c.text) << c.value;
}

TEST(PropertyRows, GroupChannelRowsFollowTheTemplatesChannelCount)
{
    // Channels 0 and 2 can join; 2 is a member already.
    const std::vector<int> channels{0, 2};
    const std::vector<int> states{1, 0, 2, 0};
    EXPECT_EQ(GroupChannelRows(channels, states, 1), (std::vector<std::pair<int, int>>{{0, 1}, {2, 2}}));
    EXPECT_EQ(GroupChannelRows(channels, states, 4), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_TRUE(GroupChannelRows({}, states, 1).empty());
    // A channel past the states shows neither state.
    EXPECT_EQ(GroupChannelRows({5}, states, 1), (std::vector<std::pair<int, int>>{{5, 0}}));
    EXPECT_EQ(GroupChannelLabel(2), "Add Group CH2");
}

} // namespace
