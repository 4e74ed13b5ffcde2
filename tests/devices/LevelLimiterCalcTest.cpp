#include "devices/LevelLimiterCalc.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>
#include <vector>

namespace {

using Key = std::pair<int, int>;

// A device's int objects in a map; every store and send is recorded.
class MapValues : public LevelValueAccess {
public:
    struct Store {
        int cls, obj, value, flags;
    };

    bool real = true;
    std::map<Key, int> values;
    std::vector<Store> stores;
    std::vector<Store> sends;

    bool IsRealDevice() const override { return real; }
    int GetObjectValueI32(int cls, int obj, int& out) const override
    {
        auto it = values.find({cls, obj});
        if (it == values.end())
            return -1;
        out = it->second;
        return 0;
    }
    bool HasObject(int cls, int obj) const override { return values.count({cls, obj}) != 0; }
    int SetLocalValueI32(uint32_t key, int value, int flags, bool skipSelf) override
    {
        EXPECT_FALSE(skipSelf) << "derived values must reach the handler itself";
        const int cls = ObjectKey::Id(key), obj = ObjectKey::Sid(key);
        stores.push_back({cls, obj, value, flags});
        if (HasObject(cls, obj))
            values[{cls, obj}] = value;
        return 0;
    }
    int SendWriteI32(int cls, int obj, int value) override
    {
        sends.push_back({cls, obj, value, 0});
        return 0;
    }

    std::vector<Key> StoredKeys() const
    {
        std::vector<Key> k;
        for (const Store& s : stores)
            k.push_back({s.cls, s.obj});
        return k;
    }
    const Store* Last(int cls, int obj) const
    {
        for (auto it = stores.rbegin(); it != stores.rend(); ++it)
            if (it->cls == cls && it->obj == obj)
                return &*it;
        return nullptr;
    }
};

int StoredValue(const MapValues& v, int cls, int obj)
{
    const MapValues::Store* s = v.Last(cls, obj);
    EXPECT_NE(s, nullptr) << "(" << cls << ", " << obj << ") not stored";
    return s ? s->value : INT_MIN;
}

} // namespace

TEST(LevelLimiterCalc, AmplifierTypeTable)
{
    struct Case {
        int code, gain, voltage;
    };
    const Case known[] = {{10, 260, 850}, {11, 320, 1080}, {12, 320, 1500}, {13, 260, 1200}, {14, 260, 780},
                          {15, 260, 700}, {21, 260, 700},  {22, 260, 70},   {23, 260, 700},  {28, 260, 700},
                          {29, 282, 850}, {33, 282, 850},  {34, 260, 800},  {35, 260, 700}};
    for (const Case& c : known) {
        MapValues v;
        LevelLimiterCalc calc(v);
        calc.ApplyAmpType(2, c.code);
        ASSERT_EQ(v.stores.size(), 2u) << "code " << c.code;
        // Channel 2 owns 40..49: gain in 44, voltage in 45; model first, then the device.
        EXPECT_EQ(v.stores[0].obj, 44);
        EXPECT_EQ(v.stores[0].value, c.gain) << "code " << c.code;
        EXPECT_EQ(v.stores[0].flags, DF_STORE_ONLY);
        EXPECT_EQ(v.stores[1].obj, 45);
        EXPECT_EQ(v.stores[1].value, c.voltage) << "code " << c.code;
        ASSERT_EQ(v.sends.size(), 2u);
        EXPECT_EQ(v.sends[0].obj, 44);
        EXPECT_EQ(v.sends[1].value, c.voltage);
    }
    for (int code : {9, 16, 18, 20, 36, -1}) {
        MapValues v;
        LevelLimiterCalc(v).ApplyAmpType(0, code);
        EXPECT_TRUE(v.stores.empty() && v.sends.empty()) << "code " << code;
    }
}

TEST(LevelLimiterCalc, LevelDifferencesAndSums)
{
    MapValues v;
    v.values = {{{8, 1}, 100}, {{8, 4}, 30}, {{8, 2}, 0},
                // channel 1: level 120, attenuation 15, gain 260, switch on
                {{8, 30}, 120}, {{8, 31}, 15}, {{8, 34}, 260}, {{8, 38}, 1}, {{8, 32}, 0}, {{8, 37}, 0}};
    LevelLimiterCalc calc(v);
    calc.UpdateDeviceLevelDiff();
    calc.UpdateChannelLevelDiff(1);
    calc.UpdateChannelLevelSum(1);
    EXPECT_EQ(StoredValue(v, 8, 2), 70);
    EXPECT_EQ(StoredValue(v, 8, 32), 105);
    EXPECT_EQ(StoredValue(v, 8, 37), 260 - 30 + 15 + 60);
    for (const auto& s : v.stores)
        EXPECT_EQ(s.flags, DF_LOCAL);
}

TEST(LevelLimiterCalc, LevelObjectsDependOnRealOrVirtualDevice)
{
    struct Case {
        bool real;
        int obj;
        int flags;
        std::vector<Key> expected;
    };
    const std::vector<Case> cases = {
        {true, 4, 0, {{8, 2}}},
        {false, 4, 0, {{8, 2}, {8, 27}, {8, 37}}},
        {true, 31, 0, {{61034, 29}, {61034, 109}, {8, 32}}},
        {false, 31, 0, {{61034, 29}, {61034, 109}, {8, 32}, {8, 37}}},
        {false, 34, 0, {{8, 37}}},
        {true, 34, 0, {}},
        {true, 3, 0, {}},
        // amplifier type entered by the user, and the same value received
        {true, 39, 0, {{8, 34}, {8, 35}}},
        {true, 39, DF_RECEIVED, {}},
    };
    for (const Case& c : cases) {
        MapValues v;
        v.real = c.real;
        LevelLimiterCalc(v).UpdateLevelObjects(8, c.obj, 10, c.flags, 2);
        EXPECT_EQ(v.StoredKeys(), c.expected) << (c.real ? "real " : "virtual ") << c.obj;
    }
    MapValues other;
    LevelLimiterCalc(other).UpdateLevelObjects(9, 4, 0, 0, 2);
    EXPECT_TRUE(other.stores.empty());
}

TEST(LevelLimiterCalc, VirtualAmplifierLimitIsGuardedAgainstZeroVoltage)
{
    // Defaults: 80 V, gain 26 dB: 200 log10(80 x 1.29032 x 0.707) = 372 -> limit 372 - 260 = 112.
    MapValues v;
    v.real = false;
    v.values[{8, 20}] = 500;
    LevelLimiterCalc(v).UpdateLevelObjects(8, 26, 0, 0, 1);
    EXPECT_EQ(StoredValue(v, 8, 21), 112);
    EXPECT_EQ(v.Last(8, 21)->flags, DF_DERIVED);

    // A level below the limit stays.
    MapValues low;
    low.real = false;
    low.values[{8, 20}] = 50;
    LevelLimiterCalc(low).UpdateLevelObjects(8, 26, 0, 0, 1);
    EXPECT_EQ(StoredValue(low, 8, 21), 50);

    // Zero voltage: the floor level, not the logarithm of 0.
    MapValues zero;
    zero.real = false;
    zero.values = {{{8, 25}, 0}, {{8, 24}, 0}, {{8, 20}, 0}};
    LevelLimiterCalc(zero).UpdateLevelObjects(8, 26, 0, 0, 1);
    EXPECT_EQ(StoredValue(zero, 8, 21), LevelLimiterCalc::FLOOR_LEVEL);
}

TEST(LevelLimiterCalc, OutputAndInputParamsAreInverse)
{
    MapValues v;
    v.values = {{{8, 24}, 260}, {{8, 21}, 35}, {{8, 28}, 1}, {{8, 44}, 282}, {{8, 41}, -12}};
    LevelLimiterCalc calc(v);
    for (int c : {0, 2, 5}) // 5: no level objects at all
        for (bool half : {false, true})
            for (int level : {-400, 0, 123, 250})
                EXPECT_EQ(calc.GetInputParams(calc.GetOutputParams(level, c, half), c, half), level)
                    << c << " " << half << " " << level;
    EXPECT_EQ(calc.GetOutputParams(100, 0, true), 100 - 30 - (260 + 60) - 35);
    EXPECT_EQ(calc.GetOutputParams(100, 5, false), 100);
}

TEST(LevelLimiterCalc, LevelEnteredInLimiterViewSetsOnlyItsViewObjects)
{
    MapValues v;
    LevelLimiterCalc(v).UpdateLimiterObjects(61034, 11, 0, 0, false);
    EXPECT_EQ(v.StoredKeys(), (std::vector<Key>{{61034, 19}, {61034, 12}, {61034, 13}, {61034, 10}}));
    EXPECT_EQ(StoredValue(v, 61034, 19), 0);
    EXPECT_EQ(v.Last(61034, 19)->flags, DF_DERIVED);
    EXPECT_EQ(StoredValue(v, 61034, 12), 7);  // 0.775 V
    EXPECT_EQ(StoredValue(v, 61034, 13), 0);  // 0.075 W into 8 ohm
    EXPECT_EQ(StoredValue(v, 61034, 10), 0);
}

TEST(LevelLimiterCalc, LimiterViewConversions)
{
    // Channel 1 into 4 ohm, both limiter kinds present.
    auto device = [] {
        MapValues v;
        v.values = {{{25, 20}, 40}, {{28, 20}, 0}, {{28, 29}, 0}, {{29, 20}, 0}, {{29, 29}, 0}};
        return v;
    };
    {
        // 20 dBu: 7.75 V, 15 W into 4 ohm.
        MapValues v = device();
        LevelLimiterCalc(v).UpdateLimiterObjects(61034, 21, 200, 0, false);
        EXPECT_EQ(StoredValue(v, 61034, 22), 77);
        EXPECT_EQ(StoredValue(v, 61034, 23), 150);
        EXPECT_EQ(StoredValue(v, 28, 20), 200);
        EXPECT_EQ(StoredValue(v, 29, 20), 200);
    }
    {
        // Voltage 10 V: 22.2 dBu, 25 W into 4 ohm.
        MapValues v = device();
        LevelLimiterCalc(v).UpdateLimiterObjects(61034, 22, 100, 0, false);
        EXPECT_EQ(StoredValue(v, 61034, 23), 250);
        EXPECT_EQ(StoredValue(v, 61034, 21), 222);
        EXPECT_EQ(StoredValue(v, 28, 29), 222);
        EXPECT_EQ(v.Last(28, 29)->flags, DF_DERIVED);
        EXPECT_EQ(StoredValue(v, 29, 20), 222);
    }
    {
        // Power 15 W into 4 ohm: 7.7 V.
        MapValues v = device();
        LevelLimiterCalc(v).UpdateLimiterObjects(61034, 23, 150, 0, false);
        EXPECT_EQ(StoredValue(v, 61034, 22), 77);
        EXPECT_EQ(StoredValue(v, 61034, 21), LevelLimiterCalc::VoltageToLevel(77));
    }
    {
        // Device value back to the level (second set, half: 3 dB more).
        MapValues v = device();
        LevelLimiterCalc(v).UpdateLimiterObjects(61034, 90, 170, 0, true);
        EXPECT_EQ(StoredValue(v, 61034, 91), 200);
        EXPECT_EQ(StoredValue(v, 61034, 92), 77);
        EXPECT_EQ(StoredValue(v, 61034, 93), 75); // into the default 8 ohm of device channel 0
    }
    {
        // Derived changes of the view are ignored, except the re-read (x9).
        MapValues v = device();
        LevelLimiterCalc(v).UpdateLimiterObjects(61034, 21, 200, DF_DERIVED, false);
        EXPECT_TRUE(v.stores.empty());
        v.values[{28, 29}] = 100;
        v.values[{29, 29}] = 50;
        LevelLimiterCalc(v).UpdateLimiterObjects(61034, 29, 0, DF_DERIVED, false);
        EXPECT_EQ(StoredValue(v, 28, 20), 100);
        EXPECT_EQ(StoredValue(v, 29, 20), 50);
        EXPECT_EQ(StoredValue(v, 61034, 20), 50);
    }
}

TEST(LevelLimiterCalc, LimiterThresholdObjects)
{
    MapValues v;
    v.values = {{{28, 10}, 0}, {{28, 19}, 0}};
    LevelLimiterCalc calc(v);
    calc.UpdateLimiterObjects(28, 19, 100, 0, false);
    EXPECT_EQ(StoredValue(v, 61034, 11), 100);
    EXPECT_EQ(StoredValue(v, 28, 10), 100);
    EXPECT_EQ(StoredValue(v, 61034, 12), 24); // 10 dBu: 2.45 V

    // A device value typed by the user updates the level object; a received one does not.
    v.stores.clear();
    calc.UpdateLimiterObjects(28, 10, 40, 0, false);
    EXPECT_EQ(StoredValue(v, 28, 19), 40);
    v.stores.clear();
    calc.UpdateLimiterObjects(28, 10, 40, DF_STORE_ONLY, false);
    EXPECT_EQ(v.Last(28, 19), nullptr);
    EXPECT_EQ(StoredValue(v, 61034, 11), 40);
    v.stores.clear();
    calc.UpdateLimiterObjects(29, 19, 100, DF_DERIVED, false);
    EXPECT_TRUE(v.stores.empty());
}

TEST(LevelLimiterCalc, ImpedanceChangeGuardsSmallAndZeroImpedance)
{
    struct Case {
        int z, power, power2;
    };
    // U = 100 (10 V) on the first set, U2 = 50 on the second.
    for (const Case& c : std::vector<Case>{{80, 125, 31}, {10, 1000, 250}, {9, 0, 0}, {0, 0, 0}, {-40, 0, 0}}) {
        MapValues v;
        v.values = {{{61034, 22}, 100}, {{61034, 102}, 50}};
        LevelLimiterCalc(v).UpdateLimiterObjects(25, 20, c.z, 0, false);
        EXPECT_EQ(StoredValue(v, 61034, 23), c.power) << c.z;
        EXPECT_EQ(StoredValue(v, 61034, 103), c.power2) << c.z;
    }
    // Without voltage objects: U = 1 V, U2 = U.
    MapValues v;
    LevelLimiterCalc(v).UpdateLimiterObjects(25, 10, 80, 0, false);
    EXPECT_EQ(StoredValue(v, 61034, 13), 1);
    EXPECT_EQ(StoredValue(v, 61034, 93), 1);
}

TEST(LevelLimiterCalc, PowerAndVoltageGuards)
{
    // Zero impedance: zero power instead of a division by zero.
    MapValues v;
    v.values[{25, 10}] = 0;
    LevelLimiterCalc calc(v);
    calc.CalcLimiterPower(200, 0);
    EXPECT_EQ(StoredValue(v, 61034, 12), 77);
    EXPECT_EQ(StoredValue(v, 61034, 13), 0);
    calc.UpdateLimiterObjects(61034, 12, 100, 0, false);
    EXPECT_EQ(StoredValue(v, 61034, 13), 0);
    // Non-positive voltage or power: the floor level.
    for (int u : {0, -5}) {
        MapValues w;
        LevelLimiterCalc(w).UpdateLimiterObjects(61034, 12, u, 0, false);
        EXPECT_EQ(StoredValue(w, 61034, 11), LevelLimiterCalc::FLOOR_LEVEL) << u;
        MapValues p;
        LevelLimiterCalc(p).UpdateLimiterObjects(61034, 13, u, 0, false);
        EXPECT_EQ(StoredValue(p, 61034, 12), 0) << u;
        EXPECT_EQ(StoredValue(p, 61034, 11), LevelLimiterCalc::FLOOR_LEVEL) << u;
    }
    // Huge levels saturate instead of overflowing.
    MapValues big;
    LevelLimiterCalc(big).CalcLimiterPower(5000, 0);
    EXPECT_EQ(StoredValue(big, 61034, 12), INT_MAX);
    EXPECT_EQ(StoredValue(big, 61034, 13), INT_MAX);
    EXPECT_EQ(LevelLimiterCalc::Trunc(-1e300), INT_MIN);
    EXPECT_EQ(LevelLimiterCalc::Trunc(-2.7), -2);
}
