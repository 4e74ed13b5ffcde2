// The "Auto Renamer" dialog built offscreen: its settings, the advanced mode
// that unlocks them, and what "Rename" and "CANCEL" hand back.

#include "library/ui/AutoRenameDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Texts(const QWidget& w)
{
    std::vector<std::string> out;
    for (const QLabel* l : w.findChildren<QLabel*>())
        out.push_back(l->text().toStdString());
    return out;
}

} // namespace

TEST(AutoRenameDlgTest, ShowsItsSettingsLockedUntilAdvancedModeIsChecked)
{
    AutoRenameDlg d;
    EXPECT_EQ(d.windowTitle().toStdString(), "Auto Renamer");
    EXPECT_EQ(d.ok->text().toStdString(), "Rename");
    EXPECT_EQ(d.cancel->text().toStdString(), "CANCEL");
    EXPECT_EQ(d.modes[0]->text().toStdString(), "virtual only");
    EXPECT_EQ(d.modes[1]->text().toStdString(), "real only");
    EXPECT_EQ(d.modes[2]->text().toStdString(), "virtual and real");
    EXPECT_EQ(d.ignore->text().toStdString(), "ignore physical names for virtual devices");
    EXPECT_EQ(d.keep->text().toStdString(), "keep filename");
    const std::vector<std::string> texts = Texts(d);
    for (const char* t : {"Auto Renamer", "Renames devices with the same name", "Devicetypes to rename", "Settings"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;

    // As built: advance off, "virtual and real", keep on, ignore off.
    EXPECT_FALSE(d.advance->isChecked());
    EXPECT_EQ(d.Mode(), 2);
    EXPECT_TRUE(d.keep->isChecked());
    EXPECT_FALSE(d.ignore->isChecked());
    auto locked = [&] {
        return !d.keep->isEnabled() && !d.ignore->isEnabled() && !d.modes[0]->isEnabled() && !d.modes[1]->isEnabled() &&
               !d.modes[2]->isEnabled();
    };
    auto unlocked = [&] {
        return d.keep->isEnabled() && d.ignore->isEnabled() && d.modes[0]->isEnabled() && d.modes[1]->isEnabled() &&
               d.modes[2]->isEnabled();
    };
    EXPECT_TRUE(locked());

    d.show();
    QTest::mouseClick(d.advance, Qt::LeftButton, {}, QPoint(4, 8));
    ASSERT_TRUE(d.advance->isChecked());
    EXPECT_TRUE(unlocked());
    QTest::mouseClick(d.modes[0], Qt::LeftButton, {}, QPoint(4, 8));
    QTest::mouseClick(d.ignore, Qt::LeftButton, {}, QPoint(4, 8));
    QTest::mouseClick(d.advance, Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_TRUE(locked());
    // Locked settings keep their values and still apply.
    AutoRenameC::Settings s;
    d.Store(s);
    EXPECT_FALSE(s.advance);
    EXPECT_EQ(s.mode, AutoRenameC::MODE_VIRTUAL_ONLY);
    EXPECT_TRUE(s.ignore);
    EXPECT_TRUE(s.keep);
}

TEST(AutoRenameDlgTest, RenameHandsBackTheChosenSettingsAndCancelNone)
{
    struct Case {
        bool rename;
        bool result;
        AutoRenameC::Settings after;
    };
    const AutoRenameC::Settings before{true, AutoRenameC::MODE_REAL_ONLY, false, true};
    for (const Case& c : {Case{true, true, {true, AutoRenameC::MODE_ALL, true, false}}, Case{false, false, before}}) {
        AutoRenameC::Settings s = before;
        bool loaded = false;
        const bool result = AutoRenameDlg::Run(nullptr, s, [&](QDialog& dialog) {
            QTimer::singleShot(0, &dialog, [&] {
                auto& d = static_cast<AutoRenameDlg&>(dialog);
                // The settings handed in are shown, unlocked by advance.
                loaded = d.advance->isChecked() && d.Mode() == 1 && d.keep->isChecked() && d.keep->isEnabled();
                QTest::mouseClick(d.modes[2], Qt::LeftButton, {}, QPoint(4, 8));
                QTest::mouseClick(d.ignore, Qt::LeftButton, {}, QPoint(4, 8));
                QTest::mouseClick(d.keep, Qt::LeftButton, {}, QPoint(4, 8));
                QTest::mouseClick(c.rename ? d.ok : d.cancel, Qt::LeftButton);
            });
            return dialog.exec();
        });
        EXPECT_TRUE(loaded);
        EXPECT_EQ(result, c.result) << c.rename;
        EXPECT_EQ(s.advance, c.after.advance);
        EXPECT_EQ(s.mode, c.after.mode) << c.rename;
        EXPECT_EQ(s.ignore, c.after.ignore) << c.rename;
        EXPECT_EQ(s.keep, c.after.keep) << c.rename;
    }
}
