#pragma once
// The settings windows of the main window, which owns this part: user
// settings, manufacturer settings and the system shortcuts, their closing
// handlers, the two link settings the device handlers read and the language.
// GUI thread only, but for the link settings, which any thread reads.

#include <QObject>

#include <atomic>

class AppPrompts;
class Orvilla3;
class UserSettingsC;
class ManuSettingsC;
class SystemSettingsC;

class MainSettingsWindows : public QObject {
public:
    MainSettingsWindows(Orvilla3& main, AppPrompts& prompts);
    MainSettingsWindows(const MainSettingsWindows&) = delete;
    MainSettingsWindows& operator=(const MainSettingsWindows&) = delete;

    // Told when the Lite layout was changed while running.
    static constexpr const char* kLiteAfterRestart =
        "The Lite layout setting applies after the program is started again.";

    // English (United States) with the UTF-8 character set: the letters E, N,
    // U, S in five bits each, the character set 255 above them.
    static constexpr int LANGUAGE_ENGLISH_US = ((('E' - 'A' + 1) & 31) << 15) | ((('N' - 'A' + 1) & 31) << 10) |
                                               ((('U' - 'A' + 1) & 31) << 5) | (('S' - 'A' + 1) & 31) | (255 << 20);
    // The menu bar is built again in the chosen language.
    void SetLanguage(int code);
    int GetLanguage() const { return language; }

    // Builds the three windows once, children of the main window.
    void BuildSettingsWindows();
    // Titles, sizes, start values and the buttons' handlers (InitWindows).
    void InitSettingsWindows();
    void UserSettingsDlg();
    void ManuSettingsDlg();
    void SystemSettingsDlg();
    void CloseUserSettingsCB();
    void CloseManuSettingsCB();
    // The "Open" button of shortcut row slot (1 to 8).
    void SystemLoadDlg(int slot);
    // The user settings' "Max Retries" and "Automatic reconnect", from any thread.
    int GetMaxRetries() const { return maxRetries.load(); }
    bool IsAutomaticReconnect() const { return automaticReconnect.load(); }
    // Null until InitWindows built them.
    UserSettingsC* GetUserSettingsWindow() const { return userSettingsWindow; }
    ManuSettingsC* GetManuSettingsWindow() const { return manuSettingsWindow; }
    SystemSettingsC* GetSystemSettingsWindow() const { return systemSettingsWindow; }

private:
    Orvilla3& main;
    AppPrompts& prompts;
    // Children of the main window (Qt deletes them with it).
    UserSettingsC* userSettingsWindow = nullptr;
    ManuSettingsC* manuSettingsWindow = nullptr;
    SystemSettingsC* systemSettingsWindow = nullptr;
    // Follow the user settings' controls, for the handlers' threads.
    std::atomic<int> maxRetries{3};
    std::atomic<bool> automaticReconnect{true};
    int language = 0;
};
