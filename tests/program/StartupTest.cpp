// The program from its start to its end on the sample installation.
#include "ProgramFixture.h"

#include <QApplication>

namespace program {
namespace {

using StartupTest = ProgramTest;

TEST_F(StartupTest, TheProgramLoadsTheInstallationOpensItsWindowAndStoresItsSettingsAtTheEnd)
{
    bool ran = false;
    const int result = RunProgram([&](Orvilla3& w) {
        ran = true;
        EXPECT_TRUE(w.isVisible());
        EXPECT_GT(w.GetProductNames().GetCount(), 0) << "the device-type table was not read";
        EXPECT_EQ(g_MainWindow.load(), &w);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(g_MainWindow.load(), nullptr);
    // What the program keeps beside itself is written into its own folder.
    EXPECT_TRUE(std::filesystem::exists(home / "config.bin"));
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front();
}

} // namespace
} // namespace program
