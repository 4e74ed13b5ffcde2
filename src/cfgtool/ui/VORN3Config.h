#pragma once
// The configuration tool's window: connects to one module, shows its identity,
// personalises it, writes and reads firmware configuration files and enciphers
// XML files. The work is done by ModuleSession and ConfigFileCommands; the
// window shows their state and feeds them its fields. Controls carry the
// names of the layout as object names.

#include "cfgtool/ConfigFileCommands.h"
#include "cfgtool/ModuleSession.h"

#include <QMainWindow>

#include <filesystem>
#include <memory>

class ConBase;
class OnlineDisplay;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class VORN3Config : public QMainWindow {
    Q_OBJECT
public:
    // prompts: the dialogs to use (tests); nullptr uses Qt's.
    explicit VORN3Config(ConBase& base, ToolPrompts* prompts = nullptr, QWidget* parent = nullptr);
    ~VORN3Config() override;

    // The window state (last directory) in data.dat; a missing or broken file leaves it empty.
    void LoadState(const std::filesystem::path& file);
    // false (and the user told, with the path) when the file could not be written.
    bool StoreState(const std::filesystem::path& file);

    // Told when "Init Serial" has no serial number to send (module type "-").
    static constexpr const char* kNoSerialForType =
        "Init Serial: module type \"-\" has no serial number. Choose VORN3P or VORN3C as the Module Type.";

    void OnConnect();
    void OnInitSerial();
    void SetDefaults();
    void UpdateSerial();
    ModeFields ComputeModeFields() const;

    ModuleSession& Session() { return session_; }
    ConfigFileCommands& Files() { return files_; }

private:
    void Build();
    void ShowIdentity();
    ConfigForm Form() const;
    void SetForm(const ConfigForm& form);
    void RunFileCommand(bool (ConfigFileCommands::*cmd)(ConfigForm&));

    std::unique_ptr<ToolPrompts> ownPrompts_;
    ToolPrompts& prompts_;
    ModuleSession session_;
    ConfigFileCommands files_;

    OnlineDisplay* online_ = nullptr;
    QLabel* info1_ = nullptr;
    QLabel* info2_ = nullptr;
    QLineEdit* ip_ = nullptr;
    QSpinBox* port_ = nullptr;
    QPushButton* connect_ = nullptr;
    QComboBox* kennung_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* serial_ = nullptr;
    QLabel* mode_ = nullptr;
    QLabel* names_[4] = {};
    QLabel* binaryFileName_ = nullptr;
    QLabel* checksum_ = nullptr;
    QSpinBox* fwVersion_ = nullptr;
    QSpinBox* fwRevision_ = nullptr;
    QComboBox* maxFreq_ = nullptr;
    QComboBox* dspVersion_ = nullptr;
    QComboBox* nrInput_ = nullptr;
    QComboBox* nrOutput_ = nullptr;
    QComboBox* moduleType_ = nullptr;
    QComboBox* displayType_ = nullptr;
    QSpinBox* serialCounter_ = nullptr;
    QSpinBox* dspSerial_ = nullptr;
    QComboBox* oem_ = nullptr;
    QLineEdit* oemDeviceName_ = nullptr;
};

// The key of a drop list's current row (its item data); -1 when none.
int ComboKey(const QComboBox* box);
// Selects the row with that key; false (selection unchanged) when there is none.
bool SetComboKey(QComboBox* box, int key);
