#pragma once
// "Select DeviceTypeName": the products a device may be told it is. Only
// enabled products are listed, but the Index column counts the whole table,
// because the caller looks the chosen product up there again.

#include "app/core/ProductNames.h"
#include "foundation/DeviceInfo.h"

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QTableWidget;

class ChangeDevTypeDlg : public QDialog {
    Q_OBJECT
public:
    // dspName: the DSP module name of a type id.
    ChangeDevTypeDlg(const DeviceInfo& record, const PRODUCTNAMES& table,
                     const std::function<std::string(int)>& dspName, QWidget* parent = nullptr);

    // The Index of the selected row, -1 when no row is selected.
    int SelectedIndex() const;

    QTableWidget* ac = nullptr;
    QLineEdit* devicetypename = nullptr;
    QLineEdit* devicetypeid = nullptr;
    QLineEdit* firmwarename = nullptr;
};
