#pragma once
// The network view's three address-change dialogs and the controller that
// connects them to the view's requests (double-click, "Auto ", "Expert ").
//
// The change itself (send, pause, wait for the device's discovery answer from
// its new address) runs as one worker job per change or group, behind the
// modal progress window "Changing IP"; the window keeps painting and the view
// takes no input meanwhile. Rows are held by their id, and the device by its
// MAC key and discovery port, so rows that come and go while a dialog is open
// change nothing. Message boxes and the dialogs' modal runs go through
// replaceable hooks so tests answer them.

#include "discovery/IpChange.h"
#include "discovery/ui/UDPDeviceListC.h"

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class ProgressWindow;

// Layout "NewDeviceListIpChange".
class IpChangeDlgC : public QDialog {
    Q_OBJECT
public:
    explicit IpChangeDlgC(QWidget* parent = nullptr);
    QLabel* currentIP = nullptr;
    QLineEdit* newIP = nullptr;
    QLineEdit* rowIndex = nullptr; // hidden
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// Layout "NewDeviceListAutoIPChange".
class AutoIPChangeDlgC : public QDialog {
    Q_OBJECT
public:
    explicit AutoIPChangeDlgC(QWidget* parent = nullptr);
    QLabel* ipRange = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// Layout "NewDeviceListExpertIPChange".
class ExpertIPChangeDlgC : public QDialog {
    Q_OBJECT
public:
    explicit ExpertIPChangeDlgC(QWidget* parent = nullptr);
    // Shows the adapters' rows (the dialog's own table); editors and options
    // report back through the callbacks.
    void ShowAdapters(const ipchange::ExpertAdapters& adapters);
    void ShowStart(const ipchange::ExpertAdapters& adapters);

    std::function<void(int row, bool on)> WhenSelected;
    std::function<void(int row, int column, int value)> WhenEdited;

    QTableWidget* autoConnectors = nullptr;
    QLabel* startIP = nullptr;
    QSpinBox* startIPFirst = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

struct IpChangePrompts {
    // A message box with one "Ok" button.
    std::function<void(const std::string& title, const std::string& text, bool information)> message;
    // "Ok"/"Cancel": true for Ok.
    std::function<bool(const std::string& title, const std::string& text)> okCancel;
    // Yes/No with the application's title: true for Yes.
    std::function<bool(const std::string& text)> yesNo;
    // Runs a dialog modally: 1 for OK, 2 for cancel.
    std::function<int(QDialog& dialog)> run;
};

class NetworkIpChanger : public QObject {
    Q_OBJECT
public:
    // The view must outlive the changer.
    NetworkIpChanger(UDPDeviceListC& view, IpChangePrompts prompts = {}, QObject* parent = nullptr);
    ~NetworkIpChanger() override;

    // The installation's manufacturer id and its levels.
    int manufacturerId = 0;
    std::function<bool()> isManufacturerLevel;
    std::function<bool()> isDebugAndManufacturer;
    ipchange::Timing timing;
    // Hosts that hold an address without a discovery row (none asked when empty).
    PingerFactory pingers;
    // The local adapter lines of the expert dialog; the system's table when empty.
    std::function<std::vector<std::string>()> adapterLines;
    // A device confirmed its new address (from, to): the owner's devices follow it.
    std::function<void(const std::string& from, const std::string& to)> WhenAddressChanged;

    void ChangeIP(int rowId);
    void OnAutoIP();
    void OnExpertIP();
    bool IsBusy() const { return busy_; }
    // Waits (running the event loop) until the running change has ended.
    bool WaitIdle(int timeoutMs);

    IpChangeDlgC& IpChangeDlg() { return *ipChangeDlg_; }
    AutoIPChangeDlgC& AutoIpChangeDlg() { return *autoIpChangeDlg_; }
    ExpertIPChangeDlgC& ExpertIpChangeDlg() { return *expertIpChangeDlg_; }
    const ipchange::ExpertAdapters& ExpertTable() const { return expert_; }

signals:
    // A change or group has ended (after its report was shown).
    void changeFinished(int confirmed, int total);

private:
    bool Allowed() const;
    void OnChangeIPOk();
    void ConfirmExistingIP(const std::string& ip);
    void StartSingle(const std::string& ip);
    void AutoIPChange();
    void ExpertIPChange();
    // The requests of a change and the rows that get no address.
    struct Plan {
        std::vector<ipchange::Request> group;
        std::vector<int> notChanged;
    };
    // Searches the free addresses (which may ping) and sends, all on the job.
    void SendGroup(const ipchange::GroupRows& rows, const std::string& prefix, int first, const std::string& mode,
                   int extraMs);
    void Launch(std::function<Plan()> prepare, int extraMs,
                std::function<void(const Plan&, const std::vector<bool>&)> done);
    void Finish(Plan plan, std::vector<bool> result);

    UDPDeviceListC& view_;
    IpChangePrompts prompts_;
    QPointer<IpChangeDlgC> ipChangeDlg_;
    QPointer<AutoIPChangeDlgC> autoIpChangeDlg_;
    QPointer<ExpertIPChangeDlgC> expertIpChangeDlg_;
    ipchange::ExpertAdapters expert_;
    std::unique_ptr<ProgressWindow> progress_;

    // The device of the single change, held from opening to the send.
    int heldRowId_ = 0;
    std::string heldKey_;
    int heldPort_ = 0;
    std::string heldIp_;

    bool busy_ = false;
    std::atomic<bool> cancel_{false};
    std::thread job_;
    std::function<void(const Plan&, const std::vector<bool>&)> done_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
