#pragma once
// The object-list editor window: a device selector and a table with one row
// per parameter object of the chosen device, whose "Value" cells the user may
// type a new value into. The window only shows rows and reports what the user
// did; building the rows and sending values is the main window's.

#include "app/core/ObjectListRows.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QTableWidget;

class EditObjectListC : public QDialog {
    Q_OBJECT
public:
    static constexpr int ROW_HEIGHT = 20;

    explicit EditObjectListC(QWidget* parent = nullptr);

    // Headings, relative widths and row height of the table (once).
    void SetupColumns();
    // The selector's entries (device id, text); the entry of devId is chosen.
    // Does not run the selector's action.
    void FillDevices(const std::vector<std::pair<int, std::string>>& devices, int devId);
    // Replaces every row of the table (its columns stay).
    void FillRows(const std::vector<ObjectRow>& rows);
    // Shows that the value typed into the row was refused, or clears that.
    void MarkRefused(int row, bool refused);
    bool IsMarkedRefused(int row) const;
    // The device id of the selector's chosen entry, or -1.
    int SelectedDevice() const;
    // A cell's text, empty outside the table.
    std::string CellText(int row, int column) const;

    // The user chose another device in the selector.
    std::function<void()> WhenDeviceChosen;
    // A "Value" cell was edited and confirmed; the table's cursor is on its row.
    std::function<void()> WhenValueEntered;

    QComboBox* device;
    QTableWidget* table;

protected:
    // The table's resizes spread the column widths anew.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SpreadColumnWidths();
    bool filling_ = false;
};
