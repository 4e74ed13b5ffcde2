#pragma once
// The device edit window: name, model text, serial number, connection kind,
// address and serial port of one device. Controls carry the names the tile
// and its tests look them up by.

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

class VirtualDeviceC : public QDialog {
    Q_OBJECT
public:
    explicit VirtualDeviceC(QWidget* parent = nullptr);

    QLineEdit* devname;
    QLineEdit* devtypename;
    QLineEdit* serial; // digits with an optional sign; empty allowed
    QLineEdit* address;
    QComboBox* PORT;
    QComboBox* ConType;
    QPushButton* ok;
    QPushButton* cancel;

    // Asked when the user presses OK: false keeps the window open (it has
    // told the user why).
    std::function<bool()> acceptGate;

    void accept() override;
};
