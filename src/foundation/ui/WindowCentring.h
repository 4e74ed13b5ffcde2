#pragma once
// Every top-level window and dialog a program opens first appears centred on
// the program's main window, whoever creates it and however it is shown
// (QDialog::exec, show(), a QMessageBox or a file chooser without a parent).
// Left to themselves, windows without a parent land where the window manager
// or Qt puts them (the screen's corner or centre), away from the main window
// the user is looking at, and non-dialog windows are not placed at all.
//
// One instance serves a whole program: it watches the application's windows
// for as long as it lives. Windows that place themselves (an explicit move
// before the first show), maximised or full-screen windows, popups, tool tips
// and floating dock panes are left alone; a window shown again returns where
// the user left it.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class WindowCentring : public QObject {
public:
    explicit WindowCentring(QWidget& mainWindow);
    ~WindowCentring() override;

    // The top-left corner that centres a window of `size` on `anchor`, kept
    // inside `bounds` where it fits there.
    static QPoint CentredPos(const QSize& size, const QRect& anchor, const QRect& bounds);

    // Centres `window` on the main window now.
    void Centre(QWidget& window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Wants(const QWidget& window) const;

    QPointer<QWidget> main_;
    // The window between its first show event and its mapping: it may still
    // size itself (a message box lays out its text then), and stays centred.
    QPointer<QWidget> settling_;
};
