#pragma once
// The main window for the menu and settings tests: menu commands and dialog
// runs are recorded (and passed on or answered when a test asks), the login
// level is the test's, and virtual devices of an installed type can be added.

#include "app/MainInstalled.h"
#include "app/MainSettingsWindows.h"
#include "app/Orvilla3.h"
#include "app/SettingsDialogs.h"
#include "app/core/MainMenuRules.h"
#include "app/core/PasswordDlg2C.h"
#include "devices/CDeviceHandler.h"
#include "foundation/ui/QtGuiThread.h"

#include "AppTestSupport.h"
#include "MenuText.h"
#include "InstalledTemplates.h"
#include "WindowTemplates.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

class MenuMain : public Orvilla3 {
public:
    using Orvilla3::deviceViews;
    using Orvilla3::Orvilla3;

    void MenuCommand(const std::string& text, int devId) override
    {
        commands.push_back(text + "@" + std::to_string(devId));
        if (passOn)
            Orvilla3::MenuCommand(text, devId);
    }
    int ExecDialog(QDialog& dialog) override
    {
        dialogs.push_back(dialog.windowTitle().toStdString());
        return onDialog ? onDialog(dialog) : QDialog::Rejected;
    }

    std::vector<std::string> commands;
    bool passOn = false;
    std::vector<std::string> dialogs;
    std::function<int(QDialog&)> onDialog;
};

class AnsweredFileChooser : public SystemPrompts {
public:
    Answer AskYesNoCancel(const std::string&) override { return Cancel; }
    std::filesystem::path SelectSystemFile(const std::string& title, bool save) override
    {
        titles.push_back(title + (save ? " (save)" : ""));
        return file;
    }
    std::filesystem::path file;
    std::vector<std::string> titles;
};

class MenusFixture : public ::testing::Test {
protected:
    MenusFixture() : home("menus"), main(prompts)
    {
        g_LoginDlg = &login;
        g_MainWindow = &main;
        main.SystemOps().SetSystemPrompts(&chooser);
        for (int type : {112, 114})
            AddInstalledTemplate(main.System(), type);
        main.System().DeviceInit();
    }
    ~MenusFixture() override
    {
        main.GetWorker().Finish();
        g_MainWindow = nullptr;
        g_LoginDlg = nullptr;
    }

    void SetLevel(std::uint32_t flags) { login.flags = flags; }

    // A virtual device of an installed type; its id or -1.
    int AddDevice(const std::string& name, int type = 114)
    {
        DeviceInfo info;
        info.Type = type;
        info.UserName = name;
        return main.System().GUI_AddDevice(info, true) == 0 ? info.DevId : -1;
    }

    // The menu as text: "-" for a separator, submenus marked with ">".
    static std::vector<std::string> Describe(const QMenu& menu)
    {
        std::vector<std::string> t;
        for (QAction* a : menu.actions())
            t.push_back(a->isSeparator() ? "-" : a->menu() ? MenuText(a) + ">" : MenuText(a));
        return t;
    }
    // Opens the menu as a click would (it fills itself then).
    static void Open(QMenu& menu) { Q_EMIT menu.aboutToShow(); }
    static QMenu* Sub(const QMenu& menu, const std::string& text)
    {
        for (QAction* a : menu.actions())
            if (a->menu() && MenuText(a) == text)
                return a->menu();
        return nullptr;
    }
    static QAction* Entry(const QMenu& menu, const std::string& text)
    {
        for (QAction* a : menu.actions())
            if (!a->menu() && MenuText(a) == text)
                return a;
        return nullptr;
    }

    ProgramDirScope home;
    QtGuiThread gui;
    PasswordDlg2C login;
    RecordingPrompts prompts;
    AnsweredFileChooser chooser;
    MenuMain main;
};
