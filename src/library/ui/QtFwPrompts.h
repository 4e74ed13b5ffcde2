#pragma once
// The firmware update's questions put to the user with Qt's own dialogs: the
// configuration file chooser (".cfg" files) and plain message boxes, both
// owned by the given parent window. GUI thread only.

#include "library/FwUpdateBase.h"

class QWidget;

class QtFwPrompts : public FwUpdatePrompts {
public:
    explicit QtFwPrompts(QWidget* parent) : parent_(parent) {}
    std::string ChooseConfigFile(const std::string& start, const std::string& title) override;
    void ShowMessage(const std::string& text) override;

private:
    QWidget* parent_;
};
