// Every way the program offers to find devices on the network, as a user
// takes it, against one emulated device of each family.
#include "ProgramFixture.h"

namespace program {
namespace {

using ScanTest = ProgramTest;

TEST_F(ScanTest, TheRangeScanAddsEveryDeviceItIdentifiesOverTheLinkItOpened)
{
    const std::vector<EmuSpec> specs = OneOfEachFamily();
    ASSERT_TRUE(StartDevices(specs));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        int real = 0;
        for (int id : w.GetDeviceIds())
            real += w.FindDevice(id)->IsRealDevice();
        EXPECT_EQ(real, int(specs.size()));
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const CDeviceHandler* h = DeviceAt(w, specs[i].address);
            ASSERT_NE(h, nullptr) << specs[i].address;
            EXPECT_EQ(h->GetInfo().Type, specs[i].type) << specs[i].address;
            // The handler took the scan's open link over: the device saw one
            // connection, and it is still the one in use.
            EXPECT_EQ(devices[i]->AcceptedCount(), 1) << specs[i].address;
            EXPECT_EQ(devices[i]->ConnectionCount(), 1) << specs[i].address;
        }
    });
}

} // namespace
} // namespace program
