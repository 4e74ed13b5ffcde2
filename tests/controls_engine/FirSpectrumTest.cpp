#include "controls/engine/CFirSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Cd = std::complex<double>;

// X_k = sum x_n e^(-2 pi i n k / N), in double precision, the slow way.
std::vector<Cd> NaiveDft(const std::vector<float>& re, const std::vector<float>& im)
{
    const size_t n = re.size();
    std::vector<Cd> out(n);
    for (size_t k = 0; k < n; ++k) {
        Cd sum = 0;
        for (size_t t = 0; t < n; ++t) {
            const double w = -2.0 * std::numbers::pi * static_cast<double>((t * k) % n) / static_cast<double>(n);
            sum += Cd(re[t], im[t]) * Cd(std::cos(w), std::sin(w));
        }
        out[k] = sum;
    }
    return out;
}

std::vector<float> Random(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(gen);
    return v;
}

// A bound for a float FFT of values within [-1, 1]: rounding grows with the
// number of stages and with the size of the sums.
double FloatTolerance(int n)
{
    return 4e-6 * std::sqrt(static_cast<double>(n)) * (std::log2(static_cast<double>(n)) + 1.0) + 1e-6;
}

CFirBuffer Buffer(std::vector<float> v, int rate = 48000)
{
    CFirBuffer b(rate);
    b.samples = std::move(v);
    return b;
}

} // namespace

TEST(FirFft, ForwardEqualsTheDirectSumForEveryPowerOfTwoUpTo1024)
{
    for (int n = 1; n <= 1024; n *= 2) {
        SCOPED_TRACE(n);
        std::vector<float> re = Random(static_cast<size_t>(n), 7u + static_cast<unsigned>(n));
        std::vector<float> im = Random(static_cast<size_t>(n), 99u + static_cast<unsigned>(n));
        const std::vector<Cd> expect = NaiveDft(re, im);
        CFirSpectrum::Fft(re.data(), im.data(), n, false);
        double worst = 0.0;
        for (int k = 0; k < n; ++k)
            worst = std::max(worst, std::abs(Cd(re[static_cast<size_t>(k)], im[static_cast<size_t>(k)]) -
                                             expect[static_cast<size_t>(k)]));
        EXPECT_LE(worst, FloatTolerance(n));
    }
}

TEST(FirFft, AToneLandsInItsBinWithTheForwardSign)
{
    // e^(+2 pi i 3 t / 16) must show as +16 at bin 3 with an unscaled forward
    // transform of the negative-exponent convention, and nothing at bin 13.
    const int n = 16;
    std::vector<float> re(n), im(n);
    for (int t = 0; t < n; ++t) {
        re[static_cast<size_t>(t)] = static_cast<float>(std::cos(2 * std::numbers::pi * 3 * t / n));
        im[static_cast<size_t>(t)] = static_cast<float>(std::sin(2 * std::numbers::pi * 3 * t / n));
    }
    CFirSpectrum::Fft(re.data(), im.data(), n, false);
    EXPECT_NEAR(re[3], 16.0f, 1e-4);
    EXPECT_NEAR(im[3], 0.0f, 1e-4);
    EXPECT_NEAR(std::hypot(re[13], im[13]), 0.0f, 1e-4);
}

TEST(FirFft, InverseScalesByOneOverNAndRoundTrips)
{
    for (int n : {2, 8, 64, 1024}) {
        SCOPED_TRACE(n);
        const std::vector<float> x = Random(static_cast<size_t>(n), 5);
        CFirSpectrum fwd;
        ASSERT_EQ(fwd.Forward(Buffer(x)), 0);
        CFirSpectrum inv;
        ASSERT_EQ(inv.Inverse(fwd.re, fwd.im), 0);
        ASSERT_EQ(inv.re.GetCount(), n);
        for (int t = 0; t < n; ++t) {
            EXPECT_NEAR(inv.re.At(t), x[static_cast<size_t>(t)], 2e-6 * std::log2(n) + 1e-6);
            EXPECT_NEAR(inv.im.At(t), 0.0f, 2e-6 * std::log2(n) + 1e-6);
        }
    }
}

TEST(FirFft, ImpulseGivesAFlatSpectrumAndComesBack)
{
    CFirSpectrum s;
    ASSERT_EQ(s.Forward(Buffer({1, 0, 0, 0})), 0);
    EXPECT_EQ(s.re.samples, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(s.im.samples, (std::vector<float>{0, 0, 0, 0}));
    CFirSpectrum back;
    ASSERT_EQ(back.Inverse(s.re, s.im), 0);
    const std::vector<float> expect{1, 0, 0, 0};
    for (int t = 0; t < 4; ++t)
        EXPECT_NEAR(back.re.At(t), expect[static_cast<size_t>(t)], 1e-6);
}

TEST(FirFft, ForwardPadsWithZerosToTheNextPowerOfTwo)
{
    struct Case {
        std::vector<float> in;
        int points;
    };
    for (const Case& c : {Case{{0.5f, -1.0f, 2.0f}, 4}, Case{{1, 2, 3, 4}, 4}, Case{{3.0f}, 1},
                          Case{{1, 2, 3, 4, 5}, 8}, Case{std::vector<float>(600, 0.25f), 1024}}) {
        SCOPED_TRACE(c.in.size());
        CFirSpectrum s;
        ASSERT_EQ(s.Forward(Buffer(c.in, 96000)), 0);
        ASSERT_EQ(s.re.GetCount(), c.points);
        ASSERT_EQ(s.im.GetCount(), c.points);
        EXPECT_EQ(s.re.rate, 96000);
        std::vector<float> padded = c.in;
        padded.resize(static_cast<size_t>(c.points), 0.0f);
        const std::vector<Cd> expect = NaiveDft(padded, std::vector<float>(padded.size(), 0.0f));
        for (int k = 0; k < c.points; ++k) {
            EXPECT_NEAR(s.re.At(k), expect[static_cast<size_t>(k)].real(), 1e-3);
            EXPECT_NEAR(s.im.At(k), expect[static_cast<size_t>(k)].imag(), 1e-3);
        }
    }
}

TEST(FirFft, ForwardOfASliceAndItsResultCodes)
{
    const CFirBuffer six = Buffer({1, 2, 3, 4, 5, 6});
    struct Case {
        int start, count, result, points;
    };
    for (const Case& c : {Case{0, -1, 0, 8}, Case{2, 2, 0, 2}, Case{5, 1, 0, 1}, Case{2, 4, 0, 4}, Case{0, 0, -1, 0},
                          Case{6, 1, -2, 0}, Case{9, -1, -2, 0}, Case{2, 5, -3, 0}, Case{-1, 2, -4, 0}}) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
        CFirSpectrum s;
        EXPECT_EQ(s.Forward(six, c.start, c.count), c.result);
        EXPECT_EQ(s.re.GetCount(), c.points);
    }
    CFirSpectrum s;
    EXPECT_EQ(s.Forward(CFirBuffer()), -1);
    // The slice [3, 4] transforms to [7, -1].
    ASSERT_EQ(s.Forward(six, 2, 2), 0);
    EXPECT_EQ(s.re.samples, (std::vector<float>{7, -1}));
}

TEST(FirFft, InverseResultCodes)
{
    CFirSpectrum s;
    EXPECT_EQ(s.Inverse(Buffer({1, 2}), Buffer({1})), -1);
    EXPECT_EQ(s.Inverse(CFirBuffer(), CFirBuffer()), -2);
    // Three bins are padded to four before the transform and scaled by 1/4.
    ASSERT_EQ(s.Inverse(Buffer({4, 0, 0}), Buffer({0, 0, 0})), 0);
    EXPECT_EQ(s.re.samples, (std::vector<float>{1, 1, 1, 1}));
}

TEST(FirFft, BitFunctions)
{
    struct Case {
        int n;
        bool pow2;
        int log2, next;
    };
    for (const Case& c : {Case{-5, false, -1, 0}, Case{0, false, -1, 0}, Case{1, false, 0, 1}, Case{2, true, 1, 2},
                          Case{3, false, 1, 4}, Case{4, true, 2, 4}, Case{5, false, 2, 8}, Case{1000, false, 9, 1024},
                          Case{1024, true, 10, 1024}, Case{65537, false, 16, 131072}, Case{1 << 30, true, 30, 1 << 30},
                          Case{(1 << 30) + 1, false, 30, 0}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(CFirSpectrum::IsPowerOfTwo(c.n), c.pow2);
        EXPECT_EQ(CFirSpectrum::Log2(c.n), c.log2);
        EXPECT_EQ(CFirSpectrum::NextPowerOfTwo(c.n), c.next);
    }
}

TEST(FirMagnitude, MatchesTheFilterResponseAtTheBinFrequencies)
{
    const std::vector<float> taps{0.1f, -0.3f, 0.75f, 0.5f, -0.2f, 0.05f}; // padded to 8 points
    CFirSpectrum s;
    CFirBuffer coefs(48000);
    coefs.Assign(taps);
    ASSERT_EQ(coefs.SetRate(96000), 0);
    ASSERT_EQ(s.Forward(coefs), 0);
    for (bool half : {false, true}) {
        SCOPED_TRACE(half);
        CFirBuffer mag(1);
        s.Magnitude(mag, half);
        ASSERT_EQ(mag.GetCount(), half ? 4 : 8);
        EXPECT_EQ(mag.kind, half ? CFirBuffer::HALF : CFirBuffer::FULL);
        EXPECT_EQ(mag.rate, 96000);
        // Both kinds have bins 96000 / 8 Hz apart.
        EXPECT_FLOAT_EQ(mag.GetBinWidth(), 12000.0f);
        for (int k = 0; k < mag.GetCount(); ++k) {
            const double w = 2.0 * std::numbers::pi * k * mag.GetBinWidth() / 96000.0;
            Cd h = 0;
            for (size_t t = 0; t < taps.size(); ++t)
                h += static_cast<double>(taps[t]) * std::exp(Cd(0, -w * static_cast<double>(t)));
            EXPECT_NEAR(mag.At(k), std::abs(h), 1e-5);
        }
    }
}

TEST(FirBuffer, ToDbOfOneTenAndZero)
{
    CFirBuffer b = Buffer({1, 10, 0, -3});
    b.ToDb(20);
    EXPECT_EQ(b.samples, (std::vector<float>{0, 20, -4000, -4000}));
}

TEST(FirBuffer, IndexesOutOfRangeReadAndWriteTheSpareCell)
{
    CFirBuffer b = Buffer({1, 2});
    b.At(-1) = 7.0f;
    EXPECT_EQ(b.At(2), 7.0f);
    EXPECT_EQ(b.At(1000), 7.0f);
    b.At(5) = 3.0f;
    EXPECT_EQ(b.At(-1), 3.0f);
    EXPECT_EQ(b.samples, (std::vector<float>{1, 2}));
    b.At(1) = 9.0f;
    EXPECT_EQ(b.samples, (std::vector<float>{1, 9}));
    EXPECT_EQ(CFirBuffer().Data(), nullptr);
}

TEST(FirBuffer, CopySliceCounts)
{
    const CFirBuffer six = Buffer({1, 2, 3, 4, 5, 6}, 96000);
    struct Case {
        int start, count, copied;
        std::vector<float> out;
    };
    for (const Case& c : {Case{0, -1, 6, {1, 2, 3, 4, 5, 6}}, Case{2, 3, 3, {3, 4, 5}}, Case{4, -1, 2, {5, 6}},
                          Case{2, 4, 4, {3, 4, 5, 6}}, Case{2, 5, 0, {9}}, Case{6, 1, 0, {9}}, Case{-1, 1, 0, {9}},
                          Case{0, 0, 0, {9}}}) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
        CFirBuffer target = Buffer({9}, 1);
        EXPECT_EQ(six.CopySlice(target, c.start, c.count), c.copied);
        EXPECT_EQ(target.samples, c.out);
        EXPECT_EQ(target.rate, c.copied ? 96000 : 1);
    }
}

TEST(FirBuffer, EditingOperations)
{
    CFirBuffer b(44100);
    EXPECT_EQ(b.kind, CFirBuffer::TIME);
    b.AppendValue(2.0f, 3);
    b.AppendValue(5.0f, 0);
    b.Add(1.0f);
    EXPECT_EQ(b.samples, (std::vector<float>{2, 2, 2, 1}));
    b.Scale(0.5f);
    EXPECT_EQ(b.samples, (std::vector<float>{1, 1, 1, 0.5f}));
    b.Append(b);
    EXPECT_EQ(b.GetCount(), 8);
    b.Resize(2);
    b.Resize(3);
    EXPECT_EQ(b.samples, (std::vector<float>{1, 1, 0}));
    b.Fill(4.0f, -1);
    EXPECT_EQ(b.GetCount(), 3);
    b.Fill(4.0f, 2);
    EXPECT_EQ(b.samples, (std::vector<float>{4, 4}));
    EXPECT_EQ(b.SetRate(0), -1);
    EXPECT_EQ(b.rate, 44100);
    CFirBuffer c(1);
    c.kind = CFirBuffer::HALF;
    c.Assign(b);
    EXPECT_EQ(c.rate, 44100);
    EXPECT_EQ(c.kind, CFirBuffer::TIME);
    c.Assign(std::vector<float>{7});
    EXPECT_EQ(c.samples, (std::vector<float>{4, 4, 7}));
    std::vector<float> out{1};
    c.CopyTo(out);
    EXPECT_EQ(out, c.samples);
    c.Clear();
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.Data(), nullptr);
}

namespace {

// Textbook frequency-sampling design of a linear-phase FIR of even length M:
// h[n] = (1/M) (A_0 + 2 sum_{k=1}^{M/2-1} A_k cos(2 pi k (n - (M-1)/2) / M)),
// bin M/2 zero.
std::vector<double> FrequencySampling(const std::vector<float>& mags)
{
    const int m = 2 * static_cast<int>(mags.size());
    std::vector<double> h(static_cast<size_t>(m));
    for (int t = 0; t < m; ++t) {
        double sum = mags[0];
        for (size_t k = 1; k < mags.size(); ++k)
            sum += 2.0 * mags[k] * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) * (t - (m - 1) / 2.0) / m);
        h[static_cast<size_t>(t)] = sum / m;
    }
    return h;
}

} // namespace

TEST(FirDesign, MatchesTheTextbookFrequencySamplingDesign)
{
    std::vector<std::vector<float>> responses{
        {1, 1, 1, 1},                         // all-pass part
        {1, 1, 1, 1, 0.5f, 0, 0, 0},          // low pass
        {0, 0.2f, 0.6f, 1, 1, 1, 0.8f, 0.7f}, // high pass with a shelf
        Random(64, 3),                        // magnitudes of any sign and shape
    };
    for (std::vector<float>& mags : responses) {
        for (float& v : mags)
            v = std::fabs(v);
        SCOPED_TRACE(mags.size());
        CFirSpectrum s;
        CFirBuffer target(1);
        ASSERT_EQ(s.DesignFromMagnitude(Buffer(mags), target), 0);
        const std::vector<double> expect = FrequencySampling(mags);
        ASSERT_EQ(target.GetCount(), static_cast<int>(expect.size()));
        const int m = target.GetCount();
        for (int t = 0; t < m; ++t) {
            EXPECT_NEAR(target.At(t), expect[static_cast<size_t>(t)], 2e-5);
            // Symmetric taps: the delay is (M-1)/2 samples at every frequency.
            EXPECT_NEAR(target.At(t), target.At(m - 1 - t), 1e-6);
            // The spectrum handed to the inverse was conjugate-symmetric.
            EXPECT_NEAR(s.im.At(t), 0.0f, 1e-6);
        }
    }
}

TEST(FirDesign, TheDesignedFilterHasTheRequestedMagnitudes)
{
    std::vector<float> mags(256);
    for (size_t k = 0; k < mags.size(); ++k)
        mags[k] = k < 80 ? 1.0f : (k < 100 ? 0.5f : 0.1f);
    CFirSpectrum design;
    CFirBuffer taps(96000);
    ASSERT_EQ(design.DesignFromMagnitude(Buffer(mags, 96000), taps), 0);
    ASSERT_EQ(taps.GetCount(), 512);
    CFirSpectrum check;
    ASSERT_EQ(check.Forward(taps), 0);
    CFirBuffer got(1);
    check.Magnitude(got, true);
    ASSERT_EQ(got.GetCount(), 256);
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(got.At(k), mags[static_cast<size_t>(k)], 1e-3) << k;
}
