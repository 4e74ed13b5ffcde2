#pragma once
// The "Speaker Changed" window: the devices whose speaker parameters were
// changed since their speaker was stored or loaded, each with a button that
// opens the speaker manager for it. "Close" goes on and leaves the changes
// unstored. The callers list the devices the device system reports
// (DeviceSystem::GetSpeakerChangedDevices) and open it only when there are
// any. GUI thread only.

#include <QDialog>

#include <vector>

class DeviceSystem;
class QPushButton;
class QTableWidget;

class DeviceSpeakerChangedC : public QDialog {
    Q_OBJECT
public:
    DeviceSpeakerChangedC(DeviceSystem& system, const std::vector<int>& devIds, QWidget* parent = nullptr);

    QTableWidget& DeviceGrid() const { return *grid_; }
    QPushButton& CloseButton() const { return *close_; }
    // The device of each row, in row order.
    const std::vector<int>& Rows() const { return rows_; }

    // Shows the window modally for the devices; returns when it is closed.
    static void Run(DeviceSystem& system, const std::vector<int>& devIds, QWidget* parent = nullptr);

private:
    DeviceSystem& system_;
    QTableWidget* grid_;
    QPushButton* close_;
    std::vector<int> rows_;
};
