// Which objects are a filter band's frequency, gain or Q follows from their
// function codes alone, so every family and the group objects get the same
// switch: the band's type sits before them, and what it becomes depends on
// the kind of filter (and, on a crossover, on which of its two slopes).
#include "model/BandSwitchOn.h"
#include "model/FuncCodeTable.h"
#include "model/ObjectKey.h"
#include "model/ObjectT.h"

#include <gtest/gtest.h>

namespace {

ObjectT<int> BandParameter(uint16_t id, uint16_t sid, const char* fn)
{
    ObjectT<int> o(id, sid);
    o.fn = static_cast<uint8_t>(FuncCodeTable::Get().FindName(fn) >> 16);
    return o;
}

struct SwitchCase {
    uint16_t id, sid;
    const char* fn;
    int typeSid; // -1: no band parameter
    int onType;
};

TEST(BandSwitchOnTest, ABandParameterNamesItsBandsTypeAndWhatItBecomes)
{
    const SwitchCase cases[] = {
        {80, 12, "iirgain", 10, 1},    // equaliser band 1: a peaking band
        {81, 27, "iirquali", 24, 1},   // band 4's Q
        {62010, 31, "iirfreq", 30, 1}, // a group's band
        {60, 11, "xovfreq", 10, 20},   // the high-pass slope: Linkwitz-Riley 24 dB high pass
        {60, 15, "xovfreq", 14, 19},   // the low-pass slope: its low-pass twin
        {40, 16, "firgain", 14, 1},    // FIR band 2
        {80, 10, "iirmode", -1, 0},    // the type itself
        {26, 10, "gain", -1, 0},       // an output's gain
        {28, 10, "limthres", -1, 0},   // a limiter's threshold
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "," + std::to_string(c.sid));
        const auto s = BandSwitchOf(BandParameter(c.id, c.sid, c.fn));
        if (c.typeSid < 0) {
            EXPECT_FALSE(s.has_value());
            continue;
        }
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->typeKey, ObjectKey::Make(c.id, static_cast<uint16_t>(c.typeSid)));
        EXPECT_EQ(s->onType, c.onType);
    }
}

} // namespace
