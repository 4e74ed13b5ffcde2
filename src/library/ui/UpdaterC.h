#pragma once
// The "Updater": every real device of the system with its type, address,
// name, the preset and speaker library it reports and its firmware, green
// where that is what the installation holds and red where it differs. The
// user marks devices (all, the selected ones, or those whose preset library,
// speaker library or firmware is outdated), renames a device in its "Name"
// cell, and starts the library and firmware runs of the marked devices; each
// row carries a progress bar on which a run reports.
//
// Threads: the grid and its bars are touched on the GUI thread only. A run's
// worker threads report through SetState and SetProgress with the device
// id; called off the GUI thread these post themselves, and each update looks
// the row up again by the id, so an update for a row that is gone is simply
// dropped. While a run is active (BeginRun .. EndRun) the grid is never
// rebuilt, so no bar a run reports on is destroyed under it, and the dialog
// is not reopened.

#include "discovery/ui/ScanDialogServices.h"
#include "library/ui/UpdaterFirmware.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CProgressCtrl;
class DeviceSystem;
class LibraryInfoC;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// What the updater takes from the program around it.
struct UpdaterContext {
    DeviceSystem* system = nullptr;
    const LibraryInfoC* libraries = nullptr;
    // Whether no other device bears the name; null: the system's own check.
    std::function<bool(const std::string& name)> nameIsFree;
    // An information box with "OK"; null: a Qt box over the dialog.
    std::function<void(const std::string& text)> information;
    // A text for the main window's status line; null: none.
    std::function<void(const std::string& text)> status;
};

class UpdaterC : public QDialog, public DeviceUpdater {
    Q_OBJECT
public:
    enum Column {
        COL_NR,
        COL_DEVICETYP,
        COL_IP,
        COL_TYP,
        COL_NAME,
        COL_PRESETLIB,
        COL_PRESETVER,
        COL_SPEAKERLIB,
        COL_SPEAKERVER,
        COL_FIRMWARE,
        COL_MARK,
        COL_DEVID,
        COL_PROGRESS,
        COL_UPDATEPRESET,
        COL_UPDATESPEAKER,
        COL_UPDATELIB,
        COL_COUNT
    };
    // The three items whose state a row carries.
    enum Item { ITEM_PRESET, ITEM_SPEAKER, ITEM_FIRMWARE };
    static constexpr int LAYOUT_WIDTH = 876;
    static constexpr int LAYOUT_HEIGHT = 632;
    // On the hidden state cells: the update state (0 nothing to compare,
    // 1 current, 2 differs). On the library and firmware cells: the display
    // (0 plain, 1 green, 2 red).
    static constexpr int StateRole = Qt::UserRole + 1;
    static constexpr int DisplayRole = Qt::UserRole + 2;
    // The result a firmware run ends the dialog with.
    static constexpr int FIRMWARE_DONE = 9999;
    // The question before a firmware run; the devices that get new firmware follow it.
    static constexpr const char* kFirmwareQuestion =
        "For updating firmware the connections will be closed. Please keep device ON while updating!";

    explicit UpdaterC(UpdaterContext context, QWidget* parent = nullptr);
    ~UpdaterC() override;

    // Rebuilds the grid, then runs the dialog modally (on the GUI thread)
    // and returns its result; from another thread it only has the grid
    // rebuilt and returns 0. -1 (nothing done) while a run is active.
    int Execute() override;
    // Rebuilds every row from the system's devices; marks and edits are
    // lost. Off the GUI thread it posts itself. False while a run is active.
    bool FillDevices();

    // The row's bar takes the text and colour (invalid: the default colours)
    // and moves one step. Any thread.
    void SetState(int devId, const QString& text, const QColor& colour = QColor());
    // step < 0 nothing; 0 the bar full; 1 one step further; 2 or more a new
    // count of that many from 0. total 0 keeps the bar's total. Any thread.
    void SetProgress(int devId, int step, int total);

    void MarkAll(bool mark);
    void MarkSelected(bool mark);
    // Marks exactly the rows whose item (ITEM_...) needs an update.
    void MarkOutdated(int what);
    // 2: the Enter key in the grid renames the current row's device to its
    // "Name" cell; other codes do nothing.
    void OnGridEvent(int code);

    // The actions of "Library" (false) / "Speaker" (true) and "Firmware".
    void UpdateLibraryCB(bool speaker);
    void UpdateFirmware();

    // ---- What the runs use (GUI thread, except the flag queries) ----------
    // The device ids of the marked rows, top to bottom.
    std::vector<int> MarkedDeviceIds() const;
    // Claims the dialog for one run; false when another run holds it.
    bool BeginRun();
    void EndRun();
    bool IsRunActive() const { return runActive_.load(); }

    // The row of the device, or -1; its progress bar, or null.
    int FindRow(int devId) const;
    CProgressCtrl* ProgressOf(int devId) const;
    bool IsMarked(int row) const;

    QTableWidget* tab;
    QPushButton* uplib;
    QPushButton* upspeaker;
    QPushButton* upfirm;
    QPushButton* marcpreset;
    QPushButton* marcspk;
    QPushButton* marcfw;
    QPushButton* all;
    QPushButton* none;
    QPushButton* marcsel;
    QPushButton* unmarcsel;

    // ---- The library run ("Library", "Speaker") ---------------------------
    // What the run takes from the program; null members: the run works
    // without them (jobs run at once, no progress window, Qt's boxes).
    struct LibraryRunServices {
        // Queues a job on the main window's worker pool.
        std::function<void(std::function<void()>)> queueJob;
        // The main window's progress window; any thread.
        std::function<void(int total, const std::string& text)> showProgress;
        std::function<void()> closeProgress;
        // A box with a title, the exclamation or information icon and "Ok";
        // returns when it was closed. Any thread.
        std::function<void(const std::string& title, const std::string& text, bool exclamation)> message;
        // Sets and clears the flag that pauses every handler's periodic reads.
        std::function<void(bool on)> pauseLiveData;
        // Devices served at once by the run's private pool (its own thread helps).
        int poolThreads = 10;
        // The pause after a device's dump before its bar is filled.
        int donePauseMs = 500;
    };
    void SetLibraryRunServices(LibraryRunServices services);
    // The worker job of one run, and one device's dump (on the run's pool).
    // skipped: marked devices left out because they were offline; any makes
    // the run's outcome an error.
    void UpdateThread(std::vector<int> devids, bool speaker, int skipped = 0);
    void DumpPresetLibraryToDevice(int devid);
    void DumpSpeakerLibraryToDevice(int devid);
    // The outcome of the current (or last) run.
    bool IsLibraryOk() const { return LibraryOk.load(); }
    // ---- end library run

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitGrid();
    void ApplyColumnWidths();
    void RenameRow(int row);
    void Status(const std::string& text);
    bool OnGuiThread() const;
    void SetItem(int row, int col, const QString& text, bool editable = false);

    UpdaterContext context_;
    std::atomic<bool> runActive_{false};
    // Set while the grid is rebuilt or a cell is put back: no rename then.
    bool filling_ = false;

    // ---- The library run (UpdaterLibrary.cpp)
    void DumpLibraryToDevice(int devid, bool speaker);
    void ShowRunMessage(const std::string& title, const std::string& text, bool exclamation);
    LibraryRunServices libraryRun_;
    // Set when a run starts, cleared by every device that fails or is skipped.
    std::atomic<bool> LibraryOk{true};
    // ---- end library run

    // ---- The firmware run (UpdaterFirmware.cpp) -----------------------------
public:
    // What the run takes from the program; set once, before the first run.
    void SetFirmwareServices(UpdaterFirmwareServices services);
    // The job over the listed devices (worker pool), one device's update
    // (private pool), and the sequence's progress of one device.
    void UpdateFirmwareWQ(std::vector<int> devids);
    void UpdateFirmwareThread(std::string ip, FwUpdateJob job, int devid);
    void OnFirmwareProgress(int code, int total, int devid);
    // The window drops mouse input while a firmware or library run is active.
    bool IsMouseIgnored() const { return mouseFilter_ != nullptr; }

private:
    // A message box with the title, QMessageBox icon, text and the buttons
    // (accepting first), shown on the GUI thread; the index of the button
    // chosen, -1 when none was.
    int FirmwareBox(const std::string& title, int icon, const std::string& text,
                    const std::vector<std::string>& buttons);
    void IgnoreMouse(bool on);

    std::unique_ptr<QObject> mouseFilter_;
    // Last: destroyed first, it waits for a run still going.
    UpdaterFirmwareRun firmware_;
};
