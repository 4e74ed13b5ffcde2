#pragma once
// Driving the program's menus, toolbar and windows as a user does: menus are
// opened (they fill themselves then) and their entries triggered; a modal
// window that opens meanwhile is answered from a timer, as a user answers it
// while the program waits; a window left open is closed.

#include "MenuText.h"
#include "app/AppMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace program {

// A window as the tests name it: its class, a colon and its title.
inline std::string WindowName(const QWidget& w)
{
    return std::string(w.metaObject()->className()) + ":" + w.windowTitle().toStdString();
}

// A right click on a widget as the window system hands it on: the press, the
// context-menu request that follows it (an X11 desktop sends it at the press;
// it goes on to the parents unless a widget takes it) and the release.
inline void RightClick(QWidget& w, const QPoint& at = QPoint(5, 5))
{
    QPointer<QWidget> alive(&w);
    const QPointF local(at), global(w.mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    if (!alive)
        return;
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, global.toPoint(), Qt::NoModifier);
    QApplication::sendEvent(&w, &request);
    if (!alive)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

// Closes a window as the user's Cancel, the box's only button or the close box would.
inline void Dismiss(QWidget& w)
{
    if (auto* box = qobject_cast<QMessageBox*>(&w)) {
        if (!box->buttons().isEmpty()) {
            box->buttons().front()->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(&w)) {
        dialog->reject();
        return;
    }
    w.close();
}

// What the program showed while one action ran.
struct Shown {
    // Modal windows, in the order they opened.
    std::vector<std::string> modals;
    // Windows that were shown without holding the program, closed afterwards.
    std::vector<std::string> windows;
    bool Has(const std::string& name) const
    {
        for (const auto* list : {&modals, &windows})
            for (const std::string& n : *list)
                if (n == name)
                    return true;
        return false;
    }
    bool Empty() const { return modals.empty() && windows.empty(); }
};

// The top-level windows shown now, the main window aside.
inline std::set<QWidget*> ShownWindows()
{
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->inherits("QMainWindow") && !w->inherits("QMenu"))
            out.insert(w);
    return out;
}

// A look at each window an action shows, taken before the window is
// answered or closed; a suite that checks every window the menus reach sets it.
inline std::function<void(QWidget&)>& LookAtShownWindows()
{
    static std::function<void(QWidget&)> look;
    return look;
}

// Runs act. Each modal window that opens meanwhile is handed to answer, which
// returns true when it has answered it; otherwise (and without answer) it is
// dismissed. Windows act left shown are closed afterwards.
inline Shown RunAnswering(const std::function<void()>& act, const std::function<bool(QWidget&)>& answer = {})
{
    Shown shown;
    const std::set<QWidget*> before = ShownWindows();
    // Guarded: boxes shown one after another from the same place may reuse
    // the address of one already answered and gone.
    std::vector<QPointer<QWidget>> answered;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        std::erase_if(answered, [](const QPointer<QWidget>& p) { return p.isNull(); });
        if (!w || std::find(answered.begin(), answered.end(), w) != answered.end())
            return;
        answered.emplace_back(w);
        shown.modals.push_back(WindowName(*w));
        QPointer<QWidget> alive(w);
        if (LookAtShownWindows())
            LookAtShownWindows()(*w);
        if (!alive)
            return;
        if (!(answer && answer(*w)) && alive)
            Dismiss(*w);
    });
    timer.start();
    act();
    // What the action posted runs now, a window it opens answered as well:
    // served as the program serves its own pauses, sleeping between events
    // (a loop on processEvents alone would keep a processor busy all along).
    PauseWithEvents(std::chrono::milliseconds(100));
    timer.stop();
    for (QWidget* w : ShownWindows())
        if (!before.count(w)) {
            shown.windows.push_back(WindowName(*w));
            if (LookAtShownWindows())
                LookAtShownWindows()(*w);
            Dismiss(*w);
        }
    QCoreApplication::processEvents();
    return shown;
}

// The letter a menu text marks, lower case; null for none.
inline QChar Mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

inline Qt::Key KeyOf(QChar letter)
{
    return static_cast<Qt::Key>(letter.toUpper().unicode());
}

// Every entry has a letter of its own within its menu.
inline void ExpectAltLetters(const QList<QAction*>& actions, const std::string& where)
{
    std::set<QChar> seen;
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        const QChar c = Mnemonic(a->text());
        EXPECT_FALSE(c.isNull()) << where << " > " << MenuText(a) << " has no Alt-letter";
        EXPECT_TRUE(c.isNull() || seen.insert(c).second)
            << where << " > " << MenuText(a) << " shares its letter " << QString(c).toStdString();
    }
}

// The menu of the menu bar with that title, or null.
inline QMenu* BarMenu(QMenuBar& bar, const std::string& title)
{
    for (QAction* a : bar.actions())
        if (a->menu() && MenuText(a) == title)
            return a->menu();
    return nullptr;
}

inline std::vector<std::string> BarTitles(QMenuBar& bar)
{
    std::vector<std::string> out;
    for (QAction* a : bar.actions())
        if (a->menu())
            out.push_back(MenuText(a));
    return out;
}

// Opens the menu as a click does: it fills itself.
inline void Open(QMenu& menu)
{
    Q_EMIT menu.aboutToShow();
}

// The entries as text: "-" for a separator, submenus marked with ">", a
// disabled entry marked with "(off)".
inline std::vector<std::string> Describe(const QMenu& menu)
{
    std::vector<std::string> t;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            t.push_back("-");
            continue;
        }
        std::string text = MenuText(a) + (a->menu() ? ">" : "");
        if (!a->isEnabled())
            text += "(off)";
        t.push_back(text);
    }
    return t;
}

// The entry (not a submenu) with that text, or null.
inline QAction* Entry(const QMenu& menu, const std::string& text)
{
    for (QAction* a : menu.actions())
        if (!a->menu() && !a->isSeparator() && MenuText(a) == text)
            return a;
    return nullptr;
}

inline QMenu* Sub(const QMenu& menu, const std::string& text)
{
    for (QAction* a : menu.actions())
        if (a->menu() && MenuText(a) == text)
            return a->menu();
    return nullptr;
}

// The toolbar's buttons by their texts, separators as "-".
inline std::vector<std::string> Describe(const QToolBar& bar)
{
    std::vector<std::string> t;
    for (QAction* a : bar.actions())
        t.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return t;
}

inline QAction* Button(const QToolBar& bar, const std::string& text)
{
    for (QAction* a : bar.actions())
        if (!a->isSeparator() && a->text().toStdString() == text)
            return a;
    return nullptr;
}

// Runs open (which opens a pop-up menu and waits in it) and runs the entry
// pick chooses in it, as the user chooses it; the windows the entry opens are
// answered by answer. seen: the pop-up's entries. A pick that chooses
// nothing (null) closes the pop-up.
inline Shown ChooseFromPopup(const std::function<void()>& open, const std::function<QAction*(QMenu&)>& pick,
                      const std::function<bool(QWidget&)>& answer = {}, std::vector<std::string>* seen = nullptr)
{
    bool used = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || used)
            return;
        used = true;
        poll.stop();
        if (seen)
            *seen = Describe(*menu);
        QAction* a = pick(*menu);
        if (!a) {
            menu->close();
            return;
        }
        if (menu->actions().contains(a)) {
            // Chosen with the keyboard, which runs it as a click does.
            menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // An entry of a submenu.
            a->trigger();
            menu->close();
        }
    });
    poll.start();
    const Shown shown = RunAnswering(open, answer);
    poll.stop();
    EXPECT_TRUE(used) << "no pop-up opened";
    return shown;
}

inline auto EntryNamed(const std::string& text)
{
    return [text](QMenu& menu) { return Entry(menu, text); };
}

// Types the whole path into a file chooser's name field and confirms it, as
// the user does. The whole path, so that the folder the chooser is still
// listing in the background does not decide where the file goes.
inline void TypeIntoFileChooser(QFileDialog& chooser, const QString& path)
{
    if (auto* name = chooser.findChild<QLineEdit*>("fileNameEdit"))
        name->setText(path);
    else
        chooser.selectFile(path);
    static_cast<QDialog&>(chooser).accept();
}

// An answer for RunAnswering and ChooseFromPopup: a file chooser gets file,
// typed and confirmed again on each tick until the chooser has closed (it may
// refuse a try while it lists its folder); any other window is not answered.
inline bool AnswerFileChooser(QWidget& win, const std::filesystem::path& file)
{
    auto* chooser = qobject_cast<QFileDialog*>(&win);
    if (!chooser)
        return false;
    const QString path = QString::fromStdString(file.string());
    auto* retry = new QTimer(chooser);
    QObject::connect(retry, &QTimer::timeout, chooser, [chooser, path] {
        if (chooser->isVisible())
            TypeIntoFileChooser(*chooser, path);
    });
    retry->start(30);
    return true;
}

// Runs act, answering every file chooser it opens with file, and expects that
// at least one did.
inline void Choosing(const std::filesystem::path& file, const std::function<void()>& act)
{
    const QString path = QString::fromStdString(file.string());
    QTimer timer;
    timer.setInterval(30);
    bool answered = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        TypeIntoFileChooser(*chooser, path);
        answered = true;
    });
    timer.start();
    act();
    timer.stop();
    EXPECT_TRUE(answered) << "no file chooser took " << path.toStdString();
}

// The entry at the end of a path through the menu bar's menus ("File",
// "Device", ..., the entry), each menu opened on the way as a click opens
// it; null (with a failure naming the step) when a step is missing.
inline QAction* MenuPath(QMenuBar& bar, const std::vector<std::string>& path)
{
    if (path.size() < 2) {
        ADD_FAILURE() << "a menu path needs a menu and an entry";
        return nullptr;
    }
    QMenu* menu = BarMenu(bar, path.front());
    for (std::size_t i = 1; menu && i + 1 < path.size(); ++i) {
        Open(*menu);
        menu = Sub(*menu, path[i]);
    }
    if (menu)
        Open(*menu);
    QAction* entry = menu ? Entry(*menu, path.back()) : nullptr;
    if (!entry)
        ADD_FAILURE() << "no menu entry " << ::testing::PrintToString(path)
                      << (menu ? " among " + ::testing::PrintToString(Describe(*menu)) : std::string());
    return entry;
}

} // namespace program
