// The band magnitudes against an independent reference: each type's analogue
// transfer function H(s) evaluated at s = jω in double precision.
#include "controls/engine/BandMagnitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

using namespace bandmag;

namespace {

using cd = std::complex<double>;

// H(s) of each band type as the display defines it: peaking and shelves are
// parameterised by A = 10^(|g|/20), a cut being the reciprocal of the boost.
cd Reference(int type, double f0, double g, double q, double f)
{
    const cd s(0.0, f / f0);
    const double a = std::pow(10.0, std::fabs(g) / 20.0);
    const bool cut = g < 0;
    const double r2 = std::sqrt(2.0);
    cd h;
    switch (type) {
    case IIR_PEAKEQ:
        h = (s * s + a * s / q + 1.0) / (s * s + s / q + 1.0);
        return cut ? 1.0 / h : h;
    case IIR_HP2O:
        return s * s / (s * s + r2 * s + 1.0);
    case IIR_TP2O:
        return 1.0 / (s * s + r2 * s + 1.0);
    case IIR_HISHELV:
        h = (a * s * s + std::sqrt(2.0 * a) * s + 1.0) / (s * s + r2 * s + 1.0);
        return cut ? 1.0 / h : h;
    case IIR_LOSHELV:
        h = (s * s + std::sqrt(2.0 * a) * s + a) / (s * s + r2 * s + 1.0);
        return cut ? 1.0 / h : h;
    case IIR_HP1O:
        return s / (s + 1.0);
    case IIR_TP1O:
        return 1.0 / (s + 1.0);
    case IIR_HISHELV_Q:
        h = (a * s * s + std::sqrt(a) / q * s + 1.0) / (s * s + s / q + 1.0);
        return cut ? 1.0 / h : h;
    case IIR_LOSHELV_Q:
        h = (s * s + std::sqrt(a) / q * s + a) / (s * s + s / q + 1.0);
        return cut ? 1.0 / h : h;
    case IIR_NOTCH: {
        const double as = std::pow(10.0, g / 20.0); // the sign is not tested
        return (s * s + as * s / q + 1.0) / (s * s + s / q + 1.0);
    }
    case IIR_ALLPASS1:
        return (1.0 - s) / (1.0 + s);
    case IIR_ALLPASS2:
        return (s * s - s / q + 1.0) / (s * s + s / q + 1.0);
    case IIR_BANDPASS:
        return std::pow(10.0, g / 20.0) * (s / q) / (s * s + s / q + 1.0);
    case IIR_NOTCHOO:
        return (s * s + 1.0) / (s * s + s / q + 1.0);
    case IIR_GAIN:
        return std::pow(10.0, g / 20.0);
    default:
        return 1.0;
    }
}

double Db(cd h)
{
    return 20.0 * std::log10(std::abs(h));
}

std::vector<float> LogGrid(int n, float lo = 10.0f, float hi = 80000.0f)
{
    std::vector<float> x;
    for (int i = 0; i < n; ++i)
        x.push_back(static_cast<float>(lo * std::pow(hi / lo, static_cast<double>(i) / (n - 1))));
    return x;
}

struct Band {
    int type;
    float f0, g, q;
};

const Band AllBands[] = {
    {IIR_PEAKEQ, 1000, 6, 2},     {IIR_PEAKEQ, 1000, -12, 0.7f}, {IIR_PEAKEQ, 250, 20, 10},
    {IIR_HP2O, 100, 0, 1},        {IIR_TP2O, 5000, 0, 1},        {IIR_HISHELV, 3000, 9, 1},
    {IIR_HISHELV, 3000, -9, 1},   {IIR_LOSHELV, 120, 12, 1},     {IIR_LOSHELV, 120, -6, 1},
    {IIR_HP1O, 40, 0, 1},         {IIR_TP1O, 12000, 0, 1},       {IIR_HISHELV_Q, 4000, 6, 0.5f},
    {IIR_HISHELV_Q, 4000, -6, 2}, {IIR_LOSHELV_Q, 80, 10, 1.4f}, {IIR_LOSHELV_Q, 80, -10, 0.6f},
    {IIR_NOTCH, 1000, -20, 5},    {IIR_NOTCH, 1000, 8, 3},       {IIR_ALLPASS1, 700, 0, 1},
    {IIR_ALLPASS2, 700, 0, 4},    {IIR_BANDPASS, 2000, 3, 2},    {IIR_BANDPASS, 2000, -4, 0.8f},
    {IIR_NOTCHOO, 600, 0, 8},     {IIR_GAIN, 1000, -7.5f, 1},    {IIR_BYPASS, 1000, 5, 1},
};

} // namespace

TEST(BandMagnitude, EveryTypeFollowsItsTransferFunctionOverTheWholeGrid)
{
    const std::vector<float> grid = LogGrid(400);
    for (const Band& b : AllBands) {
        std::vector<DiagramPoint> pts;
        for (float x : grid)
            pts.emplace_back(x, 0.0f);
        ASSERT_TRUE(AddBandResponse(b.type, b.f0, b.g, b.q, pts.data(), pts.size()));
        double worst = 0;
        for (const DiagramPoint& p : pts) {
            const double ref = b.type == IIR_BYPASS ? 0.0 : Db(Reference(b.type, b.f0, b.g, b.q, p.x));
            if (ref < -120.0) // single precision cannot follow the bottom of a deep notch
                continue;
            worst = std::max(worst, std::fabs(p.y - ref));
        }
        EXPECT_LT(worst, 0.01) << "type " << b.type << " f0 " << b.f0 << " g " << b.g << " q " << b.q;
    }
}

TEST(BandMagnitude, TextbookPrototypesOfTheStandardBiquadCookbook)
{
    // The cookbook's analogue prototypes, written independently of the
    // display's own parameterisation.
    const double q2 = 1.0 / std::sqrt(2.0);
    struct Proto {
        int type;
        float q, g;
        std::function<cd(cd)> h;
    };
    const Proto protos[] = {
        {IIR_TP2O, 1, 0, [&](cd s) { return 1.0 / (s * s + s / q2 + 1.0); }},
        {IIR_HP2O, 1, 0, [&](cd s) { return s * s / (s * s + s / q2 + 1.0); }},
        {IIR_TP1O, 1, 0, [](cd s) { return 1.0 / (s + 1.0); }},
        {IIR_HP1O, 1, 0, [](cd s) { return s / (s + 1.0); }},
        {IIR_NOTCHOO, 4, 0, [](cd s) { return (s * s + 1.0) / (s * s + s / 4.0 + 1.0); }},
        // Constant 0 dB peak gain band-pass, scaled by the band's gain.
        {IIR_BANDPASS, 3, 6, [](cd s) { return std::pow(10.0, 0.3) * (s / 3.0) / (s * s + s / 3.0 + 1.0); }},
        {IIR_ALLPASS2, 2, 0, [](cd s) { return (s * s - s / 2.0 + 1.0) / (s * s + s / 2.0 + 1.0); }},
    };
    for (const Proto& p : protos) {
        for (float f : LogGrid(97, 20, 20000)) {
            const double ref = Db(p.h(cd(0.0, f / 1000.0)));
            if (ref < -120.0)
                continue;
            EXPECT_NEAR(BandDb(p.type, 1000, p.g, p.q, f), ref, 0.005) << "type " << p.type << " at " << f;
        }
    }
}

TEST(BandMagnitude, CornerValuesAndAsymptoticSlopes)
{
    const double boost9 = 10.0 * std::log10((std::pow(10.0, 0.9) + 1.0) / 2.0); // shelf of 9 dB at f0
    struct Case {
        const char* what;
        int type;
        float g, q, x; // x in multiples of f0 = 1000
        double db;
        double tol;
    } const cases[] = {
        {"TP2O corner", IIR_TP2O, 0, 1, 1, -3.0103, 0.001},
        {"HP2O corner", IIR_HP2O, 0, 1, 1, -3.0103, 0.001},
        {"TP1O corner", IIR_TP1O, 0, 1, 1, -3.0103, 0.001},
        {"HP1O corner", IIR_HP1O, 0, 1, 1, -3.0103, 0.001},
        {"PEAKEQ centre", IIR_PEAKEQ, 7.5f, 3, 1, 7.5, 0.001},
        {"PEAKEQ cut centre", IIR_PEAKEQ, -7.5f, 3, 1, -7.5, 0.001},
        {"NOTCH centre", IIR_NOTCH, -18, 4, 1, -18, 0.001},
        {"band-pass centre", IIR_BANDPASS, 4, 2, 1, 4, 0.001},
        {"HISHELV at f0", IIR_HISHELV, 9, 1, 1, boost9, 0.001},
        {"HISHELV far above", IIR_HISHELV, 9, 1, 100, 9, 0.001},
        {"HISHELV far below", IIR_HISHELV, 9, 1, 0.01f, 0, 0.001},
        {"LOSHELV far below", IIR_LOSHELV, 9, 1, 0.01f, 9, 0.001},
        {"LOSHELV far above", IIR_LOSHELV, 9, 1, 100, 0, 0.001},
        {"HISHELV_Q far above", IIR_HISHELV_Q, -6, 2, 100, -6, 0.001},
        {"LOSHELV_Q far below", IIR_LOSHELV_Q, 6, 0.7f, 0.01f, 6, 0.001},
        {"TP2O passband", IIR_TP2O, 0, 1, 0.01f, 0, 0.001},
        {"HP2O passband", IIR_HP2O, 0, 1, 100, 0, 0.001},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BandDb(c.type, 1000, c.g, c.q, 1000 * c.x), c.db, c.tol) << c.what;

    // Slope per octave far from the corner: 6 dB per order.
    struct Slope {
        int type;
        float x; // in multiples of f0, the octave is x..2x
        double perOctave;
    } const slopes[] = {
        {IIR_TP2O, 64, -12.04},       {IIR_HP2O, 1.0f / 128, 12.04}, {IIR_TP1O, 64, -6.02},
        {IIR_HP1O, 1.0f / 128, 6.02}, {IIR_BANDPASS, 128, -6.02},    {IIR_BANDPASS, 1.0f / 256, 6.02},
    };
    for (const Slope& s : slopes) {
        const double d = BandDb(s.type, 1000, 0, 2, 2000 * s.x) - BandDb(s.type, 1000, 0, 2, 1000 * s.x);
        EXPECT_NEAR(d, s.perOctave, 0.02) << "type " << s.type;
    }
}

TEST(BandMagnitude, PeakCutMirrorsItsBoostButTheNotchDoesNot)
{
    double notchAsym = 0;
    for (float f : LogGrid(300)) {
        const float up = BandDb(IIR_PEAKEQ, 1000, 6, 2, f);
        const float down = BandDb(IIR_PEAKEQ, 1000, -6, 2, f);
        EXPECT_NEAR(up, -down, 1e-5) << f;
        const float nup = BandDb(IIR_NOTCH, 1000, 6, 2, f);
        const float ndown = BandDb(IIR_NOTCH, 1000, -6, 2, f);
        notchAsym = std::max(notchAsym, std::fabs(static_cast<double>(nup + ndown)));
        if (std::fabs(f - 1000) > 100) {
            EXPECT_LT(std::fabs(ndown), std::fabs(nup)) << "the dip is narrower than the peak at " << f;
        }
    }
    EXPECT_GT(notchAsym, 1.0);
    EXPECT_NEAR(BandDb(IIR_NOTCH, 1000, -6, 2, 1000), -6, 1e-4);
}

TEST(BandMagnitude, GainIsFlatAndAllPassesAndBypassAddNothing)
{
    std::vector<DiagramPoint> pts;
    for (float x : LogGrid(64))
        pts.emplace_back(x, 1.5f);
    for (int type : {IIR_ALLPASS1, IIR_ALLPASS2, IIR_BYPASS}) {
        std::vector<DiagramPoint> p = pts;
        ASSERT_TRUE(AddBandResponse(type, 500, 12, 3, p.data(), p.size()));
        for (const DiagramPoint& q : p)
            EXPECT_EQ(q.y, 1.5f) << type;
    }
    std::vector<DiagramPoint> p = pts;
    ASSERT_TRUE(AddBandResponse(IIR_GAIN, 500, -4.25f, 3, p.data(), p.size()));
    for (const DiagramPoint& q : p)
        EXPECT_EQ(q.y, 1.5f - 4.25f);
    for (int type : {-3, -2, -1, 8, 9, 17, 27, 1000}) {
        std::vector<DiagramPoint> u = pts;
        EXPECT_FALSE(AddBandResponse(type, 500, 6, 1, u.data(), u.size())) << type;
        EXPECT_EQ(u[10].y, 1.5f);
    }
}

TEST(BandMagnitude, NoInfinityOrNaNReachesACurve)
{
    // The unlimited notch is minus infinity exactly at its centre, and odd
    // handle values make 0/0: every result stays finite, floored at -200 dB.
    EXPECT_EQ(BandDb(IIR_NOTCHOO, 1000, 0, 5, 1000), FloorDb);
    const float qs[] = {0.0f, -1.0f, 1e-30f, INFINITY, NAN, 2.0f};
    const float f0s[] = {0.0f, -5.0f, 1000.0f, INFINITY};
    const float gs[] = {0.0f, 300.0f, -300.0f, NAN};
    for (const Band& b : AllBands)
        for (float q : qs)
            for (float f0 : f0s)
                for (float g : gs)
                    for (float x : {0.0f, 10.0f, 1000.0f, 80000.0f}) {
                        const float v = BandDb(b.type, f0, g, q, x);
                        ASSERT_TRUE(std::isfinite(v) && v >= FloorDb && v <= CeilDb)
                            << "type " << b.type << " f0 " << f0 << " g " << g << " q " << q << " x " << x;
                    }
}

TEST(BandMagnitude, TypeTableNamesAndQDrag)
{
    struct Row {
        int type;
        const char* name;
        bool qdrag;
    } const rows[] = {
        {0, "off/byp", true},     {1, "PEAKEQ", true},     {2, "HP2O", false},     {3, "TP2O", false},
        {4, "HISHELV", true},     {5, "LOSHELV", true},    {6, "HP1O", false},     {7, "TP1O", false},
        {10, "HISHELV_Q", true},  {11, "LOSHELV_Q", true}, {12, "NOTCH", true},    {13, "Allpass1.O", true},
        {14, "Allpass2.O", true}, {15, nullptr, false},    {16, "NOTCHoo", false}, {1001, "GAIN", true},
    };
    for (const Row& r : rows) {
        EXPECT_TRUE(IsBandType(r.type)) << r.type;
        EXPECT_EQ(HasQDrag(r.type), r.qdrag) << r.type;
        if (r.name)
            EXPECT_STREQ(BandTypeName(r.type), r.name);
        else
            EXPECT_EQ(BandTypeName(r.type), nullptr);
    }
    for (int t : {-3, -2, -1, 8, 9, 17, 27, 1000, 1002})
        EXPECT_FALSE(IsBandType(t) || HasQDrag(t)) << t;
}
