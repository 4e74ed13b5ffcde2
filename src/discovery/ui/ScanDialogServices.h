#pragma once
// What the two "Scan Network" dialogs need from the program around them: the
// engine's configuration, the UDP-found devices, the local adapters, the
// network device list, the access level and the message boxes. Every member
// may be left empty; the dialogs then do without it (no devices, no adapters,
// a plain message box).

#include "discovery/ScanConnectEngine.h"
#include "discovery/ScanDialogRules.h"
#include "foundation/IOCPPool.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QProgressBar;
class QTableWidget;
class QTableWidgetItem;
class QWidget;
class ScanEngineWindows;

struct ScanDialogServices {
    IOCPPool* pool = nullptr;
    ScanEngineConfig engine;
    ScanEngineTiming timing;
    // Disabled while devices are created; parent of the progress window.
    QWidget* mainWindow = nullptr;
    // The addresses of the UDP-found devices that are not yet in the system.
    std::function<std::vector<std::string>()> pingList;
    // The local adapter texts "index,address,mask,type"; empty: the system's.
    std::function<std::vector<std::string>()> adapters;
    // The network device list: 1 when another maker's device has the address.
    std::function<int(const std::string&)> makerKind;
    std::function<void()> showNetworkView;
    std::function<bool()> manufacturerLevel;
    // The update states of found devices against what the installation holds.
    scandialog::VersionCheck* versions = nullptr;
    // A message box: true for "Ok"/"OK". question: "Ok" and "Cancel".
    std::function<bool(const QString& title, const QString& text, bool question)> message;
    // GUI thread: the devices a scan handed over have all been created (the
    // progress window says "done").
    std::function<void()> devicesCreated;
    // True when the scan's creations begin, false when they end.
    std::function<void(bool)> creating;
};

// The message of services, or a modal box over parent.
bool ShowScanMessage(const ScanDialogServices& services, QWidget* parent, const QString& title, const QString& text,
                     bool question);

// The set-up both scan dialogs share: their engine windows report to the
// dialog and its progress bar and reach the program's network view and the
// end of device creation; the engine runs on them with the program's
// configuration. createAfterScan: the found devices are created at once
// (the easy scan), instead of being listed for the user to add.
std::unique_ptr<ScanConnectEngine> ConnectScanEngine(const ScanDialogServices& services, ScanEngineWindows& windows,
                                                     QWidget* dialog, QProgressBar* progress, bool createAfterScan);

// A table cell the user reads but cannot edit.
QTableWidgetItem* ReadOnlyCell(const std::string& text);

// The local adapters (those of services, or the system's) listed in table,
// one read-only row each: number, index, address, mask, type. Rows of
// adapters that have gone are removed, so that none is scanned. Returns the
// adapters listed, row by row.
std::vector<scandialog::Adapter> FillAdapterTable(const ScanDialogServices& services, QTableWidget& table);

// The updater dialog of the main window.
class DeviceUpdater {
public:
    virtual ~DeviceUpdater() = default;
    // Rebuilds the updater's list and runs it; the dialog's result.
    virtual int Execute() = 0;
};

// The question after devices were added: only with the setting "Inform if
// Update Required" on and a device needing an update; "Update" (the
// question's first button) opens the updater. True when it was opened.
bool AskUpdate(const ScanDialogServices& services, QWidget* parent, bool informIfUpdateRequired,
               const std::vector<DeviceInfo>& devices, scandialog::VersionCheck& versions, DeviceUpdater& updater);
