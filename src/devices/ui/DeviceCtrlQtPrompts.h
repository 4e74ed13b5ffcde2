#pragma once
// The tile's message boxes, dialogs and popup menu on the screen.

#include "devices/ui/DeviceCtrlHost.h"

class QWidget;

class DeviceCtrlQtPrompts : public DeviceCtrlPrompts {
public:
    // parent: the window message boxes belong to (may be null).
    explicit DeviceCtrlQtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void Message(const std::string& text) override;
    int RunDialog(QDialog& dialog) override;
    void RunMenu(QMenu& menu, const QPoint& at) override;

private:
    QWidget* parent_;
};
