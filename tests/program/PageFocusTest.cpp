// A user tabbing through a device page sees where the keyboard is: Tab goes
// from control to control within the page, and each control it reaches on
// the page of each family looks different while it has the focus, by a mark
// that stands out from what lies there otherwise.
#include "ScreenHelpers.h"
#include "TextFit.h"

#include <QScrollArea>

namespace program {
namespace {

// Pixels that changed by a contrast of 3:1 or more.
int MarkedPixels(const QImage& plain, const QImage& focused)
{
    if (plain.size() != focused.size())
        return plain.width() * plain.height();
    int n = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (textfit::Finder::Contrast(QColor(plain.pixel(x, y)), QColor(focused.pixel(x, y))) >= 3.0)
                ++n;
    return n;
}

std::string FocusName(const QWidget& w)
{
    std::string s = w.metaObject()->className();
    for (const QWidget* p = &w; p; p = p->parentWidget())
        if (const auto* o = dynamic_cast<const CBase*>(p); o && !o->init.name.empty())
            return s + " of \"" + o->init.name + "\"";
    return s + " \"" + w.objectName().toStdString() + "\"";
}

class PageFocusTest : public ProgramTest {};

} // namespace

TEST_F(PageFocusTest, EveryControlTheTabKeyReachesOnAPageShowsThatItHasTheKeyboard)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.1.98.")));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        w.activateWindow();
        ASSERT_TRUE(WaitActive(&w));
        std::vector<std::string> unmarked;
        int reached = 0;
        for (const std::string& address : addresses) {
            const int id = DeviceIdAt(w, address);
            SelectByTile(w, id);
            CFactory* page = PageScreen(w, id);
            ASSERT_NE(page, nullptr);
            QCoreApplication::processEvents();
            // From the page's first control that takes the keyboard, as a
            // click into it leaves it, Tab by Tab through the page.
            QWidget* first = nullptr;
            for (QWidget* c : page->findChildren<QWidget*>())
                if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !first)
                    first = c;
            ASSERT_NE(first, nullptr) << address;
            first->setFocus(Qt::TabFocusReason);
            std::set<QWidget*> seen;
            for (int step = 0; step < 60; ++step) {
                QWidget* f = QApplication::focusWidget();
                if (!f || !page->isAncestorOf(f) || !seen.insert(f).second)
                    break;
                ++reached;
                // The control and a little of the page around it, as the user sees them.
                const QRect around = QRect(f->mapTo(page, QPoint(0, 0)), f->size()).adjusted(-3, -3, 3, 3);
                const QImage focused = page->grab(around).toImage();
                // The same control a moment later without the keyboard.
                QTest::keyClick(f, Qt::Key_Backtab);
                const QImage plain = page->grab(around).toImage();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (QApplication::focusWidget() != f)
                    break;
                if (MarkedPixels(plain, focused) < f->width() + f->height())
                    unmarked.push_back(address + ": " + FocusName(*f));
                QTest::keyClick(f, Qt::Key_Tab);
            }
        }
        EXPECT_GT(reached, 8) << "the Tab key reached too few controls to judge";
        EXPECT_TRUE(unmarked.empty()) << unmarked.size() << " controls show no focus:\n"
                                      << ::testing::PrintToString(unmarked);
    });
    EXPECT_EQ(result, 0);
}

} // namespace program
