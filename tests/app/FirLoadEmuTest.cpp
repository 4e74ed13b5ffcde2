// FIR loads and bypass from the main window into an emulated device on
// loopback: what the device receives, and what a refused file leaves alone.

#include "app/core/FirImport.h"
#include "foundation/ASPPacket.h"
#include "foundation/NumberText.h"
#include "model/ObjectKey.h"

#include "EmuModulesFixture.h"

#include <cstring>

namespace {

// The writes of one object, in the order the device received them.
std::vector<dspemu::RecordedEntry> WritesOf(dspemu::EmuDevice& d, int cls, int obj)
{
    std::vector<dspemu::RecordedEntry> out;
    for (const auto& e : d.Record().Snapshot())
        if (e.Command() == ASP_CMD_WRITE && e.cls == cls && e.obj == obj)
            out.push_back(e);
    return out;
}

std::vector<float> FloatsOf(const dspemu::RecordedEntry& e)
{
    std::vector<float> v(e.payload.size() / 4);
    std::memcpy(v.data(), e.payload.data(), v.size() * 4);
    return v;
}

std::string TextOf(const dspemu::RecordedEntry& e)
{
    return std::string(e.payload.begin(), e.payload.end());
}

class FirLoadEmuTest : public EmuLinksTest {
protected:
    FirLoadEmuTest() : dir(FreshTestDir("firload"))
    {
        // The window sends through its own receivers once attached, as after its panes are built.
        main.Signals().SetDispatcher(&main.System().GetDispatcher());
        main.SetFirFileChooser([this](Orvilla3::FirFileChoice& c) {
            ++chooserCalls;
            if (chosen.empty())
                return false;
            c.path = chosen;
            c.typeIndex = chosenType;
            return true;
        });
    }
    // A text file of n values 0.001 * (i + 1).
    std::string TextFile(const std::string& name, int n)
    {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += NumberText::Fixed(0.001 * (i + 1), 6) + (i % 8 == 7 ? "\n" : " ");
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path dir;
    std::string chosen;
    int chosenType = 2; // "FIR coeffs text"
    int chooserCalls = 0;
};

TEST_F(FirLoadEmuTest, AFullBankTwoFilterReachesTheDeviceInOneLargeWriteWithItsName)
{
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d);
    ASSERT_GT(id, 0);
    ASSERT_EQ(main.System().GetDispatcher().GetObjectMaxCount(id, FirCoefficientKey(false, 0)), 1024);

    chosen = TextFile("room.eq.v2.fit", 1024);
    ASSERT_EQ(main.LoadFirFilter(id, false, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return !WritesOf(*d, 70, 100).empty() && !WritesOf(*d, 9, 210).empty(); }));
    const auto coefs = WritesOf(*d, 70, 100);
    ASSERT_EQ(coefs.size(), 1u) << "one write, not one per tap";
    EXPECT_GT(coefs[0].payload.size(), 1400u);
    const std::vector<float> taps = FloatsOf(coefs[0]);
    ASSERT_EQ(taps.size(), 1024u);
    EXPECT_FLOAT_EQ(taps[0], 0.001f);
    EXPECT_FLOAT_EQ(taps[1023], 1.024f);
    EXPECT_EQ(d->Objects().GetFloats(70, 100), taps);
    EXPECT_EQ(TextOf(WritesOf(*d, 9, 210).back()), std::string("room\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(FirLoadEmuTest, AShortFilterAndBypassAreWrittenAsTheyAre)
{
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d);
    ASSERT_GT(id, 0);

    chosen = TextFile("short.fit", 5);
    ASSERT_EQ(main.LoadFirFilter(id, true, 2), 0);
    ASSERT_TRUE(WaitUntil([&] { return !WritesOf(*d, 42, 100).empty(); }));
    EXPECT_EQ(WritesOf(*d, 42, 100)[0].payload.size(), 20u) << "fewer values than the object holds";
    EXPECT_FLOAT_EQ(d->Objects().GetFloats(42, 100)[4], 0.005f);

    ASSERT_EQ(main.BypassFir(id, true, 2), 0);
    ASSERT_TRUE(WaitUntil([&] { return WritesOf(*d, 42, 100).size() == 2 && WritesOf(*d, 9, 202).size() == 2; }));
    const std::vector<float> impulse = FloatsOf(WritesOf(*d, 42, 100)[1]);
    EXPECT_EQ(impulse, FirBypassCoefficients(1024));
    EXPECT_EQ(TextOf(WritesOf(*d, 9, 202)[1]).substr(0, 7), std::string("bypass\0", 7));
}

TEST_F(FirLoadEmuTest, RefusedFilesShowTheirMessageAndWriteNothing)
{
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d);
    ASSERT_GT(id, 0);
    std::ofstream(dir / "nan.fit") << "0.5 nan 0.25";
    std::ofstream(dir / "words.fit") << "0.5 abc 0.25";
    std::ofstream(dir / "odd.f32", std::ios::binary) << std::string(1026, '\0');
    struct Case {
        std::string path;
        int type;
        std::string message;
    };
    const std::string read = FirReadErrorText;
    const std::vector<Case> cases = {
        {TextFile("long.fit", 1025), 2, FirTapsErrorText},
        {(dir / "nan.fit").string(), 2, read + "\nline 1: \"nan\" is no number"},
        {(dir / "words.fit").string(), 2, read + "\nline 1: \"abc\" is no number"},
        {(dir / "odd.f32").string(), 1, read + "\n1026 bytes are no whole number of 32-bit values"},
        {(dir / "absent.fir").string(), 0, read + "\nthe file cannot be opened"},
        // The file is read as what it holds, whatever type was chosen.
        {(dir / "words.fit").string(), 4, read + "\nline 1: \"abc\" is no number"},
    };
    for (const Case& c : cases) {
        prompts.shown.clear();
        chosen = c.path;
        chosenType = c.type;
        EXPECT_EQ(main.LoadFirFilter(id, false, 1), -1) << c.path;
        EXPECT_EQ(prompts.shown, std::vector<std::string>{c.message}) << c.path;
    }
    chosen.clear();
    prompts.shown.clear();
    EXPECT_EQ(main.LoadFirFilter(id, false, 1), -1) << "cancelled";
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(main.LoadFirFilter(id, false, 8), -1) << "no channel 8";
    EXPECT_EQ(chooserCalls, static_cast<int>(cases.size()) + 1);

    // A write that did go out afterwards proves the link was alive all along.
    chosen = TextFile("ok.fit", 3);
    chosenType = 2;
    ASSERT_EQ(main.LoadFirFilter(id, false, 1), 0);
    // The taps and the filter's name may leave in separate frames.
    ASSERT_TRUE(WaitUntil([&] { return !WritesOf(*d, 71, 100).empty() && !WritesOf(*d, 9, 211).empty(); }));
    EXPECT_EQ(WritesOf(*d, 71, 100).size(), 1u);
    EXPECT_EQ(WritesOf(*d, 9, 211).size(), 1u);
}

TEST_F(FirLoadEmuTest, UnknownObjectsTakeTheBankDefaultsAndAZeroLimitBypassesOnlyTheName)
{
    // No device of that id: bank 1 holds 512 taps, bank 2 1024.
    const int unknown = 987654;
    chosen = TextFile("f512.fit", 512);
    main.LoadFirFilter(unknown, true, 0);
    EXPECT_TRUE(prompts.shown.empty());
    chosen = TextFile("f513.fit", 513);
    EXPECT_EQ(main.LoadFirFilter(unknown, true, 0), -1);
    EXPECT_EQ(prompts.shown, std::vector<std::string>{FirTapsErrorText});
    main.LoadFirFilter(unknown, false, 0);
    EXPECT_EQ(prompts.shown.size(), 1u) << "bank 2 takes 1024";

    // A virtual device whose bank-1 object holds no taps at all.
    {
        auto lock = main.System().GetDispatcher().Lock();
        ObjectList* l = main.System().GetDispatcher().templates.Find(static_cast<std::uint32_t>(kType));
        ASSERT_NE(l, nullptr);
        ObjectO* o = l->Find(FirCoefficientKey(true, 0));
        ASSERT_NE(o, nullptr);
        o->SetMaxCount(0);
    }
    const int id = AddShown("NoTaps", kType);
    ASSERT_GT(id, 0);
    ASSERT_EQ(main.System().GetDispatcher().GetObjectMaxCount(id, FirCoefficientKey(true, 0)), 0);
    std::vector<float> before, after;
    main.System().GetDispatcher().GetValues(id, FirCoefficientKey(true, 0), before);
    EXPECT_EQ(main.BypassFir(id, true, 0), 0);
    main.System().GetDispatcher().GetValues(id, FirCoefficientKey(true, 0), after);
    EXPECT_EQ(after, before) << "no coefficients written";
    std::vector<char> name;
    ASSERT_TRUE(main.System().GetDispatcher().GetValues(id, FirNameKey(true, 0), name));
    EXPECT_EQ(std::string(name.begin(), name.end()), std::string("bypass\0\0\0\0\0\0\0\0\0\0", 16));
}

} // namespace
