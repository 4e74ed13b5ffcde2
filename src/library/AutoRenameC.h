#pragma once
// The keeper of the rule that no two devices share a name. As a service it
// tells whether a name is free for a device (IsNameUnique) and makes fresh
// names (MakeUniqueName for a new device, MakeIndexedName to keep a name and
// add an index); as a command (Execute, the "Auto Renamer" dialog) it renames
// every device whose name is empty or borne by another device.
//
// A name counts as borne by a device when its name copy (InternalObject::NAME_COPY) holds
// it: the handler writes that object the moment it takes a name, so a name
// given a moment ago counts at once. Names compare exactly (case matters).
//
// The settings (advance, mode, ignore, keep) are the dialog's; they keep their
// values from one Execute to the next. GUI thread only, like the device
// registry it walks.

#include <functional>
#include <string>
#include <vector>

class DeviceSystem;

class AutoRenameC {
public:
    // Kinds of device: a real device and a virtual one; 0 for no device.
    static constexpr int KIND_REAL = 1;
    static constexpr int KIND_VIRTUAL = 2;
    // The `mode` switch: which devices a run renames and compares.
    static constexpr int MODE_VIRTUAL_ONLY = 0;
    static constexpr int MODE_REAL_ONLY = 1;
    static constexpr int MODE_ALL = 2;
    // The longest name a device holds, in bytes, and the longest prefix an
    // indexed name keeps so that "#" and at least one digit still fit.
    static constexpr int NAME_BYTES = 16;
    static constexpr int PREFIX_BYTES = 14;
    // The fresh names: the default device name and 0 .. FRESH_NAMES - 1.
    static constexpr int FRESH_NAMES = 1000;

    // The dialog's settings.
    struct Settings {
        bool advance = false;
        int mode = MODE_ALL;
        bool ignore = false;
        bool keep = true;
    };
    // Shows the settings modally; true when the user chose "Rename" (the
    // settings then hold what the user chose).
    using Dialog = std::function<bool(Settings&)>;

    // main: the device registry whose devices are renamed. defaultDeviceName:
    // the user setting the fresh names start with, read at each use (it
    // outlives the renamer).
    AutoRenameC(DeviceSystem& main, const std::string& defaultDeviceName);

    // The dialog Execute runs; none: Execute does nothing.
    void SetDialog(Dialog dialog) { dialog_ = std::move(dialog); }
    // Runs the dialog; after "Rename", renames with AreDeviceNamesOk(false).
    void Execute();

    // With checkOnly false renames every admitted device whose name is empty
    // or borne by an earlier admitted device and returns true; with checkOnly
    // true renames nothing, fills PendingDevids and returns whether it stayed
    // empty.
    bool AreDeviceNamesOk(bool checkOnly);
    // Whether name is free for the device devId (0: whether any device bears
    // it). An empty name is never free.
    bool IsNameUnique(const std::string& name, int devId);
    // The default device name followed by the first number 0..999 that no
    // device bears; false (name untouched) when all are taken.
    bool MakeUniqueName(std::string& name);
    // name's part before its first "#" (at most PREFIX_BYTES bytes) + "#" + the
    // smallest index free for devId, never longer than NAME_BYTES; the prefix is
    // shortened while no index fits. False (name untouched) when no name is free.
    bool MakeIndexedName(std::string& name, int devId);
    void AddPending(int devId);

    Settings& GetSettings() { return settings_; }
    const Settings& GetSettings() const { return settings_; }
    const std::vector<int>& GetPendingDevids() const { return PendingDevids; }
    // The changes the last AreDeviceNamesOk made.
    int GetLastChanges() const { return lastChanges_; }

private:
    struct NameEntry {
        std::string name;
        int devId = 0;
        int kind = 0;
    };
    // The names the devices' name objects hold (a device whose object cannot
    // be read takes no part), and the kind of the device devId (0: none).
    std::vector<NameEntry> ReadNames(int devId, int& askerKind);
    bool IsFree(const std::vector<NameEntry>& names, const std::string& name, int devId, int askerKind) const;
    bool Admits(int kind) const;

    DeviceSystem& MainWindow;
    const std::string& defaultDeviceName_;
    std::vector<int> PendingDevids;
    Settings settings_;
    Dialog dialog_;
    int lastChanges_ = 0;
};
