// A device's tile in the device tree of the running program: the picture it
// keeps and the tree shows, the icons of its menu, and the tree left alone
// once the window is closed.
#include "MenuDriving.h"
#include "ScreenHelpers.h"

#include "app/Orvilla2Img.h"
#include "devices/ui/DeviceCtrl.h"
#include "foundation/SharedRoutines.h"
#include "foundation/ui/ReadableText.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdlib>

namespace program {
namespace {

using DeviceTileTest = ProgramTest;

QImage Argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The image as an icon made from it shows it: a pixmap is premultiplied, and
// the rounding of that round trip differs between processors for pixels whose
// channel lands on an exact half, so the image the icon should show is the
// expected one put through the same conversion on this machine.
QImage AsIcon(const QImage& image)
{
    return Argb(QPixmap::fromImage(image).toImage());
}

// The tree node whose control holds the tile, or null.
QTreeWidgetItem* NodeOf(QTreeWidget& tree, DeviceCtrl& tile)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (QWidget* holder = tree.itemWidget(*it, 1); holder && tile.parentWidget() == holder)
            return *it;
    return nullptr;
}

TEST_F(DeviceTileTest, AConnectedDevicesTileKeepsTheTreesPictureAndItsMenuShowsTheProgramsIcons)
{
    ASSERT_TRUE(StartDevices({{"127.1.83.2", 112}, {"127.1.83.4", 99}}));
    // A model the installation's product table does not know.
    devices[1]->Objects().SetInts(9, 7, StringToInts4B("Nameless-1"));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        struct Case {
            const char* address;
            bool known; // the product table knows the model: its icon file is the picture
        } cases[] = {{"127.1.83.2", true}, {"127.1.83.4", false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.address);
            const CDeviceHandler* h = DeviceAt(w, c.address);
            ASSERT_NE(h, nullptr);
            DeviceCtrl* tile = w.GetDevicePanes()->TileOf(h->GetDevId());
            ASSERT_NE(tile, nullptr);
            const std::string model = h->GetInfo().DevName;
            QImage want = Orvilla2Img::Get(5);
            if (c.known) {
                const std::filesystem::path file = home / "Products" / model / (model + ".png");
                ASSERT_TRUE(std::filesystem::exists(file)) << file;
                want = QImage(QString::fromStdString(file.string()));
            } else {
                ASSERT_EQ(model, "Nameless-1");
            }
            ASSERT_FALSE(want.isNull());
            EXPECT_EQ(Argb(tile->GetPicture()), Argb(want));
            QTreeWidgetItem* node = NodeOf(*w.GetDevicePanes()->DeviceTree(), *tile);
            ASSERT_NE(node, nullptr) << "the tile is not the control of a tree node";
            EXPECT_EQ(Argb(node->icon(0).pixmap(want.size()).toImage()), AsIcon(want));
        }

        // Every entry of the tile's menu that names an image of the list shows that image.
        DeviceCtrl* tile = w.GetDevicePanes()->TileOf(DeviceAt(w, "127.1.83.2")->GetDevId());
        std::vector<std::string> seen;
        int withIcon = 0;
        ChooseFromPopup(
            [tile] { RightClick(*tile); },
            [&](QMenu& menu) -> QAction* {
                // Reached by the keyboard too: every entry has a letter of its own.
                ExpectAltLetters(menu.actions(), "the tile's menu");
                for (QAction* a : menu.actions()) {
                    const QVariant index = a->property("iconIndex");
                    if (!index.isValid() || index.toInt() < 0)
                        continue;
                    SCOPED_TRACE(a->text().toStdString());
                    ++withIcon;
                    const QImage want = Orvilla2Img::Get(index.toInt());
                    EXPECT_FALSE(a->icon().isNull());
                    EXPECT_EQ(Argb(a->icon().pixmap(want.size()).toImage()), AsIcon(want));
                }
                return nullptr;
            },
            {}, &seen);
        EXPECT_NE(std::find(seen.begin(), seen.end(), "Disconnect"), seen.end()) << ::testing::PrintToString(seen);
        EXPECT_GE(withIcon, 3) << ::testing::PrintToString(seen);
    });
    EXPECT_EQ(result, 0);
}

// The name on the tile's painted face: the pixel of the name's area that
// stands out most from the fill is the name's own colour (the glyphs' cores),
// and the fill is read from the face's corner, where nothing is drawn.
struct PaintedName {
    QColor fill;
    QColor text;
    int textPixels = 0; // pixels of the name's area that differ from the fill
};

PaintedName ReadPaintedName(DeviceCtrl& tile, const std::string& shotName)
{
    const QImage image = tile.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR"))
        image.save(QString::fromStdString(std::string(dir) + "/tile-" + shotName + ".png"));
    // The grab holds device pixels: logical points are mapped through the ratio.
    const qreal ratio = image.devicePixelRatio();
    const QRect face = tile.contentsRect();
    auto at = [&](int x, int y) {
        return image.pixelColor(QPoint(int((face.left() + x) * ratio), int((face.top() + y) * ratio)));
    };
    PaintedName out;
    out.fill = at(face.width() - 3, face.height() - 3);
    double most = 1.0;
    for (int y = 2; y < face.height() - 2; ++y)
        for (int x = 18; x < face.width() - 2; ++x) {
            const QColor c = at(x, y);
            if (c == out.fill)
                continue;
            ++out.textPixels;
            if (const double r = ContrastRatio(c, out.fill); r > most) {
                most = r;
                out.text = c;
            }
        }
    return out;
}

TEST_F(DeviceTileTest, TheTilesNameReadsOnTheFillOfEveryState)
{
    constexpr const char* kPlain = "127.1.83.12";
    constexpr const char* kFollower = "127.1.83.14";
    ASSERT_TRUE(StartDevices({{kPlain, 112}, {kFollower, 125}}));
    // A column that says it is the second unit of a chain whose first unit is
    // not there: at the levels that show a chain's extra units it keeps its
    // own tile, which shows the extra-unit fill.
    LogInAsDebugManufacturer(home, *login);
    devices[1]->Objects().SetInts(15, 1, {2});
    devices[1]->Objects().SetInts(15, 2, {0});
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        struct Case {
            const char* state;
            const char* address;
            bool selected;
            QColor fill; // the state's fill, which stays as it is
        } cases[] = {
            {"unselected", kPlain, false, QColor(30, 30, 30)},
            {"selected", kPlain, true, QColor(87, 108, 115)},
            {"extra-unit", kFollower, false, QColor(128, 0, 0)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.state);
            const CDeviceHandler* h = DeviceAt(w, c.address);
            ASSERT_NE(h, nullptr);
            ASSERT_FALSE(h->GetInfo().UserName.empty());
            const char* other = std::string(c.address) == kPlain ? kFollower : kPlain;
            w.System().GUI_SelectDevice(c.selected ? h->GetDevId() : DeviceAt(w, other)->GetDevId(), false);
            DeviceCtrl* tile = w.GetDevicePanes()->TileOf(h->GetDevId());
            ASSERT_NE(tile, nullptr);
            PaintedName name;
            EXPECT_TRUE(WaitUntil([&] {
                name = ReadPaintedName(*tile, c.state);
                return name.fill == c.fill && name.textPixels > 0;
            })) << "fill "
                << name.fill.name().toStdString() << ", name pixels " << name.textPixels;
            const double contrast = ContrastRatio(name.text, name.fill);
            EXPECT_GE(contrast, kReadableContrast)
                << "name " << name.text.name().toStdString() << " on " << name.fill.name().toStdString();
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceTileTest, TheSystemKnowsItIsClosingOnceTheWindowHasClosedNotBefore)
{
    ASSERT_TRUE(StartDevices({{"127.1.83.3", 120}}));
    // What the main window says while the program runs and while it winds
    // down after its window closed (the closing sequence serves events in
    // its pauses, so this timer goes on there).
    bool closingWhileShown = false, closingAfterClose = false;
    int ticksAfterClose = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        Orvilla3* m = g_MainWindow.load();
        if (!m)
            return;
        if (m->isVisible()) {
            closingWhileShown = closingWhileShown || m->System().IsClosing();
        } else {
            ++ticksAfterClose;
            closingAfterClose = closingAfterClose || m->System().IsClosing();
        }
    });
    watch.start();
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        EXPECT_TRUE(w.isVisible());
    });
    watch.stop();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(closingWhileShown) << "the tree stops following the devices while the program runs";
    ASSERT_GT(ticksAfterClose, 0) << "the closing sequence served no events";
    EXPECT_TRUE(closingAfterClose);
}

// The pop-up menus shown while it lives, each by its entries; the first is
// answered with the entry `choose`, every later one closed unanswered.
class MenusShown : public QObject {
public:
    explicit MenusShown(std::string choose) : choose_(std::move(choose)) { qApp->installEventFilter(this); }
    ~MenusShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* menu = qobject_cast<QMenu*>(o);
        if (e->type() != QEvent::Show || !menu || !menu->isWindow())
            return false;
        menus.push_back(Describe(*menu));
        const std::string pick = menus.size() == 1 ? choose_ : std::string();
        QPointer<QMenu> alive(menu);
        QTimer::singleShot(0, menu, [alive, pick] {
            if (!alive)
                return;
            if (QAction* a = Entry(*alive, pick)) {
                alive->setActiveAction(a);
                QTest::keyClick(alive, Qt::Key_Return);
            } else {
                alive->close();
            }
        });
        return false;
    }
    std::vector<std::vector<std::string>> menus;

private:
    std::string choose_;
};

TEST_F(DeviceTileTest, ARightClickSelectsTheTileAndAnEntryOfItsMenuOpensNoOtherMenu)
{
    const std::string a = "127.1.83.6", b = "127.1.83.7";
    ASSERT_TRUE(StartDevices({{a, 112}, {b, 120}}));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        auto tileAt = [&](const std::string& address) { return w.GetDevicePanes()->TileOf(DeviceAt(w, address)->GetDevId()); };
        QTest::mouseClick(tileAt(a), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(tileAt(a)->IsSelected());
        struct Case {
            const std::string* device;
            const char* entry;
            bool onlineAfter;
        } cases[] = {{&b, "Disconnect", false}, {&b, "Reconnect", true}, {&a, "Edit", true}};
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + " on " + *c.device);
            ++n;
            DeviceCtrl* tile = tileAt(*c.device);
            ASSERT_NE(tile, nullptr);
            // A right click as the window system delivers it to the window:
            // the press and the context-menu request that follows it.
            QWidget* window = tile->window();
            // A point of its own each time, so no two clicks make a double click.
            const QPoint at = tile->mapTo(window, QPoint(4 + 6 * n, 5));
            QWidget* hit = window->childAt(at);
            ASSERT_TRUE(hit == tile || tile->isAncestorOf(hit)) << "the tile is covered at its place";
            MenusShown shown(c.entry);
            RunAnswering([&] { QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at); });
            ASSERT_GE(shown.menus.size(), 1u) << "no menu opened";
            EXPECT_EQ(shown.menus.size(), 1u) << ::testing::PrintToString(shown.menus);
            EXPECT_EQ(shown.menus.front().front(), "Edit") << "the first menu is not the tile's";
            EXPECT_TRUE(tile->IsSelected()) << "the clicked tile is not the selected one";
            const std::string& other = *c.device == a ? b : a;
            EXPECT_FALSE(tileAt(other)->IsSelected());
            EXPECT_TRUE(WaitUntil([&] { return IsOnlineAt(w, *c.device) == c.onlineAfter; }));
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceTileTest, EveryFamilysTileMenuOffersWhatItsDeviceSupports)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.1.83.")));
    // A manufacturer, who sees the library entries of every family.
    login->mode = 1;
    login->password = "sample-7";
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(w.IsManufacturerMode());
        auto menuOf = [&](const std::string& address, const char* choose) {
            DeviceCtrl* tile = w.GetDevicePanes()->TileOf(DeviceAt(w, address)->GetDevId());
            std::vector<std::string> seen;
            EXPECT_NE(tile, nullptr);
            if (tile)
                ChooseFromPopup([tile] { RightClick(*tile); },
                                [choose](QMenu& menu) { return choose ? Entry(menu, choose) : nullptr; }, {}, &seen);
            return seen;
        };
        const std::vector<std::string> online = {"Edit",
                                                 "Remove Device",
                                                 "Export Preset to File",
                                                 "Import Preset from File",
                                                 "Preset Library>",
                                                 "Export Device Setting",
                                                 "Import Device Setting",
                                                 "Reload",
                                                 "Disconnect",
                                                 "Update Firmware"};
        for (const std::string& a : addresses) {
            SCOPED_TRACE(a + " " + DeviceAt(w, a)->GetInfo().DevName);
            const std::vector<std::string> seen = menuOf(a, nullptr);
            for (const std::string& entry : online)
                EXPECT_NE(std::find(seen.begin(), seen.end(), entry), seen.end())
                    << entry << " missing: " << ::testing::PrintToString(seen);
            // Disconnected from its menu, the device is offered its reconnection.
            menuOf(a, "Disconnect");
            EXPECT_TRUE(WaitUntil([&] { return !IsOnlineAt(w, a); }));
            const std::vector<std::string> away = menuOf(a, "Reconnect");
            EXPECT_NE(std::find(away.begin(), away.end(), "Reconnect"), away.end()) << ::testing::PrintToString(away);
            EXPECT_TRUE(WaitUntil([&] { return IsOnlineAt(w, a); })) << "Reconnect did not bring it back";
        }
    });
    EXPECT_EQ(result, 0);
}

} // namespace

// The device list's highlighted row follows the page the user turns to by
// its tab, whichever device was added last.
TEST_F(DeviceTileTest, TheListsSelectedRowFollowsTheChosenTab)
{
    ASSERT_TRUE(StartDevices({{"127.1.83.6", 112}, {"127.1.83.7", 99}, {"127.1.83.8", 120}}));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        QTreeWidget* tree = w.GetDevicePanes()->DeviceTree();
        QTabBar* bar = w.GetDevicePanes()->DeviceTabs()->tabBar();
        ASSERT_TRUE(tree && bar);
        for (const char* address : {"127.1.83.6", "127.1.83.8", "127.1.83.7"}) {
            SCOPED_TRACE(address);
            const int id = DeviceIdAt(w, address);
            const int tab = w.GetDevicePanes()->TabIndex(id);
            ASSERT_GE(tab, 0);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            ASSERT_TRUE(WaitUntil([&] { return w.GetDevicePanes()->GetCurrentPage() == id; }));
            QTreeWidgetItem* row = tree->currentItem();
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row, NodeOf(*tree, *w.GetDevicePanes()->TileOf(id)))
                << "the selected row stays on another device";
            EXPECT_TRUE(row->isSelected());
        }
    });
    EXPECT_EQ(result, 0);
}

} // namespace program
