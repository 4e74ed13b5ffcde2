// The settings windows: their set-up, the values each takes when it ends and
// the link settings the device handlers read.

#include "app/MainSettingsWindows.h"

#include "app/MainFirmware.h"
#include "app/MainSystemOps.h"
#include "app/Orvilla3.h"
#include "app/SettingsDialogs.h"
#include "app/core/MainMenuRules.h"
#include "app/core/PasswordDlg2C.h"
#include "foundation/Log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

namespace {

bool IsOn(OptionValue v)
{
    return v == OptionValue::On;
}

// An option never set stays unset while its box stays clear.
OptionValue FromBox(const QCheckBox& box, OptionValue old)
{
    if (box.isChecked())
        return OptionValue::On;
    return old == OptionValue::Unset ? OptionValue::Unset : OptionValue::Off;
}

// The window's design size, grown where the font and style need more room
// for its fields: a window never opens smaller than its content.
void Size(QDialog& d, int w, int h, const char* title)
{
    d.setWindowTitle(title);
    const QSize content = d.layout() ? d.layout()->totalMinimumSize() : d.minimumSizeHint();
    d.setMinimumSize(QSize(w, h).expandedTo(content));
    d.resize(QSize(w, h).expandedTo(d.sizeHint()).expandedTo(d.minimumSize()));
}

} // namespace

MainSettingsWindows::MainSettingsWindows(Orvilla3& main_, AppPrompts& prompts_) : main(main_), prompts(prompts_) {}

void MainSettingsWindows::SetLanguage(int code)
{
    language = code;
    QMenuBar* bar = main.menuBar();
    bar->clear();
    main.MainMenu(*bar);
}

void MainSettingsWindows::BuildSettingsWindows()
{
    if (userSettingsWindow)
        return;
    userSettingsWindow = new UserSettingsC(&main);
    manuSettingsWindow = new ManuSettingsC(&main);
    systemSettingsWindow = new SystemSettingsC(&main);
}

void MainSettingsWindows::InitSettingsWindows()
{
    BuildSettingsWindows();

    // The SuperUser password is kept only as a hash: its field starts empty
    // and takes a new password, never shows the current one.
    manuSettingsWindow->ClearPassword();

    // Missing shortcut entries are added empty; extra ones read from an
    // older file are kept.
    if (main.Settings().systemSlots.size() < 8)
        main.Settings().systemSlots.resize(8);

    SystemSettingsC& sys = *systemSettingsWindow;
    Size(sys, 508, 432, "System Shortcuts");
    sys.AskKeepChanges = [this](const std::string& question) { return prompts.AskYesNoOrCancel(question); };
    for (int k = 0; k < 8; ++k) {
        sys.open[k]->disconnect(this);
        connect(sys.open[k], &QPushButton::clicked, this, [this, k] { SystemLoadDlg(k + 1); });
    }

    ManuSettingsC& manu = *manuSettingsWindow;
    manu.close->disconnect(this);
    connect(manu.close, &QPushButton::clicked, this, [this] { CloseManuSettingsCB(); });

    manu.debuglevel->clear();
    for (const auto& [key, text] : DebugLevelEntries())
        manu.debuglevel->addItem(QString::fromStdString(text), key);

    UserSettingsC& user = *userSettingsWindow;
    user.MaxRetries->setValue(3);
    user.AutomaticReconnect->setChecked(true);
    maxRetries = 3;
    automaticReconnect = true;
    // The handlers read these on their own threads: the members follow the
    // controls, so no thread but the GUI's ever reads a widget.
    user.MaxRetries->disconnect(this);
    user.AutomaticReconnect->disconnect(this);
    connect(user.MaxRetries, &QSpinBox::valueChanged, this, [this](int v) { maxRetries = v; });
    connect(user.AutomaticReconnect, &QCheckBox::toggled, this, [this](bool on) { automaticReconnect = on; });
    user.close->disconnect(this);
    connect(user.close, &QPushButton::clicked, this, [this] { CloseUserSettingsCB(); });

    Size(user, 456, 260, "User Settings");
    Size(manu, 456, 360, "Manufacturer Settings");
}

void MainSettingsWindows::CloseUserSettingsCB()
{
    if (userSettingsWindow)
        userSettingsWindow->reject();
}

void MainSettingsWindows::CloseManuSettingsCB()
{
    if (!manuSettingsWindow)
        return;
    manuSettingsWindow->reject();
    main.Toolbar().SetHidden(manuSettingsWindow->HideToolbar->isChecked());
}

void MainSettingsWindows::UserSettingsDlg()
{
    if (!userSettingsWindow)
        main.InitWindows();
    UserSettingsC& d = *userSettingsWindow;
    d.defaultdevicename->setText(QString::fromStdString(main.Settings().defaultDeviceName));
    d.OrvillaLite->setChecked(main.Settings().liteMode);
    // The switch shows the resolution the screens have now; keeping it
    // changes nothing, as choosing none did.
    d.SetScreenScaleChoice(UserSettingsC::ChoiceOfScale(main.System().GetScreenScale()));

    main.ExecDialog(d);

    // Taken however the dialog ended.
    const std::string name = d.defaultdevicename->text().toStdString();
    // An empty name is marked in the field and not taken: new devices need one.
    if (!name.empty())
        main.Settings().defaultDeviceName = name.substr(0, 14);
    // The panes, toolbar and screens of the other layout are built at the
    // start only: the new choice is kept for the next start and said so.
    if (d.OrvillaLite->isChecked() != main.Settings().liteMode)
        prompts.Information(kLiteAfterRestart);
    main.Settings().liteMode = d.OrvillaLite->isChecked();
    maxRetries = d.MaxRetries->value();
    automaticReconnect = d.AutomaticReconnect->isChecked();

    const double s = UserSettingsC::ScaleOfChoice(d.ScreenScaleChoice());
    if (s > 0)
        main.ChangeScreenScale(s);
}

void MainSettingsWindows::ManuSettingsDlg()
{
    if (!manuSettingsWindow)
        main.InitWindows();
    ManuSettingsC& d = *manuSettingsWindow;
    d.UserCanEditSpeakerLibrary->setChecked(main.Settings().userCanEditSpeakerLibrary);
    d.UserCanEditPresetLibrary->setChecked(main.Settings().userCanEditPresetLibrary);
    d.MergeSpecialParameters->setChecked(main.Settings().mergeSpecialParameters);
    d.InformUpdateRequired->setChecked(main.Settings().informUpdateRequired);
    d.InformDevicesSameName->setChecked(main.Settings().informDevicesSameName);
    d.SYSTEMEDITABLE->setChecked(IsOn(main.Settings().systemEditable));
    d.HideToolbar->setChecked(IsOn(main.Settings().hideToolbar));
    d.ClearFirmware->setChecked(main.Firmware().ClearFirmware());
    d.debuglevel->setCurrentIndex(DebugLevelIndex(main.Settings().debugLevel));
    d.ClearPassword();

    main.ExecDialog(d);

    // Taken however the dialog ended. Empty, too long or unconfirmed
    // passwords leave the stored one as it is.
    if (PasswordDlg2C* login = g_LoginDlg.load()) {
        const std::string password = d.NewPassword();
        if (!password.empty())
            login->SetSuperUserPassword(password);
    }
    d.ClearPassword();
    main.Settings().userCanEditSpeakerLibrary = d.UserCanEditSpeakerLibrary->isChecked();
    main.Settings().userCanEditPresetLibrary = d.UserCanEditPresetLibrary->isChecked();
    main.Settings().mergeSpecialParameters = d.MergeSpecialParameters->isChecked();
    main.Settings().informUpdateRequired = d.InformUpdateRequired->isChecked();
    main.Settings().informDevicesSameName = d.InformDevicesSameName->isChecked();
    main.Settings().systemEditable = FromBox(*d.SYSTEMEDITABLE, main.Settings().systemEditable);
    main.Settings().hideToolbar = FromBox(*d.HideToolbar, main.Settings().hideToolbar);
    main.Firmware().ClearFirmware() = d.ClearFirmware->isChecked();
    const QVariant key = d.debuglevel->currentData();
    if (key.isValid())
        main.Settings().debugLevel = key.toInt();
    g_DebugLevel = main.Settings().debugLevel;
}

void MainSettingsWindows::SystemSettingsDlg()
{
    if (!systemSettingsWindow)
        main.InitWindows();
    SystemSettingsC& d = *systemSettingsWindow;
    for (int k = 0; k < 8; ++k)
        d.SYSTEMNAME[k]->setText(
            QString::fromStdString(k < int(main.Settings().systemSlots.size()) ? main.Settings().systemSlots[k] : ""));
    d.AUTOUPDATE->setChecked(IsOn(main.Settings().autoUpdate));
    d.KeepShownPaths();

    const int result = main.ExecDialog(d);

    // The option lives in its control, whatever the ending; the paths are
    // taken only from "Close", the close box drops them.
    main.Settings().autoUpdate = FromBox(*d.AUTOUPDATE, main.Settings().autoUpdate);
    if (result != QDialog::Accepted)
        return;
    if (main.Settings().systemSlots.size() < 8)
        main.Settings().systemSlots.resize(8);
    for (int k = 0; k < 8; ++k)
        main.Settings().systemSlots[k] = d.SYSTEMNAME[k]->text().toStdString();
}

void MainSettingsWindows::SystemLoadDlg(int slot)
{
    if (!systemSettingsWindow)
        main.InitWindows();
    const std::filesystem::path file = main.SystemOps().Prompts().SelectSystemFile("Load System", false);
    if (file.empty() || slot < 1 || slot > 8)
        return;
    systemSettingsWindow->SYSTEMNAME[slot - 1]->setText(QString::fromStdString(file.string()));
}
