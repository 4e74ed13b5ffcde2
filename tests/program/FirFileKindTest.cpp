// A FIR file loaded from a device page is read as what it holds, whatever
// type the user left chosen in the chooser; a file that cannot be read says
// on which line and why. The chooser itself is outside the program: the
// user's pick (the file and the type shown) is handed over as it would be.
#include "ScreenHelpers.h"

#include "app/MainFir.h"
#include "app/core/FirImport.h"

#include <QTest>

#include <fstream>

namespace program {
namespace {

constexpr const char* kFirKindAt = "127.1.95.3";

struct FirKindCase {
    const char* name;
    const char* file;
    std::string bytes;
    int type;                // the chooser's type: 4 is "All files (*.*)"
    std::vector<float> taps; // what reaches the device; empty: refused
    std::string message;     // the information box of a refused file
};

std::string TapDoubles(std::initializer_list<double> v)
{
    std::string out;
    for (double d : v)
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
    return out;
}

class FirFileKindTest : public ProgramTest {
protected:
    FirFileKindTest() { prompts.answers[kStoreQuestion] = false; }
};

} // namespace

TEST_F(FirFileKindTest, TheFileIsReadAsWhatItHoldsAndARefusedOneNamesTheLineAndTheReason)
{
    const std::string read = FirReadErrorText;
    const std::vector<FirKindCase> cases = {
        {"text under all files", "taps.fit", "0.5 0.25\n-0.125\n", 4, {0.5f, 0.25f, -0.125f}, {}},
        {"doubles under all files",
         "taps.fir",
         TapDoubles({0.75, -0.5, 0.0, 0.125}),
         4,
         {0.75f, -0.5f, 0.0f, 0.125f},
         {}},
        {"text chosen as 64-bit", "text.fir", "0.375 0.25 0 0 0", 0, {0.375f, 0.25f, 0.0f, 0.0f, 0.0f}, {}},
        {"decimal commas",
         "commas.fit",
         "0.5\n0,25\n0.125\n",
         4,
         {},
         read + "\nline 2: \"0,25\" is no number: the file must write decimals with a point"},
        {"a word on line 3", "words.fit", "0.5\n0.25\n\n gain 0.1\n", 2, {}, read + "\nline 4: \"gain\" is no number"},
    };
    ASSERT_TRUE(StartDevices({{kFirKindAt, 112}}));
    dspemu::EmuDevice& dev = *devices.front();
    ModalCloser closer("Speaker Changed");
    closer.Start();
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        CBase* load = Control(PageScreen(w, DeviceIdAt(w, kFirKindAt)), "Out 1 load FIR");
        ASSERT_NE(load, nullptr);
        const FirKindCase* now = nullptr;
        w.Fir().SetFirFileChooser([&](MainFir::FirFileChoice& c) {
            c.path = (home / now->file).string();
            c.typeIndex = now->type;
            return true;
        });
        for (const FirKindCase& c : cases) {
            SCOPED_TRACE(c.name);
            std::ofstream(home / c.file, std::ios::binary) << c.bytes;
            now = &c;
            dev.Record().Clear();
            prompts.shown.clear();
            QTest::mouseClick(load->GetCtrl(), Qt::LeftButton);
            if (!c.taps.empty()) {
                EXPECT_TRUE(WaitUntil([&] {
                    const std::vector<float> t = dev.Objects().GetFloats(40, 100);
                    bool named = false;
                    for (const auto& e : dev.Record().Snapshot())
                        named = named || (e.Command() == ASP_CMD_WRITE && e.cls == 9 && e.obj == 200);
                    return named && t.size() >= c.taps.size() && std::equal(c.taps.begin(), c.taps.end(), t.begin());
                })) << "the taps and the filter's name did not reach the device";
                EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front();
            } else {
                EXPECT_EQ(prompts.shown, std::vector<std::string>{c.message});
                // Nothing of the refused file leaves for the device (the
                // load writes from where it read, or not at all).
                for (const auto& e : dev.Record().Snapshot())
                    EXPECT_FALSE(e.Command() == ASP_CMD_WRITE && (e.cls == 40 || e.cls == 9)) << e.cls << "," << e.obj;
            }
        }
    });
}

} // namespace program
