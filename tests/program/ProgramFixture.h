#pragma once
// The program run as `main` runs it (GuiMainFn_ with the composed main
// window), on a copy of the sample installation, with emulated devices of the
// installation's manufacturer on loopback addresses of the suite's own. What
// a test replaces lies outside the program: the user's answers (message
// boxes, login dialogs, file choosers) and the event loop, in whose place the
// test's steps run while the main window is open.

#include "app/AppMain.h"
#include "app/Orvilla3.h"
#include "app/ModeDlg3C.h"
#include "app/ProgramRoot.h"
#include "app/QtAppPrompts.h"
#include "app/SystemOpsServices.h"
#include "app/core/LoginDialogs.h"
#include "app/core/PasswordDlg2C.h"
#include "devices/CDeviceHandler.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/EmuDevice.h"
#include "dspemu/Emulator.h"
#include "foundation/SecretSettings.h"
#include "foundation/SharedRoutines.h"
#include "platform/ProgramDir.h"

#include "MenuText.h"
#include "TestDir.h"
#include "TestEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace program {

// The program's own questions, as tests answer them, and the sample
// installation's debug password.
inline constexpr const char* kStoreQuestion = "Do you want to store the system?";
inline constexpr const char* kUpdateQuestion = "One or more devices need Preset, Speaker or Firmware Update.";
inline constexpr const char* kDebugPassword = "sample-debug";

// The user's answers to the message boxes: recorded; questions answered by
// `answer` (per text when listed in `answers`).
class AnsweringPrompts : public AppPrompts, public SystemPrompts {
public:
    void Information(const std::string& text) override
    {
        Look(QtAppPrompts::Kind::Information, text);
        shown.push_back(text);
    }
    void Warning(const std::string& text) override
    {
        Look(QtAppPrompts::Kind::Warning, text);
        warned.push_back(text);
    }
    void Message(const std::string& title, const std::string& text, bool exclamation) override
    {
        Look(QtAppPrompts::Kind::Message, text, title);
        (exclamation ? warned : shown).push_back(text);
    }
    bool AskYesNo(const std::string& text) override
    {
        Look(QtAppPrompts::Kind::YesNo, text);
        asked.push_back(text);
        auto it = answers.find(text);
        return it != answers.end() ? it->second : answer;
    }
    Answer AskYesNoCancel(const std::string& text) override
    {
        Look(QtAppPrompts::Kind::YesNoCancel, text);
        asked.push_back(text);
        auto it = answers.find(text);
        return (it != answers.end() ? it->second : answer) ? Yes : No;
    }
    // A choice between two actions (the update question after a scan): the
    // user takes the second, harmless one unless the test lists the text.
    bool AskChoice(const std::string& title, const std::string& text, const std::string& accept,
                   const std::string& reject) override
    {
        Look(QtAppPrompts::Kind::Choice, text, title, accept, reject);
        asked.push_back(text);
        if (programsChoices)
            return QtAppPrompts().AskChoice(title, text, accept, reject);
        auto it = answers.find(text);
        return it != answers.end() && it->second;
    }
    // The questions with Yes, No and Cancel (1, 0, -1): `decide` answers them
    // when set, else they are Yes/No questions.
    int AskYesNoOrCancel(const std::string& text) override
    {
        if (!decide)
            return AppPrompts::AskYesNoOrCancel(text);
        Look(QtAppPrompts::Kind::YesNoCancel, text);
        asked.push_back(text);
        return decide(text);
    }
    std::function<int(const std::string&)> decide;
    // The choices are the program's own boxes, which the test then answers
    // on the box as the user does.
    bool programsChoices = false;
    std::filesystem::path SelectSystemFile(const std::string& title, bool save) override
    {
        asked.push_back(title);
        return save ? saveAs : openFile;
    }
    std::vector<std::string> shown, warned, asked;
    bool answer = false;
    std::map<std::string, bool> answers;
    std::filesystem::path saveAs, openFile;
    // When set, each prompt's box as the program would show it is built,
    // shown without waiting, handed to look and closed again.
    std::function<void(QWidget&)> look;

private:
    void Look(QtAppPrompts::Kind kind, const std::string& text, const std::string& title = {},
              const std::string& accept = {}, const std::string& reject = {})
    {
        if (!look)
            return;
        std::unique_ptr<QMessageBox> box = QtAppPrompts::MakeBox(kind, text, title, accept, reject);
        box->show();
        look(*box);
        box->hide();
    }
};

// The login's dialogs: the level the user picks in the mode dialog (opened
// by holding Ctrl) and the password typed for it.
class AnsweringLogin : public LoginDialogs {
public:
    bool RunModeDialog(ModeDialogState& state) override
    {
        if (look) {
            ModeDlg3C dialog(QApplication::activeWindow());
            dialog.Fill(state);
            dialog.show();
            look(dialog);
        }
        if (mode < 0)
            return false;
        state.mode = mode;
        state.debugMode = debug;
        return true;
    }
    bool AskPassword(const std::string& title, std::string& entered) override
    {
        if (look) {
            AskPwDlg2C dialog(QString::fromStdString(title), QApplication::activeWindow());
            dialog.show();
            look(dialog);
        }
        entered = password;
        return true;
    }
    void Message(const std::string& text) override { messages.push_back(text); }
    bool IsCtrlDown() override { return mode >= 0; }
    void Pause(std::chrono::milliseconds) override {}

    int mode = -1; // -1: Ctrl not held, the stored level stays
    bool debug = false;
    std::string password;
    std::vector<std::string> messages;
    // When set, each dialog as the program would show it is built, shown
    // without waiting, handed to look and closed again.
    std::function<void(QWidget&)> look;
};

// One emulated device of the installation.
struct EmuSpec {
    std::string address;
    int type = 0;
};

// The sample installation's families, one device each: line-array controller,
// two-input module, four-input module, column line array.
inline std::vector<EmuSpec> OneOfEachFamily(const std::string& net = "127.0.70.")
{
    return {{net + "2", 99}, {net + "3", 112}, {net + "4", 120}, {net + "5", 125}};
}

// ---- Connecting devices as a user does -------------------------------------

// The toolbar button of the main window with that text, or null.
inline QWidget* ToolbarButton(Orvilla3& w, const QString& text)
{
    QToolBar* bar = w.Toolbar().GetToolBar();
    if (!bar)
        return nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == text)
            return bar->widgetForAction(a);
    return nullptr;
}

// Runs `drive` on the modal window that `open` opens (found as the active
// modal widget: the opening runs a loop of its own, in which the poll goes
// on), then closes the window if drive left it open. False when no window
// opened.
inline bool WithModal(Orvilla3& w, const std::function<void()>& open, const std::function<void(QDialog&)>& drive)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || opened)
            return;
        opened = true;
        poll.stop();
        drive(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    open();
    poll.stop();
    return opened;
}

// Clicks the toolbar button; `drive` runs inside the modal dialog the click
// opens, and the dialog is rejected if drive left it open. False when there
// is no such button or no dialog opened.
inline bool WithModalFromToolbar(Orvilla3& w, const QString& button, const std::function<void(QDialog&)>& drive)
{
    QWidget* b = ToolbarButton(w, button);
    if (!b) {
        ADD_FAILURE() << "no toolbar button " << button.toStdString();
        return false;
    }
    const bool opened = WithModal(w, [b] { QTest::mouseClick(b, Qt::LeftButton); }, drive);
    EXPECT_TRUE(opened) << button.toStdString() << " opened no dialog";
    return opened;
}

// Chooses the entry of a menu of the main window's menu bar as a user does:
// the menu opened (it fills itself then), the entry picked. False when either
// is missing or the entry is disabled.
inline bool ChooseMenuEntry(Orvilla3& w, const QString& menuTitle, const QString& entry)
{
    for (QAction* m : w.menuBar()->actions()) {
        QMenu* menu = m->menu();
        if (!menu || ShownText(m->text()) != menuTitle)
            continue;
        menu->popup(w.mapToGlobal(QPoint(0, 0)));
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (ShownText(a->text()) == entry)
                chosen = a;
        menu->hide();
        if (!chosen || !chosen->isEnabled()) {
            ADD_FAILURE() << menuTitle.toStdString() << " has no usable entry " << entry.toStdString();
            return false;
        }
        chosen->trigger();
        return true;
    }
    ADD_FAILURE() << "no menu " << menuTitle.toStdString();
    return false;
}

// Answers the next message box that opens while it lives, by the button
// that accepts it (or, with accept false, the one that rejects it); keeps the
// box's text.
class BoxAnswer {
public:
    explicit BoxAnswer(bool accept = true)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, accept] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(b);
                const bool accepts = role == QMessageBox::AcceptRole || role == QMessageBox::YesRole;
                if (accepts == accept && !chosen)
                    chosen = b;
            }
            if (!chosen)
                return;
            timer_.stop();
            title = box->windowTitle().toStdString();
            text = box->text().toStdString();
            frame = box->frameGeometry();
            enabled = box->isEnabled() && chosen->isEnabled();
            QTest::mouseClick(chosen, Qt::LeftButton);
            // A box the user cannot click is closed all the same, so the run
            // goes on and the test fails on `enabled` instead of hanging.
            if (box->isVisible())
                box->done(accept ? QMessageBox::Ok : QMessageBox::Cancel);
            answered = true;
        });
        timer_.start();
    }
    bool answered = false;
    bool enabled = false;
    std::string title, text;
    // Where the box stood on the screen.
    QRect frame;

private:
    QTimer timer_;
};

// The handler of the real device at that address, or null.
inline const CDeviceHandler* DeviceAt(Orvilla3& w, const std::string& address)
{
    const std::string text = "ETHER:" + address;
    for (int id : w.System().GetDeviceIds()) {
        const CDeviceHandler* h = w.System().FindDevice(id);
        if (h && h->IsRealDevice() && h->GetInfo().Con.GetText() == text)
            return h;
    }
    return nullptr;
}

// What the program has sent the device at address so far has arrived: the
// device answered its handler's fence read, queued after it (a device answers
// in order). A test looks after this that something was not sent.
inline bool Delivered(Orvilla3& w, const std::string& address)
{
    const CDeviceHandler* h = DeviceAt(w, address);
    CDeviceHandler* handler = h ? w.System().FindDevice(h->GetDevId()) : nullptr;
    return handler && handler->Wait(TestWaitInt(kTestWait)) == 1;
}

inline bool IsOnlineAt(Orvilla3& w, const std::string& address)
{
    const CDeviceHandler* h = DeviceAt(w, address);
    return h && (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0;
}

class ProgramTest : public ::testing::Test {
protected:
    // The port a device identification connects to.
    static constexpr int kDevicePort = 2000;

    ProgramTest() : home(FreshTestDir("program"))
    {
        std::filesystem::copy(VELTANO_DATA_DIR, home,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        SetProgramDirOverride(home);
        // A device told to take another address moves there whole, as a real
        // one does: its discovery answers and its device protocol.
        responder.WhenAddressChanged = [this](dspemu::EmuDevice& dev, const std::string& to) {
            emu.MoveListener(dev, to);
        };
    }
    ~ProgramTest() override
    {
        live.Stop();
        responder.Stop();
        emu.Stop();
        SetProgramDirOverride({});
    }

    // The user's answers around system files: questions yes, the closing
    // "store the system?" no, and the file chooser gives the file in home.
    void AnswerSystemFileQuestions(const std::string& file)
    {
        prompts.answer = true;
        prompts.answers["Do you want to store the system?"] = false;
        prompts.saveAs = home / file;
        prompts.openFile = home / file;
    }

    // Emulated devices answering discovery and the device protocol; false
    // (with a failure) when one cannot be set up.
    bool StartDevices(const std::vector<EmuSpec>& specs, int liveMs = 200)
    {
        std::map<int, int> ofType;
        for (const EmuSpec& s : specs) {
            auto type = types.find(s.type);
            if (type == types.end()) {
                dspemu::DeviceTypeData data;
                std::string error;
                if (!dspemu::LoadDeviceType(home.string(), s.type, data, error)) {
                    ADD_FAILURE() << error;
                    return false;
                }
                type = types.emplace(s.type, std::move(data)).first;
            }
            dspemu::EmuDevice* dev = emu.AddDevice(s.address, kDevicePort);
            if (!dev) {
                ADD_FAILURE() << emu.Error();
                return false;
            }
            dspemu::MakeDeviceOfType(*dev, type->second, ofType[s.type]++, &live);
            // Before the responder takes the device: its key, port and reports follow (1,5).
            if (deviceMaker > 0)
                dev->Objects().SetInts(1, 5, {deviceMaker});
            if (!responder.Add(*dev, {})) {
                ADD_FAILURE() << responder.Error();
                return false;
            }
            devices.push_back(dev);
            addresses.push_back(s.address);
        }
        if (!emu.Start() || !responder.Start()) {
            ADD_FAILURE() << emu.Error() << responder.Error();
            return false;
        }
        live.SetPush(livePush);
        if (liveMs > 0)
            live.Start(liveMs);
        return true;
    }

    // Runs the program; `steps` run while its main window is open (the
    // installed files loaded), then the window is closed as a user closes it
    // and the program ends its run. The program's return value.
    int RunProgram(const std::function<void(Orvilla3&)>& steps)
    {
        // A started program reads its installation's settings (veltano.ini)
        // once; this process starts many programs, each on an installation
        // of its own, which a test may have edited before the start.
        SecretSettings::Reload();
        StartupEnv env;
        env.prompts = &prompts;
        env.answers = &answers;
        answers.system = programsSystemPrompts ? nullptr : &prompts;
        env.makeLogin = [this] { return std::make_unique<PasswordDlg2C>(login); };
        env.runEventLoop = [this, &steps](Orvilla3& w) {
            QTimer::singleShot(0, &w, [this, &w, &steps] {
                if (WaitLoaded(w))
                    steps(w);
                w.close();
            });
            w.RunMainLoop();
        };
        env.exitProcess = [this](int) { ++exitRequests; };
        env.keepUntilProcessEnd = keepUntilProcessEnd;
        return GuiMainFn_(std::move(env));
    }

    // ---- Connecting the started devices ------------------------------------
    // The README's way: once discovery has heard every started device, "Scan
    // Network" (toolbar), "Auto Scan" in the range-scan dialog, then (after
    // listed, given the dialog with its results) "Add All". Then waits until
    // every started device is online. False (with a failure) when a step fails.
    bool AddAllByAutoScan(Orvilla3& w, const std::function<void(QDialog&)>& listed = {})
    {
        const bool heard = WaitUntil([&] {
            std::vector<PingListEntry> found;
            w.GetDiscovery().GetPingList(found, false);
            return found.size() >= addresses.size();
        });
        EXPECT_TRUE(heard) << "discovery did not hear the devices";
        bool added = false;
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& dialog) {
            auto* autoScan = dialog.findChild<QPushButton*>("udpscan");
            auto* addAll = dialog.findChild<QPushButton*>("addAllBt");
            if (!autoScan || !addAll) {
                ADD_FAILURE() << "the range-scan dialog lacks Auto Scan or Add All";
                return;
            }
            QTest::mouseClick(autoScan, Qt::LeftButton);
            if (!WaitUntil([&] { return addAll->isVisible() && dialog.isEnabled(); })) {
                ADD_FAILURE() << "Auto Scan listed no device";
                return;
            }
            if (listed)
                listed(dialog);
            QTest::mouseClick(addAll, Qt::LeftButton);
            added = true;
        });
        return heard && added && WaitOnline(w, addresses);
    }
    // The user's "Scan Network" (toolbar) in the range-scan dialog: the range
    // typed into "from IP" and "to IP", "Start Scanning", and "Add All" once
    // the scan has listed its devices. False (with a failure) when a step
    // fails.
    bool AddByRangeScan(Orvilla3& w, const std::string& first, const std::string& last)
    {
        bool added = false;
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& dialog) {
            auto* from = dialog.findChild<QLineEdit*>("IP");
            auto* to = dialog.findChild<QLineEdit*>("IPTO");
            auto* scan = dialog.findChild<QPushButton*>("scan");
            auto* addAll = dialog.findChild<QPushButton*>("addAllBt");
            if (!from || !to || !scan || !addAll) {
                ADD_FAILURE() << "the range-scan dialog lacks its controls";
                return;
            }
            from->setText(QString::fromStdString(first));
            to->setText(QString::fromStdString(last));
            QTest::mouseClick(scan, Qt::LeftButton);
            if (!WaitUntil([&] { return addAll->isVisible() && dialog.isEnabled(); })) {
                ADD_FAILURE() << "the scan listed no device";
                return;
            }
            QTest::mouseClick(addAll, Qt::LeftButton);
            added = true;
        });
        return added;
    }
    // The same; then waits until every started device is online in the
    // program.
    bool ConnectDevices(Orvilla3& w, const std::string& first, const std::string& last)
    {
        return AddByRangeScan(w, first, last) && WaitOnline(w, addresses);
    }
    // The whole range of the started devices.
    bool ConnectDevices(Orvilla3& w)
    {
        if (addresses.empty()) {
            ADD_FAILURE() << "no device was started";
            return false;
        }
        std::vector<std::string> sorted = addresses;
        std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
            std::vector<int> x, y;
            ParseIP(a, x);
            ParseIP(b, y);
            return x < y;
        });
        return ConnectDevices(w, sorted.front(), sorted.back());
    }
    // Every device at these addresses is online in the program, and the main
    // window takes input again (the creation of the devices has ended).
    bool WaitOnline(Orvilla3& w, const std::vector<std::string>& at)
    {
        const bool online = WaitUntil([&] {
            return w.isEnabled() &&
                   std::all_of(at.begin(), at.end(), [&](const std::string& a) { return IsOnlineAt(w, a); });
        });
        for (const std::string& a : at)
            EXPECT_TRUE(IsOnlineAt(w, a)) << a << (DeviceAt(w, a) ? " is not online" : " was not added");
        EXPECT_TRUE(w.isEnabled()) << "the main window takes no input after the devices were added";
        return online;
    }

    // The start-up load of the installed files has ended.
    static bool WaitLoaded(Orvilla3& w)
    {
        const bool done = WaitUntil([&w] { return w.GetWorker().Unfinished() == 0; }, kTestWaitLong);
        EXPECT_TRUE(done) << "the installed files were not loaded";
        return done;
    }

    std::filesystem::path home;
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    dspemu::LiveValueTicker live;
    // Whether the live values are pushed to the program as the dspemu program
    // does by default; off, the program sees them only through its own polls.
    bool livePush = false;
    std::map<int, dspemu::DeviceTypeData> types;
    std::vector<dspemu::EmuDevice*> devices;
    // The started devices' addresses, in the order they were started.
    std::vector<std::string> addresses;
    // The manufacturer id the started devices report; 0: their object lists' own.
    int deviceMaker = 0;
    AnsweringPrompts prompts;
    // The program's own system questions and system file chooser, which the
    // test then answers on the real boxes and dialog, as the user does.
    bool programsSystemPrompts = false;
    std::shared_ptr<AnsweringLogin> login = std::make_shared<AnsweringLogin>();
    ProgramAnswers answers;
    int exitRequests = 0;
    // Set: the program runs as main runs it, the closed window handed here.
    std::function<void(std::unique_ptr<Orvilla3>)> keepUntilProcessEnd;
};

} // namespace program
