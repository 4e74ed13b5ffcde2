// Every window and dialog the menus reach, at every access level and in both
// layouts (the menu walk's table), looked at as it opens at its initial
// size: every text fits the room of its control, no two controls cover
// each other and every switch shows its choice. The failure lists window,
// widget and text. With VELTANO_SHOT_DIR set, each window is saved there as
// a picture.
#include "MenuWalkTable.h"
#include "TextFit.h"

#include <QFileDialog>
#include <QLayout>
#include <QPixmap>

#include <cctype>
#include <cstdlib>

namespace program {
namespace {

using namespace walk;

class TextFitTest : public WalkTest {
protected:
    TextFitTest() : WalkTest("127.0.73.") {}

    // The problems of one window, once per window and text.
    void LookAt(QWidget& window)
    {
        // Qt's own file chooser is laid out by Qt.
        if (qobject_cast<QFileDialog*>(&window))
            return;
        if (window.layout())
            window.layout()->activate();
        QCoreApplication::processEvents();
        const std::string name = WindowName(window);
        ++looked;
        // Each window as the user sees it, when asked for pictures.
        if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
            std::string file = std::string(config.name) + "_" + window.metaObject()->className() + "_" +
                               window.windowTitle().toStdString() + ".png";
            for (char& ch : file)
                if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '_')
                    ch = '-';
            window.grab().save(QString::fromStdString((std::filesystem::path(dir) / file).string()));
        }
        // The pages built from the installation's screen descriptions (in the
        // main window and the meter bridge) are checked by the pages' suite.
        const auto page = [](const QWidget& w) { return w.objectName() == "ScreenPage"; };
        for (const std::string& p : textfit::Problems(window, page)) {
            const std::string line = name + ": " + p;
            if (std::find(found.begin(), found.end(), line) == found.end())
                found.push_back(line);
        }
    }

    int looked = 0;
    std::vector<std::string> found;
};

TEST_P(TextFitTest, EveryWindowTheMenusReachShowsItsTextsWhole)
{
    const WalkConfig& c = config;
    ASSERT_NO_FATAL_FAILURE(PrepareLevel());
    const auto look = [this](QWidget& window) { LookAt(window); };
    // The login's own dialogs are the program's windows as well.
    login->look = look;
    bool walked = false;
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAtLevel(w));
        // The main window itself, with its panes, as the user meets it.
        LookAt(w);
        prompts.look = look;
        LookAtShownWindows() = look;
        Walk k(w, c, prompts, *login, devices, home);
        ASSERT_NO_FATAL_FAILURE(k.SelectDevice(kSelected));
        int entries = 0;
        WalkRows(k, c, entries);
        LookAtShownWindows() = nullptr;
        prompts.look = nullptr;
        walked = true;
    });
    LookAtShownWindows() = nullptr;
    login->look = nullptr;
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(walked);
    EXPECT_GT(looked, 20) << "the walk opened too few windows to judge";
    EXPECT_TRUE(found.empty()) << found.size() << " texts do not fit at " << c.name << ":\n"
                               << [&] {
                                      std::string all;
                                      for (const std::string& f : found)
                                          all += "  " + f + "\n";
                                      return all;
                                  }();
}

INSTANTIATE_TEST_SUITE_P(Levels, TextFitTest, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<WalkConfig>& info) { return std::string(info.param.name); });

} // namespace
} // namespace program
