// The installed object lists of the sample installation, read with the
// program's own reader: every device type's list loads and holds what its
// handler family reads and writes, with the family's channel counts.

#include "model/DeviceObjectMap.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"
#include "model/ObjectList.h"
#include "model/ObjectXml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kAll = 0xFFFFFFFFu;
constexpr uint32_t kSpkLibMark = 0x400;
constexpr uint32_t kGroupingMark = 0x2000;

std::string ReadDataFile(const char* name)
{
    std::ifstream in(std::string(VELTANO_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

uint32_t Key(uint16_t cls, uint16_t object)
{
    return ObjectKey::Make(cls, object);
}

std::string Text(const ObjectList& list, uint32_t key)
{
    const auto* obj = list.FindT<char>(key);
    if (!obj)
        return "<missing>";
    std::string text;
    for (char c : obj->data) {
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

struct Family {
    int type;
    const char* model;
    int inputs;      // input channels with their own DSP block
    int outputs;     // output channels with their own DSP block
    int speakers;    // speaker entries after the 24 presets
    int testWords;   // values of the speaker test result (21, 39)
    int groupTables; // group table entries (16, 10 + i)
};

const std::vector<Family> kFamilies = {
    {99, "Drevo-8D", 2, 8, 0, 8, 10},    {106, "Drevo-4D", 2, 8, 0, 8, 10},
    {112, "Vorn24", 2, 4, 0, 4, 10},     {114, "Vorn24-SP", 2, 4, 72, 4, 10},
    {118, "Vorn24-HP", 2, 4, 0, 4, 10},  {120, "Vorn44-SP", 4, 4, 72, 4, 10},
    {121, "Vorn44-HP", 4, 4, 72, 4, 10}, {125, "Trux8.0", 2, 16, 0, 16, 0},
    {126, "Vorn24-LT", 2, 4, 0, 4, 10},
};

class SampleInstallation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lists_ = new DeviceObjectMap;
        result_ = ParseObjectListFile(*lists_, ReadDataFile("Veltano_NoDante.xml"), kAll, nullptr, true);
    }
    static void TearDownTestSuite()
    {
        delete lists_;
        lists_ = nullptr;
    }

    static DeviceObjectMap* lists_;
    static int result_;
};

DeviceObjectMap* SampleInstallation::lists_ = nullptr;
int SampleInstallation::result_ = -1;

TEST_F(SampleInstallation, ObjectListFileHoldsOneListPerSupportedDeviceType)
{
    ASSERT_EQ(result_, 0);
    ASSERT_EQ(lists_->GetCount(), static_cast<int>(kFamilies.size()));
    for (size_t i = 0; i < kFamilies.size(); ++i) {
        EXPECT_EQ(lists_->GetKey(static_cast<int>(i)), static_cast<uint32_t>(kFamilies[i].type));
        EXPECT_EQ((*lists_)[static_cast<int>(i)].name, kFamilies[i].model);
    }
}

TEST_F(SampleInstallation, EveryListHoldsItsFamilysChannelsAndIdentity)
{
    ASSERT_EQ(result_, 0);
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.type);
        const ObjectList* list = lists_->Find(static_cast<uint32_t>(f.type));
        ASSERT_NE(list, nullptr);

        // identity the identification scan reads; the model text names the libraries
        for (uint32_t key : {Key(1, 3), Key(1, 5), Key(1, 6), Key(1, 12), Key(1, 13), Key(1, 23), Key(1, 24),
                             Key(15, 1), Key(15, 2), Key(10, 9), Key(10, 15), Key(18, 1), Key(16, 1), Key(16, 2)})
            EXPECT_NE(list->FindT<int>(key), nullptr) << ObjectKey::ToText(key);
        ASSERT_NE(list->FindT<int>(Key(6, 6)), nullptr);
        EXPECT_EQ(list->FindT<int>(Key(6, 6))->GetCount(), 2);
        EXPECT_EQ(Text(*list, Key(9, 7)), f.model);
        for (uint16_t name : {2, 6, 8, 9, 220, 221}) {
            const auto* text = list->FindT<char>(Key(9, name));
            ASSERT_NE(text, nullptr) << name;
            EXPECT_EQ(text->dtype(), DT_STRING);
            EXPECT_EQ(text->GetCount(), 16);
        }

        // class 0 is the answer fence: a device answers its reads with an error, never a value
        for (int i = 0; i < list->GetCount(); ++i)
            EXPECT_NE(ObjectKey::Id(list->GetKey(i)), 0) << ObjectKey::ToText(list->GetKey(i));

        // inputs: gain, mute, delay and the 15-band equaliser
        for (int c = 0; c <= f.inputs; ++c) {
            const bool exists = c < f.inputs;
            const uint16_t k = static_cast<uint16_t>(100 + c);
            EXPECT_EQ(list->FindT<int>(Key(k, 10)) != nullptr, exists) << "input " << c;
            EXPECT_EQ(list->FindT<int>(Key(k, 30)) != nullptr, exists) << "input " << c;
            EXPECT_EQ(list->FindT<int>(Key(static_cast<uint16_t>(50 + c), 69)) != nullptr, exists) << "input " << c;
        }
        const auto* inGain = list->FindT<int>(Key(100, 10));
        ASSERT_NE(inGain, nullptr);
        EXPECT_EQ(inGain->dtype(), DT_GAIN);
        EXPECT_EQ(inGain->in, 1);

        // outputs: one delay, gain and 4-byte output sum each
        for (int c = 0; c < f.outputs; ++c) {
            EXPECT_NE(list->FindT<int>(Key(24, static_cast<uint16_t>(14 + c))), nullptr) << "output " << c;
            EXPECT_NE(list->FindT<int>(Key(26, static_cast<uint16_t>(10 + 10 * c))), nullptr) << "output " << c;
            const auto* sum = list->FindT<char>(Key(34, static_cast<uint16_t>(10 + c)));
            ASSERT_NE(sum, nullptr) << "output " << c;
            EXPECT_EQ(sum->GetCount(), 4);
            EXPECT_EQ(sum->ch, c);
        }
        EXPECT_EQ(list->Find(Key(34, static_cast<uint16_t>(10 + f.outputs))), nullptr);

        // libraries: 24 presets, then the speaker entries, each with its name
        ASSERT_NE(list->FindT<int>(Key(5, 4)), nullptr);
        EXPECT_EQ(list->FindT<int>(Key(5, 4))->Get(), 24);
        ASSERT_NE(list->FindT<int>(Key(5, 5)), nullptr);
        EXPECT_EQ(list->FindT<int>(Key(5, 5))->Get(), f.speakers);
        const int entries = 24 + f.speakers;
        EXPECT_NE(list->FindT<char>(Key(9, static_cast<uint16_t>(9 + entries))), nullptr);
        EXPECT_EQ(list->Find(Key(9, static_cast<uint16_t>(10 + entries))), nullptr);

        ASSERT_NE(list->FindT<int>(Key(21, 39)), nullptr);
        EXPECT_EQ(list->FindT<int>(Key(21, 39))->GetCount(), f.testWords);
        for (int i = 0; i < 10; ++i) {
            const auto* table = list->FindT<int>(Key(16, static_cast<uint16_t>(10 + i)));
            EXPECT_EQ(table != nullptr, i < f.groupTables) << "group table " << i;
            if (table) {
                EXPECT_EQ(table->GetCount(), 30);
            }
        }
        EXPECT_EQ(list->FindT<int>(Key(16, 2))->Get(), f.groupTables);
    }
}

TEST_F(SampleInstallation, SpeakerObjectsExistPerOutputOnlyOnSpeakerTypes)
{
    ASSERT_EQ(result_, 0);
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.type);
        const ObjectList* list = lists_->Find(static_cast<uint32_t>(f.type));
        ASSERT_NE(list, nullptr);
        // what a speaker export of channel c selects: the speaker mark and channel c
        for (int c = 0; c < f.outputs; ++c) {
            const auto selected = list->SelectObjects(kSpkLibMark, static_cast<uint32_t>(c) << 24, 0x7F000000u);
            if (f.speakers == 0) {
                EXPECT_TRUE(selected.empty()) << "output " << c;
                continue;
            }
            EXPECT_GT(selected.size(), 50u) << "output " << c;
            for (const ObjectO& o : selected)
                EXPECT_TRUE(o.IsStorable() && o.IsWriteable() && !o.IsSysParam()) << ObjectKey::ToText(o.GetKey());
        }
    }
}

TEST(SampleInstallationFiles, VirtualObjectsAreInternalAndDistinctFromDeviceObjects)
{
    ObjectList virt;
    ASSERT_EQ(ParseObjectList(virt, ReadDataFile("virtobj.xml"), kAll, true), 0);
    for (uint32_t key : {Key(60000, 255), Key(InternalObject::CLASS, InternalObject::PRESET),
                         Key(InternalObject::CLASS, InternalObject::ONLINE),
                         Key(InternalObject::CLASS, InternalObject::ADDRESS), Key(61006, 200)})
        EXPECT_NE(virt.Find(key), nullptr) << ObjectKey::ToText(key);
    for (int i = 0; i < virt.GetCount(); ++i)
        EXPECT_GE(ObjectKey::Id(virt.GetKey(i)), ObjectKey::INTERNAL_FIRST) << ObjectKey::ToText(virt.GetKey(i));
    // the active preset goes into system files, which keep preset and system parameters
    EXPECT_TRUE(virt.Find(Key(InternalObject::CLASS, InternalObject::PRESET))->IsPreset());
    EXPECT_EQ(virt.Find(Key(InternalObject::CLASS, InternalObject::ADDRESS))->dtype(), DT_STRING);

    DeviceObjectMap lists;
    ASSERT_EQ(ParseObjectListFile(lists, ReadDataFile("Veltano_NoDante.xml"), kAll, nullptr, true), 0);
    for (int l = 0; l < lists.GetCount(); ++l)
        for (int i = 0; i < virt.GetCount(); ++i)
            EXPECT_EQ(lists[l].Find(virt.GetKey(i)), nullptr)
                << lists.GetKey(l) << " " << ObjectKey::ToText(virt.GetKey(i));
}

TEST(SampleInstallationFiles, GroupTemplatesCarryTheGroupValuesAndBands)
{
    DeviceObjectMap groups;
    ASSERT_EQ(ParseObjectListFile(groups, ReadDataFile("groupobj.xml"), kAll, nullptr, true), 0);
    ASSERT_EQ(groups.GetCount(), 2);
    for (uint32_t type : {1102u, 1103u}) {
        SCOPED_TRACE(type);
        const ObjectList* list = groups.Find(type);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->FindT<int>(Key(62003, 10)), nullptr);
        EXPECT_EQ(list->FindT<int>(Key(62003, 10))->dtype(), DT_GAIN);
        EXPECT_EQ(list->FindT<int>(Key(62003, 14))->GetCount(), 30);
        EXPECT_EQ(Text(*list, Key(61032, 13)), "");
        // the group element of a system file carries the objects with the grouping mark
        const auto grouped = list->SelectObjects(kGroupingMark, 0, 0);
        EXPECT_EQ(grouped.size(), 4u + 40u);
        // bands start at frequency 1000 and quality 1.000, the values a free band slot holds
        EXPECT_EQ(list->FindT<int>(Key(62010, 31))->Get(), 1000);
        EXPECT_EQ(list->FindT<int>(Key(62010, 33))->Get(), 1000);
    }
}

} // namespace
