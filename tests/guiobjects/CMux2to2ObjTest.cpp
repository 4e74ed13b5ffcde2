// The two-by-two multiplexer: a pair of parameters (sid, sid + 1), a state
// table of eight rows used both ways, and the writes a click makes.

#include "ControlFixture.h"

#include "guiobjects/CMux2to2Obj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QTest>

#include <functional>

namespace {

// kInt is (3, 17) and kGain (3, 18): a pair of int objects.
struct CMux2to2ObjTest : ControlFixture {
    static constexpr const char* kAllStates = "0/S0/1/S1/2/S2/3/S3/4/S4/5/S5/6/S6/7/S7/";

    template <class T = int>
    std::unique_ptr<CMux2to2Obj<T>> Make(uint32_t key, const std::string& addVal,
                                         std::vector<std::pair<std::string, std::string>> more = {})
    {
        auto m = std::make_unique<CMux2to2Obj<T>>();
        m->resize(80, 24);
        CInit r = Record(OT_MUX2TO2, key, "mux");
        if (!addVal.empty())
            r.params.Add("AddVal", addVal);
        for (auto& [k, v] : more)
            r.params.Add(k, v);
        Bind(*m, r);
        return m;
    }
    // A pair of one-byte parameters, for a byte multiplexer.
    static constexpr uint32_t kBytes = ObjectKey::Make(9, 40), kBytePartner = ObjectKey::Make(9, 41);
    void AddBytePair()
    {
        ObjectList* l = d.GetObjectList(kDev);
        auto g = d.Lock();
        for (uint32_t key : {kBytes, kBytePartner}) {
            auto o = std::make_unique<ObjectT<char>>(ObjectKey::Id(key), ObjectKey::Sid(key));
            o->data = {0};
            o->flags = OF_READABLE | OF_WRITEABLE;
            l->AddObject(key, std::move(o));
        }
    }
    void PublishPair(int first, int second)
    {
        Publish<int>(kInt, {first});
        Publish<int>(kGain, {second});
    }
};

} // namespace

TEST(Mux2to2Table, TheRowsAreTheEightCombinationsInTheirOrder)
{
    const int rows[8][2] = {{0x0000, 0x0000}, {0x0001, 0x0100}, {0x0100, 0x0001}, {0x0100, 0x0100},
                            {0x0001, 0x0001}, {0x0101, 0x0101}, {0x0101, 0x0100}, {0x0001, 0x0101}};
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(MUX2TO2_STATES[s], static_cast<uint32_t>(rows[s][0] + 65536 * rows[s][1])) << s;
}

TEST_F(CMux2to2ObjTest, TheSecondParameterIsSidPlusOneWrappingIn16Bits)
{
    auto m = Make(kInt, "");
    ASSERT_EQ(m->GetSubscriptions().size(), 2u);
    EXPECT_EQ(m->GetSubscriptions()[1].id, 3);
    EXPECT_EQ(m->GetSubscriptions()[1].sid, 18);
    auto wrap = Make(ObjectKey::Make(3, 65535), "");
    ASSERT_EQ(wrap->GetSubscriptions().size(), 2u);
    EXPECT_EQ(wrap->GetSubscriptions()[0].sid, 65535);
    EXPECT_EQ(wrap->GetSubscriptions()[1].sid, 0);
    EXPECT_EQ(wrap->GetSubscriptions()[1].id, 3);
}

TEST_F(CMux2to2ObjTest, AddValGivesTheStatesInOrderAndWithoutItTheValueIsNull)
{
    auto m = Make(kInt, "0/Off/1/A/2/B/");
    ASSERT_EQ(m->button->GetCount(), 3);
    EXPECT_EQ(m->button->GetText(), "Off");
    EXPECT_EQ(m->button->GetData(), QVariant(0));
    auto none = Make(kInt, "");
    EXPECT_FALSE(none->button->GetData().isValid());
    EXPECT_TRUE(none->button->GetText().isEmpty()) << "the element's name is not shown";
}

TEST_F(CMux2to2ObjTest, AnEmptyLabelShowsTheStateNumber)
{
    auto m = Make(kInt, "3//");
    EXPECT_EQ(m->button->GetText(), "3");
    EXPECT_EQ(m->GetMin(), 3) << "no range: minimum and maximum are the state";
    EXPECT_EQ(m->GetMax(), 3);
}

TEST_F(CMux2to2ObjTest, AClickSendsTwoOneElementWritesFirstParameterFirst)
{
    auto m = Make(kInt, "0/Off/1/A/2/B/");
    handler.entries.clear();
    QTest::mouseClick(m.get(), Qt::LeftButton);
    QTest::mouseClick(m.get(), Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 4u);
    EXPECT_EQ(handler.entries[0].key, kInt);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{0x0001});
    EXPECT_EQ(handler.entries[1].key, kGain);
    EXPECT_EQ(handler.entries[1].values, std::vector<double>{0x0100});
    EXPECT_EQ(handler.entries[2].key, kInt);
    EXPECT_EQ(handler.entries[2].values, std::vector<double>{0x0100});
    EXPECT_EQ(handler.entries[3].key, kGain);
    EXPECT_EQ(handler.entries[3].values, std::vector<double>{0x0001});
    EXPECT_EQ(m->button->GetText(), "B");
}

TEST_F(CMux2to2ObjTest, EveryStateSendsItsRowAndAStateOutsideTheTableSendsNothing)
{
    auto m = Make(kInt, kAllStates);
    for (int s = 0; s < 8; ++s) {
        handler.entries.clear();
        EXPECT_TRUE(m->SendState(s));
        ASSERT_EQ(handler.entries.size(), 2u);
        EXPECT_EQ(handler.entries[0].values[0] + 65536 * handler.entries[1].values[0], MUX2TO2_STATES[s]) << s;
    }
    handler.entries.clear();
    for (int s : {-1, 8, 65536}) {
        m->SetValue(s);
        EXPECT_FALSE(m->SendState(s));
    }
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CMux2to2ObjTest, ReceivedPairsShowTheirStateAndAreNeverWrittenBack)
{
    auto m = Make(kInt, kAllStates);
    handler.entries.clear();
    for (int s = 7; s >= 0; --s) {
        const uint32_t w = MUX2TO2_STATES[s];
        PublishPair(static_cast<int>(w & 0xFFFF), static_cast<int>(w >> 16));
        EXPECT_EQ(m->button->GetData(), QVariant(s));
    }
    // A pair that is no row (between the two values of a change) leaves the state.
    for (auto [a, b] : {std::pair{0x0101, 0}, {0, 0x0001}, {-1, 0}, {0x10000, 0}, {0, 0x10100}}) {
        PublishPair(0, 0);
        PublishPair(a, b);
        EXPECT_EQ(m->button->GetData(), QVariant(0)) << a << "," << b;
    }
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CMux2to2ObjTest, InitEndsShowingTheStateTheDeviceHolds)
{
    PublishPair(0x0100, 0x0100);
    auto m = Make(kInt, "0/Off/1/A/2/B/3/C/");
    EXPECT_EQ(m->button->GetText(), "C") << "not the first state added";
}

TEST_F(CMux2to2ObjTest, ReadonlySendsNothingAndKeepsTheState)
{
    auto m = Make(kInt, "0/Off/1/A/", {{"Readonly", ""}, {"SetMax", "1"}});
    handler.entries.clear();
    QTest::mouseClick(m.get(), Qt::LeftButton);
    m->SetValue(1);
    EXPECT_TRUE(handler.entries.empty());
    EXPECT_EQ(m->button->GetText(), "Off");
}

TEST_F(CMux2to2ObjTest, EachValueTypeTakesTheRowInItsOwnForm)
{
    // Byte parameters hold the low eight bits of a row; tagged ones its
    // numbers scaled.
    AddBytePair();
    auto i = Make(kInt, kAllStates);
    auto g = Make<spec_dataobj::gain>(kGain, kAllStates);
    auto c = Make<char>(kBytes, kAllStates);
    const struct {
        CBase* mux;
        std::function<void()> send;
        uint32_t first, second;
        double a, b;
    } cases[] = {
        {i.get(), [&] { i->SetValue(5); }, kInt, kGain, 257, 257},
        {i.get(), [&] { i->SetValue(1); }, kInt, kGain, 1, 256},
        {g.get(), [&] { g->SetValue(spec_dataobj::gain{25}); }, kGain, kQuali, 2560, 10},
        {g.get(), [&] { g->SetValue(spec_dataobj::gain{50}); }, kGain, kQuali, 2570, 2570},
        {c.get(), [&] { c->SetValue(1); }, kBytes, kBytePartner, 1, 0},
        {c.get(), [&] { c->SetValue(6); }, kBytes, kBytePartner, 1, 0},
    };
    for (const auto& k : cases) {
        handler.entries.clear();
        k.send();
        ASSERT_EQ(handler.entries.size(), 2u) << k.a << "," << k.b;
        EXPECT_EQ(handler.entries[0].key, k.first);
        EXPECT_EQ(handler.entries[0].values, std::vector<double>{k.a});
        EXPECT_EQ(handler.entries[1].key, k.second);
        EXPECT_EQ(handler.entries[1].values, std::vector<double>{k.b});
    }

    // Received in the same forms, they show their state.
    Publish<int>(kGain, {2560});
    Publish<int>(kQuali, {10});
    EXPECT_EQ(g->button->GetData(), QVariant(2));
    // A byte pair that several rows share keeps the state shown while it
    // agrees, else shows the first row that does.
    c->button->SetData(QVariant(6));
    Publish<char>(kBytes, {1});
    Publish<char>(kBytePartner, {0});
    EXPECT_EQ(c->button->GetData(), QVariant(6));
    Publish<char>(kBytePartner, {1});
    EXPECT_EQ(c->button->GetData(), QVariant(4));
}

TEST_F(CMux2to2ObjTest, CloneHasTheSameStatesAndPair)
{
    auto m = Make(kInt, "0/Off/1/A/");
    std::unique_ptr<CBase> c(static_cast<CBase&>(*m).Clone());
    auto* copy = dynamic_cast<CMux2to2Obj<int>*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeName(), "MUX2TO2");
    EXPECT_EQ(copy->button->GetCount(), 2);
    ASSERT_EQ(copy->GetSubscriptions().size(), 2u);
    EXPECT_EQ(copy->GetSubscriptions()[1].Key(), kGain);
}
