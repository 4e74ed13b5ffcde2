#pragma once
// The "Device Settings" dialog of the device view: the manufacturer edits a
// device type record from the product manager. A grid "Property" / "Value"
// with one editor per row; OK ends with 1, Cancel with 2.
//
// DeviceSettings builds the dialog on first use and fills it afresh on every
// call; the editor window owns one. Running the dialog and choosing a file go
// through replaceable functions so that tests play the user.

#include "devices/CustomDeviceData.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

class DeviceSettingsC : public QDialog {
    Q_OBJECT
public:
    explicit DeviceSettingsC(QWidget* parent = nullptr);

    enum Row { ROW_CX, ROW_CY, ROW_CONTROLTYPE, ROW_IMAGE, ROW_SPEAKERTYP, ROW_CATEGORY, ROW_SERIES, ROW_MANUFACTURER };
    static constexpr int ROWS = 8;

    QTableWidget* grid;
    QPushButton* ok;     // ends with 1
    QPushButton* cancel; // ends with 2

    // The row editors of the current fill (they belong to the grid).
    QDoubleSpinBox* NumberEdit(int row) const;
    QComboBox* ControlTypeList() const;
    QLineEdit* TextEdit(int row) const; // rows 3 to 7 (row 3: the file name)
    QToolButton* BrowseButton() const;
};

class DeviceSettings {
public:
    using Runner = std::function<int(DeviceSettingsC&)>;
    using FileChooser = std::function<QString(QWidget* parent, const QString& current)>;

    explicit DeviceSettings(QWidget* parent = nullptr);
    ~DeviceSettings();

    // Shows the dialog for the record and, on OK, writes the edited values
    // back. A null record only builds the dialog. Returns the dialog's result
    // (0 when nothing was shown).
    int ShowDeviceSettings(CustomDeviceData* record);

    DeviceSettingsC* Dialog() const { return dialog_.get(); }

    // Default: QDialog::exec.
    void SetRunner(Runner runner) { runner_ = std::move(runner); }
    // Default: an image file dialog.
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

private:
    void Fill(const CustomDeviceData& record);
    void ReadBack(CustomDeviceData& record) const;

    QWidget* parent_;
    std::unique_ptr<DeviceSettingsC> dialog_;
    Runner runner_;
    FileChooser chooser_;
    double shownCx_ = 0, shownCy_ = 0; // as the edits showed them, to tell an edit
};
