#pragma once
// The "Library Overview" window: one row per device type of the product table
// with its default preset and speaker library and its firmware image, as the
// start-up scan found them. Opening it reads nothing again; it shows the
// tables that were published then. GUI thread only.

#include "library/LibraryInfoC.h"

#include <QDialog>

class QLabel;
class QTableWidget;

class LibraryInfoDlg : public QDialog {
    Q_OBJECT
public:
    enum Column {
        COL_NUMBER,
        COL_DEVICE_TYPE,
        COL_TYPE,
        COL_PRESET_LIBRARY,
        COL_PRESET_VERSION,
        COL_SPEAKER_LIBRARY,
        COL_SPEAKER_VERSION,
        COL_FIRMWARE,
        COL_COUNT
    };
    static constexpr int LAYOUT_WIDTH = 744;
    static constexpr int LAYOUT_HEIGHT = 440;

    explicit LibraryInfoDlg(const LibraryInfoC& info, QWidget* parent = nullptr);

    // Fills the grid from the published tables.
    void Fill();

    QLabel* heading = nullptr;
    QTableWidget* tab = nullptr;

private:
    const LibraryInfoC& info_;
};
