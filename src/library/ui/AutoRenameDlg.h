#pragma once
// The "Auto Renamer" dialog: the renamer's settings, shown before a run.
// "Rename" accepts, "CANCEL" rejects. The three settings below "advanced
// mode" can be changed only while it is checked; disabled, they keep their
// values and still apply. GUI thread only.

#include "library/AutoRenameC.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;

class AutoRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit AutoRenameDlg(QWidget* parent = nullptr);

    // Shows these settings / takes what the dialog shows.
    void Load(const AutoRenameC::Settings& s);
    void Store(AutoRenameC::Settings& s) const;
    // Enables mode, keep and ignore while advance is checked.
    void OnAdvanced();
    int Mode() const;

    QCheckBox* advance;
    QCheckBox* ignore;
    QCheckBox* keep;
    // The switch: "virtual only" (0), "real only" (1), "virtual and real" (2).
    QRadioButton* modes[3];
    QButtonGroup* mode;
    QPushButton* ok;
    QPushButton* cancel;

    // Runs the dialog on the settings through exec (the owner's way of running
    // a modal dialog); true after "Rename", with the settings taken.
    static bool Run(QWidget* parent, AutoRenameC::Settings& s, const std::function<int(QDialog&)>& exec);
};
