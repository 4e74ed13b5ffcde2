// The FIR viewer: the spectrum of the coefficients against an independent
// reference, the bin width at the device's rate, and the graph replaced on
// every change.

#include "DiagramObjFixture.h"

#include "guiobjects/CFirViewerObj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <cmath>
#include <numbers>

namespace {

constexpr uint16_t COEF_ID = 40, COEF_SID = 100;

struct CFirViewerObjTest : DiagramObjFixture {
    CFirViewerObj o;

    void SetUp() override
    {
        auto l = std::make_unique<ObjectList>();
        auto c = std::make_unique<ObjectT<float>>(COEF_ID, COEF_SID);
        c->data = {1.0f};
        c->SetMaxCount(8192);
        c->flags = OF_READABLE | OF_WRITEABLE;
        l->AddObject(ObjectKey::Make(COEF_ID, COEF_SID), std::move(c));
        AddInt(*l, CFirViewerObj::RATE_ID, CFirViewerObj::RATE_SID, 96000, 48000, 192000);
        d.SetObjectList(kDev, std::move(l));
        Bind(o, Record(OT_FIRVIEWER, COEF_ID, COEF_SID, {}));
    }
    void Coefficients(const std::vector<float>& v)
    {
        const uint32_t key = ObjectKey::Make(COEF_ID, COEF_SID);
        d.SetValue<float>(kDev, &key, v, DF_FORCE, &handler);
    }
    const DiagramGraph* Fft()
    {
        EXPECT_EQ(o.Control()->GetGraphCount(), 1);
        const DiagramGraph* g = o.Control()->GetGraph(0);
        if (g) {
            EXPECT_EQ(g->name, "FFT");
        }
        return g;
    }
};

TEST_F(CFirViewerObjTest, AUnitImpulseIsFlatAtZeroDecibels)
{
    std::vector<float> v(256, 0.0f);
    v[0] = 1.0f;
    Coefficients(v);
    const DiagramGraph* g = Fft();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->points.size(), 128u);
    for (const DiagramPoint& p : g->points)
        EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_EQ(g->points[1].x, 375.0f);
    EXPECT_EQ(g->points[127].x, 127 * 375.0f);
}

TEST_F(CFirViewerObjTest, ABoxcarMatchesTheDirichletKernel)
{
    for (const int taps : {8, 31, 100}) {
        const int n = 256;
        std::vector<float> v(n, 0.0f);
        std::fill(v.begin(), v.begin() + taps, 1.0f);
        Coefficients(v);
        const DiagramGraph* g = Fft();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->points.size(), size_t(n / 2));
        for (int k = 0; k < n / 2; ++k) {
            const double pi = std::numbers::pi;
            const double mag = k == 0 ? taps : std::abs(std::sin(pi * k * taps / n) / std::sin(pi * k / n));
            if (mag < 1e-3)
                continue; // a zero of the kernel: rounding decides how deep
            EXPECT_NEAR(g->points[k].y, 20 * std::log10(mag), 1e-2) << taps << " taps, bin " << k;
        }
    }
}

TEST_F(CFirViewerObjTest, PointCountAndSpacingFollowThePaddedLength)
{
    struct Case {
        int taps;
        size_t points;
        float spacing;
    };
    for (const Case k : {Case{256, 128, 375.0f}, Case{300, 256, 187.5f}, Case{4096, 2048, 23.4375f}}) {
        std::vector<float> v(static_cast<size_t>(k.taps), 0.0f);
        v[0] = 0.5f;
        Coefficients(v);
        const DiagramGraph* g = Fft();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->points.size(), k.points) << k.taps;
        EXPECT_EQ(g->points[1].x, k.spacing) << k.taps;
        EXPECT_EQ(g->points[0].x, 0.0f);
    }
}

TEST_F(CFirViewerObjTest, OneCoefficientZerosAndEmptyVectors)
{
    Coefficients({0.7f});
    const DiagramGraph* g = Fft();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->points.empty()) << "one coefficient: an empty graph";

    Coefficients(std::vector<float>(64, 0.0f));
    g = Fft();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->points.size(), 32u);
    for (const DiagramPoint& p : g->points)
        EXPECT_EQ(p.y, -4000.0f) << "all zeros sit at the floor";

    Coefficients({});
    g = Fft();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->points.size(), 32u) << "an empty vector leaves the graph";
}

TEST_F(CFirViewerObjTest, TheDevicesRateSetsTheBinWidth)
{
    EXPECT_EQ(o.SampleRate(), 96000);
    std::vector<float> v(256, 0.0f);
    v[0] = 1.0f;
    Coefficients(v);
    const uint32_t key = ObjectKey::Make(CFirViewerObj::RATE_ID, CFirViewerObj::RATE_SID);
    d.SetValue<int>(kDev, &key, std::vector<int>{48000}, DF_FORCE, &handler);
    EXPECT_EQ(o.SampleRate(), 48000);
    const DiagramGraph* g = Fft();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->points[1].x, 187.5f) << "redrawn at the new rate";
    d.SetValue<int>(kDev, &key, std::vector<int>{5}, DF_FORCE, &handler);
    EXPECT_EQ(o.SampleRate(), 48000) << "a rate outside 9600..200000 is ignored";
}

TEST_F(CFirViewerObjTest, RangeCloneAndReadOnly)
{
    float r[4];
    o.Control()->GetRange(r[0], r[1], r[2], r[3]);
    EXPECT_EQ(r[0], 20.0f);
    EXPECT_EQ(r[1], 20000.0f);
    EXPECT_EQ(r[2], -90.0f);
    EXPECT_EQ(r[3], 20.0f);
    EXPECT_TRUE(o.Control()->uselimits);
    EXPECT_EQ(o.SetLabel("x"), -1);
    EXPECT_EQ(o.GetText(), nullptr);
    o.SetReadOnly(true);
    EXPECT_TRUE(o.IsReadOnly());
    std::unique_ptr<CFirViewerObj> copy(o.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeName(), "FIRViewer");
    EXPECT_EQ(copy->Control()->GetGraphCount(), 1) << "the copy draws the device's coefficients";
}

} // namespace
