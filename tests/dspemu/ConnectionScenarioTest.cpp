// Per-device connection scenarios of the emulator: refusing, serving late,
// answering chosen reads with errors and holding one object's answer back,
// and the command-line options that set them.

#include "EmuClient.h"
#include "dspemu/Emulator.h"
#include "dspemu/ScenarioOptions.h"
#include "foundation/ASPFrameParser.h"
#include "foundation/ASPPacket.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> Reads(std::initializer_list<std::pair<int, int>> keys)
{
    ASPFrameWriter w;
    for (auto [c, o] : keys)
        w.Add(ASP_CMD_READ | ASP_TYPE_INT, c, o, nullptr, 0);
    return w.Finish();
}

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

} // namespace

TEST(ConnectionScenario, OptionsSetTheScenarioAndRefuseBadValues)
{
    struct Case {
        const char* option;
        const char* value;
        int result;
    } cases[] = {
        {"--refuse", nullptr, 1},      {"--accept-delay", "250", 1}, {"--error-on", "9,8", 1},
        {"--error-on", "1,23", 1},     {"--hold", "9,8=1800", 1},    {"--silent", nullptr, 0},
        {"--accept-delay", "-5", -1},  {"--accept-delay", "x", -1},  {"--error-on", "9", -1},
        {"--error-on", "9,8,7", -1},   {"--hold", "9,8", -1},        {"--hold", "9,8=ms", -1},
        {"--error-on", "70000,1", -1}, {"--hold", nullptr, -1},
    };
    dspemu::ConnectionScenario s;
    for (const Case& c : cases) {
        std::string value = c.value ? c.value : "";
        std::string error;
        EXPECT_EQ(dspemu::ParseScenarioOption(c.option, c.value ? &value : nullptr, s, error), c.result)
            << c.option << " " << value;
        EXPECT_EQ(error.empty(), c.result >= 0) << c.option << " " << value;
    }
    EXPECT_TRUE(s.refuse);
    EXPECT_EQ(s.acceptDelayMs, 250);
    EXPECT_EQ(s.errorOn, (std::vector<std::pair<int, int>>{{9, 8}, {1, 23}}));
    EXPECT_EQ(s.holdCls, 9);
    EXPECT_EQ(s.holdObj, 8);
    EXPECT_EQ(s.holdMs, 1800);
}

TEST(ConnectionScenario, ARefusingDeviceHasNothingListeningUntilItResumes)
{
    dspemu::Emulator emu;
    dspemu::EmuDevice* d = emu.AddDevice("127.0.0.1", 0);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(emu.Start());
    d->SetScenario({true, 0, {}});
    EXPECT_FALSE(EmuClient(d->Port()).Connected());
    d->SetScenario({});
    EmuClient c(d->Port());
    ASSERT_TRUE(c.Connected());
    c.Send(Reads({{1, 5}}));
    EXPECT_EQ(c.ReadEntries(1, 5000).size(), 1u);
    EXPECT_EQ(d->AcceptedCount(), 1);
}

TEST(ConnectionScenario, ErrorsHoldsAndTheAcceptDelayShapeTheAnswers)
{
    dspemu::Emulator emu;
    dspemu::EmuDevice* d = emu.AddDevice("127.0.0.1", 0);
    ASSERT_NE(d, nullptr);
    dspemu::ConnectionScenario s;
    s.acceptDelayMs = 300;
    s.errorOn = {{1, 5}};
    s.holdCls = 1, s.holdObj = 12, s.holdMs = 400;
    d->SetScenario(s);
    ASSERT_TRUE(emu.Start());

    EmuClient c(d->Port());
    ASSERT_TRUE(c.Connected());
    const auto start = Clock::now();
    c.Send(Reads({{1, 3}, {1, 5}}));
    auto first = c.ReadEntries(2, 5000);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_GE(MsSince(start), 290) << "served only after the accept delay";
    EXPECT_EQ(first[0].head & 7, ASP_CMD_VALUE);
    EXPECT_EQ(first[1].head & 7, ASP_CMD_ERROR);
    EXPECT_EQ(first[1].Int(), dspemu::ERR_SCENARIO);

    const auto held = Clock::now();
    c.Send(Reads({{1, 12}}));
    c.Send(Reads({{1, 3}}));
    auto later = c.ReadEntries(2, 5000);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_GE(MsSince(held), 390);
    EXPECT_EQ(later[0].cls, 1);
    EXPECT_EQ(later[0].obj, 12) << "answers keep their order behind a held one";
}
