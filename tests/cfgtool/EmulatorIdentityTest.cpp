// The session against the project's device emulator: an independent parser on
// the other end checks the identity reads and the personalisation writes. The
// emulated device is given the module identity objects the tool works with.
#include "cfgtool/ConBase.h"
#include "cfgtool/ModuleSession.h"
#include "dspemu/Emulator.h"
#include "dspemu/ModuleIdentity.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"

#include <gtest/gtest.h>

TEST(EmulatorIdentity, ReadsAndPersonalisesAnEmulatedModule)
{
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    ASSERT_NE(dev, nullptr) << emu.Error();
    auto& o = dev->Objects();
    dspemu::AddModuleIdentity(*dev);
    EXPECT_EQ(o.GetInts(1, 6), (std::vector<std::int32_t>{-1}));
    ASSERT_TRUE(emu.Start());

    TestGuiPump pump;
    ConBase base{ConBase::Options{true, false}};
    ModuleSession session(base);
    // On the GUI thread the connect runs on its own thread.
    ASSERT_EQ(session.OnConnect("127.0.0.1", dev->Port()), ModuleSession::CONNECT_PENDING);
    ASSERT_TRUE(WaitUntil([&] { return session.LinkOpen(); }));
    ASSERT_TRUE(WaitUntil([&] { return session.Has(ModuleSession::F_DATE) && !session.Name(3).empty(); }));
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(SerialText(session.Serial()), "00100234");
    EXPECT_EQ(DateText(session.DateWord()), "1.2.2024");
    EXPECT_EQ(session.Name(0), "EMU MODULE");

    ASSERT_TRUE(session.OnInitDsp(ModeFields{}));
    pump.AdvanceTime(ModuleSession::kModePauseMs);
    ASSERT_TRUE(session.OnInitSerial(ComputeDspSerial(0, 42)));
    pump.AdvanceTime(ModuleSession::kSerialPauseMs);
    ASSERT_TRUE(session.OnSetOem(20));
    pump.AdvanceTime(ModuleSession::kOemPauseMs);
    ASSERT_TRUE(session.OnSetOemDeviceName("Front Fill"));
    ASSERT_TRUE(dev->Record().WaitFor(
        [](const std::vector<dspemu::RecordedEntry>& e) {
            int writes = 0;
            for (auto& x : e)
                writes += x.Command() == 1;
            return writes == 5;
        },
        TestWaitInt(5000)));
    std::vector<std::pair<int, int>> pairs;
    for (auto& e : dev->Record().Snapshot())
        if (e.Command() == 1)
            pairs.push_back({e.head, e.cls * 100 + e.obj});
    EXPECT_EQ(pairs,
              (std::vector<std::pair<int, int>>{{0x99, 203}, {0x99, 202}, {0x99, 201}, {0x89, 907}, {0x99, 512}}));
    EXPECT_EQ(o.GetInts(2, 3), (std::vector<std::int32_t>{-1, static_cast<std::int32_t>(0xFFFF3FF6)}));
    EXPECT_EQ(o.GetInts(2, 2), (std::vector<std::int32_t>{-1, 58300042}));
    EXPECT_EQ(o.GetInts(2, 1), (std::vector<std::int32_t>{20}));
    // The module now reports the identity it was given.
    EXPECT_EQ(o.GetInts(1, 3), (std::vector<std::int32_t>{58300042}));
    EXPECT_EQ(o.GetInts(1, 5), (std::vector<std::int32_t>{20}));
    EXPECT_EQ(o.GetInts(1, 6), (std::vector<std::int32_t>{static_cast<std::int32_t>(0xFFFF3FF6)}));
    const auto name = o.Get(9, 7);
    ASSERT_TRUE(name);
    EXPECT_EQ(std::string(name->bytes.begin(), name->bytes.end()), std::string("Front Fill\0\0\0\0\0\0", 16));
    emu.Stop();
}

TEST(EmulatorIdentity, AModuleThatReportsAModeWordIsNotInitialisedAgain)
{
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    ASSERT_NE(dev, nullptr) << emu.Error();
    dspemu::ModuleIdentityValues values;
    values.mode = 0x00031122;
    dspemu::AddModuleIdentity(*dev, values);
    ASSERT_TRUE(emu.Start());

    TestGuiPump pump;
    ConBase base{ConBase::Options{true, false}};
    ModuleSession session(base);
    std::vector<std::string> status;
    session.WhenStatus = [&](const std::string& text, int) { status.push_back(text); };
    // On the GUI thread the connect runs on its own thread.
    ASSERT_EQ(session.OnConnect("127.0.0.1", dev->Port()), ModuleSession::CONNECT_PENDING);
    ASSERT_TRUE(WaitUntil([&] { return session.LinkOpen(); }));
    ASSERT_TRUE(WaitUntil([&] { return session.Has(ModuleSession::F_MODE) && session.Connected(); }));
    EXPECT_EQ(session.ModeWord(), 0x00031122);

    EXPECT_FALSE(session.OnInitDsp(ModeFields{}));
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), "Module already initialised");
    // A read of the identity after the refusal shows nothing was written.
    session.RequestDeviceInfo();
    ASSERT_TRUE(dev->Record().WaitFor(
        [](const std::vector<dspemu::RecordedEntry>& e) {
            int reads = 0;
            for (auto& x : e)
                reads += x.cls == 1 && x.obj == 6 && x.Command() == 0;
            return reads >= 2;
        },
        TestWaitInt(5000)));
    for (auto& e : dev->Record().Snapshot())
        EXPECT_NE(e.Command(), 1) << "write to (" << e.cls << "," << e.obj << ")";
    EXPECT_EQ(dev->Objects().GetInts(1, 6), (std::vector<std::int32_t>{0x00031122}));
    emu.Stop();
}
