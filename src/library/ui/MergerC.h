#pragma once
// The merger dialog: prepares the merge of a system planned offline onto the
// real devices found on the network. The virtual devices that have a place
// in the device view are listed on the left, the real devices without one on
// the right; the user links pairs by hand ("Add"/"Remove" on a real row) or
// by "Auto =>" (serial, then address, then name, same type only), and the
// merge buttons hand both lists, with the serial numbers the virtual rows
// hold, to the main window's merge (WhenMerge).
//
// Links live only in the grids: every Open rebuilds both lists and grids
// without links. Not modal; while the merge it started runs, the window
// ignores the mouse until it is opened again. GUI thread only.

#include "foundation/DeviceInfo.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class DeviceSystem;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

class MergerC : public QWidget {
    Q_OBJECT
public:
    // The grids' columns (the virtual grid has no COL_BUTTON).
    enum Column {
        COL_INDEX,
        COL_TYPE,
        COL_NAME,
        COL_SERIAL,
        COL_ADDRESS,
        COL_DEVID,
        COL_PARTNER, // the "Index" of the linked row of the other grid, -1 when unlinked
        COL_BUTTON,
    };
    static constexpr int LAYOUT_WIDTH = 908;
    static constexpr int LAYOUT_HEIGHT = 508;

    // main: the registry the lists are taken from and the virtual devices'
    // handlers are looked up in.
    explicit MergerC(DeviceSystem& main, QWidget* parent = nullptr);
    ~MergerC() override;

    // The main window's merge: (real devices, virtual devices), copied by it.
    std::function<void(const std::vector<DeviceInfo>& real, const std::vector<DeviceInfo>& virtuals)> WhenMerge;
    // Told when the open flag changes.
    std::function<void(bool open)> WhenOpenChanged;

    // Loads the lists and opens the window; devId's virtual row (-1: none)
    // gets the cursor.
    void Open(int devId);
    // Closes the window when it is open.
    void CloseIfOpen();
    bool IsOpen() const { return mergerOpen_; }
    void FillGrids(bool rebuild);
    // The row button of a real row: links it to the virtual row under the
    // cursor, or unlinks it when it is linked.
    void LinkSelected(int physicalRow);
    void AutoLink();
    // 1 runs AutoLink first.
    void Merge(int automatic);
    // 0-3 the "Show" options, any other "Hide merged devices".
    void ShowColumn(int which);
    void OnVirtualCursor();
    bool IsMouseIgnored() const { return mouseIgnored_; }

    const std::vector<DeviceInfo>& GetVirtualDevices() const { return VirtualDevices; }
    const std::vector<DeviceInfo>& GetRealDevices() const { return RealDevices; }
    const std::string& GetTypeFilter() const { return TypeFilter; }

    QTableWidget* physicaltab;
    QTableWidget* virtualtab;
    QPushButton* automerge;
    QPushButton* cancel;
    QPushButton* merge;
    QCheckBox* hidemerged;
    QCheckBox* serial;
    QCheckBox* typname;
    QCheckBox* username;
    QCheckBox* adress;
    QPushButton* autolink;
    QLabel* physicalLabel;
    QLabel* virtualLabel;
    QLabel* help;

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The window system's close is the "Close" button's.
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* target, QEvent* e) override;

private:
    void Layout();
    void SizeColumns(QTableWidget& grid);
    void AddRow(QTableWidget& grid, int index, const DeviceInfo& d, bool editable);
    void SetOpen(bool on);
    void IgnoreMouse(bool on);
    void Link(int virtualRow, int physicalRow, bool copySerial);
    int RowOfIndex(const QTableWidget& grid, int index) const;

    DeviceSystem& main_;
    std::vector<DeviceInfo> VirtualDevices;
    std::vector<DeviceInfo> RealDevices;
    std::string TypeFilter;
    int SelectDevid = -1;
    bool mergerOpen_ = false;
    bool mouseIgnored_ = false;
};
