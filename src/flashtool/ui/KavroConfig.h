#pragma once
// The flashing tool's window: connects to one module, shows its identity and
// installs a firmware image into it. The link and the installation live in a
// FlashSession; what it reports from its threads is handed to the GUI thread
// with PostToGui, so the window stays responsive while an image is installed.

#include "flashtool/FlashSession.h"
#include "library/FwUpdateBase.h"

#include <QMainWindow>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>

class OnlineDisplay;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class KavroConfig : public QMainWindow {
    Q_OBJECT
public:
    // link: nullptr for the transport's connection wrapper (tests give their own).
    explicit KavroConfig(std::unique_ptr<DeviceLink> link = nullptr, QWidget* parent = nullptr);
    ~KavroConfig() override;

    // The dialogs; the window's own Qt dialogs unless a test sets others.
    void SetPrompts(FwUpdatePrompts* prompts) { prompts_ = prompts; }
    FlashSession& Session() { return *session_; }

    // data.dat: the last directory of the configuration-file dialog.
    void LoadState(const std::filesystem::path& file);
    void StoreState(const std::filesystem::path& file) const;
    const std::string& LastDirectory() const { return lastDir_; }

    void OnConnect();
    void OnUpdateFirmware();

    // Controls, named as the window's layout names them.
    QLineEdit* IP;
    QSpinBox* EDITPORT;
    QPushButton* CONNECT;
    QComboBox* KENNUNG;
    QLabel* VERSION;
    QLabel* DATE;
    QLabel* DSPMODSERIAL;
    QLabel* MODE;
    QLabel* DSPMODNAME;
    QLabel* OEMUSERNAME;
    QLabel* OEMDEVICENAME;
    QLabel* OEMLIBNAME;
    QPushButton* UPDATEFIRMWARE;
    QCheckBox* EraseBothPages;
    OnlineDisplay* Online;
    QLabel* Info1;
    QLabel* Info2;
    QProgressBar* Progress;

private:
    void Build();
    void ShowIdentity();
    void SetOnline(bool online);
    void Installed(int result);
    void ProgressStep();

    std::unique_ptr<FwUpdatePrompts> ownPrompts_;
    FwUpdatePrompts* prompts_;
    std::string lastDir_;
    QLabel* progressText_ = nullptr;
    QTimer progressTimer_;
    int progressPos_ = 0;
    // Last: destroyed first, so no callback of the link reaches a half-destroyed window.
    std::unique_ptr<FlashSession> session_;
};
