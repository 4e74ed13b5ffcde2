#include "../library/ScriptedFwLink.h"
#include "TestEvents.h"
#include "TextFit.h"

#include "flashtool/ui/KavroConfig.h"
#include "foundation/AtomicFile.h"
#include "foundation/FirmwareConfig.h"
#include "foundation/ModuleIdentifiers.h"
#include "foundation/ui/OnlineDisplay.h"
#include "library/FwImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Prompts : FwUpdatePrompts {
    std::string chosen;
    std::vector<std::string> shown;
    std::string ChooseConfigFile(const std::string&, const std::string&) override { return chosen; }
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
};

struct Window {
    ScriptedFwLink* link = new ScriptedFwLink;
    Prompts prompts;
    KavroConfig w{std::unique_ptr<DeviceLink>(link)};
    Window()
    {
        w.SetPrompts(&prompts);
        w.IP->setText("127.0.0.1");
    }
    void Connect()
    {
        QTest::mouseClick(w.CONNECT, Qt::LeftButton);
        ASSERT_EQ(w.CONNECT->text(), "Close");
        ASSERT_TRUE(WaitUntil([&] { return w.Online->IsOnline(); }));
    }
    // A value from the device, delivered on a thread of its own as the link does.
    void Receive(int cls, int obj, std::vector<int> v)
    {
        std::thread([&, cls, obj, v] { w.Session().OnMsg(cls, obj, v); }).join();
    }
};

fs::path Dir(const char* name)
{
    const fs::path d = fs::path(VELTANO_TEST_TMP) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

fs::path WriteConfig(const fs::path& dir, const std::string& image)
{
    EXPECT_TRUE(SaveFileAtomic(dir / "fw.bin", image));
    FirmwareConfig cfg;
    cfg.DSPVersion = 6;
    cfg.Filename = "sub\\dir\\fw.bin";
    cfg.FwVersion = 2;
    cfg.FwRevision = 15;
    cfg.Checksum = ComputeChecksum(image);
    EXPECT_TRUE(cfg.Store(dir / "fw.cfg"));
    return dir / "fw.cfg";
}

} // namespace

TEST(KavroConfig, ShowsTheIdentityAndFollowsTheLink)
{
    Window t;
    EXPECT_EQ(t.w.KENNUNG->currentData().toInt(), -1);
    EXPECT_FALSE(t.w.Online->IsOnline());
    EXPECT_EQ(t.w.Info2->text(), "---");
    t.Connect();
    EXPECT_EQ(t.link->Port(), 2000);
    t.Receive(1, 3, {815});
    t.Receive(1, 5, {2});
    t.Receive(1, 6, {-1});
    t.Receive(1, 12, {(1 << 16) | 3});
    t.Receive(1, 13, {(12 << 24) | (3 << 16) | 2017});
    t.Receive(9, 9, PackName16("LIBRARY-NAME-16C"));
    ASSERT_TRUE(WaitUntil([&] { return !t.w.OEMLIBNAME->text().isEmpty(); }));
    EXPECT_EQ(t.w.DSPMODSERIAL->text(), "00000815");
    EXPECT_EQ(t.w.KENNUNG->currentText(), "2 BOOTLOADER");
    EXPECT_EQ(t.w.MODE->text(), "FFFFFFFFh");
    EXPECT_EQ(t.w.VERSION->text(), "HWV=1.3");
    EXPECT_EQ(t.w.DATE->text(), "12.3.2017");
    EXPECT_EQ(t.w.OEMLIBNAME->text(), "LIBRARY-NAME-16C");

    // The device closes the link.
    std::thread([&] { t.w.Session().OnConChange(2); }).join();
    ASSERT_TRUE(WaitUntil([&] { return !t.w.Online->IsOnline(); }));
    EXPECT_EQ(t.w.CONNECT->text(), "Connect");
}

TEST(KavroConfig, InstallsWhileTheWindowKeepsRunning)
{
    const fs::path dir = Dir("kavro_install");
    std::string image(10 * 256 + 3, '\0');
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = char(i * 13);
    const fs::path cfg = WriteConfig(dir, image);

    Window t;
    // A slow module: each page is acknowledged only after 40 ms.
    t.link->OnWrite = [](const Sent& s) {
        if (s.cls == 2 && s.obj >= 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return ScriptedFwLink::Answer{};
    };
    t.Connect();
    t.prompts.chosen = cfg.string();

    // Not answered yet: no installation.
    QTest::mouseClick(t.w.UPDATEFIRMWARE, Qt::LeftButton);
    EXPECT_EQ(t.w.statusBar()->currentMessage(), "No connection");
    EXPECT_TRUE(t.link->Writes().empty());

    t.Receive(1, 3, {1});
    ASSERT_TRUE(WaitUntil([&] { return t.w.Session().IsAnswered(); }));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QTest::mouseClick(t.w.UPDATEFIRMWARE, Qt::LeftButton);
    EXPECT_TRUE(t.prompts.shown.empty());
    EXPECT_FALSE(t.w.UPDATEFIRMWARE->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return t.w.statusBar()->currentMessage() == "Firmwareupdate OK"; }));
    // The end is told in a box too, not only for two seconds in the status line.
    EXPECT_EQ(t.prompts.shown, (std::vector<std::string>{"Firmwareupdate OK"}));
    tick.stop();
    // The GUI thread ran its timers all through the installation (at least 11 x 40 ms).
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(t.w.UPDATEFIRMWARE->isEnabled());
    EXPECT_EQ(t.w.LastDirectory(), dir.string());

    // Every byte went out, the last three completed to a word.
    std::vector<int> words;
    for (const Sent& s : t.link->Writes())
        if ((s.cls == 2 && s.obj >= 10) || s.cls == 3)
            words.insert(words.end(), s.values.begin(), s.values.end());
    std::vector<int> expected;
    ImageToWords(image, expected);
    EXPECT_EQ(words, expected);
    EXPECT_EQ(words.size(), 641u);

    // data.dat keeps the last directory.
    t.w.StoreState(dir / "data.dat");
    Window other;
    other.w.LoadState(dir / "data.dat");
    EXPECT_EQ(other.w.LastDirectory(), dir.string());
}

TEST(KavroConfig, RefusesUnreadableConfigurationsAndBadImages)
{
    const fs::path dir = Dir("kavro_refuse");
    const fs::path cfg = WriteConfig(dir, "abcdef");
    ASSERT_TRUE(SaveFileAtomic(dir / "broken.cfg", "no"));
    Window t;
    t.Connect();
    t.Receive(1, 2, {0});
    ASSERT_TRUE(WaitUntil([&] { return t.w.Session().IsAnswered(); }));

    t.prompts.chosen = (dir / "broken.cfg").string();
    QTest::mouseClick(t.w.UPDATEFIRMWARE, Qt::LeftButton);
    ASSERT_TRUE(SaveFileAtomic(dir / "fw.bin", "abcdeX"));
    t.prompts.chosen = cfg.string();
    QTest::mouseClick(t.w.UPDATEFIRMWARE, Qt::LeftButton);
    fs::remove(dir / "fw.bin");
    QTest::mouseClick(t.w.UPDATEFIRMWARE, Qt::LeftButton);
    // The missing image is named where it was looked for: beside the configuration.
    EXPECT_EQ(t.prompts.shown, (std::vector<std::string>{"Error on reading config file", "invalid binary",
                                                         "binary - File not found\n" + (dir / "fw.bin").string()}));
    EXPECT_TRUE(t.link->Writes().empty());
}

TEST(KavroConfig, ThePortFieldShowsItsLargestPortWholeAndTheIdentifiersMatchTheConfigurationTool)
{
    Window t;
    t.w.EDITPORT->setValue(65535);
    const QFontMetrics fm(t.w.EDITPORT->font());
    // The room for the digits: the field less its frame and its arrows.
    QStyleOptionSpinBox opt;
    opt.initFrom(t.w.EDITPORT);
    opt.buttonSymbols = t.w.EDITPORT->buttonSymbols();
    opt.subControls = QStyle::SC_SpinBoxEditField;
    const QRect edit =
        t.w.EDITPORT->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, t.w.EDITPORT);
    EXPECT_GE(edit.width(), fm.horizontalAdvance("65535")) << "the field has " << edit.width() << " pixels";
    EXPECT_LE(t.w.EDITPORT->geometry().right(), t.w.centralWidget()->width());
    EXPECT_FALSE(t.w.EDITPORT->geometry().intersects(t.w.IP->geometry()));
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        t.w.EDITPORT->setValue(2000);
        t.w.show();
        ReadyForShot(&t.w);
        t.w.grab().save(QString::fromLocal8Bit(dir) + "/flashtool.png");
    }

    for (int key : {0, 1, 2, 11, 23, -1})
        EXPECT_EQ(t.w.KENNUNG->itemText(t.w.KENNUNG->findData(key)).toStdString(), ModuleIdentifierText(key)) << key;
    EXPECT_EQ(ModuleIdentifierText(1), "1 Veltano");
}

// The window as it opens: every caption whole beside its field (the longest,
// "OemDeviceName", included), and the module's OEM device name (9,7) shown
// beside the caption that names it.
TEST(KavroConfig, EveryCaptionShowsWholeBesideTheFieldItNames)
{
    Window t;
    t.w.show();
    ASSERT_TRUE(WaitExposed(&t.w));
    const std::vector<std::string> problems = textfit::Problems(t.w);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    auto captionBeside = [&](QWidget* field) {
        for (QLabel* l : t.w.findChildren<QLabel*>())
            if (l != field && l->geometry().top() == field->geometry().top() &&
                l->geometry().right() < field->geometry().left())
                return l->text().toStdString();
        return std::string();
    };
    EXPECT_EQ(captionBeside(t.w.OEMUSERNAME), "OemDeviceName");
    EXPECT_EQ(captionBeside(t.w.OEMDEVICENAME), "UserName");
}
