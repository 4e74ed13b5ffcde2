#include "guiobjects/ValueType.h"
#include "guiobjects/CObjectBase.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using spec_dataobj::gain;
using spec_dataobj::quali;
using spec_dataobj::temp;
using spec_dataobj::voltage;

TEST(ValueType, ScannersReadTheNumberAtTheStartAndNothingElse)
{
    struct Case {
        const char* text;
        std::optional<int64_t> i;
        std::optional<double> d;
    } cases[] = {
        {"300", 300, 300.0},
        {"-1", -1, -1.0},
        {"1,5", 1, 1.5},
        {" 2.5dB", 2, 2.5},
        {"12abc", 12, 12.0},
        {"0x1F", 0, 0.0},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {".5", std::nullopt, 0.5},
        {"2e3dB", 2, 2000.0},
        {"2e", 2, 2.0},
        {"99999999999999999999999", INT64_MAX, 1e23},
        {"-99999999999999999999999", INT64_MIN, -1e23},
        {"1e999", 1, HUGE_VAL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanInt(c.text), c.i) << c.text;
        EXPECT_EQ(ScanDouble(c.text), c.d) << c.text;
    }
}

TEST(ValueType, ScanValueGivesEachTypeItsStoredForm)
{
    EXPECT_EQ(*ScanValue<char>("300"), 44);
    EXPECT_EQ(static_cast<uint8_t>(*ScanValue<char>("-1")), 255);
    EXPECT_EQ(*ScanValue<int>("12abc"), 12);
    EXPECT_EQ(*ScanValue<int>("0x1F"), 0);
    EXPECT_EQ(*ScanValue<int>("99999999999"), INT_MAX) << "saturates";
    EXPECT_FLOAT_EQ(*ScanValue<float>("1,5"), 1.5f);
    EXPECT_FLOAT_EQ(*ScanValue<float>(" 2.5dB"), 2.5f);
    EXPECT_FALSE(ScanValue<int>("abc")) << "no null value to apply";
    EXPECT_FALSE(ScanValue<gain>("dB"));
    // Scaled products truncate after a relative tolerance: 0.29 V is 29, not 28.
    struct Case {
        const char* text;
        int g, q, v;
    } cases[] = {
        {"0.29", 2, 290, 29},       {"-2.57", -25, -2570, -257},         {"-3.05", -30, -3050, -305},
        {"12.5", 125, 12500, 1250}, {"1e30", INT_MAX, INT_MAX, INT_MAX}, {"-1e30", INT_MIN, INT_MIN, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanValue<gain>(c.text)->value, c.g) << c.text;
        EXPECT_EQ(ScanValue<temp>(c.text)->value, c.g) << c.text;
        EXPECT_EQ(ScanValue<quali>(c.text)->value, c.q) << c.text;
        EXPECT_EQ(ScanValue<voltage>(c.text)->value, c.v) << c.text;
    }
}

TEST(ValueType, ConversionsBetweenRawAndShownValues)
{
    EXPECT_EQ(ValueTraits<gain>::Shown(gain{1}), 0.10000000149011612) << "single-precision division, widened";
    EXPECT_EQ(ValueTraits<gain>::Shown(gain{15}), 1.5);
    EXPECT_EQ(ValueTraits<gain>::Whole(gain{-15}), -1);
    EXPECT_EQ(ValueTraits<voltage>::Shown(voltage{2350}), 23.5);
    EXPECT_EQ(ValueTraits<char>::FromWhole(256), 0);
    EXPECT_EQ(ValueTraits<char>::FromWhole(257), 1);
    EXPECT_EQ(ValueTraits<char>::Shown(static_cast<char>(-1)), -1.0);
    EXPECT_EQ(ValueTraits<voltage>::FromShown(0.29).value, 29);
    EXPECT_EQ(ValueTraits<gain>::FromShown(12.5).value, 125);
    // One saturating conversion for what no integer holds.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ValueTraits<int>::FromShown(nan), 0);
    EXPECT_EQ(ValueTraits<int>::FromShown(inf), INT_MAX);
    EXPECT_EQ(ValueTraits<int>::FromShown(-inf), INT_MIN);
    EXPECT_EQ(ValueTraits<int>::FromShown(1e12), INT_MAX);
    EXPECT_EQ(ValueTraits<gain>::FromShown(nan).value, 0);
    EXPECT_EQ(ValueTraits<quali>::FromShown(-inf).value, INT_MIN);
    EXPECT_EQ(ValueTraits<char>::FromShown(nan), 0);
    EXPECT_EQ(RawBits<float>(-5.0f), 0u);
    EXPECT_EQ(RawBits<float>(1e20f), 0xFFFFFFFFu);
}

TEST(ValueType, ElementTextsForLabels)
{
    auto text = [](auto tag, auto e) {
        std::string s;
        AppendValueText<decltype(tag)>(s, e);
        return s;
    };
    EXPECT_EQ(text(char{}, 'A'), "A");
    EXPECT_EQ(text(int{}, -42), "-42");
    EXPECT_EQ(text(int{}, INT_MIN), "") << "the null int shows nothing";
    EXPECT_EQ(text(float{}, 0.1f), "0.1000000015") << "the float widened, ten digits";
    EXPECT_EQ(text(float{}, 2.5f), "2.5");
    EXPECT_EQ(text(gain{}, -5), "-0.5");
    EXPECT_EQ(text(temp{}, 215), "21.5");
    EXPECT_EQ(text(quali{}, 1), "0.001");
    EXPECT_EQ(text(voltage{}, 2350), "23.50");
}

namespace {

// A value object whose range and value are plain fields.
template <class T> struct Stepper : CObjectBase<T> {
    T v{}, lo{}, hi{};
    int sets = 0;
    int SetLabel(const std::string&) override { return 0; }
    T GetValue() override { return v; }
    void SetValue(T x) override
    {
        v = x;
        ++sets;
    }
    T GetMax() override { return hi; }
    void SetMax(T x) override { hi = x; }
    T GetMin() override { return lo; }
    void SetMin(T x) override { lo = x; }
};

template <class T> Stepper<T> Make(T v, T lo, T hi, float step, bool factor = false)
{
    Stepper<T> s;
    s.v = v;
    s.lo = lo;
    s.hi = hi;
    s.step = step;
    s.IsFactor = factor;
    return s;
}

} // namespace

TEST(ValueType, SteppingAddsOrMultipliesAndStaysInTheRange)
{
    auto g = Make(gain{120}, gain{-1000}, gain{1000}, 0.5f);
    EXPECT_EQ(g.StepUp().value, 125);
    g.v = gain{120};
    EXPECT_EQ(g.StepDown().value, 115);

    auto i = Make(3, -100, 100, 0.5f);
    EXPECT_EQ(i.StepUp(), 3) << "3.5 truncates to 3";
    EXPECT_EQ(i.StepDown(), 2);
    i.v = -3;
    EXPECT_EQ(i.StepUp(), -2);

    auto f = Make(7, 0, 100, 2.0f, true);
    EXPECT_EQ(f.StepUp(), 14);
    f.v = 7;
    EXPECT_EQ(f.StepDown(), 3);

    auto c = Make<char>(127, 0, 127, 1.0f);
    EXPECT_EQ(c.StepUp(), 127);
    auto top = Make(INT_MAX, 0, INT_MAX, 1.0f);
    EXPECT_EQ(top.StepUp(), INT_MAX);
    auto bottom = Make(INT_MIN, INT_MIN, 0, 1.0f);
    EXPECT_EQ(bottom.StepDown(), INT_MIN);

    auto inverted = Make(5, 10, 2, 1.0f);
    EXPECT_EQ(inverted.StepUp(), 2) << "a minimum above the maximum gives the maximum";
    EXPECT_EQ(inverted.StepDown(), 2);

    auto fl = Make(1.0f, -10.0f, 10.0f, 0.25f);
    EXPECT_FLOAT_EQ(fl.StepUp(), 1.25f);
    auto fnan = Make(0.0f, -10.0f, 10.0f, 0.0f, true);
    fnan.step = 0.0f;
    EXPECT_EQ(fnan.StepDown(), 0.0f);
}

TEST(ValueType, IntegerSteppingKeepsEveryDigitOfAWholeWord)
{
    // An address word 192.168.1.10 in one int: single precision would lose its last digits.
    const int ip = static_cast<int>(0xC0A8010Au);
    auto s = Make(ip, INT_MIN, INT_MAX, 1.0f);
    EXPECT_EQ(s.StepUp(), ip + 1);
    EXPECT_EQ(s.StepDown(), ip);
    auto q = Make(quali{2000000000}, quali{INT_MIN}, quali{INT_MAX}, 0.001f);
    EXPECT_EQ(q.StepUp().value, 2000000001);
}

TEST(ValueType, FactorSteppingWithoutAPositiveStepDoesNothing)
{
    for (float step : {0.0f, -2.0f}) {
        auto s = Make(7, 0, 100, step, true);
        EXPECT_EQ(s.StepUp(), 7);
        EXPECT_EQ(s.StepDown(), 7);
        EXPECT_EQ(s.sets, 0);
    }
    // Multiplying past the range ends at its edge, in 64 bits.
    auto big = Make(INT_MAX / 2 + 10, INT_MIN, INT_MAX, 4.0f, true);
    EXPECT_EQ(big.StepUp(), INT_MAX);
    auto neg = Make(-(INT_MAX / 2), INT_MIN, INT_MAX, 1e30f, true);
    EXPECT_EQ(neg.StepUp(), INT_MIN);
}
