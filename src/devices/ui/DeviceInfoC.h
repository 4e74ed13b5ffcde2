#pragma once
// The read-only information window of one device: its identity fields, its
// connection, whether it is real and in the device view, and the devices it
// stands for. Controls carry the names the tile and its tests look them up by.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class DeviceInfoC : public QDialog {
    Q_OBJECT
public:
    explicit DeviceInfoC(QWidget* parent = nullptr);

    QLineEdit *username, *devtypename, *zyrname, *libname, *kennung, *serial, *date, *hwversion, *swversion, *type,
        *devid, *conname, *address, *spklib, *maxgrouplevel, *actgrouplevel, *errors;
    QCheckBox* ISREAL;
    QCheckBox* ISINSYSTEM;
    QComboBox* hierarchi;
    QPushButton* ok;
};
