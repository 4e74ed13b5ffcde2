#include "dspemu/DeviceTypeSource.h"
#include "EmuClient.h"
#include "TestWait.h"
#include "dspemu/Emulator.h"
#include "dspemu/ObjectListSource.h"
#include "model/DeviceObjectMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using namespace dspemu;

namespace {

bool HasLive(const DeviceTypeData& d, int cls, int obj)
{
    return std::any_of(d.live.begin(), d.live.end(), [&](const LiveObject& o) { return o.cls == cls && o.obj == obj; });
}

bool HasObject(const DeviceTypeData& d, int cls, int obj)
{
    return std::any_of(d.objects.begin(), d.objects.end(),
                       [&](const ObjectDef& o) { return o.cls == cls && o.obj == obj; });
}

DeviceTypeData Load(int type)
{
    DeviceTypeData d;
    std::string error;
    EXPECT_TRUE(LoadDeviceType(VELTANO_DATA_DIR, type, d, error)) << error;
    return d;
}

} // namespace

TEST(DeviceTypeSource, EveryFamilyLoadsWithItsModelAndPolledObjects)
{
    struct Case {
        int type;
        const char* model;
        int outputs; // output meters (8, 12 ..)
    } cases[] = {
        {112, "Vorn24", 4},    {114, "Vorn24-SP", 4}, {118, "Vorn24-HP", 4}, {126, "Vorn24-LT", 4},
        {120, "Vorn44-SP", 4}, {121, "Vorn44-HP", 4}, {99, "Drevo-8D", 8},   {106, "Drevo-4D", 8},
    };
    // One parse of the file for all families keeps the test quick.
    DeviceObjectMap map;
    std::string error;
    ASSERT_TRUE(ReadObjectListFile(std::string(VELTANO_DATA_DIR) + "/" + kObjectListFileName, map, error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ObjectList* list = map.Find(std::uint32_t(c.type));
        ASSERT_NE(list, nullptr);
        DeviceTypeData d = DeviceTypeFromList(*list);
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.name, c.model);
        for (const ObjectDef& o : d.objects)
            ASSERT_LT(o.cls, 60000) << "internal objects never live in a device";
        // What the families poll: temperature, supply and heat-sink values, meters.
        for (int obj : {4, 80, 81, 82, 83, 84, 85, 86, 87, 88})
            EXPECT_TRUE(HasLive(d, 6, obj)) << "(6," << obj << ")";
        for (int o = 0; o < c.outputs; o++)
            EXPECT_TRUE(HasLive(d, 8, 12 + o));
        // A status word is polled but is no measured value, and what the
        // program writes never changes by itself.
        EXPECT_TRUE(HasObject(d, 6, 90));
        EXPECT_FALSE(HasLive(d, 6, 90));
        EXPECT_FALSE(HasLive(d, 9, 8));
    }
    ASSERT_NE(map.Find(125), nullptr);
    DeviceTypeData column = DeviceTypeFromList(*map.Find(125));
    EXPECT_EQ(column.name, "Trux8.0");
    EXPECT_FALSE(column.live.empty());
}

TEST(DeviceTypeSource, TextsAnswerAsFourIntsAndLiveValuesMoveWithinTheirLimits)
{
    DeviceTypeData d = Load(120);
    Emulator emu;
    EmuDevice* dev = emu.AddDevice();
    ASSERT_NE(dev, nullptr);
    dev->Objects().Clear();
    dev->Objects().Load(d.objects);
    ASSERT_TRUE(emu.Start());

    EmuClient c(dev->Port());
    ASSERT_TRUE(c.Connected());
    ASPFrameWriter w;
    w.Add(ASP_HEAD_READ, 9, 7);
    w.Add(ASP_HEAD_READ, 34, 10);
    c.Send(w.Finish());
    auto got = c.ReadEntries(2, 5000);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].head, ASP_CMD_VALUE | ASP_TYPE_INT);
    ASSERT_EQ(got[0].payload.size(), 16u);
    EXPECT_STREQ(reinterpret_cast<const char*>(got[0].payload.data()), "Vorn44-SP");
    EXPECT_EQ(dev->Objects().GetText(9, 7), "Vorn44-SP") << "the text ends at its first zero";
    EXPECT_EQ(dev->Objects().GetText(9, 9999), "") << "an object the device does not have";
    EXPECT_EQ(got[1].head, ASP_CMD_VALUE | ASP_TYPE_INT) << "a 4-byte output sum travels as one int";
    EXPECT_EQ(got[1].payload.size(), 4u);

    // Every element of every live object changes in one step and stays
    // within the object's limits, floats included.
    ASSERT_TRUE(
        std::any_of(d.live.begin(), d.live.end(), [](const LiveObject& o) { return o.type == ASP_TYPE_FLOAT; }));
    LiveValues live(d.live, 7);
    for (int step = 0; step < 50; step++) {
        std::vector<std::vector<std::uint8_t>> before;
        for (const LiveObject& o : d.live)
            before.push_back(dev->Objects().Get(o.cls, o.obj)->bytes);
        live.Step(dev->Objects());
        for (std::size_t i = 0; i < d.live.size(); i++) {
            const LiveObject& o = d.live[i];
            SCOPED_TRACE(std::to_string(o.cls) + "," + std::to_string(o.obj));
            if (o.type == ASP_TYPE_FLOAT) {
                std::vector<float> now = dev->Objects().GetFloats(o.cls, o.obj);
                std::vector<float> was(before[i].size() / 4);
                std::memcpy(was.data(), before[i].data(), before[i].size());
                for (std::size_t k = 0; k < now.size(); k++) {
                    ASSERT_NE(now[k], was[k]);
                    ASSERT_GE(now[k], float(o.min));
                    ASSERT_LE(now[k], float(o.max));
                }
            } else {
                ASSERT_NE(dev->Objects().Get(o.cls, o.obj)->bytes, before[i]);
                for (std::int32_t v : dev->Objects().GetInts(o.cls, o.obj)) {
                    ASSERT_GE(v, o.min);
                    ASSERT_LE(v, o.max);
                }
            }
        }
    }

    // A poll reads what the device measures now.
    const std::vector<std::int32_t> temperature = dev->Objects().GetInts(6, 4);
    ASPFrameWriter r;
    r.Add(ASP_HEAD_READ, 6, 4);
    c.Send(r.Finish());
    got = c.ReadEntries(1, 5000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Int(), temperature.at(0));
}

TEST(DeviceTypeSource, TheTickerMovesEveryDevicesValuesOnItsOwn)
{
    DeviceTypeData d = Load(112);
    ObjectStore a, b;
    a.Load(d.objects);
    b.Load(d.objects);
    const auto startA = a.GetInts(8, 12), startB = b.GetInts(8, 12);
    LiveValueTicker ticker;
    ticker.Add(a, d.live, 1);
    ticker.Add(b, d.live, 2);
    ticker.Start(5);
    // Bounded wait for the first periods; the check is that values move, not when.
    WaitUntil([&] { return a.GetInts(8, 12) != startA && b.GetInts(8, 12) != startB; });
    ticker.Stop();
    EXPECT_NE(a.GetInts(8, 12), startA);
    EXPECT_NE(b.GetInts(8, 12), startB);
    // Stopped means still.
    const auto stopped = a.GetInts(8, 12);
    LetTimePass(30);
    EXPECT_EQ(a.GetInts(8, 12), stopped);
}

TEST(DeviceTypeSource, MissingFoldersUnknownAndMissingTypesAreRefused)
{
    struct Case {
        std::string dir;
        int type;
    } cases[] = {
        {std::string(VELTANO_TEST_TMP) + "/no-such-folder", 112},
        {VELTANO_DATA_DIR, 4242},
        {VELTANO_DATA_DIR, -1},
    };
    for (const Case& c : cases) {
        DeviceTypeData d;
        std::string error;
        EXPECT_FALSE(LoadDeviceType(c.dir, c.type, d, error)) << c.dir << " " << c.type;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(d.objects.empty());
    }
}
