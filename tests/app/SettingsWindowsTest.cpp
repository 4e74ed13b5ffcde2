// The main window's settings windows: their set-up, the values they take
// (however they end, or only on "Close" where that is the rule), the
// password field, the toolbar option and the screen scale change.

#include "MenusFixture.h"
#include "TestEvents.h"
#include "app/MainFirmware.h"

#include "devices/HandlerHost.h"
#include "guiobjects/DeviceControlMap.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <fstream>

namespace {

using Texts = std::vector<std::string>;

class SettingsWindowsTest : public MenusFixture {
protected:
    SettingsWindowsTest()
    {
        main.Settings().systemSlots = {"a.dsy", "b.dsy", "c.dsy"};
        main.InitWindows();
    }
    UserSettingsC& User() { return *main.SettingsWindows().GetUserSettingsWindow(); }
    ManuSettingsC& Manu() { return *main.SettingsWindows().GetManuSettingsWindow(); }
    SystemSettingsC& Sys() { return *main.SettingsWindows().GetSystemSettingsWindow(); }
};

// A screen of labels at known design rectangles.
std::string ScreenDoc()
{
    std::string body;
    for (int i = 0; i < 4; ++i)
        body += "<control type=\"LABEL\" name=\"l" + std::to_string(i) + "\"><left a=\"" + std::to_string(7 + 13 * i) +
                "\" size=\"" + std::to_string(33 + i) + "\"/><top a=\"" + std::to_string(5 + 11 * i) + "\" size=\"" +
                std::to_string(17 + i) + "\"/></control>";
    return "<?xml version=\"1.0\"?><root><guilist><desc>scale</desc><head><deviceinfo><type>114</type>"
           "<name>Vorn24</name><guityp>DEVGUI</guityp><usermode>user</usermode></deviceinfo></head><body>" +
           body + "</body></guilist></root>";
}

std::vector<QRect> Rects(CFactory& screen)
{
    std::vector<QRect> r;
    for (const auto& [key, o] : screen.objects)
        if (auto* w = dynamic_cast<QWidget*>(o.get()))
            r.push_back(w->geometry());
    return r;
}

} // namespace

TEST_F(SettingsWindowsTest, SetUpGivesTitlesSizesEightSlotsAndTheStartValues)
{
    EXPECT_EQ(main.Settings().systemSlots, (Texts{"a.dsy", "b.dsy", "c.dsy", "", "", "", "", ""}));
    struct Case {
        QDialog* d;
        const char* title;
        QSize size;
    } cases[] = {{&Sys(), "System Shortcuts", {508, 432}},
                 {&User(), "User Settings", {456, 260}},
                 {&Manu(), "Manufacturer Settings", {456, 360}}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.d->windowTitle().toStdString(), c.title);
        // The design size, or more where the fields need it.
        EXPECT_GE(c.d->minimumSize().width(), c.size.width()) << c.title;
        EXPECT_GE(c.d->minimumSize().height(), c.size.height()) << c.title;
        EXPECT_LE(c.d->minimumSize().width(), std::max(c.size.width(), c.d->minimumSizeHint().width())) << c.title;
        EXPECT_LE(c.d->minimumSize().height(), std::max(c.size.height(), c.d->minimumSizeHint().height())) << c.title;
    }
    EXPECT_EQ(User().MaxRetries->value(), 3);
    EXPECT_EQ(User().MaxRetries->minimum(), 1);
    EXPECT_EQ(User().MaxRetries->maximum(), 9);
    EXPECT_TRUE(User().AutomaticReconnect->isChecked());
    EXPECT_EQ(User().ScreenScaleChoice(), -1);
    EXPECT_EQ(Manu().MaxRetries->maximum(), 4);
    Texts levels;
    for (int i = 0; i < Manu().debuglevel->count(); ++i)
        levels.push_back(std::to_string(Manu().debuglevel->itemData(i).toInt()) + " " +
                         Manu().debuglevel->itemText(i).toStdString());
    EXPECT_EQ(levels,
              (Texts{"0 None", "1 EMERGE", "2 Alert", "3 Critical", "4 Warning", "5 Note", "6 Info", "7 Debug"}));
    // The password is never shown: an empty masked field and its confirmation.
    EXPECT_TRUE(Manu().SupeUserPWD->text().isEmpty());
    EXPECT_EQ(Manu().SupeUserPWD->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Manu().SupeUserPWDConfirm->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Sys().ok->isDefault());
}

// Opened, the settings windows are large enough for every field to show whole:
// none is squeezed below the height its text needs, none lies outside the window.
TEST_F(SettingsWindowsTest, TheSettingsWindowsOpenLargeEnoughToReadEveryField)
{
    for (QDialog* d : {static_cast<QDialog*>(&User()), static_cast<QDialog*>(&Manu())}) {
        const std::string title = d->windowTitle().toStdString();
        d->show();
        ASSERT_TRUE(WaitExposed(d)) << title;
        EXPECT_GE(d->width(), d->sizeHint().width()) << title;
        EXPECT_GE(d->height(), d->sizeHint().height()) << title;
        int fields = 0;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            // The window's own fields, not the parts Qt builds inside them.
            if (!w->isVisible() || w->objectName().startsWith("qt_") ||
                !(qobject_cast<QLineEdit*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
                  qobject_cast<QComboBox*>(w)))
                continue;
            ++fields;
            const std::string name = title + " " + w->objectName().toStdString();
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
            const QRect inWindow(w->mapTo(d, QPoint(0, 0)), w->size());
            EXPECT_TRUE(d->rect().contains(inWindow)) << name;
        }
        EXPECT_GT(fields, 5) << title;
        d->hide();
    }
}

TEST_F(SettingsWindowsTest, UserSettingsAreTakenHoweverTheDialogEndsAndReachTheHandlers)
{
    main.Settings().defaultDeviceName = "DEVICE";
    for (int ending : {QDialog::Rejected, QDialog::Accepted}) {
        const int retries = ending == QDialog::Accepted ? 5 : 7;
        main.onDialog = [&](QDialog& d) {
            EXPECT_EQ(&d, &User());
            EXPECT_EQ(User().defaultdevicename->text(), "DEVICE");
            EXPECT_EQ(User().ScreenScaleChoice(), 0) << "the normal resolution is the one shown";
            User().defaultdevicename->setText("Stage");
            User().OrvillaLite->setChecked(true);
            User().MaxRetries->setValue(retries);
            User().AutomaticReconnect->setChecked(false);
            return ending;
        };
        main.SettingsWindows().UserSettingsDlg();
        EXPECT_EQ(main.System().GetScreenScale(), 1.0) << "no resolution chosen: the scale stays";
        EXPECT_EQ(main.Settings().defaultDeviceName, "Stage");
        EXPECT_TRUE(main.Settings().liteMode);
        const HandlerHost& host = main.System();
        EXPECT_EQ(host.GetMaxRetries(), retries);
        EXPECT_FALSE(host.IsAutomaticReconnect());
        main.Settings().defaultDeviceName = "DEVICE";
        main.Settings().liteMode = false;
        User().AutomaticReconnect->setChecked(true);
        EXPECT_TRUE(host.IsAutomaticReconnect());
    }
    // The manufacturer settings' own "Max Retries" changes nothing.
    main.onDialog = [&](QDialog&) {
        Manu().MaxRetries->setValue(1);
        return QDialog::Rejected;
    };
    main.SettingsWindows().ManuSettingsDlg();
    EXPECT_EQ(main.GetMaxRetries(), 5);
}

TEST_F(SettingsWindowsTest, DefaultDeviceNameIsBoundedAndNeverEmpty)
{
    main.Settings().defaultDeviceName = "DEVICE";
    main.onDialog = [&](QDialog&) {
        QLineEdit& f = *User().defaultdevicename;
        f.clear();
        QTest::keyClicks(&f, "ABCDEFGHIJKLMNOPQRST");
        EXPECT_EQ(f.text(), "ABCDEFGHIJKLMN") << "at most 14 characters can be typed";
        EXPECT_FALSE(HasFieldError(f));
        f.clear();
        EXPECT_TRUE(HasFieldError(f)) << "an empty name is marked";
        return QDialog::Rejected;
    };
    main.SettingsWindows().UserSettingsDlg();
    EXPECT_EQ(main.Settings().defaultDeviceName, "DEVICE");
}

TEST_F(SettingsWindowsTest, ManufacturerSettingsRoundTripWithoutChangesAndTakeTheDebugLevelByKey)
{
    for (int level = 0; level <= 7; ++level) {
        main.Settings().debugLevel = level;
        main.onDialog = [&](QDialog&) {
            EXPECT_EQ(Manu().debuglevel->currentData().toInt(), level);
            return QDialog::Rejected;
        };
        main.SettingsWindows().ManuSettingsDlg();
        EXPECT_EQ(main.Settings().debugLevel, level) << "opening and closing changes nothing";
        EXPECT_EQ(g_DebugLevel.load(), level);
    }
    main.onDialog = [&](QDialog&) {
        Manu().debuglevel->setCurrentIndex(Manu().debuglevel->findText("Note"));
        return QDialog::Rejected;
    };
    main.SettingsWindows().ManuSettingsDlg();
    EXPECT_EQ(main.Settings().debugLevel, 5);
}

TEST_F(SettingsWindowsTest, ManufacturerOptionsGoToTheirMembersAndBack)
{
    using Member = bool& (*)(MenuMain&);
    struct Case {
        QCheckBox* ManuSettingsC::*box;
        Member member;
    } cases[] = {
        {&ManuSettingsC::UserCanEditSpeakerLibrary,
         [](MenuMain& m) -> bool& { return m.Settings().userCanEditSpeakerLibrary; }},
        {&ManuSettingsC::UserCanEditPresetLibrary,
         [](MenuMain& m) -> bool& { return m.Settings().userCanEditPresetLibrary; }},
        {&ManuSettingsC::MergeSpecialParameters,
         [](MenuMain& m) -> bool& { return m.Settings().mergeSpecialParameters; }},
        {&ManuSettingsC::InformUpdateRequired, [](MenuMain& m) -> bool& { return m.Settings().informUpdateRequired; }},
        {&ManuSettingsC::InformDevicesSameName,
         [](MenuMain& m) -> bool& { return m.Settings().informDevicesSameName; }},
        {&ManuSettingsC::ClearFirmware, [](MenuMain& m) -> bool& { return m.Firmware().ClearFirmware(); }},
    };
    for (const Case& c : cases) {
        for (bool start : {false, true}) {
            c.member(main) = start;
            main.onDialog = [&](QDialog&) {
                EXPECT_EQ((Manu().*c.box)->isChecked(), start);
                (Manu().*c.box)->setChecked(!start);
                return QDialog::Rejected;
            };
            main.SettingsWindows().ManuSettingsDlg();
            EXPECT_EQ(c.member(main), !start) << (Manu().*c.box)->objectName().toStdString();
        }
    }
    main.Settings().systemEditable = OptionValue::Unset;
    main.onDialog = [&](QDialog&) { return QDialog::Rejected; };
    main.SettingsWindows().ManuSettingsDlg();
    EXPECT_EQ(main.Settings().systemEditable, OptionValue::Unset) << "an untouched option stays unset";
    main.onDialog = [&](QDialog&) {
        Manu().SYSTEMEDITABLE->setChecked(true);
        return QDialog::Rejected;
    };
    main.SettingsWindows().ManuSettingsDlg();
    EXPECT_EQ(main.Settings().systemEditable, OptionValue::On);
}

TEST_F(SettingsWindowsTest, TheSuperUserPasswordIsStoredHashedOnlyWhenConfirmedAndShort)
{
    // What the next start finds in login.bin, and whether the text is in it.
    const auto loginFile = home.dir / "login.bin";
    auto storedForNextStart = [&] {
        std::string error;
        EXPECT_TRUE(login.StoreLogin(&error)) << error;
        PasswordDlg2C next(nullptr, loginFile);
        next.LoadLogin();
        return next.HasSuperUserPassword();
    };
    auto fileHolds = [&](const std::string& text) {
        std::ifstream in(loginFile, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return bytes.find(text) != std::string::npos;
    };
    struct Case {
        const char* name;
        QString password, confirm;
        bool stored, error;
    } cases[] = {
        {"empty", "", "", false, false},
        {"unconfirmed", "secret", "secreT", false, true},
        {"longer than 16", "abcdefghijklmnopq", "abcdefghijklmnopq", false, true},
        {"confirmed", "secret", "secret", true, false},
        {"empty after one was set", "", "", true, false},
    };
    for (const Case& c : cases) {
        main.onDialog = [&](QDialog&) {
            EXPECT_TRUE(Manu().SupeUserPWD->text().isEmpty()) << "never filled with the current password";
            QTest::keyClicks(Manu().SupeUserPWD, c.password);
            QTest::keyClicks(Manu().SupeUserPWDConfirm, c.confirm);
            EXPECT_EQ(HasFieldError(*Manu().SupeUserPWD) || HasFieldError(*Manu().SupeUserPWDConfirm), c.error)
                << c.name;
            return QDialog::Rejected;
        };
        main.SettingsWindows().ManuSettingsDlg();
        EXPECT_EQ(storedForNextStart(), c.stored) << c.name;
        EXPECT_FALSE(fileHolds("secret")) << c.name;
        EXPECT_TRUE(Manu().SupeUserPWD->text().isEmpty());
    }
}

TEST_F(SettingsWindowsTest, CloseHidesOrShowsTheToolbarByTheOption)
{
    QToolBar& bar = main.Toolbar().Create(false);
    Manu().HideToolbar->setChecked(true);
    main.SettingsWindows().CloseManuSettingsCB();
    EXPECT_TRUE(bar.isHidden());
    main.SettingsWindows().CloseManuSettingsCB();
    EXPECT_TRUE(bar.isHidden());
    Manu().HideToolbar->setChecked(false);
    main.SettingsWindows().CloseManuSettingsCB();
    EXPECT_FALSE(bar.isHidden());

    // The "Close" button of the running dialog does the same.
    main.onDialog = [&](QDialog&) {
        Manu().HideToolbar->setChecked(true);
        QTest::mouseClick(Manu().close, Qt::LeftButton);
        return QDialog::Rejected;
    };
    main.SettingsWindows().ManuSettingsDlg();
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(main.Settings().hideToolbar, OptionValue::On);
}

TEST_F(SettingsWindowsTest, ShortcutPathsAreTakenOnlyFromCloseAndOpenFillsItsRow)
{
    const Texts before = main.Settings().systemSlots;
    for (int ending : {QDialog::Rejected, QDialog::Accepted}) {
        main.onDialog = [&](QDialog&) {
            EXPECT_EQ(Sys().SYSTEMNAME[1]->text(), "b.dsy");
            Sys().SYSTEMNAME[1]->setText("new.dsy");
            Sys().AUTOUPDATE->setChecked(true);
            return ending;
        };
        main.SettingsWindows().SystemSettingsDlg();
        EXPECT_EQ(main.Settings().autoUpdate, OptionValue::On);
        if (ending == QDialog::Rejected) {
            EXPECT_EQ(main.Settings().systemSlots, before) << "the close box drops the edits";
        }
    }
    EXPECT_EQ(main.Settings().systemSlots[1], "new.dsy");

    chooser.file = "/show/night.dsy";
    QTest::mouseClick(Sys().open[4], Qt::LeftButton);
    EXPECT_EQ(Sys().SYSTEMNAME[4]->text(), "/show/night.dsy");
    EXPECT_EQ(chooser.titles, (Texts{"Load System"}));
    chooser.titles.clear();
    auto fields = [&] {
        Texts t;
        for (QLineEdit* f : Sys().SYSTEMNAME)
            t.push_back(f->text().toStdString());
        return t;
    };
    const Texts shown = fields();
    chooser.file = "/show/other.dsy";
    for (int slot : {0, 9}) {
        main.SettingsWindows().SystemLoadDlg(slot);
        EXPECT_EQ(fields(), shown) << "slot " << slot << " is no row";
    }
    chooser.file.clear();
    chooser.titles.clear();
    main.SettingsWindows().SystemLoadDlg(5);
    EXPECT_EQ(chooser.titles, (Texts{"Load System"}));
    EXPECT_EQ(Sys().SYSTEMNAME[4]->text(), "/show/night.dsy") << "a cancelled chooser changes nothing";
}

TEST_F(SettingsWindowsTest, ScaleChangesZoomEveryOpenScreenFromItsDesignWithoutCompounding)
{
    main.deviceViews.dispatcher = &main.System().GetDispatcher();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(main.deviceViews.ParseXML(ScreenDoc(), GUI_PARSE_TEMPLATE, 0, ""), 0);
    ASSERT_EQ(main.deviceViews.GetCount(), 3);
    CFactory& first = *main.deviceViews.GetScreen(0);
    ASSERT_EQ(first.objects.size(), 4u);
    const std::vector<QRect> design = Rects(first);

    // A screen built at twice the scale: what the chain must end at.
    DeviceControlMap fresh;
    fresh.dispatcher = main.deviceViews.dispatcher;
    ASSERT_EQ(fresh.ParseXML(ScreenDoc(), GUI_PARSE_TEMPLATE, 0, ""), 0);
    fresh.GetScreen(0)->Zoom(2.0f, 2.0f);
    const std::vector<QRect> doubled = Rects(*fresh.GetScreen(0));
    ASSERT_NE(doubled, design);

    struct Step {
        int choice;
        double scale;
        int fontPixels;
    } steps[] = {{1, 1.5, 18}, {2, 2.0, 24}, {2, 2.0, 24}};
    // The switch opens on the resolution the screens have.
    int before = 0;
    for (const Step& s : steps) {
        int shown = -2;
        main.onDialog = [&](QDialog&) {
            shown = User().ScreenScaleChoice();
            User().SetScreenScaleChoice(s.choice);
            return QDialog::Rejected;
        };
        main.SettingsWindows().UserSettingsDlg();
        EXPECT_EQ(shown, before) << "opened at " << s.scale;
        before = s.choice;
        EXPECT_EQ(main.System().GetScreenScale(), s.scale);
        EXPECT_EQ(QApplication::font().family(), Orvilla3::StandardFont(s.scale).family());
        EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), Orvilla3::StandardFont(s.scale).pointSizeF());
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(main.deviceViews.GetScreen(i)->GetZoomScale(), float(s.scale));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Rects(*main.deviceViews.GetScreen(i)), doubled) << "normal, mid, high is twice the design";

    main.onDialog = [&](QDialog&) {
        User().SetScreenScaleChoice(0);
        return QDialog::Rejected;
    };
    main.SettingsWindows().UserSettingsDlg();
    EXPECT_EQ(Rects(first), design) << "back to normal is the design itself";
}
