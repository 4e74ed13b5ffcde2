// The preset object against a dispatcher: its placeholder entries, the slot
// table that rebuilds it and asks only for the names of used slots, the active
// slot, what a choice and a click on the value area write, and the re-read
// after a store that must never outlive the object.

#include "guiobjects/CPresetObj.h"
#include "ControlFixture.h"
#include "TestEvents.h"
#include "TestGuiPump.h"
#include "foundation/ManualGuiPump.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/DispatchFlags.h"

#include <QAbstractItemView>
#include <QTest>

namespace {

constexpr uint32_t kCurrent = ObjectKey::Make(5, 10), kActive = ObjectKey::Make(5, 11),
                   kStored = ObjectKey::Make(5, 12), kTable = ObjectKey::Make(5, 15);

uint32_t NameKey(int sid)
{
    return ObjectKey::Make(9, static_cast<uint16_t>(sid));
}

struct CPresetObjTest : ControlFixture {
    TestGuiPump pump;

    CPresetObjTest()
    {
        ObjectList* l = d.GetObjectList(kDev);
        auto g = d.Lock();
        for (uint16_t sid : {10, 11, 12, 13}) {
            auto o = std::make_unique<ObjectT<int>>(5, sid);
            o->data = {0};
            o->SetMin(0);
            o->SetMax(99);
            o->flags = OF_READABLE | OF_WRITEABLE;
            l->AddObject(ObjectKey::Make(5, sid), std::move(o));
        }
        auto table = std::make_unique<ObjectT<char>>(5, 15);
        // The device sends as many bytes as it has slots, plus byte 0.
        table->data.assign(100, 0);
        table->SetMaxCount(200);
        table->flags = OF_READABLE;
        l->AddObject(kTable, std::move(table));
        for (int k = 1; k <= 99; ++k)
            for (int base : {9, 399, 499}) {
                auto n = std::make_unique<ObjectT<char>>(9, static_cast<uint16_t>(k + base));
                n->data.assign(16, 0);
                n->flags = OF_READABLE | OF_WRITEABLE;
                l->AddObject(NameKey(k + base), std::move(n));
            }
    }

    CPresetObj& BindPreset(CPresetObj& o) { return Bind(o, Record(OT_PRESET, kCurrent, "presets")); }
    // Read requests the object made (mode 4 publications carry DF_PRESET_READ), in order.
    std::vector<uint32_t> Reads() const
    {
        std::vector<uint32_t> out;
        for (const auto& e : handler.entries)
            if (e.flags == DF_PRESET_READ)
                out.push_back(e.key);
        return out;
    }
    std::vector<WriteEntry> WritesTo(uint32_t key) const
    {
        std::vector<WriteEntry> out;
        for (const auto& e : handler.entries)
            if (e.key == key && e.flags == DF_DROPLIST_WRITE)
                out.push_back(e);
        return out;
    }
    void SlotTable(size_t n, std::vector<int> used)
    {
        std::vector<char> bytes(n, 0);
        for (int k : used)
            bytes[static_cast<size_t>(k)] = 1;
        Publish<char>(kTable, bytes);
    }
    void Name(int sid, const std::string& text)
    {
        std::vector<char> bytes(16, 0);
        std::copy(text.begin(), text.end(), bytes.begin());
        Publish<char>(NameKey(sid), bytes);
    }
};

} // namespace

TEST_F(CPresetObjTest, StartsWith99PlaceholderEntriesAndReadsTheSlotTableThenTheActiveSlot)
{
    CPresetObj o;
    BindPreset(o);
    ASSERT_EQ(o.GetCount(), 99);
    EXPECT_EQ(o.GetEntryLabel(4), "5|PRESET|FAMILY|AMPTYPE");
    EXPECT_EQ(o.GetKey(98), 99);
    EXPECT_EQ(Reads(), (std::vector<uint32_t>{kTable, kActive}));
    EXPECT_EQ(o.GetTypeName(), "PRESET");
}

TEST_F(CPresetObjTest, TheSlotTableRebuildsTheListAndAsksOnlyForTheNamesOfUsedSlots)
{
    CPresetObj o;
    BindPreset(o);
    handler.entries.clear();
    SlotTable(21, {1, 3});
    EXPECT_EQ(o.GetCount(), 20);
    EXPECT_EQ(o.GetEntryLabel(1), "2|[empty]|[empty]|[empty]") << "unused slots show so at once";
    EXPECT_EQ(o.GetEntryLabel(0), "1|PRESET|FAMILY|AMPTYPE") << "until its names arrive";
    std::vector<uint32_t> reads = Reads();
    std::sort(reads.begin(), reads.end());
    std::vector<uint32_t> expected{NameKey(10), NameKey(12), NameKey(400), NameKey(402), NameKey(500), NameKey(502)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reads, expected);

    Name(10, "Warm Hall");
    EXPECT_EQ(o.GetEntryLabel(0), "1|Warm Hall|FAMILY|AMPTYPE");
    EXPECT_EQ(o.GetEntryLabel(1), "2|[empty]|[empty]|[empty]");
    EXPECT_EQ(o.GetCount(), 20);
    // A name beyond the table is ignored.
    Name(40, "Ghost");
    EXPECT_EQ(o.GetCount(), 20);
    EXPECT_EQ(o.presetNames[30], "PRESET");
}

TEST_F(CPresetObjTest, ASlotTableLongerThan100BytesGivesNoMoreThan99Entries)
{
    CPresetObj o;
    BindPreset(o);
    std::vector<int> all;
    for (int k = 1; k < 120; ++k)
        all.push_back(k);
    {
        // The stored table holds 100 bytes; a longer one still arrives whole.
        std::vector<char> bytes(120, 1);
        ObjectT<char> t(5, 15);
        t.data = bytes;
        o.CPresetObj::OnDispatch(kDev, t, 0);
    }
    EXPECT_EQ(o.GetCount(), 99);
    EXPECT_EQ(o.GetKey(98), 99);
    SlotTable(1, {});
    EXPECT_EQ(o.GetCount(), 0) << "a table of fewer than 2 bytes leaves the list empty";
}

TEST_F(CPresetObjTest, TheActiveSlotShowsWheneverAnEntryHasItsKeyTheLastOneIncluded)
{
    CPresetObj o;
    BindPreset(o);
    SlotTable(21, {1, 3});
    Publish<int>(kActive, {20});
    EXPECT_EQ(o.GetValue(), 20) << "the last slot of 20 entries";
    EXPECT_EQ(o.currentText().toStdString(), "20|[empty]|[empty]|[empty]");
    Publish<int>(kActive, {21});
    EXPECT_EQ(o.GetValue(), 20) << "no entry, not shown";
    Publish<int>(kActive, {-1});
    EXPECT_EQ(o.GetValue(), 20);
    // Its own parameter shows as a drop list's value.
    Publish<int>(kCurrent, {3});
    EXPECT_EQ(o.GetValue(), 3);
}

TEST_F(CPresetObjTest, AChoiceWritesTheSlotNumberAndAClickOnTheValueAreaOpensTheListWritingNothing)
{
    QWidget top;
    CPresetObj o;
    o.setParent(&top);
    BindPreset(o);
    o.setGeometry(0, 0, 200, 24);
    top.show();
    ASSERT_TRUE(WaitExposed(&top));
    handler.entries.clear();

    o.activated(6); // slot 7 from the list
    ASSERT_EQ(WritesTo(kCurrent).size(), 1u);
    EXPECT_EQ(WritesTo(kCurrent)[0].values, std::vector<double>{7});

    handler.entries.clear();
    QTest::mouseClick(&o, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_TRUE(o.view()->isVisible()) << "the list did not open";
    EXPECT_TRUE(WritesTo(kCurrent).empty()) << "a click loads no preset";
    // The active slot chosen again from the list loads it again: the slot, not its position 6.
    o.activated(6);
    ASSERT_EQ(WritesTo(kCurrent).size(), 1u);
    EXPECT_EQ(WritesTo(kCurrent)[0].values, std::vector<double>{7});
    o.hidePopup();
}

TEST_F(CPresetObjTest, AStoreInTheDeviceReadsTheSlotsAgain200msLaterAndNeverAfterTheObjectIsGone)
{
    auto o = std::make_unique<CPresetObj>();
    BindPreset(*o);
    handler.entries.clear();
    Publish<int>(kStored, {4});
    pump.AdvanceTime(199);
    EXPECT_TRUE(Reads().empty());
    pump.AdvanceTime(1);
    EXPECT_EQ(Reads(), (std::vector<uint32_t>{kTable, kActive}));

    handler.entries.clear();
    Publish<int>(ObjectKey::Make(5, 13), {2});
    o.reset();
    pump.AdvanceTime(500);
    EXPECT_TRUE(Reads().empty()) << "the callback went with the object";
}

TEST_F(CPresetObjTest, ACopyFollowsItsOwnDeviceWithItsOwnSubscriptions)
{
    CPresetObj o;
    BindPreset(o);
    std::unique_ptr<CPresetObj> copy(o.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCount(), 99);
    EXPECT_EQ(copy->GetSubscriptions().size(), o.GetSubscriptions().size());
    copy->SetDeviceId(kDev2);
    Publish<int>(kActive, {5});
    EXPECT_EQ(o.GetValue(), 5);
    EXPECT_NE(copy->GetValue(), 5);
}
