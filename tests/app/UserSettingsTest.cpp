#include "app/core/UserSettings.h"
#include "app/Orvilla3.h"
#include "foundation/AtomicFile.h"
#include "foundation/FramedStream.h"
#include "foundation/Log.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

UserSettings Changed()
{
    UserSettings u;
    u.fileSelFolders = {"/home/a/systems", "/home/a/presets"};
    u.fileSelHistory = {"/home/a/systems/show.dsy"};
    u.autoUpdate = OptionValue::On;
    u.systemEditable = OptionValue::Off;
    u.systemSlots = {"/s/one.dsy", "", "/s/three.dsy"}; // fewer than eight, kept as read
    u.defaultDeviceName = "STAGE";
    u.hideToolbar = OptionValue::On;
    u.scanFirstAddress = "127.0.0.2";
    u.scanLastAddress = "127.0.0.9";
    u.changeIpAddress = "10.0.0.7";
    u.userCanEditSpeakerLibrary = true;
    u.userCanEditPresetLibrary = false;
    u.mergeSpecialParameters = true;
    u.informUpdateRequired = false;
    u.informDevicesSameName = true;
    u.debugLevel = 7;
    u.liteMode = true;
    return u;
}

std::string Bytes(UserSettings u)
{
    return StoreFramed([&](FramedStream& s) { u.Serialize(s); });
}

} // namespace

TEST(UserSettings, TheDefaultFileHoldsTheFieldsInTheirOrder)
{
    using namespace std::string_literals;
    // clang-format off
    const std::string body = "\0\0"s                     // file dialogs: no folders, no history
                             "\0\0"s                     // AUTOUPDATE, SYSTEMEDITABLE unset
                             "\0"s "\x06" "DEVICE"s      // no slots, default device name
                             "\0"s                       // HideToolbar unset
                             "\x0b" "192.168.1.0"        // scan range
                             "\x0c" "192.168.1.50"
                             "\0"s                       // runInWorker
                             "\x0d" "192.168.10.20"      // changeIpAddress
                             "\0\x01\0\x01\0"s           // speaker, preset, merge, inform update, inform name
                             "\x04\0\0\0"s               // debugLevel
                             "\0"s;                      // liteMode
    // clang-format on
    const std::string bytes = Bytes(UserSettings{});
    ASSERT_EQ(bytes.size(), 4 + body.size() + 8);
    EXPECT_EQ(bytes.substr(0, 4), "data");
    EXPECT_EQ(bytes.substr(4, body.size()), body);
    EXPECT_EQ(bytes.substr(4 + body.size(), 4), "end\0"s);
}

TEST(UserSettings, EveryFieldSurvivesTheRoundTrip)
{
    const auto dir = FreshTestDir("settings_roundtrip");
    const UserSettings written = Changed();
    std::string error;
    ASSERT_TRUE(written.StoreSettings(dir / "config.bin", &error)) << error;
    UserSettings read;
    ASSERT_TRUE(read.LoadSettings(dir / "config.bin"));
    EXPECT_EQ(read, written);
    EXPECT_EQ(read.systemSlots.size(), 3u);
}

TEST(UserSettings, BrokenFilesLeaveTheDefaults)
{
    const auto dir = FreshTestDir("settings_broken");
    const std::string good = Bytes(Changed());
    std::string wrongMagic = good, wrongEnd = good, wrongCount = good;
    wrongMagic[1] = 'X';
    wrongEnd[good.size() - 7] = 'X';
    wrongCount[good.size() - 4] ^= 0x10;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"missing", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"wrong magic", wrongMagic},
        {"wrong end magic", wrongEnd},
        {"wrong count", wrongCount},
        {"text", "defaultDeviceName=X\n"},
    };
    for (const auto& c : cases) {
        fs::remove(dir / "config.bin");
        if (!c.bytes.empty()) {
            ASSERT_TRUE(SaveFileAtomic(dir / "config.bin", c.bytes));
        }
        UserSettings u;
        EXPECT_FALSE(u.LoadSettings(dir / "config.bin")) << c.what;
        EXPECT_EQ(u, UserSettings{}) << c.what;
    }
}

TEST(UserSettings, ReadingRepairsTheNameAndClearsTheWorkerFlag)
{
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {{" x", "DEVICE"}, {"", "DEVICE"}, {"  ", "DEVICE"}, {"x ", "x "}, {"DEV 1", "DEV 1"}};
    for (const auto& c : cases) {
        // Written by another tool: the raw name, and runInWorker as 1.
        FramedStream raw;
        std::vector<std::string> none;
        std::uint8_t unset = 0, one = 1;
        std::string name = c.name, first = "a", last = "b", ip = "c";
        bool f = false, t = true;
        std::int32_t level = 4;
        raw % none % none % unset % unset % none % name % unset % first % last % one % ip % f % t % f % t % f % level %
            f;
        std::uint32_t magic = FramedStream::MagicBegin;
        FramedStream framed;
        framed % magic;
        std::string body = raw.Data();
        framed.Bytes(body.data(), body.size());
        magic = FramedStream::MagicEnd;
        framed % magic;
        std::uint32_t count = static_cast<std::uint32_t>(framed.GetPos());
        framed % count;
        UserSettings r;
        r.runInWorker = true;
        ASSERT_TRUE(LoadFramedInto(framed.Data(), r)) << c.name;
        EXPECT_EQ(r.defaultDeviceName, c.expected) << "'" << c.name << "'";
        EXPECT_FALSE(r.runInWorker);
    }
}

TEST(UserSettings, TheMainWindowReadsAtConstructionAndWritesOnlyAfterInitialisation)
{
    ProgramDirScope home("settings_main");
    ASSERT_TRUE(Changed().StoreSettings(home.dir / "config.bin", nullptr));
    const auto before = fs::last_write_time(home.dir / "config.bin");
    const int debugBefore = g_DebugLevel.load();
    RecordingPrompts prompts;
    {
        ProgramGuiThread gui;
        Orvilla3 w(prompts);
        EXPECT_EQ(w.Settings(), Changed());
        // The read debug level waits for the manufacturer settings.
        EXPECT_EQ(g_DebugLevel.load(), debugBefore);
    }
    EXPECT_EQ(fs::last_write_time(home.dir / "config.bin"), before); // not initialised: not written

    class Initialised : private ProgramGuiThread, public Orvilla3 {
    public:
        using Orvilla3::Orvilla3;
        void Finish() { initDone = true; }
    };
    {
        Initialised w(prompts);
        w.Finish();
        w.Settings().defaultDeviceName = "FOH";
        w.Settings().runInWorker = true;
    }
    UserSettings read;
    ASSERT_TRUE(read.LoadSettings(home.dir / "config.bin"));
    UserSettings expected = Changed();
    expected.defaultDeviceName = "FOH";
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST(UserSettings, AFailedWriteIsReportedWithThePathAndKeepsTheOldFile)
{
    ProgramDirScope home("settings_fail");
    // A folder where the file should be: the rename over it fails.
    fs::create_directories(home.dir / "config.bin" / "keep");
    RecordingPrompts prompts;
    CapturedLog log;
    {
        class Initialised : private ProgramGuiThread, public Orvilla3 {
        public:
            using Orvilla3::Orvilla3;
            void Finish() { initDone = true; }
        } w(prompts);
        w.Finish();
    }
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].find((home.dir / "config.bin").string()), std::string::npos) << prompts.shown[0];
    EXPECT_TRUE(fs::exists(home.dir / "config.bin" / "keep"));
    EXPECT_NE(log.Find("config.bin"), -1);
}
