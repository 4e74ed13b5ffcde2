// The keyboard reaches what the mouse does, on the program as main composes
// it: menus by Alt-letters with their keys shown, a visible mark on the
// button that has the keyboard, and Escape in the system shortcuts that asks
// before it drops typed paths.
#include "MenuDriving.h"
#include "ProgramFixture.h"

#include "app/SettingsDialogs.h"

#include <QDockWidget>
#include <QSignalSpy>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <set>

namespace program {
namespace {

constexpr const char* kManufacturerPassword = "sample-7";

bool Activate(QWidget& w)
{
    w.activateWindow();
    w.raise();
    return WaitActive(&w);
}

// WCAG contrast ratio of two colours.
double Contrast(QRgb a, QRgb b)
{
    auto luminance = [](QRgb c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void SaveShot(const QImage& img, const char* name)
{
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR"))
        img.save(QString::fromUtf8(dir) + "/" + name);
}

class KeyboardAccessTest : public ProgramTest {
protected:
    KeyboardAccessTest()
    {
        login->mode = 1;
        login->password = kManufacturerPassword;
    }

    // Runs drive in the system shortcuts, opened from the System menu.
    bool InSystemShortcuts(Orvilla3& w, const std::function<void(SystemSettingsC&)>& drive)
    {
        QMenu* system = BarMenu(*w.menuBar(), "System");
        if (!system) {
            ADD_FAILURE() << "no System menu";
            return false;
        }
        Open(*system);
        QAction* entry = Entry(*system, "Edit System Shortcuts");
        if (!entry) {
            ADD_FAILURE() << "no Edit System Shortcuts";
            return false;
        }
        bool ran = false;
        WithModal(
            w, [entry] { entry->trigger(); },
            [&](QDialog& dialog) {
                auto* d = qobject_cast<SystemSettingsC*>(&dialog);
                if (!d)
                    return;
                ran = true;
                drive(*d);
            });
        EXPECT_TRUE(ran) << "the system shortcuts did not open";
        return ran;
    }
    std::string ShownSlot(Orvilla3& w, int k)
    {
        std::string text;
        InSystemShortcuts(w, [&](SystemSettingsC& d) { text = d.SYSTEMNAME[k]->text().toStdString(); });
        return text;
    }
};

TEST_F(KeyboardAccessTest, EveryMenuEntryHasItsOwnAltLetterAndTheLettersOpenAndRunEntries)
{
    const int result = RunProgram([&](Orvilla3& w) {
        QMenuBar& bar = *w.menuBar();
        ExpectAltLetters(bar.actions(), "menu bar");
        for (QAction* title : bar.actions()) {
            QMenu* menu = title->menu();
            if (!menu)
                continue;
            Open(*menu);
            ExpectAltLetters(menu->actions(), MenuText(title));
            for (QAction* a : menu->actions())
                if (QMenu* sub = a->menu()) {
                    Open(*sub);
                    ExpectAltLetters(sub->actions(), MenuText(title) + " > " + MenuText(a));
                }
        }

        // Alt and the Windows menu's letter open it; the entry's letter runs
        // the entry: the device list's pane goes and comes back.
        ASSERT_TRUE(Activate(w));
        QMenu* windows = BarMenu(bar, "Windows");
        ASSERT_NE(windows, nullptr);
        const QChar title = Mnemonic(windows->menuAction()->text());
        ASSERT_FALSE(title.isNull());
        for (bool shownBefore : {true, false}) {
            QTest::keyClick(&w, KeyOf(title), Qt::AltModifier);
            ASSERT_TRUE(WaitUntil([&] { return windows->isVisible(); })) << "Alt+" << title.toLatin1();
            QAction* pane = Entry(*windows, "DeviceList");
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(pane->isChecked(), shownBefore);
            const QChar letter = Mnemonic(pane->text());
            ASSERT_FALSE(letter.isNull());
            QTest::keyClick(windows, KeyOf(letter));
            EXPECT_TRUE(WaitUntil([&] { return !windows->isVisible(); }));
            QDockWidget* dock = w.Dock().FindPane("DeviceList");
            ASSERT_NE(dock, nullptr);
            EXPECT_TRUE(WaitUntil([&] { return dock->isVisible() != shownBefore; }))
                << "the entry's letter toggled the pane";
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(KeyboardAccessTest, EntriesWithTheirPlatformKeysShowThemAndTheKeysRunThem)
{
    const int result = RunProgram([&](Orvilla3& w) {
        QMenu* file = BarMenu(*w.menuBar(), "File");
        ASSERT_NE(file, nullptr);
        const QKeySequence quit(QKeySequence::Quit);
        const struct {
            const char* entry;
            QKeySequence key;
        } keyed[] = {{"Import System", QKeySequence(QKeySequence::Open)},
                     {"Export System", QKeySequence(QKeySequence::Save)},
                     {"Exit", quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit}};
        // Before the menu was ever opened: the key must work from the start.
        for (const auto& k : keyed) {
            QAction* a = Entry(*file, k.entry);
            ASSERT_NE(a, nullptr) << k.entry;
            EXPECT_EQ(a->shortcut(), k.key) << k.entry << " shows its key";
            EXPECT_FALSE(a->shortcut().isEmpty()) << k.entry;
        }
        ASSERT_TRUE(Activate(w));
        QAction* save = Entry(*file, "Export System");
        ASSERT_NE(save, nullptr);
        QSignalSpy ran(save, &QAction::triggered);
        // The user cancels the file chooser the export opens.
        prompts.saveAs.clear();
        QTest::keySequence(&w, save->shortcut());
        EXPECT_TRUE(WaitUntil([&] { return ran.count() == 1; })) << "the key ran the entry";
        EXPECT_NE(std::find(prompts.asked.begin(), prompts.asked.end(), "Export System"), prompts.asked.end())
            << "the export asked for its file";
    });
    EXPECT_EQ(result, 0);
}

TEST_F(KeyboardAccessTest, TheButtonWithTheKeyboardShowsAMarkReadableOnItsFace)
{
    const int result = RunProgram([&](Orvilla3& w) {
        InSystemShortcuts(w, [&](SystemSettingsC& d) {
            ASSERT_TRUE(Activate(d));
            QPushButton* button = d.open[0];
            d.SYSTEMNAME[0]->setFocus();
            ASSERT_TRUE(WaitUntil([&] { return d.SYSTEMNAME[0]->hasFocus(); }));
            const QImage plain = button->grab().toImage();
            // Tab from the path field gives the keyboard to its "Open".
            QTest::keyClick(d.SYSTEMNAME[0], Qt::Key_Tab);
            ASSERT_TRUE(WaitUntil([&] { return button->hasFocus(); }));
            const QImage focused = button->grab().toImage();
            SaveShot(plain, "focus-button-plain.png");
            SaveShot(focused, "focus-button-focused.png");
            ASSERT_EQ(plain.size(), focused.size());
            int readable = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    if (Contrast(plain.pixel(x, y), focused.pixel(x, y)) >= 3.0)
                        ++readable;
            // A line that stands out from the face (contrast 3:1 or more)
            // along at least half the button's outline.
            EXPECT_GE(readable, plain.width() + plain.height()) << "the focused button looks like the others";
        });
    });
    EXPECT_EQ(result, 0);
}

TEST_F(KeyboardAccessTest, EscapeInTheSystemShortcutsAsksBeforeItDropsTypedPaths)
{
    const std::string question = SystemSettingsC::kKeepQuestion;
    const struct Case {
        const char* what;
        const char* typed; // null: nothing typed
        int answer;        // 1 keep, 0 drop, -1 back to the dialog
        bool asks;
        bool kept;
    } cases[] = {
        {"nothing changed: Escape just closes", nullptr, 0, false, false},
        {"typed, the user drops the paths", "/show/dropped.dsy", 0, true, false},
        {"typed, the user keeps the paths", "/show/kept.dsy", 1, true, true},
        {"typed, the user goes back and closes with Close", "/show/back.dsy", -1, true, true},
    };
    const int result = RunProgram([&](Orvilla3& w) {
        for (const Case& c : cases) {
            const std::string before = ShownSlot(w, 2);
            prompts.asked.clear();
            prompts.decide = [&](const std::string&) { return c.answer; };
            bool stayed = false;
            InSystemShortcuts(w, [&](SystemSettingsC& d) {
                ASSERT_TRUE(Activate(d));
                QLineEdit* field = d.SYSTEMNAME[2];
                field->setFocus();
                if (c.typed) {
                    field->selectAll();
                    QTest::keyClicks(field, c.typed);
                }
                QTest::keyClick(field, Qt::Key_Escape);
                stayed = d.isVisible();
                if (stayed) {
                    EXPECT_EQ(field->text().toStdString(), c.typed) << c.what << ": the typed path is still there";
                    QTest::mouseClick(d.ok, Qt::LeftButton);
                }
            });
            prompts.decide = nullptr;
            EXPECT_EQ(stayed, c.answer < 0 && c.asks) << c.what;
            EXPECT_EQ(prompts.asked, c.asks ? std::vector<std::string>{question} : std::vector<std::string>{})
                << c.what;
            EXPECT_EQ(ShownSlot(w, 2), c.kept ? std::string(c.typed) : before) << c.what;
        }
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
