#pragma once
// The automatic renamer and the merger dialog of the main window, which owns
// this part: the names of new devices, the name checks every dialog asks,
// Tools > "Auto Renamer" and "Merger", and the merger opened from the device
// view. Made with the window, before any device exists. GUI thread only.

#include <memory>
#include <string>

class AutoRenameC;
class MergerC;
class Orvilla3;

class MainRenamer {
public:
    explicit MainRenamer(Orvilla3& main);
    ~MainRenamer();
    MainRenamer(const MainRenamer&) = delete;
    MainRenamer& operator=(const MainRenamer&) = delete;

    // Whether the name is free for the device (0: borne by no device).
    bool CheckDeviceName(const std::string& name, int devId);
    // The renamer's fresh name, from the user's default device name.
    bool MakeUniqueName(std::string& name) const;
    void RunAutoRenamer();
    // The merge window's set-up (layout, size, title), run by InitWindows.
    void InitMergeWindow();
    void MergerOpen(int which);
    void MergerCloseIfOpen();
    bool IsMergerOpen() const { return mergerOpen; }
    // The merger dialog once InitMergeWindow built it, else null.
    MergerC* GetMerger() const { return merger; }

private:
    Orvilla3& main;
    // Its dialog runs through the window's ExecDialog.
    std::unique_ptr<AutoRenameC> autoRenamer;
    // A child window of the main window (Qt deletes it with it).
    MergerC* merger = nullptr;
    bool mergerOpen = false;
};
