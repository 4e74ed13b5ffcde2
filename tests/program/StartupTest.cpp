// The program from its start to its end on the sample installation.
#include "MenuDriving.h"
#include "ProgramFixture.h"

#include "app/VersionDlgC.h"
#include "app/core/UserSettings.h"
#include "foundation/AtomicFile.h"
#include "foundation/FramedStream.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>

namespace program {
namespace {

using StartupTest = ProgramTest;

// What a companion tool of the build said on its error stream when started
// on the installation, up to its complaint about the settings file (then it
// is ended as the user would close its box), its end, or kTestWait.
struct ToolStart {
    std::string said;
    bool stopped = false;
};

ToolStart StartTool(const std::string& tool, const std::filesystem::path& home)
{
    ToolStart out;
    const std::string exe = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / tool).string();
    // Prepared before the fork: the child only redirects and runs the tool.
    std::vector<std::string> env = {"VELTANO_HOME=" + home.string(), "QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VELTANO_HOME=", 13) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(exe.c_str()), nullptr};
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return out;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    const auto end = TestDeadline(kTestWait);
    const std::string complaint = "ToolSettingsServe: ";
    const std::string last = "start the program again.";
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        out.said.append(buf, static_cast<std::size_t>(n));
        const std::size_t at = out.said.find(complaint);
        if (at != std::string::npos && out.said.find(last, at) != std::string::npos) {
            out.stopped = true;
            break;
        }
    }
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return out;
}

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
        // Keys that show as known ones but hold an invisible character.
        {"\xE2\x80\x8BLoopbackOnly=1\n", {"line 1, key 'LoopbackOnly'", "invisible", "U+200B"}},
        {"LoopbackOnly=1\nMaker\xC2\xADMacPrefix=027F00\n", {"line 2, key 'MakerMacPrefix'", "U+00AD"}},
        {"LoopbackOnly\xE2\x81\xA0=1\n", {"line 1, key 'LoopbackOnly'", "U+2060"}},
        {"LoopbackOnly=1\n\xEF\xBB\xBFMakerMacPrefix=027F00\n", {"line 2, key 'MakerMacPrefix'", "U+FEFF"}},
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

// A settings file saved by an editor that marks UTF-8 files with a
// byte-order mark reads as the same file without it: the first line's key
// (or comment) is what it shows.
TEST_F(StartupTest, ASettingsFileWithAByteOrderMarkReadsAsWithout)
{
    const std::filesystem::path file = home / "veltano.ini";
    std::string sample;
    ASSERT_TRUE(LoadFileBounded(file, sample, 1 << 16));
    ASSERT_EQ(sample.substr(0, 1), "#") << "the sample's first line is a comment";
    const std::vector<std::string> texts = {sample, "LoopbackOnly=1\nMakerMacPrefix=027F00\n"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF" << text;
        prompts.warned.clear();
        bool ran = false;
        RunProgram([&](Orvilla3&) { ran = true; });
        EXPECT_TRUE(ran) << (prompts.warned.empty() ? std::string() : prompts.warned.front());
        EXPECT_TRUE(SecretSettings::Current()->LoopbackOnly()) << "the network guard was read as off";
        EXPECT_EQ(SecretSettings::Current()->MakerMacPrefix(), "027F00");
    }
}

// The companion tools start on the same settings file: a key with an
// invisible character stops them as it stops the program, naming its line
// and key, while the byte-order mark before the first line is no problem.
TEST_F(StartupTest, TheToolsStopOnAKeyWithAnInvisibleCharacterAndReadAByteOrderMarkAsNone)
{
    std::string sample;
    ASSERT_TRUE(LoadFileBounded(home / "veltano.ini", sample, 1 << 16));
    std::ofstream(home / "veltano.ini", std::ios::binary | std::ios::trunc)
        << "\xEF\xBB\xBF" << sample << "Loopback\xE2\x80\x8COnly=1\n";
    const int line = static_cast<int>(std::count(sample.begin(), sample.end(), '\n')) + 1;
    for (const char* tool : {"flashtool", "cfgtool"}) {
        SCOPED_TRACE(tool);
        const ToolStart start = StartTool(tool, home);
        EXPECT_TRUE(start.stopped) << "the tool said nothing of its settings: " << start.said;
        EXPECT_NE(start.said.find(home.string()), std::string::npos) << start.said;
        EXPECT_NE(start.said.find("line " + std::to_string(line) + ", key 'LoopbackOnly'"), std::string::npos)
            << start.said;
        EXPECT_EQ(start.said.find("line 1,"), std::string::npos) << start.said;
    }
}

// The disk is full when the program ends: config.bin, the pane arrangement
// and login.bin cannot be written. The user is told once, with each file
// whose settings were not kept; the arrangement asks nothing of the user.
TEST_F(StartupTest, AFullDiskAtTheEndIsToldOnceNamingTheSettingsNotStored)
{
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writes past the limit fail as on a full disk instead of ending the process.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    bool ran = false;
    RunProgram([&](Orvilla3&) {
        ran = true;
        rlimit full = before;
        full.rlim_cur = 0;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    });
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    ASSERT_TRUE(ran);
    std::vector<std::string> boxes = prompts.shown;
    boxes.insert(boxes.end(), prompts.warned.begin(), prompts.warned.end());
    boxes.insert(boxes.end(), login->messages.begin(), login->messages.end());
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    for (const char* name : {"config.bin", "login.bin"})
        EXPECT_NE(boxes[0].find((home / name).string()), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("docklayout"), std::string::npos) << boxes[0];
}

// The temporary files that stores left when their process was killed between
// writing and renaming go at the next start, in every folder the program
// stores in (the installation's own, a family's libraries, the view's
// pictures); files of the user's stay, and so do a live process's.
TEST_F(StartupTest, TheStartRemovesWhatAKilledStoreLeftAndNothingElse)
{
    // A process id that is certainly gone: a child that has ended.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = ".veltano-tmp." + std::to_string(gone) + ".3";
    const std::string living = ".veltano-tmp." + std::to_string(::getppid()) + ".0";
    struct Case {
        std::filesystem::path folder;
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {home, "config.bin" + dead, true},
        {home / "Products" / "Vorn44-SP", "Vorn44-SP.dlb" + dead, true},
        {home / "Grafik" / "DeviceView", "room.png" + dead, true},
        {home / "Products" / "Vorn44-SP", "Vorn44-SP.dlb" + living, false},
        {home, "config.bin.tmp815", false},
        {home, "notes.veltano-tmp.txt", false},
        {home / "Products" / "Vorn44-SP", "notes.veltano-tmp.txt", false},
    };
    for (const Case& c : cases)
        std::ofstream(c.folder / c.name, std::ios::binary) << "bytes";

    bool ran = false;
    RunProgram([&](Orvilla3&) { ran = true; });
    EXPECT_TRUE(ran);
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(c.folder / c.name), !c.removed) << (c.folder / c.name).string();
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
    RunProgram([&](Orvilla3& w) { folders = w.Settings().fileSelFolders.size(); });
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
        CDispatchBase& d = w.System().GetDispatcher();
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
