// The window built offscreen: its defaults, what it shows of a module on
// loopback, what its buttons send, and its state file.
#include "ModulePeer.h"
#include "TestEvents.h"
#include "TestWait.h"
#include "TextFit.h"

#include "cfgtool/ConBase.h"
#include "cfgtool/ui/VORN3Config.h"
#include "dspemu/Emulator.h"
#include "dspemu/ModuleIdentity.h"
#include "foundation/AtomicFile.h"
#include "foundation/ui/OnlineDisplay.h"
#include "foundation/ui/QtGuiThread.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct NoPrompts : ToolPrompts {
    std::deque<std::string> files;
    std::vector<std::string> messages;
    std::string Take()
    {
        if (files.empty())
            return {};
        auto f = files.front();
        files.pop_front();
        return f;
    }
    std::string ChooseOpen(const FileType&, const std::string&) override { return Take(); }
    std::string ChooseSave(const FileType&, const std::string&) override { return Take(); }
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    bool AskYesNo(const std::string& t) override
    {
        asked.push_back(t);
        return yes;
    }
    std::vector<std::string> asked;
    bool yes = false;
};

struct Window : ::testing::Test {
    QtGuiThread gui;
    ConBase base{ConBase::Options{true, false}};
    NoPrompts prompts;
    VORN3Config win{base, &prompts};

    template <class W = QWidget> W* W_(const char* name)
    {
        auto* w = win.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString Text(const char* name) { return W_<QLabel>(name)->text(); }
    int Key(const char* name) { return ComboKey(W_<QComboBox>(name)); }
    void Click(const char* name) { QTest::mouseClick(W_<QPushButton>(name), Qt::LeftButton); }
    OnlineDisplay* Online() { return win.findChild<OnlineDisplay*>(); }
};

} // namespace

TEST_F(Window, StartsWithItsDefaults)
{
    EXPECT_EQ(win.windowTitle(), "VORN3 COnfig V1.14");
    EXPECT_EQ(W_<QLineEdit>("IP")->text(), "192.168.10.10");
    EXPECT_EQ(W_<QSpinBox>("EDITPORT")->value(), 2000);
    EXPECT_EQ(W_<QPushButton>("CONNECT")->text(), "Connect");
    EXPECT_EQ(Key("KENNUNG"), -1);
    EXPECT_EQ(Key("MAXFREQ"), 15);
    EXPECT_EQ(Key("DSPVERSION"), 6);
    EXPECT_EQ(Key("NRINPUT"), 15);
    EXPECT_EQ(W_<QComboBox>("NRINPUT")->currentText(), "16");
    EXPECT_EQ(Key("NROUTPUT"), 3);
    EXPECT_EQ(Key("ModuleType"), 3);
    EXPECT_EQ(Key("DisplayType"), 7);
    EXPECT_EQ(Key("OEM"), 1);
    EXPECT_EQ(W_<QSpinBox>("SERIALCOUNTER")->value(), 0);
    EXPECT_EQ(W_<QSpinBox>("DSPSERIAL")->value(), -1);
    EXPECT_EQ(ComputeModeWord(win.ComputeModeFields()), 0xFFFF3FF6u);
    ASSERT_NE(Online(), nullptr);
    EXPECT_FALSE(Online()->IsOnline());
    EXPECT_EQ(Online()->Text(), "OFFLINE");
    EXPECT_EQ(W_<QLabel>("INFO2")->text(), "---");
    for (const char* b : {"SELBINARY", "STORECONFIG", "LOADCONFIG", "INITDSP", "INITDSPSERIAL", "INITOEM",
                          "SETOEMDEVICENAME", "CryptXML", "HWTEST", "UPDATEFIRMWARE"})
        W_<QPushButton>(b);

    SetComboKey(W_<QComboBox>("ModuleType"), 1);
    W_<QSpinBox>("SERIALCOUNTER")->setValue(12345);
    EXPECT_EQ(W_<QSpinBox>("DSPSERIAL")->value(), 59312345);
    SetComboKey(W_<QComboBox>("ModuleType"), 0);
    W_<QSpinBox>("SERIALCOUNTER")->setValue(32767);
    EXPECT_EQ(W_<QSpinBox>("DSPSERIAL")->value(), 58332767);
}

TEST_F(Window, ShowsTheModuleAndPersonalisesIt)
{
    ModulePeer peer;
    peer.SetInts(1, 2, {1});
    peer.SetInts(1, 3, {59312345});
    peer.SetInts(1, 5, {17});
    peer.SetInts(1, 6, {-1});
    peer.SetInts(1, 12, {0x00020005});
    peer.SetInts(1, 13, {(12 << 24) | (3 << 16) | 2017});
    peer.SetName(9, 2, "ModName");
    peer.SetName(9, 7, "<b>Oem</b>");
    peer.SetName(9, 8, "Dev");
    peer.SetName(9, 9, "Lib");
    W_<QLineEdit>("IP")->setText("127.0.0.1");
    W_<QSpinBox>("EDITPORT")->setValue(peer.Port());
    Click("CONNECT");
    ASSERT_TRUE(WaitUntil([&] { return W_<QPushButton>("CONNECT")->text() == "Close"; }));
    ASSERT_TRUE(WaitUntil([&] { return Text("OEMLIBNAME") == "Lib"; }));
    EXPECT_TRUE(Online()->IsOnline());
    EXPECT_EQ(Text("DSPMODSERIAL"), "59312345");
    EXPECT_EQ(Text("MODE"), "FFFFFFFFh");
    EXPECT_EQ(Text("VERSION"), "HWV=2.5");
    EXPECT_EQ(Text("DATE"), "12.3.2017");
    EXPECT_EQ(Text("DSPMODNAME"), "ModName");
    EXPECT_EQ(Text("OEMUSERNAME"), "<b>Oem</b>");
    EXPECT_EQ(W_<QLabel>("OEMUSERNAME")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Key("KENNUNG"), 17);

    SetComboKey(W_<QComboBox>("MAXFREQ"), 5);
    SetComboKey(W_<QComboBox>("ModuleType"), 1);
    SetComboKey(W_<QComboBox>("DisplayType"), 3);
    Click("INITDSP");
    EXPECT_EQ(win.statusBar()->currentMessage(), "Modul personalisiert");
    ASSERT_TRUE(peer.WaitFor([&] { return !peer.Ints(2, 3).empty(); }));
    EXPECT_EQ(peer.Ints(2, 3), (std::vector<std::int32_t>{-1, static_cast<std::int32_t>(0xFFED3F56)}));

    Click("CONNECT");
    EXPECT_EQ(W_<QPushButton>("CONNECT")->text(), "Connect");
    ASSERT_TRUE(WaitUntil([&] { return !Online()->IsOnline(); }));
    EXPECT_EQ(Text("DSPMODSERIAL"), "");
    EXPECT_EQ(Key("KENNUNG"), -1);
    EXPECT_EQ(win.Session().Device(), 0);
}

TEST_F(Window, ModuleThatNeverAnswersStaysOfflineWithTheLinkHeld)
{
    ModulePeer peer;
    peer.SetSilent(true);
    W_<QLineEdit>("IP")->setText("127.0.0.1");
    W_<QSpinBox>("EDITPORT")->setValue(peer.Port());
    Click("CONNECT");
    // The window serves its events while the link opens and the requests go out.
    ASSERT_TRUE(WaitUntil([&] { return peer.Entries().size() >= 10; }));
    // Its requests are out; whatever the link handed the window by then
    // (posted to the GUI thread) is served before the window is looked at.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(W_<QPushButton>("CONNECT")->text(), "Close");
    EXPECT_FALSE(Online()->IsOnline());
    Click("INITDSP");
    EXPECT_EQ(win.statusBar()->currentMessage(), "No connection");
    peer.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return W_<QPushButton>("CONNECT")->text() == "Connect"; }));
}

TEST_F(Window, ConfigurationFieldsTravelThroughTheFile)
{
    const fs::path dir = fs::path(VELTANO_TEST_TMP) / "cfgtool_window";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(SaveFileAtomic(dir / "fw.bin", "abc"));
    prompts.files = {(dir / "fw.bin").string(), (dir / "fw.cfg").string(), (dir / "fw.cfg").string()};
    Click("SELBINARY");
    EXPECT_EQ(Text("FWCHECKSUM"), "562");
    W_<QSpinBox>("FWVERSION")->setValue(3);
    W_<QSpinBox>("FWREVISION")->setValue(7);
    SetComboKey(W_<QComboBox>("NRINPUT"), 1);
    SetComboKey(W_<QComboBox>("DisplayType"), 2);
    Click("STORECONFIG");
    W_<QSpinBox>("FWVERSION")->setValue(0);
    win.SetDefaults();
    Click("LOADCONFIG");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(Text("BINARYFILENAME"), "fw.bin");
    EXPECT_EQ(W_<QSpinBox>("FWVERSION")->value(), 3);
    EXPECT_EQ(W_<QSpinBox>("FWREVISION")->value(), 7);
    EXPECT_EQ(Key("NRINPUT"), 1);
    EXPECT_EQ(Key("DisplayType"), 2);

    // The last directory is the window state in data.dat.
    ASSERT_TRUE(win.StoreState(dir / "data.dat"));
    std::ifstream in(dir / "data.dat", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(raw, std::string(1, static_cast<char>(dir.string().size())) + dir.string());
    VORN3Config other(base, &prompts);
    other.LoadState(dir / "data.dat");
    EXPECT_EQ(other.Files().lastDirectory, dir.string());
    EXPECT_FALSE(win.StoreState(dir / "missing" / "data.dat"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find((dir / "missing" / "data.dat").string()), std::string::npos);
}

// An emulated module the window is connected to, its identity read.
struct EmulatedModule : Window {
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = nullptr;

    void SetUp() override
    {
        dev = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(dev, nullptr) << emu.Error();
        dspemu::AddModuleIdentity(*dev);
        ASSERT_TRUE(emu.Start());
        W_<QLineEdit>("IP")->setText("127.0.0.1");
        W_<QSpinBox>("EDITPORT")->setValue(dev->Port());
        Click("CONNECT");
        ASSERT_TRUE(WaitUntil([&] { return Online()->IsOnline() && !Text("OEMLIBNAME").isEmpty(); }));
    }
    void TearDown() override
    {
        if (win.Session().LinkOpen())
            Click("CONNECT");
        emu.Stop();
    }
    int Writes()
    {
        int n = 0;
        for (auto& e : dev->Record().Snapshot())
            n += e.Command() == 1;
        return n;
    }
};

TEST_F(EmulatedModule, InitSerialWithoutAModuleTypeSaysWhyAndSendsNothing)
{
    ASSERT_EQ(Key("ModuleType"), 3);
    Click("INITDSPSERIAL");
    EXPECT_EQ(prompts.messages, (std::vector<std::string>{VORN3Config::kNoSerialForType}));
    EXPECT_NE(prompts.messages[0].find("\"-\""), std::string::npos);
    LetTimePass(50);
    EXPECT_EQ(Writes(), 0);
}

TEST_F(EmulatedModule, ThePersonalisedIdentityShowsWithoutAReconnect)
{
    const QString before = Text("DSPMODSERIAL");
    SetComboKey(W_<QComboBox>("ModuleType"), 1);
    W_<QSpinBox>("SERIALCOUNTER")->setValue(42);
    Click("INITDSPSERIAL");
    EXPECT_TRUE(WaitUntil([&] { return Text("DSPMODSERIAL") == "59300042"; }))
        << "still shows " << Text("DSPMODSERIAL").toStdString() << " (was " << before.toStdString() << ")";
    ASSERT_TRUE(WaitUntil([&] { return !win.Session().Busy(); }));
    SetComboKey(W_<QComboBox>("OEM"), 20);
    Click("INITOEM");
    EXPECT_TRUE(WaitUntil([&] { return Key("KENNUNG") == 20; }));
    EXPECT_EQ(W_<QComboBox>("KENNUNG")->currentText(), "20 OEM 10");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(Window, NamesTheMakersIdentifierAsTheFlashingToolDoes)
{
    auto* k = W_<QComboBox>("KENNUNG");
    EXPECT_EQ(k->itemText(k->findData(1)), "1 Veltano");
    EXPECT_EQ(k->itemText(k->findData(11)), "11 OEM 1");
}

TEST_F(Window, StoringTheConfigurationElsewhereOffersToKeepTheImageBesideIt)
{
    const fs::path dir = fs::path(VELTANO_TEST_TMP) / "cfgtool_beside";
    fs::remove_all(dir);
    fs::create_directories(dir / "images");
    fs::create_directories(dir / "release");
    ASSERT_TRUE(SaveFileAtomic(dir / "images" / "fw.bin", "abc"));
    // Declined: the configuration is written, the image stays where it is.
    prompts.files = {(dir / "images" / "fw.bin").string(), (dir / "release" / "a.cfg").string()};
    Click("SELBINARY");
    Click("STORECONFIG");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_NE(prompts.asked[0].find("beside the configuration file"), std::string::npos) << prompts.asked[0];
    EXPECT_NE(prompts.asked[0].find((dir / "release").string()), std::string::npos) << prompts.asked[0];
    EXPECT_TRUE(fs::exists(dir / "release" / "a.cfg"));
    EXPECT_FALSE(fs::exists(dir / "release" / "fw.bin"));
    // Accepted: the image is copied there whole.
    prompts.yes = true;
    prompts.files = {(dir / "release" / "b.cfg").string()};
    Click("STORECONFIG");
    ASSERT_EQ(prompts.asked.size(), 2u);
    std::string copied;
    ASSERT_TRUE(LoadFileBounded(dir / "release" / "fw.bin", copied, 100));
    EXPECT_EQ(copied, "abc");
    // Already beside it: nothing to ask.
    prompts.files = {(dir / "release" / "c.cfg").string()};
    Click("STORECONFIG");
    EXPECT_EQ(prompts.asked.size(), 2u);
    EXPECT_TRUE(prompts.messages.empty());
}

// "Set OEM Device Name" writes the module's OEM device name, (9,7): the
// field showing that object is the one captioned "OemDeviceName" (the
// user's device name, (9,8), is "UserName"), and every caption shows whole.
TEST_F(Window, TheOemDeviceNameSetShowsBesideItsCaption)
{
    ModulePeer peer;
    peer.SetName(9, 7, "Factory");
    peer.SetName(9, 8, "Stage left");
    W_<QLineEdit>("IP")->setText("127.0.0.1");
    W_<QSpinBox>("EDITPORT")->setValue(peer.Port());
    win.show();
    ASSERT_TRUE(WaitExposed(&win));
    const std::vector<std::string> problems = textfit::Problems(win);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);

    Click("CONNECT");
    ASSERT_TRUE(WaitUntil([&] { return Text("OEMDEVICENAME") == "Stage left"; }));
    W_<QLineEdit>("EDITOEMDEVICENAME")->setText("Oem-7");
    Click("SETOEMDEVICENAME");
    ASSERT_TRUE(peer.WaitFor([&] { return peer.Bytes(9, 7).rfind("Oem-7", 0) == 0; }));
    // The name written is the one the module showed as "Factory".
    EXPECT_EQ(Text("OEMUSERNAME"), "Factory");
    // The caption left of the field, on its line.
    auto caption = [&](const char* field) {
        QWidget* f = W_<QWidget>(field);
        const QRect at(f->mapTo(&win, QPoint(0, 0)), f->size());
        for (QLabel* l : win.findChildren<QLabel*>()) {
            const QRect r(l->mapTo(&win, QPoint(0, 0)), l->size());
            if (l != f && l->isVisible() && std::abs(r.center().y() - at.center().y()) < 4 && r.right() < at.left())
                return l->text().toStdString();
        }
        return std::string();
    };
    EXPECT_EQ(caption("OEMUSERNAME"), "OemDeviceName");
    EXPECT_EQ(caption("OEMDEVICENAME"), "UserName");
}
