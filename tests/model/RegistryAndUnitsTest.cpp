#include "model/IdRelationTable.h"
#include "model/LengthUnit.h"
#include "model/SettingsSource.h"
#include "model/ValueFormat.h"
#include "model/ValueRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace {

class MapSettings : public SettingsSource {
public:
    std::map<std::pair<std::string, std::string>, std::string> values;
    std::optional<std::string> ReadText(const std::string& section, const std::string& key) const override
    {
        auto it = values.find({section, key});
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
};

// Restores the process-wide unit after a test changed it.
struct UnitGuard {
    int saved = GetLengthUnit();
    ~UnitGuard() { GetLengthUnit() = saved; }
};

} // namespace

TEST(ValueRegistry, InsertReplacesPerClassAndObjectAndFindCopies)
{
    ValueRegistry r;
    EXPECT_TRUE(r.Find(0, 9, 220).empty());
    r.Insert(1234, 9, 220, {1, 2});
    r.Insert(1234, 9, 220, {3});
    r.Insert(1234, 9, 221, {4, 5, 6, 7, 8});
    EXPECT_EQ(r.Find(1234, 9, 220), std::vector<uint32_t>{3});
    EXPECT_EQ(r.Find(1234, 9, 221), (std::vector<uint32_t>{4, 5, 6, 7, 8}));
    EXPECT_TRUE(r.Find(1234, 9, 222).empty());
    EXPECT_TRUE(r.Find(99, 9, 220).empty());
    auto recs = r.GetRecords(1234);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].object, 220);
    EXPECT_EQ(recs[1].object, 221);
}

TEST(ValueRegistry, SharedNumbersAndCurrentSerialScope)
{
    ValueRegistry r;
    EXPECT_EQ(r.NextControlNumber(), 1);
    EXPECT_EQ(r.NextControlNumber(), 2);
    EXPECT_EQ(r.GetControlCounter(), 2);
    {
        CurrentSerialScope scope(r, 777);
        EXPECT_EQ(r.GetCurrentSerial(), 777u);
    }
    EXPECT_EQ(r.GetCurrentSerial(), 0u);
    int owner = 0;
    r.SetOwner(&owner);
    EXPECT_EQ(r.GetOwnerAs<int>(), &owner);
    // One registry for the process: what a transport thread files through it,
    // the GUI thread finds through it.
    constexpr uint32_t kSerial = 0x7E57AB1Eu;
    std::thread([] { ValueRegistry::Get().Insert(kSerial, 9, 221, {0x64636261u}); }).join();
    EXPECT_EQ(ValueRegistry::Get().Find(kSerial, 9, 221), std::vector<uint32_t>{0x64636261u});
    EXPECT_TRUE(r.Find(kSerial, 9, 221).empty()) << "a registry of its own is not the process's";
}

TEST(ValueRegistry, TransportThreadsInsertWhileTheGuiThreadReads)
{
    ValueRegistry r;
    constexpr int kThreads = 4, kPerThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&r, t] {
            for (int i = 0; i < kPerThread; ++i)
                r.Insert(static_cast<uint32_t>(t), 9, static_cast<uint16_t>(i % 50), {static_cast<uint32_t>(i)});
        });
    for (int i = 0; i < 500; ++i) {
        auto v = r.Find(static_cast<uint32_t>(i % kThreads), 9, static_cast<uint16_t>(i % 50));
        EXPECT_LE(v.size(), 1u);
    }
    for (auto& w : writers)
        w.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(r.GetRecords(static_cast<uint32_t>(t)).size(), 50u);
        EXPECT_EQ(r.Find(static_cast<uint32_t>(t), 9, 49), std::vector<uint32_t>{199});
    }
}

TEST(IdRelationTable, HoldsTheSixLengthObjects)
{
    const std::pair<int, int> yes[] = {{14, 100}, {14, 101}, {15, 12}, {15, 13}, {15, 30}, {15, 35}};
    for (auto [id, sid] : yes)
        EXPECT_TRUE(IdRelationTable::Contains(id, sid)) << id << "/" << sid;
    EXPECT_FALSE(IdRelationTable::Contains(15, 31));
    EXPECT_FALSE(IdRelationTable::Contains(16, 30));
    EXPECT_FALSE(IdRelationTable::Contains(14, 12));
}

TEST(LengthUnit, SettingTextChoosesTheUnit)
{
    UnitGuard guard;
    const std::pair<const char*, int> texts[] = {{"Meters", LU_METERS}, {"meters", LU_METERS}, {"MeTeRs", LU_METERS},
                                                 {"feet", LU_FEET},     {"FEET", LU_FEET},     {"yards", LU_FEET},
                                                 {"", LU_FEET}};
    for (auto [text, unit] : texts) {
        EXPECT_EQ(IsFeetUnit(text), unit) << text;
        MapSettings s;
        s.values[{"Units", "Length"}] = text;
        EXPECT_EQ(LoadLengthUnit(s), unit) << text;
        EXPECT_EQ(GetLengthUnit().load(), unit) << text;
    }
    GetLengthUnit() = LU_FEET;
    EXPECT_EQ(LoadLengthUnit(MapSettings{}), LU_METERS); // a missing value means "Meters"
}

TEST(LengthUnit, ConversionsAndSuffixes)
{
    EXPECT_DOUBLE_EQ(MetersToFeet(0.3048), 1.0);
    EXPECT_DOUBLE_EQ(FeetToMeters(10), 3.048);
    EXPECT_DOUBLE_EQ(FeetToMeters(MetersToFeet(12.5)), 12.5);
    EXPECT_EQ(LengthUnitSuffix(LU_METERS), "m");
    EXPECT_EQ(LengthUnitSuffix(LU_FEET), "ft");
    EXPECT_EQ(LengthUnitSuffix(2), "");
}

TEST(ValueFormat, ScaledTextsEscapesAndRounding)
{
    EXPECT_EQ(FormatTenths(-5), "-0.5");
    EXPECT_EQ(FormatThousandths(1), "0.001");
    EXPECT_EQ(FormatHundredths(2350), "23.50");
    EXPECT_EQ(FormatTenths(23), "2.3");
    std::string s = "x";
    EXPECT_EQ(FormatTenths(s, 15), "x1.5");
    EXPECT_EQ(FormatTenths(s, -5), "x1.5-0.5");

    const std::pair<int, std::string> escapes[] = {
        {65, "A"},     {9, "\\t"},     {7, "\\a"}, {13, "\\r"},  {0, "\\x00"},  {27, "\\x1b"},
        {-1, "\\xff"}, {-128, "\x80"}, {32, " "},  {'\\', "\\"}, {14, "\\x0e"}, {6, "\\x06"},
    };
    for (const auto& [c, text] : escapes)
        EXPECT_EQ(CharToCEscape(c), text) << c;

    const std::pair<double, double> rounds[] = {{2.5, 3},   {2.4, 2},  {-2.7, -2},
                                                {-2.5, -2}, {-0.4, 0}, {1e12, 2147483647}};
    for (auto [x, y] : rounds)
        EXPECT_EQ(RoundViaInt(x), y) << x;
}
