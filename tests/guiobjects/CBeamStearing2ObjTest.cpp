// The beam-steering object against a dispatcher: what every reported beam
// and site value does to the view, the values it writes back (position,
// angle, lengths from the count, a cursor area), the length unit, a read-only
// object and a screen copy that learns its device late.

#include "guiobjects/CBeamStearing2Obj.h"
#include "ControlFixture.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/InternalObjects.h"
#include "model/LengthUnit.h"

#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t K2(uint16_t c, uint16_t s)
{
    return ObjectKey::Make(c, s);
}

struct CBeamStearing2ObjTest : ControlFixture {
    int savedUnit = GetLengthUnit();
    CBeamStearing2ObjTest()
    {
        for (uint32_t dev : {kDev, kDev2}) {
            ObjectList* l = d.GetObjectList(dev);
            auto g = d.Lock();
            auto addF = [&](uint16_t c, uint16_t s, size_t n) {
                auto o = std::make_unique<ObjectT<float>>(c, s);
                o->data.assign(n, 0.0f);
                o->SetMin(-1000.0f);
                o->SetMax(1000.0f);
                o->flags = OF_READABLE | OF_WRITEABLE;
                l->AddObject(K2(c, s), std::move(o));
            };
            auto addI = [&](uint16_t c, uint16_t s, int v) {
                auto o = std::make_unique<ObjectT<int>>(c, s);
                o->data = {v};
                o->SetMin(-100000);
                o->SetMax(100000);
                o->flags = OF_READABLE | OF_WRITEABLE;
                l->AddObject(K2(c, s), std::move(o));
            };
            for (uint16_t s : {10, 11, 12, 13, 15, 17, 20, 21, 22, 23, 25, 27, 100, 101})
                addF(14, s, 1);
            for (uint16_t s : {14, 16, 18, 24, 26, 28, 29, 102})
                addI(14, s, 0);
            addI(15, 12, 10000);
            addI(15, 13, 0);
            addI(15, 21, 8);
            addI(15, 34, 0);
            addF(15, 14, 1);
            addF(15, 30, 4);
            addF(15, 35, 4);
            addI(InternalObject::CLASS, InternalObject::BEAM_AREA, 0);
        }
    }
    ~CBeamStearing2ObjTest() override { GetLengthUnit() = savedUnit; }

    static CInit BeamRecord(uint16_t id = 14, std::vector<std::pair<std::string, std::string>> params = {})
    {
        CInit r(OT_BEAMV2, LOGPOS_DEFAULT, LOGPOS_DEFAULT, "beam", id, 10);
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        return r;
    }
    std::vector<std::vector<double>> WritesTo(uint16_t c, uint16_t s) const
    {
        std::vector<std::vector<double>> out;
        for (const auto& e : handler.entries)
            if (e.key == K2(c, s))
                out.push_back(e.values);
        return out;
    }
    // The last value written to an object, or empty.
    std::vector<double> Last(uint16_t c, uint16_t s) const
    {
        auto w = WritesTo(c, s);
        return w.empty() ? std::vector<double>{} : w.back();
    }
    static void PlaceCursors(CBeamStearing2Obj& o)
    {
        o.cursor1X = o.cursor1Y = 10;
        o.cursor2X = o.cursor2Y = 20;
        o.cursor1PosX = 2.0f;
        o.cursor1PosY = 1.5f;
        o.cursor2PosX = 12.0f;
        o.cursor2PosY = 3.0f;
    }
};

} // namespace

TEST_F(CBeamStearing2ObjTest, APositionPlacesBothArraysAndIsWrittenBackInMetres)
{
    CBeamStearing2Obj o;
    Bind(o, BeamRecord());
    handler.entries.clear();
    Publish<int>(K2(15, 13), {2500});
    EXPECT_FLOAT_EQ(o.GetArray(0)->posX, 2.5f);
    EXPECT_FLOAT_EQ(o.GetArray(1)->posX, 2.5f);
    for (uint16_t s : {10, 20})
        ASSERT_EQ(WritesTo(14, s).size(), 1u) << s;
    EXPECT_FLOAT_EQ(static_cast<float>(Last(14, 10)[0]), 2.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(Last(14, 20)[0]), 2.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(Last(14, 11)[0]), 10.0f) << "the height from (15,12)";
    EXPECT_FLOAT_EQ(o.GetArray(1)->refX, 2.5f);

    GetLengthUnit() = LU_FEET;
    Publish<int>(K2(15, 13), {2501});
    Publish<int>(K2(15, 13), {2500});
    EXPECT_NEAR(o.GetArray(0)->posX, 0.762f, 1e-5);
    EXPECT_NEAR(Last(14, 10)[0], 0.762, 1e-5);
}

// Each array is drawn as the device holds it: its own count and length. The
// view derives and writes none of them (the device's handler works the
// changed array's length out), so a count of the first array never reaches
// the second one.
TEST_F(CBeamStearing2ObjTest, EachArrayIsDrawnWithItsOwnCountAndLengthAndTheViewWritesNone)
{
    CBeamStearing2Obj o;
    Bind(o, BeamRecord());
    handler.entries.clear();
    const int second = o.GetArray(1)->elementCount;
    Publish<int>(K2(14, 16), {16});
    EXPECT_EQ(o.GetArray(0)->elementCount, 16);
    EXPECT_EQ(o.GetArray(1)->elementCount, second) << "the second array took the first one's count";
    for (uint16_t s : {10, 17, 26, 27})
        EXPECT_TRUE(WritesTo(14, s).empty()) << s;
    Publish<float>(K2(14, 17), {1.6f});
    EXPECT_FLOAT_EQ(o.GetArray(0)->length, 1.6f);
    Publish<int>(K2(14, 26), {12});
    Publish<float>(K2(14, 27), {1.2f});
    EXPECT_EQ(o.GetArray(1)->elementCount, 12);
    EXPECT_FLOAT_EQ(o.GetArray(1)->length, 1.2f);
    EXPECT_EQ(o.GetArray(0)->elementCount, 16);

    // The installed loudspeakers change neither array's count.
    handler.entries.clear();
    Publish<int>(K2(15, 21), {8});
    EXPECT_EQ(o.GetArray(0)->elementCount, 16);
    EXPECT_EQ(o.GetArray(1)->elementCount, 12);
    EXPECT_EQ(WritesTo(14, 10).size(), 1u) << "the position is written again";

    // A negative count is refused.
    handler.entries.clear();
    Publish<int>(K2(14, 16), {-3});
    EXPECT_EQ(o.GetArray(0)->elementCount, 16);
    for (uint16_t s : {17, 26})
        EXPECT_TRUE(WritesTo(14, s).empty()) << s;
}

TEST_F(CBeamStearing2ObjTest, AngleAndMidpointsFollowTheirRules)
{
    CBeamStearing2Obj o;
    Bind(o, BeamRecord());
    handler.entries.clear();
    Publish<float>(K2(15, 14), {30.0f});
    EXPECT_NEAR(o.GetArray(1)->angle, 30.0f / 180.0f * std::numbers::pi_v<float>, 1e-5);
    EXPECT_NEAR(Last(14, 15)[0], 30.0, 1e-4);
    EXPECT_NEAR(Last(14, 25)[0], 30.0, 1e-4);

    handler.entries.clear();
    Publish<int>(K2(14, 14), {50});
    EXPECT_FLOAT_EQ(o.GetArray(0)->midpoint, 75.0f);
    EXPECT_EQ(WritesTo(14, 10).size(), 1u) << "array 0's midpoint writes the position";
    handler.entries.clear();
    Publish<int>(K2(14, 24), {-100});
    EXPECT_FLOAT_EQ(o.GetArray(1)->midpoint, 0.0f);
    EXPECT_TRUE(WritesTo(14, 10).empty()) << "array 1's does not";
    Publish<int>(K2(14, 24), {101});
    EXPECT_FLOAT_EQ(o.GetArray(1)->midpoint, 0.0f) << "outside -100..100: unchanged";

    Publish<float>(K2(14, 12), {10.0f});
    Publish<float>(K2(14, 23), {20.0f});
    Publish<int>(K2(14, 102), {2000});
    Publish<int>(K2(14, 29), {1});
    EXPECT_NEAR(o.GetArray(0)->tilt, 10.0f / 180.0f * std::numbers::pi_v<float>, 1e-5);
    EXPECT_NEAR(o.GetArray(1)->spread, 20.0f / 180.0f * std::numbers::pi_v<float>, 1e-5);
    EXPECT_FLOAT_EQ(o.GetArray(0)->frequency, 2000.0f);
    EXPECT_TRUE(o.GetCbt(1));
}

TEST_F(CBeamStearing2ObjTest, TheCursorSignalWritesAreaZeroOrOneInTheProgramsUnit)
{
    struct Case {
        int signal;
        int unit;
        uint16_t target, other;
        double scale; // metres -> unit
    } cases[] = {
        {0, LU_METERS, 30, 35, 1.0},
        {3, LU_METERS, 35, 30, 1.0},
        {0, LU_FEET, 30, 35, 1.0 / 0.3048},
    };
    for (const Case& c : cases) {
        GetLengthUnit() = c.unit;
        CBeamStearing2Obj o;
        Bind(o, BeamRecord());
        handler.entries.clear();
        Publish<int>(K2(InternalObject::CLASS, InternalObject::BEAM_AREA), {c.signal});
        EXPECT_TRUE(WritesTo(15, c.target).empty()) << "no cursors placed: nothing";
        PlaceCursors(o);
        Publish<int>(K2(InternalObject::CLASS, InternalObject::BEAM_AREA), {c.signal});
        ASSERT_EQ(WritesTo(15, c.target).size(), 1u) << c.signal;
        EXPECT_TRUE(WritesTo(15, c.other).empty());
        const auto w = Last(15, c.target);
        ASSERT_EQ(w.size(), 4u);
        EXPECT_NEAR(w[0], 2.0 * c.scale, 1e-4);
        EXPECT_NEAR(w[1], 1.5 * c.scale, 1e-4);
        EXPECT_NEAR(w[2], 12.0 * c.scale, 1e-4);
        EXPECT_NEAR(w[3], 3.0 * c.scale, 1e-4);
        const auto& a = o.areas[c.target == 30 ? 0 : 1];
        EXPECT_NEAR(a.x2, 12.0, 1e-5) << "the view keeps metres";
    }
}

TEST_F(CBeamStearing2ObjTest, AShortAreaIsIgnoredAndAFullOneIsReadInTheProgramsUnit)
{
    CBeamStearing2Obj o;
    Bind(o, BeamRecord());
    const auto before = o.areas[1];
    // A device whose object list holds the area as fewer numbers.
    ObjectT<float> shortArea(15, 35);
    shortArea.data = {1.0f, 2.0f};
    o.OnDispatch(kDev, shortArea, 0);
    EXPECT_EQ(o.areas[1].x2, before.x2);
    EXPECT_TRUE(Logged("listening area (15,35)", "not 4"));
    Publish<float>(K2(15, 35), {1.0f, 2.0f, 30.0f, 4.0f});
    EXPECT_NEAR(o.areas[1].x2, 30.0, 1e-5);
}

TEST_F(CBeamStearing2ObjTest, AnotherElementIdStillActsOnClassFourteenAndReadOnlyWritesNothing)
{
    CBeamStearing2Obj other;
    Bind(other, BeamRecord(16));
    handler.entries.clear();
    const int count = other.GetArray(0)->elementCount;
    Publish<int>(K2(16, 16), {10});
    EXPECT_EQ(other.GetArray(0)->elementCount, count) << "its own class is not read as beam parameters";
    Publish<int>(K2(15, 13), {1000});
    EXPECT_EQ(WritesTo(14, 10).size(), 1u);
    EXPECT_TRUE(WritesTo(16, 10).empty());

    CBeamStearing2Obj ro;
    Bind(ro, BeamRecord(14, {{"Readonly", "1"}}));
    EXPECT_TRUE(ro.IsReadOnly());
    handler.entries.clear();
    PlaceCursors(ro);
    Publish<int>(K2(15, 13), {3000});
    Publish<int>(K2(14, 16), {20});
    Publish<int>(K2(InternalObject::CLASS, InternalObject::BEAM_AREA), {0});
    EXPECT_FLOAT_EQ(ro.GetArray(0)->posX, 3.0f) << "it still shows";
    EXPECT_TRUE(WritesTo(14, 17).empty());
    EXPECT_TRUE(WritesTo(15, 30).empty());
}

TEST_F(CBeamStearing2ObjTest, ARefreshPullsFromTheDeviceTheScreenWasMovedTo)
{
    {
        ObjectList* l = d.GetObjectList(kDev2);
        auto g = d.Lock();
        static_cast<ObjectT<int>&>(*l->Find(K2(15, 13))).data = {4000};
    }
    CBeamStearing2Obj o;
    o.SetDispatcher(&d);
    o.Init(0, BeamRecord()); // a template's copy: no device yet
    o.SetDeviceId(kDev2);
    EXPECT_TRUE(o.Refresh());
    EXPECT_FLOAT_EQ(o.GetArray(0)->posX, 4.0f);
    std::unique_ptr<CBeamStearing2Obj> c(o.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetTypeName(), "BEAMV2");
}
