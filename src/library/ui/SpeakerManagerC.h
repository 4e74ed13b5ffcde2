#pragma once
// The speaker manager window of one device: its output channels with the
// speaker assigned to each (OutputGrid), the speakers of its speaker library
// (SpeakerGrid) and the device's type, name and address. The main window
// owns one for its whole life, fills it on each opening and binds "Help"
// and the first action of "Close" (SetCloseAction); this class adds the help
// window and the closing itself.
//
// "Close" ends only this dialog and its help window: asking every top-level
// window to close would end the program, since the main window is one of
// them. A close through the window system or Escape runs "Close" too, so the
// owner's clean-up is never skipped. GUI thread only.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The help window: what the row colours and the buttons mean.
class SpeakerManagerHelpC : public QDialog {
    Q_OBJECT
public:
    explicit SpeakerManagerHelpC(QWidget* parent = nullptr);

    QPushButton* closeHelp;
    // The texts in order: colours, export, store, actual speaker.
    QLabel* tips[4];
    // The filled squares in front of the two colour lines (red, then blue).
    QLabel* squares[2];

protected:
    // Closed only through "Close".
    void reject() override;
};

class SpeakerManagerC : public QDialog {
    Q_OBJECT
public:
    explicit SpeakerManagerC(QWidget* owner = nullptr);
    ~SpeakerManagerC() override;

    QWidget* GetOwner() const { return owner_; }
    SpeakerManagerHelpC& Help() { return *help_; }
    // The owner's action of "Close"; the help window and this dialog are
    // closed behind it.
    void SetCloseAction(std::function<void()> action);

    QPushButton* help;
    QPushButton* close;
    QTableWidget* OutputGrid;
    QTableWidget* SpeakerGrid;
    QLineEdit* Info_Name;
    QLineEdit* Info_IP;
    QLineEdit* Info_Type;

protected:
    // The window system's close and Escape go through "Close".
    void reject() override;

private:
    // The action behind the owner's: the help window, then this dialog.
    void CloseAction();

    QWidget* owner_;
    SpeakerManagerHelpC* help_;
    std::function<void()> ownerClose_;
};
