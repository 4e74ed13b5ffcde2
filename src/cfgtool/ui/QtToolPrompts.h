#pragma once
// The tool's dialogs with Qt: file choosers and message boxes.

#include "cfgtool/ToolPrompts.h"

class QWidget;

class QtToolPrompts : public ToolPrompts {
public:
    explicit QtToolPrompts(QWidget* parent) : parent_(parent) {}

    std::string ChooseOpen(const FileType& type, const std::string& startDir) override;
    std::string ChooseSave(const FileType& type, const std::string& startDir) override;
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;

private:
    QWidget* parent_;
};
