// Long jobs the user can end: a range scan stops from its own dialog, whose
// "Close" stays usable while it runs, and the question whether to store the
// system comes while the main window still shows it, with a Cancel that keeps
// the program running.

#include "MenuDriving.h"
#include "ProgramFixture.h"
#include "app/MainDrags.h"

#include "deviceview/ui/Orvilla3Test1.h"

#include <QDockWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace program {
namespace {

using LongJobsTest = ProgramTest;

// Hosts of another network that take a connection on the device port and
// never say a word: each identification waits for its answers to the end.
// Their sockets only listen: the kernel completes the handshakes.
class MuteHosts {
public:
    MuteHosts(const std::string& net, int first, int last, int port)
    {
        for (int n = first; n <= last; ++n) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(static_cast<uint16_t>(port));
            inet_pton(AF_INET, (net + std::to_string(n)).c_str(), &sa.sin_addr);
            if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 8) != 0) {
                ADD_FAILURE() << "cannot listen on " << net << n;
                if (fd >= 0)
                    close(fd);
                continue;
            }
            fds_.push_back(fd);
        }
    }
    ~MuteHosts()
    {
        for (int fd : fds_)
            close(fd);
    }
    MuteHosts(const MuteHosts&) = delete;
    MuteHosts& operator=(const MuteHosts&) = delete;

private:
    std::vector<int> fds_;
};

// The range the scan runs over: far longer to scan than the test runs.
constexpr const char* kNet = "127.0.78.";
constexpr int kHosts = 250;

TEST_F(LongJobsTest, ARunningScanStopsFromItsDialogAndCloseStaysUsable)
{
    MuteHosts hosts(kNet, 1, kHosts, kDevicePort);
    const std::string from = kNet + std::string("1"), to = kNet + std::to_string(kHosts);
    const int result = RunProgram([&](Orvilla3& w) {
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& dialog) {
            auto* fromEdit = dialog.findChild<QLineEdit*>("IP");
            auto* toEdit = dialog.findChild<QLineEdit*>("IPTO");
            auto* scan = dialog.findChild<QPushButton*>("scan");
            auto* close = dialog.findChild<QPushButton*>("close");
            auto* progress = dialog.findChild<QProgressBar*>("progress");
            ASSERT_TRUE(fromEdit && toEdit && scan && close && progress);
            fromEdit->setText(QString::fromStdString(from));
            toEdit->setText(QString::fromStdString(to));

            // Started: the same button now stops it, and Close still works.
            QTest::mouseClick(scan, Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return scan->text() == "Stop Scanning"; }));
            ASSERT_TRUE(WaitUntil([&] { return progress->maximum() == kHosts; }));
            EXPECT_TRUE(dialog.isEnabled());
            EXPECT_TRUE(scan->isEnabled());
            EXPECT_TRUE(close->isEnabled());
            EXPECT_FALSE(fromEdit->isEnabled()) << "the range can be edited while it is scanned";

            // Stopped: the scan ends long before it has taken every address.
            QTest::mouseClick(scan, Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return scan->text() == "Start Scanning" && scan->isEnabled(); }))
                << "the scan did not stop";
            EXPECT_LT(progress->value(), progress->maximum());
            EXPECT_TRUE(fromEdit->isEnabled());

            // Started again and closed while it runs: the dialog goes at once.
            QTest::mouseClick(scan, Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return scan->text() == "Stop Scanning"; }));
            QTest::mouseClick(close, Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible()) << "Close left the dialog of a running scan open";
        });
        EXPECT_TRUE(w.isEnabled());
    });
    EXPECT_EQ(result, 0);
}

TEST_F(LongJobsTest, TheStoreQuestionComesWhileTheWindowIsUpAndCancelKeepsTheProgramRunning)
{
    ASSERT_TRUE(StartDevices({{"127.0.79.2", 112}}));
    std::vector<bool> windowUp;
    int answer = -1;
    prompts.decide = [&](const std::string& text) {
        if (text != kStoreQuestion)
            return 0;
        windowUp.push_back(g_MainWindow.load() && g_MainWindow.load()->isVisible());
        return answer;
    };
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        // The device's tile dragged onto the device view's sheet: the system
        // now holds something worth storing.
        QDockWidget* pane = w.Dock().FindPane("NewGroupManager");
        auto* editor = pane ? qobject_cast<Orvilla3Test1*>(pane->widget()) : nullptr;
        ASSERT_NE(editor, nullptr);
        const CDeviceHandler* h = DeviceAt(w, "127.0.79.2");
        ASSERT_NE(h, nullptr);
        std::unique_ptr<QMimeData> clip = w.Drags().DeviceDragData(h->GetDevId());
        ASSERT_NE(clip, nullptr);
        const QPoint at(150, 150);
        QDragEnterEvent enter(at, Qt::CopyAction, clip.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor->Canvas(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, clip.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor->Canvas(), &drop);
        ASSERT_TRUE(h->HasViewControl());

        // The user closes the window, and cancels at the question.
        w.close();
        ASSERT_EQ(windowUp.size(), 1u) << "closing the window with a system asked nothing";
        EXPECT_TRUE(windowUp[0]) << "the question came after the window was gone";
        EXPECT_TRUE(w.isVisible()) << "Cancel closed the program";
        EXPECT_TRUE(IsOnlineAt(w, "127.0.79.2"));
        // Yes, then the file chooser cancelled: nothing was stored, so the
        // window stays with the system.
        answer = 1;
        prompts.saveAs.clear();
        w.close();
        ASSERT_EQ(windowUp.size(), 2u);
        EXPECT_TRUE(w.isVisible()) << "the window closed although the system was not stored";
        // The next close is answered No; the program then ends.
        answer = 0;
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(windowUp.size(), 3u) << "the question was asked " << windowUp.size() << " times";
    EXPECT_TRUE(windowUp[2]);
    EXPECT_EQ(std::count(prompts.asked.begin(), prompts.asked.end(), kStoreQuestion), 3);
    EXPECT_EQ(std::count(prompts.asked.begin(), prompts.asked.end(), std::string("Export System")), 1);
}

} // namespace
} // namespace program
