#include "app/MainInstalled.h"
#include "app/Orvilla3.h"
#include "foundation/ui/QtGuiThread.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string Screen(const std::string& name, const std::string& kind)
{
    return "<guilist><head><deviceinfo><type>112</type><name>" + name + "</name><guityp>" + kind +
           "</guityp><usermode>user</usermode></deviceinfo><comment>old</comment></head><body></body></guilist>";
}

// Another working folder while it lives: the old lists are found beside the
// program whatever folder it was started from.
struct WorkingDir {
    explicit WorkingDir(const fs::path& to) : old(fs::current_path()) { fs::current_path(to); }
    ~WorkingDir() { fs::current_path(old); }
    fs::path old;
};

} // namespace

TEST(ImportOldGuiTest, EveryScreenBecomesOneFileInTempWithOnlySafeNames)
{
    QtGuiThread gui;
    ProgramDirScope home("old_gui");
    const fs::path elsewhere = FreshTestDir("old_gui_cwd");
    WorkingDir cwd(elsewhere);
    std::ofstream(home.dir / "mongui.xml") << "<root>" + Screen("M1,Monitor of the left side", "MONGUI") +
                                                  Screen("../../evil", "MONGUI") + Screen("a/b", "MONGUI") +
                                                  Screen(",,", "MONGUI") + "</root>";
    std::ofstream(home.dir / "devgui.xml") << "<root>" + Screen("Main", "OLD") + "</root>";
    RecordingPrompts prompts;
    CapturedLog log;
    {
        Orvilla3 w(prompts);
        w.Installed().ImportOldGui();
    }
    EXPECT_EQ(prompts.shown, std::vector<std::string>{"2 screens of 2 old GUI lists converted into " +
                                                      (home.dir / "temp").string()});
    EXPECT_FALSE(fs::exists(elsewhere / "temp"));
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(home.dir / "temp"))
        written.push_back(e.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"M1_MONGUI.xml", "Main_MDEVGUI.xml"}));
    EXPECT_FALSE(fs::exists(home.dir.parent_path().parent_path() / "evil_MONGUI.xml"));
    EXPECT_GE(log.Find("ImportOldGuiList: screen name not usable as a file name, skipped: ../../evil"), 0);
    EXPECT_GE(log.Find("skipped: a/b"), 0);

    std::ifstream in(home.dir / "temp" / "M1_MONGUI.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("<name>M1</name>"), std::string::npos) << text;
    EXPECT_NE(text.find("MONGUI"), std::string::npos);
    EXPECT_NE(text.find(":Converted by Orvilla3 "), std::string::npos);
    std::ifstream in2(home.dir / "temp" / "Main_MDEVGUI.xml");
    const std::string text2((std::istreambuf_iterator<char>(in2)), {});
    EXPECT_NE(text2.find("<usermode>manufacturer</usermode>"), std::string::npos) << text2;
    EXPECT_NE(text2.find("DEVGUI"), std::string::npos);
}

TEST(ImportOldGuiTest, WithoutAnyOldListTheUserIsToldWhereItWasLookedFor)
{
    QtGuiThread gui;
    ProgramDirScope home("old_gui_none");
    RecordingPrompts prompts;
    {
        Orvilla3 w(prompts);
        w.Installed().ImportOldGui();
    }
    EXPECT_EQ(prompts.shown,
              std::vector<std::string>{"No old GUI list (devgui.xml, devgui_user.xml, mongui.xml, groupgui.xml) found in " +
                                       home.dir.string()});
    EXPECT_FALSE(fs::exists(home.dir / "temp"));
}
