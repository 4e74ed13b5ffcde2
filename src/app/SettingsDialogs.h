#pragma once
// The three settings windows of the main window: user settings,
// manufacturer settings and system shortcuts. Each builds its controls with
// the names the main window reads them by (object names as the layout ids);
// the main window fills them before a run and reads them after it.

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Marks a field as holding an error (red frame, property "error").
void SetFieldError(QLineEdit& field, bool error);
bool HasFieldError(const QLineEdit& field);

class UserSettingsC : public QDialog {
    Q_OBJECT
public:
    explicit UserSettingsC(QWidget* parent = nullptr);

    // "normal", "mid", "high" as 0, 1, 2; -1 while none is chosen.
    int ScreenScaleChoice() const;
    void SetScreenScaleChoice(int choice);
    // The scale of a choice (1.0, 1.5, 2.0); 0 for none.
    static double ScaleOfChoice(int choice);
    // The choice that gives a scale; -1 for a scale no choice gives.
    static int ChoiceOfScale(double scale);

    QButtonGroup* ScreenScale = nullptr;
    QLineEdit* defaultdevicename = nullptr;
    QSpinBox* MaxRetries = nullptr;
    QCheckBox* OrvillaLite = nullptr;
    QCheckBox* AutomaticReconnect = nullptr;
    QPushButton* close = nullptr;
};

class ManuSettingsC : public QDialog {
    Q_OBJECT
public:
    explicit ManuSettingsC(QWidget* parent = nullptr);

    // The longest SuperUser password the field takes.
    static constexpr int MAX_PASSWORD = 16;
    // The typed password when it may be stored: both fields equal and at
    // most MAX_PASSWORD characters; empty when none was typed or it is in
    // error (the fields then carry the error mark).
    std::string NewPassword() const;
    // Empties both password fields and their marks.
    void ClearPassword();

    QComboBox* debuglevel = nullptr;
    QSpinBox* MaxRetries = nullptr;
    QCheckBox* ClearFirmware = nullptr;
    QCheckBox* UserCanEditSpeakerLibrary = nullptr;
    QCheckBox* UserCanEditPresetLibrary = nullptr;
    QCheckBox* SYSTEMEDITABLE = nullptr;
    QCheckBox* HideToolbar = nullptr;
    QCheckBox* MergeSpecialParameters = nullptr;
    QCheckBox* InformDevicesSameName = nullptr;
    QCheckBox* InformUpdateRequired = nullptr;
    // Masked; never filled with the current password (only its hash is kept).
    QLineEdit* SupeUserPWD = nullptr;
    QLineEdit* SupeUserPWDConfirm = nullptr;
    QPushButton* close = nullptr;

private:
    void CheckPassword();
};

class SystemSettingsC : public QDialog {
    Q_OBJECT
public:
    explicit SystemSettingsC(QWidget* parent = nullptr);

    std::array<QLineEdit*, 8> SYSTEMNAME{};
    std::array<QPushButton*, 8> open{};
    QCheckBox* AUTOUPDATE = nullptr;
    QPushButton* ok = nullptr;

    // The paths as shown when the dialog opens: leaving it without "Close"
    // (Escape, the close box) asks before it drops paths changed since.
    void KeepShownPaths();
    bool PathsChanged() const;
    // Asked when paths would be dropped: 1 keeps them (as "Close" does), 0
    // drops them, -1 goes back to the dialog. Unset: they are dropped.
    std::function<int(const std::string&)> AskKeepChanges;
    static constexpr const char* kKeepQuestion =
        "The system file paths have been changed. Do you want to keep the changes?";

    void reject() override;

private:
    std::array<QString, 8> shownPaths;
};
