// The FIR file chooser as the user meets it: the path typed into the real
// dialog and taken with Enter. The dialog loads the file into the device
// and leaves the keyboard to the main window, where the next value typed
// into a field and taken with Enter reaches the device.
#include "ScreenHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QWindow>

#include <fstream>

namespace program {
namespace {

constexpr const char* kChooserAt = "127.1.94.3";

class FirFileChooserTest : public ProgramTest {
protected:
    FirFileChooserTest()
    {
        prompts.answer = true;
        prompts.answers[kStoreQuestion] = false;
    }
    // Keys as the window system delivers them to the window in front.
    static void TypeKeys(QWindow* window, const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }
    static int First(dspemu::EmuDevice& d, int cls, int obj)
    {
        const std::vector<std::int32_t> v = d.Objects().GetInts(cls, obj);
        return v.empty() ? INT32_MIN : v.front();
    }
};

} // namespace

TEST_F(FirFileChooserTest, APathTypedIntoTheChooserLeavesTheKeyboardToTheWindowForTheNextTypedValue)
{
    ASSERT_TRUE(StartDevices({{kChooserAt, 112}}));
    dspemu::EmuDevice& dev = *devices.front();
    // 64-bit coefficients, the chooser's first file type.
    const std::filesystem::path file = home / "taps.fir";
    {
        std::ofstream out(file, std::ios::binary);
        for (double tap : {0.5, 0.25, -0.125, 0.0})
            out.write(reinterpret_cast<const char*>(&tap), sizeof tap);
    }
    ModalCloser closer("Speaker Changed");
    closer.Start();
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        CFactory* page = PageScreen(w, DeviceIdAt(w, kChooserAt));
        CBase* load = Control(page, "Out 1 load FIR");
        CBase* delay = Control(page, "Out 1 delay");
        ASSERT_TRUE(load && delay);
        auto* field = qobject_cast<QLineEdit*>(delay->GetCtrl());
        ASSERT_NE(field, nullptr);
        w.activateWindow();
        ASSERT_TRUE(WaitActive(&w));

        // The file's name typed into the chooser's name field (the chooser
        // shows the program folder), its completion list open, and taken
        // with Enter.
        bool chooser = false;
        WithModal(
            w, [&] { QTest::mouseClick(load->GetCtrl(), Qt::LeftButton); },
            [&](QDialog& d) {
                chooser = qobject_cast<QFileDialog*>(&d) != nullptr;
                auto* name = d.findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                QTest::mouseClick(name, Qt::LeftButton);
                QTest::keyClicks(name, QString::fromStdString(file.filename().string()));
                QTest::keyClick(name, Qt::Key_Return);
            });
        ASSERT_TRUE(chooser) << "the load opened no file chooser";
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<float> taps = dev.Objects().GetFloats(40, 100);
            return taps.size() >= 3 && taps[0] == 0.5f && taps[1] == 0.25f && taps[2] == -0.125f;
        })) << "the typed file was not loaded";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list of the chooser outlived it";

        // The user clicks into Delay, types milliseconds and takes them with
        // Enter, the keys delivered to the window as the window system does.
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        TypeKeys(field->window()->windowHandle(), "10");
        QTest::keyClick(field->window()->windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([&] { return First(dev, 24, 14) == 960; }))
            << "the device holds " << First(dev, 24, 14) << " samples";
        EXPECT_EQ(field->text().toStdString(), "10.00");
    });
}

TEST_F(FirFileChooserTest, TheChooserOpensWhereTheLastFileWasChosenAlsoAfterARestart)
{
    ASSERT_TRUE(StartDevices({{kChooserAt, 112}}));
    // The user's coefficient files in a folder of their own.
    const std::filesystem::path folder = home / "coefficients";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "taps.fir";
    {
        std::ofstream out(file, std::ios::binary);
        for (double tap : {0.5, 0.25})
            out.write(reinterpret_cast<const char*>(&tap), sizeof tap);
    }
    ModalCloser closer("Speaker Changed");
    closer.Start();
    // The folder the chooser shows as it opens, then answered with path (none: cancelled).
    const auto choose = [&](Orvilla3& w, const std::filesystem::path& path) {
        std::string shown;
        EXPECT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        CBase* load = Control(PageScreen(w, DeviceIdAt(w, kChooserAt)), "Out 1 load FIR");
        if (!load) {
            ADD_FAILURE() << "no load button";
            return shown;
        }
        WithModal(
            w, [&] { QTest::mouseClick(load->GetCtrl(), Qt::LeftButton); },
            [&](QDialog& d) {
                auto* chooser = qobject_cast<QFileDialog*>(&d);
                ASSERT_NE(chooser, nullptr);
                shown = QDir(chooser->directory()).canonicalPath().toStdString();
                auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                if (path.empty())
                    return;
                name->setText(QString::fromStdString(path.string()));
                QTest::keyClick(name, Qt::Key_Return);
            });
        return shown;
    };
    const std::string programFolder = std::filesystem::canonical(home).string();
    EXPECT_EQ(RunProgram([&](Orvilla3& w) {
                  ASSERT_TRUE(ConnectDevices(w));
                  EXPECT_EQ(choose(w, file), programFolder) << "the first opening";
                  EXPECT_EQ(choose(w, {}), std::filesystem::canonical(folder).string()) << "in the same run";
              }),
              0);
    EXPECT_EQ(RunProgram([&](Orvilla3& w) {
                  ASSERT_TRUE(ConnectDevices(w));
                  EXPECT_EQ(choose(w, {}), std::filesystem::canonical(folder).string()) << "after a restart";
              }),
              0);
}

} // namespace program
