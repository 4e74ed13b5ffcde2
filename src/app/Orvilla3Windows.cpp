// The main window's dialog set-up and the settings windows: user settings,
// manufacturer settings and system shortcuts, their closing handlers, the
// screen scale change and the settings the device handlers read.

#include "app/Orvilla3.h"

#include "app/MainScreenMap.h"
#include "app/SettingsDialogs.h"
#include "app/core/MainMenuRules.h"
#include "app/core/PasswordDlg2C.h"
#include "foundation/Log.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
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

void Orvilla3::BuildSettingsWindows()
{
    if (userSettingsWindow)
        return;
    userSettingsWindow = new UserSettingsC(this);
    manuSettingsWindow = new ManuSettingsC(this);
    systemSettingsWindow = new SystemSettingsC(this);
}

void Orvilla3::InitWindows()
{
    BuildSettingsWindows();

    // The SuperUser password is kept only as a hash: its field starts empty
    // and takes a new password, never shows the current one.
    manuSettingsWindow->ClearPassword();

    // Missing shortcut entries are added empty; extra ones read from an
    // older file are kept.
    if (settings.systemSlots.size() < 8)
        settings.systemSlots.resize(8);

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

    InitObjectListEditor();
    InitProductManager();
    mixer->InitLibraryMixer();
    InitMergeWindow();
}

void Orvilla3::CloseUserSettingsCB()
{
    if (userSettingsWindow)
        userSettingsWindow->reject();
}

void Orvilla3::CloseManuSettingsCB()
{
    if (!manuSettingsWindow)
        return;
    manuSettingsWindow->reject();
    toolbar->SetHidden(manuSettingsWindow->HideToolbar->isChecked());
}

void Orvilla3::EncryptDlg()
{
    ExecDialog(deEncrypter);
}

int Orvilla3::GetMaxRetries() const
{
    return maxRetries.load();
}

bool Orvilla3::IsAutomaticReconnect() const
{
    return automaticReconnect.load();
}

void Orvilla3::UserSettingsDlg()
{
    if (!userSettingsWindow)
        InitWindows();
    UserSettingsC& d = *userSettingsWindow;
    d.defaultdevicename->setText(QString::fromStdString(settings.defaultDeviceName));
    d.OrvillaLite->setChecked(settings.liteMode);
    // The switch shows the resolution the screens have now; keeping it
    // changes nothing, as choosing none did.
    d.SetScreenScaleChoice(UserSettingsC::ChoiceOfScale(System().GetScreenScale()));

    ExecDialog(d);

    // Taken however the dialog ended.
    const std::string name = d.defaultdevicename->text().toStdString();
    // An empty name is marked in the field and not taken: new devices need one.
    if (!name.empty())
        settings.defaultDeviceName = name.substr(0, 14);
    // The panes, toolbar and screens of the other layout are built at the
    // start only: the new choice is kept for the next start and said so.
    if (d.OrvillaLite->isChecked() != settings.liteMode)
        prompts.Information(kLiteAfterRestart);
    settings.liteMode = d.OrvillaLite->isChecked();
    maxRetries = d.MaxRetries->value();
    automaticReconnect = d.AutomaticReconnect->isChecked();

    const double s = UserSettingsC::ScaleOfChoice(d.ScreenScaleChoice());
    if (s > 0)
        ChangeScreenScale(s);
}

void Orvilla3::ChangeScreenScale(double s)
{
    const double old = System().GetScreenScale();
    if (s <= 0 || s == old)
        return;
    System().SetScreenScale(s);
    ApplyStandardFont(s);
    // Every screen is set from its design rectangles to the new scale, so a
    // chain of changes ends where a screen built at that scale starts; a
    // page's screen also takes the size its scaled objects need, or its
    // scroll area would cut off what grew beyond the old size.
    const auto f = static_cast<float>(s / old);
    for (auto& [id, screen] : deviceViews.screens) {
        if (!screen)
            continue;
        if (screenMap && screenMap->FindScreen(id, 0) == screen.get())
            screenMap->ZoomScreen(id, s);
        else
            screen->Zoom(f, static_cast<float>(s));
    }
    LoadStyle();
}

void Orvilla3::ManuSettingsDlg()
{
    if (!manuSettingsWindow)
        InitWindows();
    ManuSettingsC& d = *manuSettingsWindow;
    d.UserCanEditSpeakerLibrary->setChecked(settings.userCanEditSpeakerLibrary);
    d.UserCanEditPresetLibrary->setChecked(settings.userCanEditPresetLibrary);
    d.MergeSpecialParameters->setChecked(settings.mergeSpecialParameters);
    d.InformUpdateRequired->setChecked(settings.informUpdateRequired);
    d.InformDevicesSameName->setChecked(settings.informDevicesSameName);
    d.SYSTEMEDITABLE->setChecked(IsOn(settings.systemEditable));
    d.HideToolbar->setChecked(IsOn(settings.hideToolbar));
    d.ClearFirmware->setChecked(clearFirmware);
    d.debuglevel->setCurrentIndex(DebugLevelIndex(settings.debugLevel));
    d.ClearPassword();

    ExecDialog(d);

    // Taken however the dialog ended. Empty, too long or unconfirmed
    // passwords leave the stored one as it is.
    if (PasswordDlg2C* login = g_LoginDlg.load()) {
        const std::string password = d.NewPassword();
        if (!password.empty())
            login->SetSuperUserPassword(password);
    }
    d.ClearPassword();
    settings.userCanEditSpeakerLibrary = d.UserCanEditSpeakerLibrary->isChecked();
    settings.userCanEditPresetLibrary = d.UserCanEditPresetLibrary->isChecked();
    settings.mergeSpecialParameters = d.MergeSpecialParameters->isChecked();
    settings.informUpdateRequired = d.InformUpdateRequired->isChecked();
    settings.informDevicesSameName = d.InformDevicesSameName->isChecked();
    settings.systemEditable = FromBox(*d.SYSTEMEDITABLE, settings.systemEditable);
    settings.hideToolbar = FromBox(*d.HideToolbar, settings.hideToolbar);
    clearFirmware = d.ClearFirmware->isChecked();
    const QVariant key = d.debuglevel->currentData();
    if (key.isValid())
        settings.debugLevel = key.toInt();
    g_DebugLevel = settings.debugLevel;
}

void Orvilla3::SystemSettingsDlg()
{
    if (!systemSettingsWindow)
        InitWindows();
    SystemSettingsC& d = *systemSettingsWindow;
    for (int k = 0; k < 8; ++k)
        d.SYSTEMNAME[k]->setText(
            QString::fromStdString(k < int(settings.systemSlots.size()) ? settings.systemSlots[k] : ""));
    d.AUTOUPDATE->setChecked(IsOn(settings.autoUpdate));
    d.KeepShownPaths();

    const int result = ExecDialog(d);

    // The option lives in its control, whatever the ending; the paths are
    // taken only from "Close", the close box drops them.
    settings.autoUpdate = FromBox(*d.AUTOUPDATE, settings.autoUpdate);
    if (result != QDialog::Accepted)
        return;
    if (settings.systemSlots.size() < 8)
        settings.systemSlots.resize(8);
    for (int k = 0; k < 8; ++k)
        settings.systemSlots[k] = d.SYSTEMNAME[k]->text().toStdString();
}

void Orvilla3::SystemLoadDlg(int slot)
{
    if (!systemSettingsWindow)
        InitWindows();
    const std::filesystem::path file = systemOps->Prompts().SelectSystemFile("Load System", false);
    if (file.empty() || slot < 1 || slot > 8)
        return;
    systemSettingsWindow->SYSTEMNAME[slot - 1]->setText(QString::fromStdString(file.string()));
}
