// The program from its start to its end on the sample installation.
#include "MenuDriving.h"
#include "ProgramFixture.h"

#include "app/VersionDlgC.h"
#include "app/core/UserSettings.h"
#include "foundation/FramedStream.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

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

// An installation settings file that is there but cannot serve: the start
// stops before anything else with a message naming the file, and the line and
// key of each malformed value; no setting silently takes its default.
TEST_F(StartupTest, TheAboutBoxShowsTheInstallationsPicture)
{
    const QImage want(QString::fromStdString((home / "Grafik" / "about.png").string()));
    ASSERT_FALSE(want.isNull()) << "the installation holds no about picture";
    const int result = RunProgram([&](Orvilla3& w) {
        QAction* about = MenuPath(*w.menuBar(), {"Help", "About"});
        ASSERT_NE(about, nullptr);
        QImage shown;
        bool seen = false;
        // The box is modal: what it shows is read while it is open, then the user closes it.
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<VersionDlgC*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            look.stop();
            seen = true;
            shown = box->background->pixmap().toImage();
            box->ok->click();
        });
        look.start();
        about->trigger();
        look.stop();
        ASSERT_TRUE(seen) << "no about box opened";
        // The label holds a pixmap: compare with the picture put through the same conversion.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                  QPixmap::fromImage(want).toImage().convertToFormat(QImage::Format_ARGB32));
    });
    EXPECT_EQ(result, 0);
}

TEST_F(StartupTest, ASettingsFileThatCannotBeUsedStopsTheStartNamingTheFileTheLineAndTheKey)
{
    const std::filesystem::path file = home / "veltano.ini";
    struct Case {
        std::string text; // empty: a folder stands in the file's place
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"LoopbackOnly=1\nMakerMacPrefix=027F00\nLoopbackOnly=on\n", {"line 3, key 'LoopbackOnly'"}},
        {"# keys\nFileKey=\nIpChangeManufacturerId=2x9\n",
         {"line 2, key 'FileKey'", "line 3, key 'IpChangeManufacturerId'"}},
        {"LoopbackOnly=1\nMasterPasswordHash=secret\n", {"line 2, key 'MasterPasswordHash'"}},
        {"LoopbackOnly=1\nLoopbackOnly\n", {"line 2, key 'LoopbackOnly'"}},
        {"LoopbackOnly=1\n" + std::string(70000, '#') + "\n", {"cannot be read", "larger than"}},
        {"", {"cannot be read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        std::filesystem::remove_all(file);
        if (c.text.empty())
            std::filesystem::create_directory(file);
        else
            std::ofstream(file, std::ios::binary) << c.text;
        prompts.warned.clear();
        bool ran = false;
        EXPECT_EQ(RunProgram([&](Orvilla3&) { ran = true; }), 0);
        EXPECT_FALSE(ran) << "the program started";
        EXPECT_EQ(g_MainWindow.load(), nullptr);
        ASSERT_EQ(prompts.warned.size(), 1u);
        const std::string& message = prompts.warned[0];
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        for (const std::string& part : c.said)
            EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_EQ(message.find("secret"), std::string::npos) << "a value is never shown";
    }
}

// The temporary file that a store left when its process was killed between
// writing and renaming goes at the next start; files of the user's stay.
TEST_F(StartupTest, TheStartRemovesWhatAKilledStoreLeftAndNothingElse)
{
    // A process id that is certainly gone: a child that has ended.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string left = "config.bin.veltano-tmp." + std::to_string(gone) + ".3";
    for (const std::string name : {left, std::string("config.bin.tmp815"), std::string("notes.veltano-tmp.txt")})
        std::ofstream(home / name, std::ios::binary) << "bytes";

    bool ran = false;
    RunProgram([&](Orvilla3&) { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(std::filesystem::exists(home / left));
    EXPECT_TRUE(std::filesystem::exists(home / "config.bin.tmp815"));
    EXPECT_TRUE(std::filesystem::exists(home / "notes.veltano-tmp.txt"));
}

// A config.bin of 16 MB that is one list of 16.7 million empty folder names:
// the program keeps a user's worth of them, says so in its log, and writes
// the cut list back at the end.
TEST_F(StartupTest, AHostileConfigFileHasItsListsCutAndIsWrittenBackCut)
{
    UserSettings plain;
    std::string bytes = StoreFramed([&](FramedStream& s) { plain.Serialize(s); });
    // The frame: magic, the folders' count (one byte, 0), the other fields,
    // end magic and the byte count. The count becomes 16.7 million, each entry
    // an empty text of one byte.
    constexpr std::uint32_t n = (16u << 20) - 4096; // the largest file read is 16 MiB
    ASSERT_EQ(bytes[4], '\0');
    std::string count = "\xff";
    for (int i = 0; i < 4; ++i)
        count += static_cast<char>((n >> (8 * i)) & 0xFF);
    bytes.replace(4, 1, count + std::string(n, '\0'));
    const std::uint32_t framed = static_cast<std::uint32_t>(bytes.size() - 4);
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<char>((framed >> (8 * i)) & 0xFF);
    std::ofstream(home / "config.bin", std::ios::binary) << bytes;

    std::size_t folders = 0;
    RunProgram([&](Orvilla3& w) { folders = w.fileSelFolders.size(); });
    EXPECT_EQ(folders, UserSettings::MaxListEntries);
    UserSettings back;
    ASSERT_TRUE(back.LoadSettings(home / "config.bin"));
    EXPECT_EQ(back.fileSelFolders.size(), UserSettings::MaxListEntries);
    EXPECT_LT(std::filesystem::file_size(home / "config.bin"), 4096u);
}

// The installation's loading job run again on the open window, as the
// program runs it (on its worker): each kind of thing it reads is held once,
// and the same style gives the windows no new palette (every new one leaves
// another set of icon pictures in Qt's pixmap cache).
TEST_F(StartupTest, LoadingTheInstallationAgainHoldsEachListOnceAndKeepsTheWindowsPalette)
{
    const int result = RunProgram([&](Orvilla3& w) {
        CDispatchBase& d = w.DeviceSystem::GetDispatcher();
        ObjectList* virt = w.GetVirtualObjectList();
        ASSERT_NE(virt, nullptr);
        ASSERT_EQ(d.GetObjectList(0), virt);
        int objects = 0, templates = 0;
        {
            auto g = d.Lock();
            objects = virt->GetCount();
            templates = d.templates.GetCount();
        }
        const qint64 palette = QApplication::palette().cacheKey();
        const QColor face = QApplication::palette().color(QPalette::Window);

        VersionDlgC::SetStepPauseMs(0);
        for (int i = 0; i < 3; ++i) {
            w.GetWorker().Do([&w] { w.LoadingXMLFiles(); });
            ASSERT_TRUE(WaitLoaded(w)) << "loading " << i + 2;
        }
        VersionDlgC::SetStepPauseMs(200);

        EXPECT_EQ(w.GetVirtualObjectList(), virt);
        EXPECT_EQ(d.GetObjectList(0), virt) << "the virtual objects in use are the ones lookups find";
        {
            auto g = d.Lock();
            EXPECT_EQ(virt->GetCount(), objects);
            EXPECT_EQ(d.templates.GetCount(), templates);
        }
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), face);
        EXPECT_EQ(QApplication::palette().cacheKey(), palette) << "the same style set a new palette";
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front();
}

} // namespace
} // namespace program
