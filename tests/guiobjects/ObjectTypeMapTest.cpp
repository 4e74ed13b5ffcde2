#include "guiobjects/ObjectTypeMap.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(ObjectTypeMap, KeywordsAndTheirIdsInTheOrderOfBuilding)
{
    const std::vector<std::pair<std::string, int>> expected = {
        {"GROUP", 1},        {"GROUPSCROLLER", 2},  {"SPLIT", 3},         {"SLIDER2", 5},       {"SLIDER", 5},
        {"METER", 7},        {"STATICMETER", 8},    {"ANALOGMETER", 6},   {"TIMEDIAGRAM", 9},   {"BUTTON", 10},
        {"TRANSBUTTON", 11}, {"DEVICEMETER", 30},   {"BUTTONOPTION", 12}, {"TEXT", 13},         {"STATIC", 14},
        {"LABEL", 15},       {"DROPLIST", 16},      {"EDIT", 17},         {"EDITTEXT", 18},     {"BARGRAPH", 19},
        {"BARLED", 19},      {"ARRAYCTRL", 36},     {"PRESET", 37},       {"IIRDIAGRAM", 22},   {"FIRDIAGRAM", 23},
        {"XOVDIAGRAM", 24},  {"LIMEXPDIAGRAM", 25}, {"TAB", 26},          {"NSTATEBUTTON", 27}, {"MUX2TO2", 28},
        {"IMAGE", 29},       {"DELAY", 34},         {"DELAY2", 35},       {"FIRViewer", 38},    {"BEAMV2", 40},
        {"UIPMETER", 41},    {"EDITHEX", 42},       {"VALUETABLE", 43},   {"MONOBITMAP", 44},
    };
    const ObjectTypeMap& map = GetObjectTypeMap();
    ASSERT_EQ(map.GetCount(), 39);
    std::set<int> ids;
    for (int i = 0; i < map.GetCount(); ++i) {
        EXPECT_EQ(map.GetKey(i), expected[i].first) << i;
        EXPECT_EQ(map[i], expected[i].second) << i;
        EXPECT_EQ(GetObjectTypeId(expected[i].first), expected[i].second);
        ids.insert(map[i]);
    }
    EXPECT_EQ(ids.size(), 37u);
}

TEST(ObjectTypeMap, KeywordsCompareExactly)
{
    for (const char* word : {"slider", "Slider", "FIRVIEWER", "firviewer", "GROUP ", " GROUP", "", "UNKNOWN"})
        EXPECT_EQ(GetObjectTypeId(word), OT_NONE) << word;
    EXPECT_EQ(GetObjectTypeId("FIRViewer"), 38);
}

TEST(ObjectTypeMap, KeywordsTheClassesWriteBack)
{
    EXPECT_EQ(GetObjectTypeKeyword(OT_SLIDER), "SLIDER");
    EXPECT_EQ(GetObjectTypeId(GetObjectTypeKeyword(OT_SLIDER)), OT_SLIDER2);
    EXPECT_EQ(GetObjectTypeKeyword(OT_SLIDER2), "SLIDER2");
    EXPECT_EQ(GetObjectTypeKeyword(GetObjectTypeId("BARLED")), "BARGRAPH");
    EXPECT_EQ(GetObjectTypeKeyword(OT_BEAMV2_OLD), "BEAMV2");
    EXPECT_EQ(GetObjectTypeKeyword(OT_FIRVIEWER), "FIRViewer");
    for (int id : {0, 20, 21, 31, 32, 33, 45, -1})
        EXPECT_EQ(GetObjectTypeKeyword(id), "") << id;
    // Every other id writes a keyword that reads back as itself.
    for (int id = 1; id <= 44; ++id) {
        const std::string k = GetObjectTypeKeyword(id);
        if (!k.empty() && id != OT_SLIDER && id != OT_BEAMV2_OLD) {
            EXPECT_EQ(GetObjectTypeId(k), id) << k;
        }
    }
}

TEST(ObjectTypeMap, BuiltOnceWhenManyThreadsAskAtOnce)
{
    std::vector<const ObjectTypeMap*> seen(8, nullptr);
    std::vector<int> counts(8, 0);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                seen[i] = &GetObjectTypeMap();
                counts[i] = seen[i]->GetCount();
            });
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(seen[i], &GetObjectTypeMap());
        EXPECT_EQ(counts[i], 39);
    }
}
