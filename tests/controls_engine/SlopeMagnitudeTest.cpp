// The crossover slopes against independent references: Butterworth
// polynomials from their pole angles and Bessel polynomials from their
// closed form, normalised to -3 dB at w = 1, evaluated in double precision.
#include "controls/engine/SlopeMagnitude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using namespace slopemag;

namespace {

using cd = std::complex<double>;

// Coefficients (a[k] of s^k) of a polynomial product.
std::vector<double> Multiply(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            r[i + j] += a[i] * b[j];
    return r;
}

cd Eval(const std::vector<double>& a, cd s)
{
    cd v = 0;
    for (size_t k = a.size(); k-- > 0;)
        v = v * s + a[k];
    return v;
}

// Butterworth of order n: sections s² + 2 sin((2k−1)π/(2n)) s + 1, and s + 1 for odd n.
std::vector<double> Butterworth(int n)
{
    std::vector<double> p = {1};
    for (int k = 1; k <= n / 2; ++k)
        p = Multiply(p, {1, 2 * std::sin((2 * k - 1) * M_PI / (2 * n)), 1});
    if (n % 2)
        p = Multiply(p, {1, 1});
    return p;
}

double Factorial(int n)
{
    double f = 1;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

// Reverse Bessel polynomial, divided by its constant term, then scaled so
// that |1/P(j)| is -3 dB.
std::vector<double> BesselNormalised(int n)
{
    std::vector<double> p(n + 1);
    for (int k = 0; k <= n; ++k)
        p[k] = Factorial(2 * n - k) / (std::pow(2.0, n - k) * Factorial(k) * Factorial(n - k));
    const double a0 = p[0];
    for (double& c : p)
        c /= a0;
    double lo = 0.1, hi = 10; // |P(jw)|² grows with w: find 2
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (std::norm(Eval(p, cd(0, mid))) < 2.0 ? lo : hi) = mid;
    }
    const double wc = (lo + hi) / 2;
    for (int k = 0; k <= n; ++k)
        p[k] *= std::pow(wc, k);
    return p;
}

double RefDb(const std::vector<double>& p, double w, bool highpass)
{
    return -20.0 * std::log10(std::abs(Eval(p, cd(0, highpass ? 1.0 / w : w))));
}

struct Poly {
    int tp, hp;
    bool bessel;
    int order;
} const Polys[] = {
    {BSTP12, BSHP12, true, 2},  {BSTP18, BSHP18, true, 3},  {BSTP24, BSHP24, true, 4},  {BSTP48, BSHP48, true, 8},
    {BWTP12, BWHP12, false, 2}, {BWTP18, BWHP18, false, 3}, {BWTP24, BWHP24, false, 4}, {BWTP48, BWHP48, false, 8},
    {BSTP6, BSHP6, true, 1},    {BWTP6, BWHP6, false, 1},
};

} // namespace

TEST(SlopeMagnitude, PolynomialSlopesFollowThePublishedTables)
{
    for (const Poly& p : Polys) {
        const std::vector<double> ref = p.bessel ? BesselNormalised(p.order) : Butterworth(p.order);
        for (int i = 0; i <= 120; ++i) {
            const double w = std::pow(10.0, -1.5 + i * 0.025); // 0.03 .. 30
            for (bool hp : {false, true}) {
                const double r = RefDb(ref, w, hp);
                if (r < -150)
                    continue;
                // The table's four or five decimals leave a little in the stop
                // band; the eighth-order Bessel's 0.0052 has two digits only.
                const double tol = p.tp == BSTP48 ? 0.01 + 0.002 * std::fabs(r) : 0.005 + 0.0005 * std::fabs(r);
                EXPECT_NEAR(SlopeDb(hp ? p.hp : p.tp, 1000, static_cast<float>(1000 * w)), r, tol)
                    << SlopeTypeName(hp ? p.hp : p.tp) << " at w " << w;
            }
        }
    }
}

TEST(SlopeMagnitude, CornerValues)
{
    for (const Poly& p : Polys) {
        EXPECT_NEAR(SlopeDb(p.tp, 1000, 1000), -3.0103, 0.002) << SlopeTypeName(p.tp);
        EXPECT_NEAR(SlopeDb(p.hp, 1000, 1000), -3.0103, 0.002) << SlopeTypeName(p.hp);
    }
    struct Corner {
        int type;
        double db;
    } const corners[] = {
        {LRBSTP24, -6.0206},
        {LRBSHP24, -6.0206},
        {LRBWTP24, -6.0206},
        {LRBWHP24, -6.0206},
        {LRTP48, 20 * std::log10(1.34 * 0.54 * 1.34 * 0.54)},
        {LRHP48, 20 * std::log10(1.34 * 0.54 * 1.34 * 0.54)},
    };
    for (const Corner& c : corners)
        EXPECT_NEAR(SlopeDb(c.type, 1000, 1000), c.db, 0.005) << SlopeTypeName(c.type);
    EXPECT_NEAR(SlopeDb(LRTP48, 1000, 1000), -5.62, 0.005);
}

TEST(SlopeMagnitude, AsymptoticSlopesPerOctave)
{
    struct Slope {
        int type;
        double w;      // the octave w..2w (in multiples of the corner)
        double octave; // dB per octave
        double tol;
    } const slopes[] = {
        {BWTP6, 100, -6.02, 0.01},
        {BWHP6, 0.01, 6.02, 0.01},
        {BWTP12, 50, -12.04, 0.01},
        {BWHP12, 0.02, 12.04, 0.01},
        {BWTP18, 20, -18.06, 0.01},
        {BWHP18, 0.05, 18.06, 0.01},
        {BWTP24, 20, -24.08, 0.01},
        {BWHP24, 0.05, 24.08, 0.01},
        {BWTP48, 4, -48.16, 0.02},
        {BWHP48, 0.25, 48.16, 0.02},
        {BSTP6, 100, -6.02, 0.01},
        {BSTP12, 100, -12.04, 0.05},
        {BSTP18, 100, -18.06, 0.2},
        {BSTP24, 100, -24.08, 0.3},
        {BSHP24, 0.01, 24.08, 0.3},
        {LRBSTP24, 50, -24.08, 0.02},
        {LRBSHP24, 0.02, 24.08, 0.02},
        // Named 24 dB per octave, but (s+1)² over a squared section falls at 36.
        {LRBWTP24, 10, -36.12, 0.1},
        {LRBWHP24, 0.1, 36.12, 0.1},
        {LRTP48, 5, -48.16, 0.3},
        {LRHP48, 0.2, 48.16, 0.3},
        {HMHP24, 0.01, 12.04, 0.02},
        {HMHP48, 0.01, 24.08, 0.02},
    };
    for (const Slope& s : slopes) {
        const float x = static_cast<float>(1000 * s.w);
        const double d = SlopeDb(s.type, 1000, 2 * x) - SlopeDb(s.type, 1000, x);
        EXPECT_NEAR(d, s.octave, s.tol) << SlopeTypeName(s.type);
    }
}

TEST(SlopeMagnitude, HighPassesWithAZeroAgainstTheirTransferFunctions)
{
    // s²(s² + z) over a fourth-order Butterworth; s⁴(s² + z)² over an eighth.
    const double z = 0.319225;
    const std::vector<double> num24 = {0, 0, z, 0, 1};
    const std::vector<double> num48 = Multiply({0, 0, 0, 0, 1}, Multiply({z, 0, 1}, {z, 0, 1}));
    for (int i = 0; i <= 160; ++i) {
        const double w = std::pow(10.0, -2 + i * 0.025);
        if (std::fabs(w * w - z) < 1e-3)
            continue; // the bottom of the zero
        const cd s(0, w);
        const double r24 = 20 * std::log10(std::abs(Eval(num24, s) / Eval(Butterworth(4), s)));
        const double r48 = 20 * std::log10(std::abs(Eval(num48, s) / Eval(Butterworth(8), s)));
        EXPECT_NEAR(SlopeDb(HMHP24, 1000, static_cast<float>(1000 * w)), r24, 0.01 + 0.0005 * std::fabs(r24)) << w;
        if (r48 > -190) {
            EXPECT_NEAR(SlopeDb(HMHP48, 1000, static_cast<float>(1000 * w)), r48, 0.01 + 0.0005 * std::fabs(r48)) << w;
        }
    }
}

TEST(SlopeMagnitude, TheZeroOfTheHmTypesIsFlooredAndEverythingElseFinite)
{
    // Every single-precision frequency around 0.565·f0: the double zero of
    // HMHP48 drops below the floor and is held there, never minus infinity;
    // the single zero of HMHP24 goes deep but stays above it (no float w has
    // w² exactly on the zero).
    float low24 = 0.0f;
    float low48 = 0.0f;
    for (float x = 564.9f; x < 565.1f; x = std::nextafter(x, 1000.0f)) {
        const float a = SlopeDb(HMHP24, 1000, x);
        const float b = SlopeDb(HMHP48, 1000, x);
        ASSERT_TRUE(std::isfinite(a) && std::isfinite(b)) << x;
        ASSERT_GE(b, -200.0f);
        ASSERT_GT(a, -200.0f);
        low24 = std::min(low24, a);
        low48 = std::min(low48, b);
    }
    EXPECT_LT(low24, -120.0f);
    EXPECT_EQ(low48, -200.0f);
    // Away from the zero both are finite and above the floor.
    for (float w : {0.3f, 0.5f, 0.6f, 1.0f, 3.0f})
        for (int type : {HMHP24, HMHP48})
            EXPECT_GT(SlopeDb(type, 1000, 1000 * w), -100.0f) << type << " " << w;
    for (int type = 1; type <= 31; ++type)
        for (float xx : {0.0f, 1e-30f, 1.0f, 1000.0f, 1e6f, 3e38f})
            ASSERT_TRUE(std::isfinite(SlopeDb(type, 1000, xx))) << type << " " << xx;
}

TEST(SlopeMagnitude, TypeTable)
{
    const char* names[] = {"BSTP6",  "BSHP6",  "BSTP12",   "BSHP12",   "BSTP18",   "BSHP18",   "BSTP24",
                           "BSHP24", "BWTP6",  "BWHP6",    "BWTP12",   "BWHP12",   "BWTP18",   "BWHP18",
                           "BWTP24", "BWHP24", "LRBSTP24", "LRBSHP24", "LRBWTP24", "LRBWHP24", "BSTP48",
                           "BSHP48", "BWTP48", "BWHP48",   "LRTP48",   "LRHP48"};
    for (int t = 1; t <= 26; ++t) {
        EXPECT_TRUE(IsSlopeType(t));
        EXPECT_STREQ(SlopeTypeName(t), names[t - 1]);
    }
    EXPECT_STREQ(SlopeTypeName(30), "HMHP24");
    EXPECT_STREQ(SlopeTypeName(31), "HMHP48");
    for (int t : {-3, -1, 0, 27, 28, 29, 32, 1000}) {
        EXPECT_FALSE(IsSlopeType(t)) << t;
        EXPECT_EQ(SlopeTypeName(t), nullptr);
        std::vector<DiagramPoint> pts = {{500, 1}};
        EXPECT_FALSE(AddSlopeResponse(t, 1000, pts.data(), pts.size()));
        EXPECT_EQ(pts[0].y, 1.0f);
    }
}
