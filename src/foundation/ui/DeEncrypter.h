#pragma once
// The file enciphering dialog: converts chosen files between their plain and
// enciphered forms, with the run-time file key (first pair of buttons) or, in
// debug mode only, the fixed file key (second pair). Run modally, each time on
// the same instance: the log stays until "Clear".
//
// The main window hands over what the dialog needs through DeEncrypterHost;
// file and folder choosers and the message box default to Qt's and are
// replaced by tests.

#include "foundation/ui/CryptDlgC.h"

#include <functional>
#include <string>
#include <vector>

struct DeEncrypterHost {
    std::function<bool()> isDebugMode;
    // The run-time file key (prefix + manufacturer name).
    std::function<std::string()> runtimeFileKey;
    // Empty result: cancelled.
    std::function<std::vector<std::string>(QWidget* parent, const std::string& title, const std::string& dir)>
        selectFiles;
    std::function<std::string(QWidget* parent, const std::string& title, const std::string& dir)> selectDirectory;
    std::function<void(QWidget* parent, const std::string& text)> message;
};

class DeEncrypter : public CryptDlgC {
    Q_OBJECT
public:
    explicit DeEncrypter(QWidget* parent = nullptr);

    // Once, while the main window is set up. Missing choosers or message box
    // get Qt's own; the choosers start in the program's folder.
    void Init(DeEncrypterHost host);

    // The conversion loop with the run-time file key.
    void CryptFiles(bool encipher);
    // The same with the fixed file key, in debug mode only; otherwise only the
    // message "encrypt object list not allowed".
    void CryptFilesChecked(bool encipher);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void UpdateDebugButtons();
    void RunLoop(bool encipher, const std::string& key);
    void Log(const std::string& text);

    DeEncrypterHost host_;
    std::string filesDir_;
    std::string targetDir_;
};
