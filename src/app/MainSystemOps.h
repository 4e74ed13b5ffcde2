#pragma once
// The main window's operations on the whole system: clearing it, removing,
// disconnecting and reconnecting every device, the system files (export,
// import, the eight shortcut slots) and the merge of the plan onto the
// network (Send Config, Receive Config, the merger's merge). The window owns
// it and starts these from its menus, toolbar and editor; the operations use
// the window's device system, worker pool, progress window and boxes.
//
// Threads: the GUI thread, except the *Thread steps, which run on the
// window's worker pool and hand what touches the registry to the GUI thread.

#include "app/SystemOpsServices.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class AppPrompts;
class DeviceInfo;
class Orvilla3;
class ReceiveConfigC;
class ReceiveConfigOwner;

class MainSystemOps {
public:
    MainSystemOps(Orvilla3& main, AppPrompts& prompts);
    ~MainSystemOps();
    MainSystemOps(const MainSystemOps&) = delete;
    MainSystemOps& operator=(const MainSystemOps&) = delete;

    // The pauses of the operations; tests shorten them.
    struct Pauses {
        std::chrono::milliseconds clear{100};
        std::chrono::milliseconds removeStep{20};
        std::chrono::milliseconds removeEnd{1000};
    };
    void SetPauses(const Pauses& p) { pauses = p; }
    // The device view editor and the system prompts (not owned; null: the
    // editor is absent, the prompts are Qt's boxes and file selector).
    void SetDeviceViewEditor(DeviceViewEditorOps* editor);
    DeviceViewEditorOps* GetDeviceViewEditor() const { return deviceViewEditor; }
    void SetSystemPrompts(SystemPrompts* p) { systemPrompts = p; }
    // The prompts in force: those set, else Qt's.
    SystemPrompts& Prompts();

    // ---- Clearing, removing, reconnecting
    // The clear question (and the speaker-changed list): 1 Yes, 0 No, -1 Cancel.
    int AskClearSystem();
    // "Clear System": false when cancelled.
    bool ClearSystem();
    // Mode 0 clears the group parameters, 1 keeps them, any other removes the
    // editor's virtual device objects only.
    void ClearSystemThread(int mode);
    // The window's part of emptying the system before a checked load: the
    // editor takes its items out, as the clear command does.
    void ClearViewForLoad(bool clearGroupParams);
    void RemoveAll();
    // The job: the ids were taken on the GUI thread; total is the handler count.
    void RemoveAllThread(const std::vector<int>& ids, int total);
    // "Disconnect All" / "Reconnect All": the ids of every handler, taken
    // here on the GUI thread, go to ReconnectAllThread on the worker pool.
    void ReconnectAll(bool reconnect);
    void StartReconnectAll(bool reconnect);
    // Each id is looked up again on the GUI thread when its turn comes; a
    // device removed meanwhile is skipped.
    void ReconnectAllThread(bool reconnect, const std::vector<int>& ids);

    // ---- System files and shortcut slots
    // True when the file was written or read and loaded; false when the user
    // cancelled or the file failed (the user has been told why).
    bool ImportExportSystem(bool exportSystem);
    // The checked load of a plain system text; on failure the system stays
    // and "Error on loading system file" is shown. 0 or -1.
    int ImportSystemFile(const std::string& content, bool clearGroupParams = true);
    // The shortcut slot (1 to 8) of the user's settings.
    void OpenSystemSlot(int slot);
    // "Error on loading system file" with the file (when known) and why.
    void TellLoadError(const std::filesystem::path& path);
    // The system files' run-time key follows the installation's maker.
    void UseInstallationFileKey();

    // ---- The plan and the network
    // Clears the plan and rebuilds the groups from the devices' tables.
    void ReceiveConfigFromNetwork();
    // The merge of the plan onto the devices found, in its window (any thread).
    void SendConfigToNetwork();
    void MergeDevices(const std::vector<DeviceInfo>& first, const std::vector<DeviceInfo>& second);
    // The receive-configuration window (built on first use, GUI thread).
    ReceiveConfigC& GetReceiveConfig();
    // Held from the start of a merge until its window is closed (or the
    // merge dialog opens); the window ignores the mouse meanwhile.
    void BlockMouseForMerge();
    void TakeMouseAgain();

private:
    Orvilla3& main;
    AppPrompts& prompts;
    Pauses pauses;
    DeviceViewEditorOps* deviceViewEditor = nullptr;
    SystemPrompts* systemPrompts = nullptr;
    std::unique_ptr<SystemPrompts> ownSystemPrompts;
    // The file being loaded, for the message when its text is refused.
    std::filesystem::path loadingFile;
    // The window's ignore-mouse scope while a merge holds it.
    std::shared_ptr<void> mergeMouseBlock;
    // Shared pointers: made and typed in the file of this window, so the
    // main window's own files need not know it.
    std::shared_ptr<ReceiveConfigOwner> receiveOwner;
    std::shared_ptr<ReceiveConfigC> receiveConfig;
};
