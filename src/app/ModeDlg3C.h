#pragma once
// The login's dialogs: the mode dialog ("User Mode") and the password prompt,
// and the Qt side of the login (LoginDialogs) that runs them.

#include "app/core/LoginDialogs.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "User Mode": the level switch `mode` (User, Manufacturer and, only with a
// stored SuperUser password, SuperUser), the option `debugmode`, the list
// `manid` of manufacturer identities (shown only after the debug password was
// accepted), `ok` and `cancel`.
class ModeDlg3C : public QDialog {
    Q_OBJECT
public:
    explicit ModeDlg3C(QWidget* parent = nullptr);
    void Fill(const ModeDialogState& state);
    // The choice; the identity list only when it is shown.
    void Read(ModeDialogState& state) const;

    QRadioButton* modeButton(int mode) const;
    QCheckBox* debugmode;
    QComboBox* manid;
    QPushButton* ok;
    QPushButton* cancel;

private:
    QButtonGroup* mode_;
};

// The password prompt: "Password:", the masked field `pw`, `ok` and `cancel`;
// its title names the level.
class AskPwDlg2C : public QDialog {
    Q_OBJECT
public:
    explicit AskPwDlg2C(const QString& title, QWidget* parent = nullptr);
    ~AskPwDlg2C() override;
    QLineEdit* pw;
    QPushButton* ok;
    QPushButton* cancel;
};

class QtLoginDialogs : public LoginDialogs {
public:
    bool RunModeDialog(ModeDialogState& state) override;
    bool AskPassword(const std::string& title, std::string& entered) override;
    void Message(const std::string& text) override;
    bool IsCtrlDown() override;
    void Pause(std::chrono::milliseconds ms) override;
};
