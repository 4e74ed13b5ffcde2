#pragma once
// The meter bridge: the monitor screens of all devices at once, in a window
// as large as their cells, while the main window steps aside. The main window keeps the list
// of monitor screens; this window borrows it on every run and leaves it as
// its child afterwards. GUI thread only.

#include <QDialog>

class QVBoxLayout;

// The code that ends the window when a device was selected on a monitor screen.
inline constexpr int MeterBridgeSelectedCode = 9999;

class MeterBridgeWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 772;
    static constexpr int Height = 456;

    explicit MeterBridgeWindow(QWidget* parent = nullptr);

    // Lays the window out around the list (taken again each time), minimises
    // main, runs the window at the size its cells need until it is closed or
    // ended, then maximises main again. The code the window ended with.
    int Run(QWidget& list, QWidget& main);
    // The size the window opens at: the layout's size, or more for the cells
    // of the list, within the screen.
    QSize FittingSize(QWidget& list) const;
    bool IsRunning() const { return running; }
    bool IsSizeable() const { return false; }
    // The size the window was laid out with before it was fitted to its cells.
    QSize LaidOutSize() const { return laidOut; }

private:
    QVBoxLayout* layout = nullptr;
    QSize laidOut;
    bool running = false;
};
