#include "dspemu/ObjectListSource.h"
#include "EmuClient.h"
#include "TestDir.h"
#include "dspemu/Emulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace dspemu;

TEST(ObjectListSource, ADeviceLoadedFromTheInstalledListAnswersWithItsValues)
{
    std::vector<ObjectDef> defs;
    std::string name, error;
    ASSERT_TRUE(LoadObjectListFile(std::string(VELTANO_DATA_DIR) + "/Veltano_NoDante.xml", 99, defs, name, error))
        << error;
    EXPECT_EQ(name, "Drevo-8D");
    EXPECT_GT(defs.size(), 100u);
    for (const ObjectDef& d : defs)
        EXPECT_LT(d.cls, 60000) << "internal objects never live in a device";

    Emulator emu;
    EmuDevice* dev = emu.AddDevice();
    ASSERT_NE(dev, nullptr);
    dev->Objects().Clear();
    dev->Objects().Load(defs);
    ASSERT_TRUE(emu.Start());
    EmuClient c(dev->Port());
    ASPFrameWriter w;
    w.Add(ASP_HEAD_READ, 1, 3);
    c.Send(w.Finish());
    auto got = c.ReadEntries(1, 5000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].head, ASP_CMD_VALUE | ASP_TYPE_INT);
    EXPECT_EQ(got[0].Int(), 99001);
}

TEST(ObjectListSource, MissingFilesBrokenFilesAndUnknownTypesAreRefused)
{
    const std::string dir = FreshTestDir("dspemu").string();
    std::ofstream(dir + "/broken.xml") << "<root><objectlist><body><object";
    struct Case {
        std::string path;
        int type;
    } cases[] = {
        {dir + "/absent.xml", -1},
        {dir + "/broken.xml", -1},
        {std::string(VELTANO_DATA_DIR) + "/Veltano_NoDante.xml", 4242},
    };
    for (const Case& k : cases) {
        std::vector<ObjectDef> defs;
        std::string name, error;
        EXPECT_FALSE(LoadObjectListFile(k.path, k.type, defs, name, error)) << k.path;
        EXPECT_FALSE(error.empty());
    }
}
