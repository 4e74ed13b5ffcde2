#pragma once
// What a user sees of the device, monitor and group screens of the running
// program, and the clicks that reach them: the page of a device in the device
// tabs, the controls of a screen by their names, the entries of a context menu.

#include "ProgramFixture.h"

#include "app/MainScreenMap.h"

#include "devices/ui/DeviceCtrl.h"
#include "foundation/SecretSettings.h"
#include "guiobjects/CBase.h"
#include "guiobjects/CFactory.h"
#include "guiobjects/CTabControlObj.h"
#include "model/ObjectKey.h"
#include "system/ui/DevicePanesWidget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <climits>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace program {

// The installation's debug password becomes the manufacturer's password of
// the sample (as an installer may set it), and the login's answers pick the
// debug and manufacturer levels with it.
inline void LogInAsDebugManufacturer(const std::filesystem::path& home, AnsweringLogin& login)
{
    std::ofstream ini(home / "veltano.ini", std::ios::app);
    ini << "\nDebugPasswordHash=" << SecretSettings::MakePasswordHash("sample-7", "0123456789abcdef", 2) << "\n";
    login.mode = 1;
    login.debug = true;
    login.password = "sample-7";
}

// The device's name as the emulated device holds it (class 9, object 8).
inline std::string NameOnDevice(dspemu::EmuDevice& d)
{
    const std::optional<dspemu::ObjectValue> v = d.Objects().Get(9, 8);
    if (!v)
        return {};
    const std::string bytes(v->bytes.begin(), v->bytes.end());
    return bytes.substr(0, bytes.find('\0'));
}

// The first element of an int object as the emulated device holds it.
inline int First(dspemu::EmuDevice& d, int cls, int obj)
{
    const auto v = d.Objects().GetInts(cls, obj);
    return v.empty() ? INT32_MIN : v[0];
}

// The same as the program's model holds it for the device's page.
inline int ShownOnPage(Orvilla3& w, int devId, int cls, int obj)
{
    std::vector<int> v;
    w.System().GetDispatcher().GetValues<int>(
        static_cast<std::uint32_t>(devId),
        ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj)), v);
    return v.empty() ? INT32_MIN : v[0];
}

// The families whose handlers write by different paths: the two- and the
// four-input module, and the line arrays of both kinds; each page has the
// controls "Out 1 gain" and "Out 1 mute".
struct FamilyCase {
    int type;
    const char* name;
};
inline void PrintTo(const FamilyCase& f, std::ostream* out)
{
    *out << f.name;
}
inline constexpr FamilyCase kFourFamilies[] = {{112, "Vorn24"}, {120, "Vorn44SP"}, {99, "Drevo8D"}, {125, "Trux80"}};
inline std::string FamilyCaseName(const ::testing::TestParamInfo<FamilyCase>& info)
{
    return info.param.name;
}

// Once started, and while it lives, the modal window of that title is closed
// whenever it opens, as a user closes it (the window's close button): e.g.
// the "Speaker Changed" list the program shows at its end after a
// loudspeaker's processing was changed.
class ModalCloser {
public:
    explicit ModalCloser(std::string title) : title_(std::move(title)) {}
    void Start()
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (d && d->windowTitle().toStdString() == title_) {
                ++closed;
                d->reject();
            }
        });
        timer_.start();
    }
    int closed = 0;

private:
    std::string title_;
    QTimer timer_;
};

// The program's device id of the real device at that address, -1 when none.
inline int DeviceIdAt(Orvilla3& w, const std::string& address)
{
    const CDeviceHandler* h = DeviceAt(w, address);
    return h ? h->GetDevId() : -1;
}

// The screen a device's page or meter-bridge cell (which 1) shows, built as
// the user's first look at it builds it: the program copies a screen from
// its template only once its page has been seen.
inline CFactory* SeenScreen(Orvilla3& w, int devId, int which, QWidget* holder)
{
    auto* page = qobject_cast<QScrollArea*>(holder);
    auto* screen = page ? dynamic_cast<CFactory*>(page->widget()) : nullptr;
    if (screen && w.GetScreenMap())
        w.GetScreenMap()->BuildPending(devId, which);
    return screen;
}

// The screen the device's page of the device tabs shows; null when the
// device has no page or the page shows no screen.
inline CFactory* PageScreen(Orvilla3& w, int devId)
{
    DevicePanesWidget* panes = w.GetDevicePanes();
    if (!panes)
        return nullptr;
    const int i = panes->TabIndex(devId);
    return SeenScreen(w, devId, 0, i >= 0 ? panes->DeviceTabs()->widget(i) : nullptr);
}

// The screen the device's cell of the meter bridge shows; null when none.
inline CFactory* CellScreen(Orvilla3& w, int devId)
{
    DevicePanesWidget* panes = w.GetDevicePanes();
    return panes ? SeenScreen(w, devId, 1, panes->MonitorCell(devId)) : nullptr;
}

// The first object of the screen with that name; null when none.
inline CBase* Control(CFactory* screen, const std::string& name)
{
    if (!screen)
        return nullptr;
    for (const auto& [key, o] : screen->objects)
        if (o->init.name == name)
            return o.get();
    return nullptr;
}

// Out 1's fader and mute on the device's page (every family of FamilyCase
// has them); null where one is missing.
struct OutOneControls {
    CBase* gain = nullptr;
    QAbstractButton* mute = nullptr;
};
inline OutOneControls OutOne(Orvilla3& w, int devId)
{
    CFactory* page = PageScreen(w, devId);
    CBase* mute = Control(page, "Out 1 mute");
    return {Control(page, "Out 1 gain"), mute ? qobject_cast<QAbstractButton*>(mute->GetCtrl()) : nullptr};
}
// The user turns Out 1 down by `steps` on its fader and switches its mute.
inline void TurnDownAndMute(const OutOneControls& out, int steps)
{
    out.gain->GetCtrl()->setFocus();
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(out.gain->GetCtrl(), Qt::Key_Down);
    out.mute->click();
}

// The user picks `entry` (slot:name) in Out 1's speaker choice, once the
// page lists it, and assigns it to the output.
inline void AssignOutOneSpeaker(CFactory* page, const QString& entry)
{
    CBase* choice = Control(page, "Out 1 speaker choice");
    CBase* assign = Control(page, "Out 1 assign speaker");
    ASSERT_TRUE(choice && assign);
    auto* list = qobject_cast<QComboBox*>(choice->GetCtrl());
    auto* button = qobject_cast<QAbstractButton*>(assign->GetCtrl());
    ASSERT_TRUE(list && button);
    ASSERT_TRUE(WaitUntil([&] { return list->findText(entry) >= 0; }))
        << "the speaker choice does not list " << entry.toStdString() << " (" << list->count() << " entries)";
    const int index = list->findText(entry);
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A page's drop list opened with a click on its text, as the window system
// delivers it, and the entry at `index` chosen with the keys.
inline void ChooseInListWithTheKeys(QComboBox& list, int index)
{
    QScrollArea* page = nullptr;
    for (QWidget* p = list.parentWidget(); p && !page; p = p->parentWidget())
        page = qobject_cast<QScrollArea*>(p);
    ASSERT_NE(page, nullptr);
    page->ensureWidgetVisible(&list);
    const QPoint at = list.mapTo(list.window(), QPoint(20, list.height() / 2));
    QTest::mouseClick(list.window()->windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitUntil([&] { return list.view()->isVisible(); })) << "the click opened no list";
    QAbstractItemView* view = list.view();
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
}

// The device's tile clicked until the device is the selected one.
inline void SelectByTile(Orvilla3& w, int id)
{
    DeviceCtrl* tile = w.GetDevicePanes()->TileOf(id);
    ASSERT_NE(tile, nullptr);
    auto click = [tile] {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, tile->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tile, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tile->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(tile, &release);
    };
    click();
    ASSERT_TRUE(WaitUntil([&] {
        if (w.System().GetSelectedDevice() != id)
            click();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return w.System().GetSelectedDevice() == id;
    }));
}

// The device's own "Edit" window (File > Device, its page in front), handed
// to `fill`, which says whether it filled the window in and confirmed it.
// False when the window did not open or fill did not finish.
inline bool EditDevice(Orvilla3& w, int devId, const std::function<bool(QDialog&)>& fill)
{
    DevicePanesWidget* panes = w.GetDevicePanes();
    const int page = panes ? panes->TabIndex(devId) : -1;
    if (page < 0)
        return false;
    panes->DeviceTabs()->setCurrentIndex(page);
    bool typed = false;
    const bool opened = WithModal(
        w,
        [&] {
            for (QAction* m : w.menuBar()->actions())
                if (m->menu() && ShownText(m->text()) == "File") {
                    Q_EMIT m->menu()->aboutToShow();
                    for (QAction* a : m->menu()->actions())
                        if (a->menu() && ShownText(a->text()) == "Device") {
                            Q_EMIT a->menu()->aboutToShow();
                            for (QAction* e : a->menu()->actions())
                                if (ShownText(e->text()) == "Edit")
                                    e->trigger();
                        }
                }
        },
        [&](QDialog& d) { typed = fill(d); });
    return opened && typed;
}

// The same window: the name typed in, "OK".
inline bool RenameInEdit(Orvilla3& w, int devId, const std::string& name)
{
    return EditDevice(w, devId, [&](QDialog& d) {
        auto* field = d.findChild<QLineEdit*>("devname");
        auto* ok = d.findChild<QPushButton*>("ok");
        if (!field || !ok)
            return false;
        field->setText(QString::fromStdString(name));
        ok->click();
        return true;
    });
}

// Types the text into the edit field of a control and confirms it with the
// key (Enter, or Tab to the next field).
inline void TypeInto(CBase* control, const QString& text, Qt::Key confirm = Qt::Key_Return)
{
    QWidget* c = control->GetCtrl();
    auto* edit = qobject_cast<QLineEdit*>(c) ? qobject_cast<QLineEdit*>(c) : c->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->window()->activateWindow();
    edit->setFocus();
    const bool focused = edit->hasFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, confirm);
    // The field commits when it loses the focus; a window the platform
    // never made active gave it none, so the leaving is told directly. Enter
    // in a field that moved the window's focus on has told it already: told
    // twice it would commit twice, and the second write could land after the
    // device's next value.
    const bool enter = confirm == Qt::Key_Return || confirm == Qt::Key_Enter;
    if (!focused && !(enter && edit->window()->focusWidget() != edit)) {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &leave);
    }
}

// The tab of every screen page on the way from the widget to its window
// picked, as a user clicks it.
inline void BringForward(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* tabs = dynamic_cast<TabBarCtrl*>(p)) {
            for (int i = 0; i < tabs->Bar().count(); ++i)
                if (QWidget* page = tabs->GetPage(i); page && page->isAncestorOf(w))
                    tabs->Bar().setCurrentIndex(i);
        }
}

// The objects of a screen that show a device value (class not 0), and how
// many of them are bound to the device.
struct Bindings {
    int bound = 0;
    int toDevice = 0;
};
inline Bindings BindingsOf(CFactory* screen, int devId)
{
    Bindings b;
    if (!screen)
        return b;
    for (const auto& [key, o] : screen->objects) {
        if (o->init.id == 0 || o->GetSubscriptions().empty())
            continue;
        ++b.bound;
        bool all = true;
        for (const auto& s : o->GetSubscriptions())
            all = all && s.devId == static_cast<uint32_t>(devId);
        b.toDevice += all ? 1 : 0;
    }
    return b;
}

// Every device at these addresses has its page, with controls bound to it.
inline bool PagesPopulated(Orvilla3& w, const std::vector<std::string>& addresses)
{
    for (const std::string& a : addresses) {
        const int id = DeviceIdAt(w, a);
        if (id <= 0 || BindingsOf(PageScreen(w, id), id).bound == 0)
            return false;
    }
    return true;
}

// Opens the context menu that `owner` shows at a right click and picks the
// entry at the end of `path` (submenus opened on the way, as a user hovers
// them). False when an entry of the path is missing.
inline bool ChooseFromContextMenu(QWidget* owner, const std::vector<std::string>& path)
{
    bool found = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QMenu* top = menu;
        for (size_t i = 0; menu && i < path.size(); ++i) {
            QAction* hit = nullptr;
            for (QAction* a : menu->actions())
                if (MenuText(a) == path[i])
                    hit = a;
            if (!hit)
                break;
            if (i + 1 == path.size()) {
                found = true;
                top->close();
                hit->trigger();
                return;
            }
            menu = hit->menu();
            if (menu)
                emit menu->aboutToShow();
        }
        if (top)
            top->close();
    });
    emit owner->customContextMenuRequested(QPoint(5, 5));
    // Without a menu to open, the pick runs here (and finds nothing).
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return found;
}

} // namespace program
