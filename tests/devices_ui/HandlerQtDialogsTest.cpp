// The handler's file chooser and message box, driven on the offscreen screen.

#include "TestDir.h"
#include "devices/ui/HandlerQtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The dialog half only; the rest of the interface is the main window's.
class DialogsOnly : public HandlerQtDialogs {
public:
    bool IsDebugMode() const override { return false; }
    bool IsManufacturerMode() const override { return false; }
    bool IsSuperUserDevice(int) const override { return false; }
    bool UserCanEditPresetLibrary() const override { return false; }
    bool UserCanEditSpeakerLibrary() const override { return false; }
    CDeviceHandler* FindDevice(int) override { return nullptr; }
    std::string GetFileKey() const override { return {}; }
    std::filesystem::path GetProgramFolder() const override { return {}; }
    void OpenDeviceTypeDialog(int) override {}
    const DeviceObjectMap* FindDefaultPresetLibrary(const std::string&) const override { return nullptr; }
    const DeviceObjectMap* FindDefaultSpeakerLibrary(const std::string&) const override { return nullptr; }
    int CopyBlockEffects(CDeviceHandler&, int, const std::vector<int>&, int) override { return 0; }
    int PasteBlockEffects(CDeviceHandler&, int, const std::vector<int>&, int) override { return 0; }
    const ProgressReporter& Progress() const override { return progress; }
    ProgressReporter progress{std::weak_ptr<ProgressSink>()};
};

// Plays the user on the next modal window once it is shown.
void WhenModal(std::function<void(QWidget*)> user)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, user] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            user(w);
        }
    });
    timer->start(10);
}

TEST(HandlerQtDialogs, ChooserOffersTheOneFileTypeAndGivesTheChosenFile)
{
    const auto dir = FreshTestDir("qtdialogs");
    DialogsOnly ui;
    FileDialogSpec spec;
    spec.save = true;
    spec.title = "Export Preset as";
    spec.typeName = "Preset File";
    spec.patterns = "*.cprs";
    spec.folder = dir;
    std::string filters, title;
    WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        filters = d->nameFilters().join("|").toStdString();
        title = d->windowTitle().toStdString();
        d->selectFile(QString::fromStdString((dir / "a.cprs").string()));
        static_cast<QDialog*>(d)->accept();
    });
    const auto chosen = ui.ChooseFile(spec);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->filename(), "a.cprs");
    EXPECT_EQ(filters, "Preset File (*.cprs)");
    EXPECT_EQ(title, "Export Preset as");

    WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(ui.ChooseFile(spec).has_value());
}

TEST(HandlerQtDialogs, MessageShowsPlainTextWithItsButton)
{
    DialogsOnly ui;
    std::string text, button;
    bool plain = false;
    WhenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        text = box->text().toStdString();
        plain = box->textFormat() == Qt::PlainText;
        ASSERT_EQ(box->buttons().size(), 1);
        button = box->buttons().front()->text().toStdString();
        box->buttons().front()->click();
    });
    ui.ShowMessage("Error", "<b>Wrong Preset Format</b>", "Ok");
    EXPECT_EQ(text, "<b>Wrong Preset Format</b>");
    EXPECT_TRUE(plain);
    EXPECT_EQ(button, "Ok");
}

} // namespace
