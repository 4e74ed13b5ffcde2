// The library mixer window: its eleven layouts (members, kinds, texts,
// places, colours, help texts), how it shows the mixer's libraries, and the
// user's actions on it: renaming a slot by double click, choosing a type in
// the selector, help, and closing, which leaves the mixer empty.

#include "library/ui/LibraryMixerDlg.h"
#include "TestEvents.h"

#include "model/ObjectKey.h"

#include "InstalledTemplates.h"
#include "TestDir.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace librarymixerdlg {

constexpr int kBig = 120;
constexpr int kSmall = 121;
const std::string kBigName = "Vorn44-SP";
const std::string kSmallName = "Small-121";

// Hands the next modal window that opens (other than `except`) to `answer`,
// while this object lives; it must have been answered by then.
class ModalAnswer {
public:
    ModalAnswer(std::function<void(QWidget&)> answer, QWidget* except)
        : answer_(std::move(answer)), except_(except), alive_(std::make_shared<bool>(true))
    {
        Poll();
    }
    ~ModalAnswer()
    {
        *alive_ = false;
        EXPECT_TRUE(answered_) << "no modal window opened";
    }

private:
    void Poll()
    {
        QTimer::singleShot(answered_ ? 0 : 5, [this, alive = alive_] {
            if (!*alive || answered_)
                return;
            QWidget* w = QApplication::activeModalWidget();
            if (w && w != except_) {
                answered_ = true;
                answer_(*w);
                return;
            }
            Poll();
        });
    }

    std::function<void(QWidget&)> answer_;
    QWidget* except_;
    std::shared_ptr<bool> alive_;
    bool answered_ = false;
};

QPushButton* BoxButton(QMessageBox& box, const char* text)
{
    for (QAbstractButton* b : box.buttons())
        if (b->text() == QString::fromUtf8(text))
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

class LibraryMixerDlgTest : public ::testing::Test {
protected:
    LibraryMixerDlgTest()
    {
        AddTemplate(kBig, kBigName, 23, 8);
        AddTemplate(kSmall, kSmallName, 3, 2);
        dlg = std::make_unique<LibraryMixerDlg>([](const std::string&, int, int) {});
        LibraryContext c;
        c.templates = [this] { return &templates; };
        mixer = std::make_unique<LibraryMixer>(std::move(c), *dlg);
        dlg->Bind(*mixer);
    }

    void AddTemplate(int type, const std::string& name, int lastPreset, int lastSpeaker)
    {
        auto list = std::make_unique<ObjectList>(*TemplateLists().Find(kBig));
        list->type = type;
        list->name = name;
        list->FindT<int>(ObjectKey::Make(5, 4))->data = {0, lastPreset};
        list->FindT<int>(ObjectKey::Make(5, 5))->data = {0, lastSpeaker};
        templates.Add(static_cast<uint32_t>(type), std::move(list));
    }

    // The opening's first steps: both types listed, empty libraries of the first.
    void OpenWithTypes()
    {
        for (MixerTypeSelector* s : {&mixer->selectPresetLibType, &mixer->selectSpeakerLibType}) {
            s->entries = {{kBig, kBigName}, {kSmall, kSmallName}};
            s->selected = 0;
        }
        mixer->NewPresetLibraries();
        mixer->NewSpeakerLibraries();
        dlg->show();
        ASSERT_TRUE(WaitExposed(dlg.get()));
    }

    // An auxiliary library of the main preset type with some named slots.
    DeviceObjectMap AuxPresets()
    {
        DeviceObjectMap lib;
        lib.title = "Tour 2026";
        lib.version = "12";
        lib.comment = "from the truck";
        for (int i = 0; i < 24; ++i) {
            auto slot = std::make_unique<ObjectList>();
            slot->type = kBig;
            slot->name = kBigName;
            if (i % 3 == 0) {
                slot->comment = std::to_string(i) + ",/lib/p" + std::to_string(i) + ".cprs,";
                slot->name2 = i == 0 ? "Setting" : "Preset " + std::to_string(i);
            }
            lib.Add(static_cast<uint32_t>(i), std::move(slot));
        }
        return lib;
    }

    static QString Cell(QTableWidget* t, int row, int col)
    {
        QTableWidgetItem* item = t->item(row, col);
        return item ? item->text() : QString();
    }

    void DoubleClick(QTableWidget* t, int row)
    {
        t->scrollToItem(t->item(row, 1));
        const QRect r = t->visualItemRect(t->item(row, 1));
        ASSERT_TRUE(r.isValid() && t->viewport()->rect().contains(r.center())) << "row " << row << " not visible";
        // A user's double click: a click, then the second press.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
    }

    DeviceObjectMap templates;
    // The window is destroyed before the mixer it is bound to.
    std::unique_ptr<LibraryMixer> mixer;
    std::unique_ptr<LibraryMixerDlg> dlg;
};

// --- the layouts -----------------------------------------------------------------------

struct Member {
    const char* name;
    const char* kind; // class name, or a base it inherits
    const char* text; // button or label text; null: not looked at
};

void ExpectMembers(QWidget& layout, const std::vector<Member>& members)
{
    SCOPED_TRACE(layout.objectName().toStdString());
    QList<QWidget*> order;
    for (QObject* o : layout.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            order.push_back(w);
    ASSERT_EQ(order.size(), static_cast<qsizetype>(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        QWidget* w = order[static_cast<qsizetype>(i)];
        EXPECT_EQ(w->objectName().toStdString(), m.name) << "position " << i;
        EXPECT_TRUE(w->inherits(m.kind)) << m.name << " is a " << w->metaObject()->className();
        if (!m.text)
            continue;
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text().toStdString(), m.text) << m.name;
        } else if (auto* s = dynamic_cast<StaticText*>(w)) {
            EXPECT_EQ(s->StoredText().toStdString(), m.text) << m.name;
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(l->text().toStdString(), m.text) << m.name;
        }
    }
}

TEST_F(LibraryMixerDlgTest, LayoutsHoldTheirMembersInOrder)
{
    LibraryMixerC window;
    ExpectMembers(window, {{"dv___0", "QWidget", nullptr},
                           {"dv___1", "QWidget", nullptr},
                           {"close", "QPushButton", "close"},
                           {"help", "QPushButton", "help"},
                           {"libMixerTab", "QTabWidget", nullptr}});
    PresetMixerC preset;
    ExpectMembers(preset, {{"dv___0", "QWidget", nullptr},
                           {"dv___1", "QLabel", "Aux. Preset Library"},
                           {"dv___2", "QWidget", nullptr},
                           {"PresetArrayRight", "QTableWidget", nullptr},
                           {"dv___4", "QLabel", "Main Preset Library"},
                           {"dv___5", "QWidget", nullptr},
                           {"PresetArrayLeft", "QTableWidget", nullptr},
                           {"dv___7", "QWidget", nullptr},
                           {"importPresetLeft", "QPushButton", "Import"},
                           {"defaultPreset", "QPushButton", "Default Preset"},
                           {"deleteSelectedPreset", "QPushButton", "Delete Selected"},
                           {"exportPresetLeft", "QPushButton", "Export"},
                           {"dv___12", "QWidget", nullptr},
                           {"importPresetRight", "QPushButton", "Import"},
                           {"exportPresetRight", "QPushButton", "Export"},
                           {"TabPresetRight", "QTabWidget", nullptr},
                           {"TabPresetLeft", "QTabWidget", nullptr}});
    SpeakerMixerC speaker;
    ExpectMembers(speaker, {{"dv___0", "QWidget", nullptr},
                            {"dv___1", "QWidget", nullptr},
                            {"importSpeakerLeft", "QPushButton", "Import"},
                            {"defaultSpeaker", "QPushButton", "Default Speaker"},
                            {"deleteSelectedSpeaker", "QPushButton", "Delete Selected"},
                            {"exportSpeakerLeft", "QPushButton", "Export"},
                            {"dv___6", "QLabel", "Aux. Speaker Library"},
                            {"dv___7", "QWidget", nullptr},
                            {"dv___8", "QLabel", "Main Speaker Library"},
                            {"dv___9", "QWidget", nullptr},
                            {"TabSpeakerLeft", "QTabWidget", nullptr},
                            {"TabSpeakerRight", "QTabWidget", nullptr},
                            {"SpeakerArrayLeft", "QTableWidget", nullptr},
                            {"SpeakerArrayRight", "QTableWidget", nullptr},
                            {"importSpeakerRight", "QPushButton", "Import"},
                            {"exportSpeakerRight", "QPushButton", "Export"},
                            {"dv___16", "QWidget", nullptr}});

    const std::vector<Member> fields = {{"dv___0", "QLabel", "Library comment:"},
                                        {"Info_Lib_Comment", "QLineEdit", nullptr},
                                        {"Info_Lib_Version", "QLineEdit", nullptr},
                                        {"Info_Lib_Name", "QLineEdit", nullptr},
                                        {"Info_Lib_Type", "QLineEdit", nullptr}};
    const auto labels = [](int first) {
        return std::vector<Member>{{first == 6 ? "dv___6" : "dv___5", "QLabel", "Library DevType:"},
                                   {first == 6 ? "dv___7" : "dv___6", "QLabel", "Library Name:"},
                                   {first == 6 ? "dv___8" : "dv___7", "QLabel", "Library version:"}};
    };
    const auto join = [](std::vector<std::vector<Member>> parts) {
        std::vector<Member> out;
        for (auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    LibMixerPresetLeftC presetLeft;
    ExpectMembers(presetLeft, join({fields, {{"selectPresetLibType", "QComboBox", nullptr}}, labels(6)}));
    LibMixerPresetRightC presetRight;
    ExpectMembers(presetRight, join({fields, labels(5)}));
    LibMixerSpeakerLeftC speakerLeft;
    ExpectMembers(speakerLeft, join({fields, labels(5), {{"selectSpeakerLibType", "QComboBox", nullptr}}}));
    LibMixerSpeakerRightC speakerRight;
    ExpectMembers(speakerRight, join({fields, labels(5)}));

    for (const auto& [pane, choice] : std::vector<std::pair<LibMixerDevicePaneC*, const char*>>{
             {new LibMixerPresetDeviceRightC, "SelectPresetDeviceRight"},
             {new LibMixerSpeakerDeviceRightC, "SelectSpeakerDeviceRight"}}) {
        ExpectMembers(*pane, {{"Info_Dev_IP", "QLineEdit", nullptr},
                              {"Info_Dev_Name", "QLineEdit", nullptr},
                              {"Info_Dev_Type", "QLineEdit", nullptr},
                              {choice, "QComboBox", nullptr},
                              {"dv___4", "QLabel", "Device Type:"},
                              {"dv___5", "QLabel", "Device Name:"},
                              {"dv___6", "QLabel", "Device IP:"},
                              {"dv___7", "QLabel", "Select Device:"},
                              {"Info_Dev_devid", "QLineEdit", nullptr}});
        delete pane;
    }

    LibMixerPresetRenameC rename;
    ExpectMembers(rename, {{"dv___0", "QWidget", nullptr},
                           {"dv___1", "QWidget", nullptr},
                           {"dv___2", "QLabel",
                            "Enter a new name for Preset/Speaker below, \n"
                            "Name should hold minimum 4 and maximum16 charachters."},
                           {"prsRename", "QLineEdit", nullptr},
                           {"ok", "QPushButton", "Ok"},
                           {"cancel", "QPushButton", "Cancel"}});
    LibMixerHelpC help;
    ExpectMembers(help, {{"dv___0", "QWidget", nullptr},
                         {"closeHelp", "QPushButton", "Close"},
                         {"dv___2", "QWidget", nullptr},
                         {"dv___3", "QLabel", "\aAuxiliary Library: Right"},
                         {"dv___4", "QLabel", "\aMain Library: Left"},
                         {"dv___5", "QLabel", "\aTips"},
                         {"dv___6", "QLabel", nullptr},
                         {"dv___7", "QLabel", nullptr}});
}

TEST_F(LibraryMixerDlgTest, LayoutSizesAndPlacesTheMixerBindsTo)
{
    LibMixerPresetRenameC rename;
    EXPECT_EQ(rename.size(), QSize(364, 208));
    // Not aligned, as laid out.
    EXPECT_EQ(rename.ok->geometry(), QRect(36, 148, 84, 32));
    EXPECT_EQ(rename.cancel->geometry(), QRect(244, 144, 84, 32));
    EXPECT_EQ(rename.prsRename->geometry(), QRect(96, 96, 172, 28));

    LibraryMixerC window;
    EXPECT_EQ(window.size(), QSize(748, 572));
    EXPECT_EQ(window.close->geometry(), QRect(544, 532, 88, 28));
    EXPECT_EQ(window.help->geometry(), QRect(100, 532, 88, 28));
    EXPECT_EQ(window.libMixerTab->geometry(), QRect(12, 12, 724, 504));

    // The stretching lists follow the page's width.
    PresetMixerC preset;
    preset.show();
    preset.resize(696, 476);
    EXPECT_EQ(preset.PresetArrayLeft->geometry(), QRect(4, 176, 696 - 4 - 372, 260));
    EXPECT_EQ(preset.PresetArrayRight->geometry(), QRect(356, 176, 696 - 356 - 20, 260));
    preset.resize(800, 476);
    QApplication::processEvents();
    EXPECT_EQ(preset.PresetArrayRight->geometry(), QRect(356, 176, 800 - 356 - 20, 260));

    LibMixerPresetLeftC presetLeft;
    EXPECT_EQ(presetLeft.size(), QSize(300, 108));
    EXPECT_EQ(presetLeft.selectPresetLibType->geometry(), presetLeft.Info_Lib_Type->geometry());
    // The layout's place is the least: at a font where a label needs more
    // than its 96 pixels, the fields stand right of the widest label.
    int labels = 0;
    for (QLabel* l : {presetLeft.dv___0, presetLeft.dv___6, presetLeft.dv___7, presetLeft.dv___8}) {
        EXPECT_GE(l->width(), std::max(96, l->minimumSizeHint().width())) << l->text().toStdString();
        labels = std::max(labels, l->geometry().right() + 1);
    }
    EXPECT_EQ(presetLeft.Info_Lib_Type->geometry(), QRect(std::max(100, labels), 4, 148, 24));
    LibMixerPresetDeviceRightC presetDevice;
    LibMixerSpeakerDeviceRightC speakerDevice;
    // Here the labels end 8 pixels before the fields; a label that needs
    // more room keeps at least 4 of them.
    const auto fieldsAt = [](const LibMixerDevicePaneC& pane) {
        int x = 88;
        for (QLabel* l : {pane.dv___4, pane.dv___5, pane.dv___6, pane.dv___7})
            x = std::max(x, l->geometry().right() + 1 + 4);
        return x;
    };
    EXPECT_EQ(presetDevice.SelectPresetDeviceRight->geometry(), QRect(fieldsAt(presetDevice), 4, 212, 24));
    EXPECT_EQ(speakerDevice.SelectSpeakerDeviceRight->geometry(), QRect(fieldsAt(speakerDevice), 4, 208, 24));
    EXPECT_EQ(presetDevice.Info_Dev_devid->geometry(), QRect(304, 76, 68, 24));
    EXPECT_EQ(speakerDevice.Info_Dev_devid->geometry(), QRect(300, 76, 68, 24));

    LibMixerHelpC help;
    EXPECT_EQ(help.size(), QSize(656, 448));
    EXPECT_EQ(help.closeHelp->geometry(), QRect(528, 388, 96, 35));
}

TEST_F(LibraryMixerDlgTest, TypeFieldsCannotBeEditedAndOnlyTheMainPanesChooseATypes)
{
    LibMixerPresetLeftC presetLeft;
    LibMixerPresetRightC presetRight;
    LibMixerSpeakerLeftC speakerLeft;
    LibMixerSpeakerRightC speakerRight;
    for (LibMixerInfoPaneC* pane :
         std::initializer_list<LibMixerInfoPaneC*>{&presetLeft, &presetRight, &speakerLeft, &speakerRight}) {
        pane->Info_Lib_Type->setText("Vorn44-SP");
        QTest::keyClicks(pane->Info_Lib_Type, "xyz");
        EXPECT_EQ(pane->Info_Lib_Type->text(), "Vorn44-SP") << pane->objectName().toStdString();
        EXPECT_TRUE(pane->Info_Lib_Type->isReadOnly());
    }
    EXPECT_TRUE(presetRight.findChildren<QComboBox*>().isEmpty());
    EXPECT_TRUE(speakerRight.findChildren<QComboBox*>().isEmpty());
    // The choice lies over the type field, so it is what the user sees there.
    presetLeft.show();
    EXPECT_EQ(presetLeft.childAt(QPoint(120, 12)), presetLeft.selectPresetLibType);
    speakerLeft.show();
    EXPECT_EQ(speakerLeft.childAt(QPoint(120, 12)), speakerLeft.selectSpeakerLibType);
}

TEST_F(LibraryMixerDlgTest, RectanglesAndDividersHaveTheirColours)
{
    LibraryMixerC window;
    for (StaticRectangle* r : {window.dv___0, window.dv___1}) {
        EXPECT_EQ(r->BorderWidth(), 5);
        EXPECT_EQ(r->BorderColor(), QColor(113, 170, 255));
        EXPECT_EQ(r->Fill(), QColor(114, 114, 114));
    }
    const QImage drawn = window.dv___0->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(2, 2), QColor(113, 170, 255));
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 3, drawn.height() - 3), QColor(113, 170, 255));
    EXPECT_EQ(drawn.pixelColor(20, 20), QColor(114, 114, 114));

    PresetMixerC preset;
    SpeakerMixerC speaker;
    for (StaticRectangle* d : {preset.dv___2, preset.dv___5, preset.dv___7, preset.dv___12, speaker.dv___1,
                               speaker.dv___7, speaker.dv___9, speaker.dv___16}) {
        EXPECT_EQ(d->BorderWidth(), 2);
        EXPECT_EQ(d->BorderColor(), QColor(Qt::black));
        EXPECT_FALSE(d->Fill().has_value());
    }
    EXPECT_EQ(preset.dv___0->BorderWidth(), 1);
    EXPECT_EQ(preset.dv___0->BorderColor(), QColor(114, 114, 114));
    EXPECT_EQ(preset.dv___0->Fill(), QColor(114, 114, 114));
    for (StaticText* caption : {preset.dv___1, preset.dv___4, speaker.dv___6, speaker.dv___8}) {
        EXPECT_TRUE(caption->font().bold());
        EXPECT_EQ(caption->alignment(), Qt::AlignCenter);
    }
    LibMixerPresetRenameC rename;
    EXPECT_EQ(rename.dv___1->BorderColor(), QColor(113, 170, 255));
    LibMixerHelpC help;
    EXPECT_EQ(help.dv___0->Fill(), QColor(114, 114, 114));
    EXPECT_EQ(help.dv___2->BorderWidth(), 5);
}

TEST_F(LibraryMixerDlgTest, HelpTextsKeepTheBellButDoNotDrawIt)
{
    LibMixerHelpC help;
    for (StaticText* t : {help.dv___3, help.dv___4, help.dv___5, help.dv___6}) {
        EXPECT_TRUE(t->StoredText().startsWith(QChar(7))) << t->objectName().toStdString();
        EXPECT_FALSE(t->text().contains(QChar(7))) << t->objectName().toStdString();
    }
    EXPECT_EQ(help.dv___5->text(), "Tips");
    EXPECT_EQ(help.dv___6->text().toStdString(),
              "\nAuxiliary Library: Right Side (Preset/Speaker, Library File/Real Device)\n"
              "Import: Read help Library from file (DragnDrop Library File)\n"
              "Select Device: Read help library from Real Device\n"
              "Auxiliary Library (Right) can not be modified or imported\n\n");
    EXPECT_EQ(help.dv___7->StoredText().toStdString(),
              "\nMain Library: Left Side (Preset/Speaker, Create New/Modify)\n"
              "Import: Read existing Library from file (Import/DragnDrop) or select Type for empty template\n"
              "Export: Write all or part of Main Library to file (part: selection with Ctrl key more than one row)\n"
              "\n"
              "Modify Main Library: \n"
              "  DragnDrop from Aux. to Main (Imported Lib File/Selected Device), Same type as the Main Lib\n"
              "  DragnDrop from Main to Main (same Library)\n"
              "  DragnDrop file directly (Preset, Device Setting, Speaker)\n\n");
    for (StaticText* heading : {help.dv___3, help.dv___4, help.dv___5}) {
        EXPECT_EQ(heading->font().pixelSize(), 18);
        EXPECT_TRUE(heading->font().bold());
        EXPECT_EQ(heading->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(28, 255, 150));
        EXPECT_EQ(heading->palette().color(QPalette::Active, QPalette::WindowText), QColor(28, 255, 150));
        EXPECT_EQ(heading->frameShape(), QFrame::Box);
    }
    for (StaticText* body : {help.dv___6, help.dv___7})
        EXPECT_EQ(body->font().pixelSize(), 13);
}

// --- the window --------------------------------------------------------------------------

TEST_F(LibraryMixerDlgTest, WindowShowsBothTabsWithEmptyLibrariesOfTheFirstTypes)
{
    OpenWithTypes();
    EXPECT_EQ(dlg->windowTitle(), "Library Mixer");
    ASSERT_EQ(dlg->libMixerTab->count(), 2);
    EXPECT_EQ(dlg->libMixerTab->tabText(0), "Preset");
    EXPECT_EQ(dlg->libMixerTab->tabText(1), "Speaker");
    EXPECT_EQ(dlg->presetMixer->TabPresetLeft->tabText(0), "Preset Lib");
    EXPECT_EQ(dlg->presetMixer->TabPresetRight->tabText(0), "Preset Lib");
    EXPECT_EQ(dlg->presetMixer->TabPresetRight->tabText(1), "Device Preset");
    EXPECT_EQ(dlg->speakerMixer->TabSpeakerLeft->tabText(0), "Speaker Lib");
    EXPECT_EQ(dlg->speakerMixer->TabSpeakerRight->tabText(1), "Device Speaker");
    EXPECT_EQ(dlg->presetMixer->TabPresetLeft->widget(0), dlg->presetLeft);
    EXPECT_EQ(dlg->presetMixer->TabPresetRight->widget(1), dlg->presetDevice);

    QTableWidget* left = dlg->presetMixer->PresetArrayLeft;
    EXPECT_EQ(left->horizontalHeaderItem(0)->text(), "Preset No.");
    EXPECT_EQ(left->horizontalHeaderItem(1)->text(), "Preset Name");
    EXPECT_EQ(dlg->speakerMixer->SpeakerArrayRight->horizontalHeaderItem(0)->text(), "Speaker No.");
    EXPECT_EQ(dlg->speakerMixer->SpeakerArrayRight->horizontalHeaderItem(1)->text(), "Speaker Name");
    EXPECT_EQ(left->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_NEAR(left->columnWidth(0) * 3.0, left->viewport()->width() - left->columnWidth(0), 4.0);

    ASSERT_EQ(left->rowCount(), 24);
    ASSERT_EQ(dlg->presetMixer->PresetArrayRight->rowCount(), 24);
    EXPECT_EQ(Cell(left, 0, 0), "0");
    EXPECT_EQ(Cell(left, 23, 0), "23");
    EXPECT_EQ(Cell(left, 5, 1), "");
    QTableWidget* speakers = dlg->speakerMixer->SpeakerArrayLeft;
    ASSERT_EQ(speakers->rowCount(), 8);
    EXPECT_EQ(Cell(speakers, 0, 0), "24"); // numbered after the 24 presets
    EXPECT_EQ(Cell(speakers, 7, 0), "31");

    EXPECT_EQ(dlg->presetLeft->Info_Lib_Name->text(), "PresetLib");
    EXPECT_EQ(dlg->presetLeft->Info_Lib_Comment->text(), "Library Mixer Preset Lib");
    EXPECT_EQ(dlg->presetLeft->Info_Lib_Version->text(), "0");
    EXPECT_EQ(dlg->presetRight->Info_Lib_Type->text().toStdString(), kBigName);
    EXPECT_EQ(dlg->speakerLeft->Info_Lib_Name->text(), "SpeakerLib");
    ASSERT_EQ(dlg->presetLeft->selectPresetLibType->count(), 2);
    EXPECT_EQ(dlg->presetLeft->selectPresetLibType->currentText().toStdString(), kBigName);

    EXPECT_TRUE(dlg->presetMixer->exportPresetRight->isHidden());
    EXPECT_TRUE(dlg->speakerMixer->exportSpeakerRight->isHidden());
    EXPECT_TRUE(dlg->presetDevice->Info_Dev_devid->isHidden());
    EXPECT_TRUE(dlg->speakerDevice->Info_Dev_devid->isHidden());
    EXPECT_FALSE(dlg->presetMixer->exportPresetLeft->isHidden());

    // What the user types into the head fields is the mixer's.
    dlg->libMixerTab->setCurrentIndex(0);
    QTest::keyClicks(dlg->presetLeft->Info_Lib_Comment, " v2");
    EXPECT_EQ(mixer->LibMixerPresetLeft.Info_Lib_Comment, "Library Mixer Preset Lib v2");
}

TEST_F(LibraryMixerDlgTest, AuxiliaryLibraryIsShownWithItsNamesAndHead)
{
    OpenWithTypes();
    mixer->secondPresetLibrary = AuxPresets();
    mixer->ShowLibraryInMixer(mixer->secondPresetLibrary, false, false);
    QTableWidget* right = dlg->presetMixer->PresetArrayRight;
    ASSERT_EQ(right->rowCount(), 24);
    EXPECT_EQ(Cell(right, 0, 1), "Setting");
    EXPECT_EQ(Cell(right, 3, 1), "Preset 3");
    EXPECT_EQ(Cell(right, 4, 1), "");
    EXPECT_EQ(dlg->presetRight->Info_Lib_Name->text(), "Tour 2026");
    EXPECT_EQ(dlg->presetRight->Info_Lib_Version->text(), "12");
    EXPECT_EQ(dlg->presetRight->Info_Lib_Comment->text(), "from the truck");
    EXPECT_EQ(dlg->presetRight->Info_Lib_Type->text().toStdString(), kBigName);
}

TEST_F(LibraryMixerDlgTest, DoubleClickRenamesASlotThroughTheRenameWindow)
{
    OpenWithTypes();
    mixer->PresetArrayLeft.rows[4].name = "Old";
    dlg->Refresh();
    QTableWidget* left = dlg->presetMixer->PresetArrayLeft;

    int shownMax = 0;
    QString shownText;
    ModalAnswer answer1(
        [&](QWidget& w) {
            auto* rename = qobject_cast<LibMixerPresetRenameC*>(&w);
            ASSERT_NE(rename, nullptr) << w.metaObject()->className();
            EXPECT_EQ(rename->windowTitle(), "Rename Preset");
            shownMax = rename->prsRename->maxLength();
            shownText = rename->prsRename->text();
            rename->prsRename->selectAll();
            QTest::keyClicks(rename->prsRename, "Front of house 2026");
            rename->ok->click();
        },
        dlg.get());
    DoubleClick(left, 4);
    EXPECT_EQ(shownMax, 16);
    EXPECT_EQ(shownText, "Old");
    EXPECT_EQ(Cell(left, 4, 1), "Front of house 2");
    EXPECT_EQ(mixer->PresetArrayLeft.rows[4].name, "Front of house 2");

    ModalAnswer answer2(
        [](QWidget& w) {
            auto* rename = qobject_cast<LibMixerPresetRenameC*>(&w);
            ASSERT_NE(rename, nullptr);
            QTest::keyClicks(rename->prsRename, "ignored");
            rename->cancel->click();
        },
        dlg.get());
    DoubleClick(left, 4);
    EXPECT_EQ(Cell(left, 4, 1), "Front of house 2");
}

TEST_F(LibraryMixerDlgTest, DoubleClickOnAnEmptySlotShowsEmptyPreset)
{
    OpenWithTypes();
    QString title, text;
    ModalAnswer answer3(
        [&](QWidget& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            BoxButton(*box, "Ok")->click();
        },
        dlg.get());
    DoubleClick(dlg->presetMixer->PresetArrayLeft, 2);
    EXPECT_EQ(title, "Rename Preset");
    EXPECT_EQ(text, "Empty Preset");
    EXPECT_EQ(Cell(dlg->presetMixer->PresetArrayLeft, 2, 1), "");
}

TEST_F(LibraryMixerDlgTest, ChoosingAnotherTypeAsksOnlyWhenASlotIsNamed)
{
    OpenWithTypes();
    QComboBox* types = dlg->presetLeft->selectPresetLibType;
    types->setFocus();

    // Only unnamed slots: replaced at once.
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(mixer->mainPresetType.id, kSmall);
    EXPECT_EQ(dlg->presetMixer->PresetArrayLeft->rowCount(), 4);
    EXPECT_EQ(dlg->presetLeft->Info_Lib_Type->text().toStdString(), kSmallName);

    // A named slot on the auxiliary side.
    mixer->PresetArrayRight.rows[2].name = "Named";
    dlg->Refresh();
    QString question;
    ModalAnswer answer4(
        [&](QWidget& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Library Mixer");
            question = box->text();
            BoxButton(*box, "Cancel")->click();
        },
        dlg.get());
    QTest::keyClick(types, Qt::Key_Up);
    EXPECT_EQ(question, "This will clear existing Preset Libraries and create empty library templates!");
    EXPECT_EQ(mixer->mainPresetType.id, kSmall);
    EXPECT_EQ(types->currentText().toStdString(), kSmallName); // back on the current type
    EXPECT_EQ(Cell(dlg->presetMixer->PresetArrayRight, 2, 1), "Named");

    ModalAnswer answer5(
        [](QWidget& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            ASSERT_NE(box, nullptr);
            BoxButton(*box, "Ok")->click();
        },
        dlg.get());
    QTest::keyClick(types, Qt::Key_Up);
    EXPECT_EQ(mixer->mainPresetType.id, kBig);
    EXPECT_EQ(dlg->presetMixer->PresetArrayRight->rowCount(), 24);
    EXPECT_EQ(Cell(dlg->presetMixer->PresetArrayRight, 2, 1), "");
}

TEST_F(LibraryMixerDlgTest, CloseResetsSoEveryOpeningStartsEmpty)
{
    for (int way = 0; way < 2; ++way) {
        OpenWithTypes();
        mixer->PresetArrayLeft.rows[1].name = "Kept?";
        dlg->Refresh();
        if (way == 0)
            dlg->close->click();
        else
            QTest::keyClick(dlg.get(), Qt::Key_Escape); // the window's own way out
        EXPECT_FALSE(dlg->isVisible()) << way;
        EXPECT_EQ(mixer->mainPresetType.id, -1);
        EXPECT_EQ(mixer->mainSpeakerType.id, -1);
        EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 0);
        EXPECT_EQ(dlg->presetMixer->PresetArrayLeft->rowCount(), 0);
        EXPECT_EQ(dlg->speakerMixer->SpeakerArrayRight->rowCount(), 0);
        EXPECT_EQ(dlg->presetLeft->selectPresetLibType->count(), 0);
        EXPECT_EQ(dlg->presetLeft->Info_Lib_Name->text(), "");
        EXPECT_EQ(dlg->presetRight->Info_Lib_Type->text(), "");
    }
    // Opened again: the same first types and empty libraries.
    OpenWithTypes();
    EXPECT_EQ(mixer->mainPresetType.id, kBig);
    EXPECT_EQ(dlg->presetMixer->PresetArrayLeft->rowCount(), 24);
    EXPECT_EQ(Cell(dlg->presetMixer->PresetArrayLeft, 1, 1), "");
}

TEST_F(LibraryMixerDlgTest, HelpRunsAboveTheMixerUntilClose)
{
    OpenWithTypes();
    bool shown = false;
    ModalAnswer answer6(
        [&](QWidget& w) {
            auto* help = qobject_cast<LibMixerHelpC*>(&w);
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->windowTitle(), "Speaker Manager Help");
            shown = help->isVisible();
            help->closeHelp->click();
        },
        dlg.get());
    dlg->help->click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dlg->helpWindow->isVisible());
    EXPECT_TRUE(dlg->isVisible());
}

// The preset tab with both sides filled, kept as a picture of the window.
TEST_F(LibraryMixerDlgTest, PresetTabWithBothSidesFilled)
{
    OpenWithTypes();
    mixer->secondPresetLibrary = AuxPresets();
    mixer->ShowLibraryInMixer(mixer->secondPresetLibrary, false, false);
    DeviceObjectMap mainLib = AuxPresets();
    mainLib.title = "Festival";
    mainLib.version = "1";
    mainLib.comment = "main stage";
    for (int i = 0; i < mainLib.GetCount(); ++i)
        if (i % 3 != 0) {
            mainLib[i].comment = std::to_string(i) + ",";
            mainLib[i].name2 = i % 2 ? "Speech " + std::to_string(i) : "Band " + std::to_string(i);
        } else {
            mainLib[i].comment.clear();
            mainLib[i].name2.clear();
        }
    mixer->mainPresetLibrary = mainLib;
    mixer->ShowLibraryInMixer(mixer->mainPresetLibrary, true, false);
    dlg->libMixerTab->setCurrentIndex(0);
    QApplication::processEvents();

    const QImage shot = dlg->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelColor(6, 6), QColor(113, 170, 255)); // the window's frame
    EXPECT_EQ(Cell(dlg->presetMixer->PresetArrayLeft, 1, 1), "Speech 1");
    EXPECT_EQ(Cell(dlg->presetMixer->PresetArrayRight, 3, 1), "Preset 3");
    const auto file = FreshTestDir("mixer") / "mixer.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string())));
}

} // namespace librarymixerdlg
