// The drop-list object against a dispatcher: its bit-field rules, what it
// shows of a device value, what a choice writes (and when it writes nothing),
// the flags words that rebuild or switch it, the device handler's refill and
// the second-beam selector.

#include "guiobjects/CDropListObj.h"
#include "ControlFixture.h"
#include "StubObjects.h"
#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/DeviceScreens.h"
#include "model/ValueRegistry.h"

#include <QAbstractItemView>
#include <QTest>

namespace {

constexpr uint32_t kBeam = ObjectKey::Make(SECOND_BEAM_CLASS, SECOND_BEAM_OBJECT);
constexpr uint32_t kMissing = ObjectKey::Make(3, 99);

struct CDropListObjTest : ControlFixture {
    CDropListObjTest()
    {
        // The second-beam parameter of the device.
        ObjectList* l = d.GetObjectList(kDev);
        auto o = std::make_unique<ObjectT<int>>(SECOND_BEAM_CLASS, SECOND_BEAM_OBJECT);
        o->data = {0};
        o->SetMin(0);
        o->SetMax(1);
        o->flags = OF_READABLE | OF_WRITEABLE;
        auto g = d.Lock();
        l->AddObject(kBeam, std::move(o));
    }

    static CInit DropRecord(uint32_t key, std::vector<std::pair<std::string, std::string>> params = {})
    {
        CInit r = Record(OT_DROPLIST, key, "list");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        return r;
    }
    // The writes that reached the device-wide subscriber for a key.
    std::vector<WriteEntry> WritesTo(uint32_t key) const
    {
        std::vector<WriteEntry> out;
        for (const auto& e : handler.entries)
            if (e.key == key)
                out.push_back(e);
        return out;
    }
    // A change with exactly this flags word (the fixture's Publish adds the force bit).
    void PublishWord(uint32_t key, std::vector<int> v, uint32_t flags)
    {
        d.SetValue<int>(kDev, &key, v, flags, &handler);
    }
    static std::vector<std::string> Labels(const CDropListObj& o)
    {
        std::vector<std::string> out;
        for (int i = 0; i < o.GetCount(); ++i)
            out.push_back(o.GetEntryLabel(i));
        return out;
    }
};

} // namespace

TEST_F(CDropListObjTest, BitFieldParametersFollowOneTableAndOutOfRangeValuesAreIgnored)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> params;
        int bitpos, bitlen;
    } cases[] = {
        {{}, 0, 32},
        {{{"bitpos", "24"}, {"bitlen", "16"}}, 16, 16},
        // Document order does not matter: the position is read first.
        {{{"bitlen", "16"}, {"bitpos", "24"}}, 16, 16},
        {{{"bitpos", "4"}}, 4, 28},
        {{{"bitlen", "8"}}, 0, 8},
        {{{"bitpos", "4"}, {"bitlen", "2"}}, 4, 2},
        {{{"bitpos", "31"}, {"bitlen", "1"}}, 31, 1},
        {{{"bitlen", "0"}}, 0, 32},
        {{{"bitlen", "33"}}, 0, 32},
        {{{"bitlen", "-1"}}, 0, 32},
        {{{"bitpos", "32"}}, 0, 32},
        {{{"bitpos", "-1"}}, 0, 32},
        {{{"bitpos", "x"}}, 0, 32},
    };
    for (const Case& c : cases) {
        CDropListObj o;
        Bind(o, DropRecord(kInt, c.params));
        std::string what;
        for (auto& [k, v] : c.params)
            what += k + "=" + v + " ";
        EXPECT_EQ(o.bitpos, c.bitpos) << what;
        EXPECT_EQ(o.bitlen, c.bitlen) << what;
        EXPECT_LE(o.bitpos + o.bitlen, 32) << what;
    }
    EXPECT_TRUE(Logged("\"bitlen\"", "33"));
    EXPECT_TRUE(Logged("\"bitpos\"", "32"));
}

TEST_F(CDropListObjTest, ABitFieldShowsItsBitsAndAChoiceWritesThemOverTheOtherBitsWithTheDropListFlags)
{
    CDropListObj o;
    Bind(o, DropRecord(kInt, {{"bitpos", "4"}, {"bitlen", "2"}, {"AddVal", "0/off/1/low/2/mid/3/high/"}}));
    ASSERT_EQ(o.GetCount(), 4);
    Publish<int>(kInt, {0x3C});
    EXPECT_EQ(o.GetValue(), 3);
    EXPECT_EQ(o.currentText(), "high");

    Publish<int>(kInt, {0x0F});
    EXPECT_EQ(o.currentText(), "off");
    handler.entries.clear();
    o.activated(1); // the user picks "low"
    const auto w = WritesTo(kInt);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].values, std::vector<double>{0x1F});
    EXPECT_EQ(w[0].flags, DF_DROPLIST_WRITE);
    EXPECT_EQ(o.currentText(), "low");

    // A key wider than the field keeps to the field's bits.
    EXPECT_EQ(o.MergeField(0xFFFFFFFFu, 0), 0xFFFFFFCFu);
    EXPECT_EQ(o.MergeField(0, 7), 0x30u);
}

TEST_F(CDropListObjTest, AFieldOverAnUnknownWordIsNotWrittenWhileAWholeWordIs)
{
    // The device has no such object: its other bits are unknown.
    CDropListObj field;
    Bind(field, DropRecord(kMissing, {{"bitpos", "8"}, {"bitlen", "4"}, {"AddVal", "0/a/1/b/"}}));
    handler.entries.clear();
    field.activated(1);
    EXPECT_TRUE(WritesTo(kMissing).empty()) << "the field alone would clear the device's other bits";
    EXPECT_TRUE(Logged("CDropListObj::SetValue", "unknown"));
    EXPECT_EQ(field.GetValue(), 1) << "the choice still shows";

    CDropListObj whole;
    Bind(whole, DropRecord(kMissing, {{"AddVal", "0/a/5/b/"}}));
    whole.activated(1);
    const auto w = WritesTo(kMissing);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].values, std::vector<double>{5});

    // No device list at all.
    CDropListObj noList;
    Bind(noList, DropRecord(kInt, {{"bitpos", "1"}, {"bitlen", "1"}, {"AddVal", "0/a/1/b/"}}), 99);
    handler.entries.clear();
    noList.activated(1);
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CDropListObjTest, AReadOnlyListOrAnElementOutsideTheObjectWritesNothing)
{
    CDropListObj ro;
    Bind(ro, DropRecord(kInt, {{"Readonly", ""}, {"AddVal", "0/a/1/b/"}}));
    EXPECT_TRUE(ro.isEnabled()) << "read-only shows, enabled";
    EXPECT_FALSE(ro.IsEditable());
    CDropListObj far;
    Bind(far, DropRecord(kTriple, {{"elem", "3"}, {"AddVal", "0/a/1/b/"}}));
    handler.entries.clear();
    ro.SetValue(1);
    far.SetValue(1);
    EXPECT_TRUE(handler.entries.empty());

    CDropListObj second;
    Bind(second, DropRecord(kTriple, {{"elem", "2"}, {"AddVal", "0/a/7/b/"}}));
    second.activated(1);
    const auto w = WritesTo(kTriple);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].values, (std::vector<double>{1, 2, 7})) << "only element 2 changes";
}

TEST_F(CDropListObjTest, ListCommandWordsAreExactAndOtherWordsCarryTheEnableBits)
{
    CDropListObj o;
    Bind(o, DropRecord(kTriple, {{"AddVal", "1/one/2/two/"}}));
    ASSERT_EQ(o.GetCount(), 2);

    // 2 appends the values as one entry keyed by the entry count; it is not the disable bit.
    PublishWord(kTriple, {1, 2, 3}, DF_LIST_APPEND);
    EXPECT_TRUE(o.isEnabled());
    EXPECT_EQ(Labels(o), (std::vector<std::string>{"one", "two", "123"}));
    EXPECT_EQ(o.GetKey(2), 2);

    PublishWord(kTriple, {1, 2, 3}, DF_LIST_CLEAR);
    EXPECT_EQ(o.GetCount(), 0);
    EXPECT_TRUE(o.isEnabled());

    o.AddValue(4, "");
    EXPECT_EQ(o.GetEntryLabel(0), "4") << "an entry without label shows its key";
    PublishWord(kTriple, {4, 2, 3}, DF_LIST_CLEAR | DF_DISABLE);
    EXPECT_FALSE(o.isEnabled()) << "3 disables";
    EXPECT_EQ(o.GetCount(), 1) << "and is no list command";
    EXPECT_EQ(o.currentText(), "4");
    PublishWord(kTriple, {4, 2, 3}, DF_ENABLE);
    EXPECT_TRUE(o.isEnabled());

    // The error mark follows every word.
    PublishWord(kTriple, {4, 2, 3}, DF_ERROR);
    EXPECT_FALSE(o.GetInfoLabel().pixmap().isNull() && o.GetInfoLabel().text().isEmpty());
}

TEST_F(CDropListObjTest, AValueWithoutEntryShowsItsNumberAndTheHandlerRefillKeepsTheValue)
{
    CDropListObj o;
    Bind(o, DropRecord(kInt, {{"AddVal", "1/one/2/two/"}}));
    Publish<int>(kInt, {9});
    EXPECT_EQ(o.GetValue(), 9);
    EXPECT_EQ(o.currentIndex(), -1);
    EXPECT_EQ(o.placeholderText(), "9");

    // The handler's refill: remember, clear, add, then show (keep) or write.
    HandlerDropList& h = o;
    const int before = h.GetData();
    h.ClearList();
    h.AddEntry(9, "nine");
    h.AddEntry(10, "ten");
    handler.entries.clear();
    h.SetData(before, true);
    EXPECT_EQ(o.currentText(), "nine");
    EXPECT_TRUE(handler.entries.empty()) << "kept, not written";
    h.SetData(10, false);
    ASSERT_EQ(WritesTo(kInt).size(), 1u);
    EXPECT_EQ(WritesTo(kInt)[0].values, std::vector<double>{10});
    EXPECT_EQ(o.currentText(), "ten");
}

TEST_F(CDropListObjTest, TheDispatcherFindsTheListAsAHandlerDropListOfItsKey)
{
    CDropListObj o;
    Bind(o, DropRecord(kInt));
    std::vector<HandlerDropList*> found;
    ASSERT_TRUE(d.GetSubscribersOf<HandlerDropList>(kDev, kInt, found));
    EXPECT_EQ(found, std::vector<HandlerDropList*>{&o});
}

TEST_F(CDropListObjTest, APressOnTheValueAreaTakesTheFocusAndOpensTheList)
{
    QWidget top;
    CDropListObj o;
    o.setParent(&top);
    Bind(o, DropRecord(kInt, {{"AddVal", "1/one/"}}));
    o.setGeometry(0, 0, 120, 24);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    QTest::mouseClick(&o, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_TRUE(o.view()->isVisible()) << "the list did not open";
    o.hidePopup();
    EXPECT_EQ(top.focusWidget(), &o) << "the press did not give the list the focus";
}

namespace {

// The main window's side of the second beam: its device views.
struct ViewsOwner : DeviceScreensOwner {
    DeviceControlMap views;
    DeviceControlMap* GetDeviceViews() override { return &views; }
};

} // namespace

TEST_F(CDropListObjTest, SelectorsTakeConsecutiveHandlesFromTheProcessCounter)
{
    ValueRegistry& reg = ValueRegistry::Get();
    const int start = reg.GetControlCounter();
    CDropListObj first, second, plain, both;
    Bind(first, DropRecord(kBeam, {{"SecondBeamSelector", ""}}));
    // An edit object described here reads the counter and belongs to the first.
    const int editHandle = reg.GetControlCounter();
    Bind(plain, DropRecord(kInt, {{"SecondBeamSelector", ""}}));
    Bind(second, DropRecord(kBeam, {{"IncrementCurrentDeviceHandle", ""}}));
    EXPECT_EQ(first.secondBeamHandle, start + 1);
    EXPECT_EQ(editHandle, first.secondBeamHandle);
    EXPECT_EQ(plain.secondBeamHandle, 0) << "only class 14, object 29 selects a beam";
    EXPECT_EQ(second.secondBeamHandle, start + 2);
    Bind(both, DropRecord(kBeam, {{"IncrementCurrentDeviceHandle", ""}, {"SecondBeamSelector", ""}}));
    EXPECT_EQ(both.secondBeamHandle, start + 4);

    // A copy of a selector is a selector of its own.
    std::unique_ptr<CDropListObj> copy(first.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->secondBeamHandle, start + 5);
}

TEST_F(CDropListObjTest, ASelectorSwitchesTheMatchingEditObjectsOfItsOwnDevicesScreens)
{
    ViewsOwner owner;
    SetDeviceScreensOwner(&owner);
    std::vector<StubObj*> edits;
    for (int s = 0; s < 2; ++s) {
        auto screen = std::make_unique<CFactory>();
        // Each screen shows its own device.
        const uint32_t dev = s == 0 ? kDev : kDev2;
        auto* edit = new StubObj;
        edit->init.type = OT_EDIT;
        edit->AddSubscription(dev, 3, 17);
        screen->objects.emplace_back(edit->GetKey(), std::unique_ptr<CBase>(edit));
        auto* label = new StubObj;
        label->init.type = OT_LABEL;
        label->AddSubscription(dev, 3, 17);
        screen->objects.emplace_back(label->GetKey(), std::unique_ptr<CBase>(label));
        edits.push_back(edit);
        edits.push_back(label);
        owner.views.screens.emplace_back(kType, std::move(screen));
    }
    CDropListObj sel;
    Bind(sel, DropRecord(kBeam, {{"SecondBeamSelector", ""}, {"AddVal", "0/off/1/on/"}}));
    const int h = sel.secondBeamHandle;

    sel.activated(0); // the user switches the beam off
    EXPECT_EQ(edits[0]->beamEnable, std::make_pair(h, 0));
    EXPECT_EQ(edits[2]->beamEnable, std::make_pair(-1, -1)) << "never another device's screen";
    EXPECT_EQ(edits[1]->beamEnable, std::make_pair(-1, -1)) << "only edit objects";

    Publish<int>(kBeam, {1}); // the device switches it on
    EXPECT_EQ(edits[0]->beamEnable, std::make_pair(h, 1));
    EXPECT_EQ(edits[2]->beamEnable, std::make_pair(-1, -1));
    // The other device's selector of the same number reaches only its screen.
    BroadcastEnableForBeam(h, false, kDev2);
    EXPECT_EQ(edits[2]->beamEnable, std::make_pair(h, 0));
    EXPECT_EQ(edits[0]->beamEnable, std::make_pair(h, 1));
    SetDeviceScreensOwner(nullptr);
    Publish<int>(kBeam, {0});
    EXPECT_EQ(edits[0]->beamEnable, std::make_pair(h, 1)) << "no owner, no broadcast";

    // A bit-field selector shows its field but broadcasts nothing.
    SetDeviceScreensOwner(&owner);
    CDropListObj field;
    Bind(field, DropRecord(kBeam, {{"SecondBeamSelector", ""}, {"bitlen", "1"}}));
    Publish<int>(kBeam, {0});
    EXPECT_EQ(edits[0]->beamEnable.first, h);
    SetDeviceScreensOwner(nullptr);
}
