// The controls the module family's user screen carries below its output
// processing, driven on a connected device as a user drives them: the
// input selection pair, the second output's delay in metres, the preset
// table, the device's picture and the icon the user draws, in two panes of a
// splitter on a scrolling strip. What the user sets reaches the device, and
// what the device holds shows.
#include "ScreenHelpers.h"

#include "controls/MyDrawControl.h"
#include "devices/CDeviceHandler.h"
#include "guiobjects/CArrayCtrlObj.h"
#include "guiobjects/CDelay2Obj.h"
#include "guiobjects/CGroupScroller.h"
#include "guiobjects/CImageObj.h"
#include "guiobjects/CMonoBitmapObj.h"
#include "guiobjects/CMux2to2Obj.h"
#include "guiobjects/CSplit.h"
#include "model/InternalObjects.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace program {
namespace samplecontrols {

constexpr const char* kModuleAt = "127.0.76.3";

class SampleScreenControlsTest : public ProgramTest {
protected:
    static int First(dspemu::EmuDevice& d, int cls, int obj)
    {
        const std::vector<std::int32_t> v = d.Objects().GetInts(cls, obj);
        return v.empty() ? INT32_MIN : v.front();
    }
};

// What one case has at hand: the program, the device, its page.
struct Scene {
    Orvilla3& w;
    dspemu::EmuDevice& dev;
    const CDeviceHandler* handler;
    CFactory* page;
};

// A press, a move and a release of the left button, as a drag by the user.
void Drag(QWidget* on, QPoint from, QPoint to)
{
    auto send = [on](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(on->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(on, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}


TEST_F(SampleScreenControlsTest, TheUserScreensExtraControlsReachTheDeviceAndShowWhatItHolds)
{
    ASSERT_TRUE(StartDevices({{kModuleAt, 112}}));
    dspemu::EmuDevice& dev = *devices.front();
    const struct {
        const char* name;
        std::function<void(Scene&, CBase*)> drive;
    } cases[] = {
        {"Out 1 and 2 inputs",
         [](Scene& s, CBase* c) {
             auto* mux = dynamic_cast<CMux2to2Obj<int>*>(c);
             ASSERT_NE(mux, nullptr);
             // The device's pair (In 1 to Out 1, In 2 to Out 2) shows as its state.
             EXPECT_TRUE(WaitUntil([&] { return mux->button->GetText() == "In 1 | In 2"; }))
                 << mux->button->GetText().toStdString();
             QTest::mouseClick(mux->button, Qt::LeftButton);
             EXPECT_TRUE(WaitUntil([&] { return First(s.dev, 27, 10) == 256 && First(s.dev, 27, 11) == 1; }))
                 << First(s.dev, 27, 10) << ", " << First(s.dev, 27, 11);
             s.dev.Objects().SetInts(27, 10, {257});
             s.dev.Objects().SetInts(27, 11, {257});
             s.dev.Push(27, 10);
             s.dev.Push(27, 11);
             EXPECT_TRUE(WaitUntil([&] { return mux->button->GetText() == "Sum | Sum"; }))
                 << mux->button->GetText().toStdString();
         }},
        {"Out 2 delay",
         [](Scene& s, CBase* c) {
             auto* delay = dynamic_cast<CDelay2Obj*>(c);
             ASSERT_NE(delay, nullptr);
             EXPECT_TRUE(delay->text().endsWith(" m")) << delay->text().toStdString();
             // One metre of sound travel at the device's rate, as the nearest whole sample.
             const int samples = static_cast<int>(std::lround(delay->GetSampleRate() * 1.0 / 343.0));
             TypeInto(c, "1");
             EXPECT_TRUE(WaitUntil([&] { return First(s.dev, 24, 15) == samples; }))
                 << "the device holds " << First(s.dev, 24, 15) << " for " << samples;
             // The step is a tenth of a millisecond, whatever unit shows.
             EXPECT_EQ(delay->step, static_cast<float>(std::trunc(delay->GetSampleRate() / 10000.0)));
             const int pushed = static_cast<int>(delay->GetSampleRate()) / 100; // 3.43 m
             s.dev.Objects().SetInts(24, 15, {pushed});
             s.dev.Push(24, 15);
             EXPECT_TRUE(WaitUntil([&] { return delay->text() == "3.43 m"; })) << delay->text().toStdString();
         }},
        {"preset table",
         [](Scene& s, CBase* c) {
             auto* table = dynamic_cast<CArrayCtrlObj<int>*>(c);
             ASSERT_NE(table, nullptr);
             ASSERT_TRUE(WaitUntil([&] { return table->rowCount() >= 3; })) << "the handler lists the device's presets";
             EXPECT_EQ(table->GetCell(0, 0), "1");
             s.dev.Objects().SetText(9, 11, "Evening");
             s.dev.Push(9, 11);
             EXPECT_TRUE(WaitUntil([&] { return table->GetCell(1, 1) == "Evening"; }))
                 << table->GetCell(1, 1).toStdString();
             // The chosen row is the table's parameter, kept by the program.
             auto held = [&] {
                 int v = INT32_MIN;
                 s.handler->GetObjectValueI32(InternalObject::CLASS, InternalObject::PRESET_LIST, v);
                 return v;
             };
             const QPoint row2 = table->visualRect(table->model()->index(2, 0)).center();
             QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row2);
             EXPECT_TRUE(WaitUntil([&] { return held() == 2; })) << held();
             QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, row2);
             EXPECT_TRUE(WaitUntil([&] { return held() == -1; })) << "no row: " << held();
         }},
        {"picture",
         [](Scene&, CBase* c) {
             auto* picture = dynamic_cast<CImageObj*>(c);
             ASSERT_NE(picture, nullptr);
             EXPECT_TRUE(picture->HasImage()) << "the installation's picture is found";
             const QImage shown = picture->grab().toImage();
             bool drawn = false;
             for (int y = 0; y < shown.height() && !drawn; ++y)
                 for (int x = 0; x < shown.width() && !drawn; ++x)
                     drawn = qAlpha(shown.pixel(x, y)) != 0 && shown.pixel(x, y) != shown.pixel(0, 0);
             EXPECT_TRUE(drawn) << "the picture is painted";
         }},
        {"device icon",
         [](Scene& s, CBase* c) {
             auto* icon = dynamic_cast<CMonoBitmapObj*>(c);
             ASSERT_NE(icon, nullptr);
             auto* editor = dynamic_cast<MyDrawControl*>(icon->GetCtrl());
             ASSERT_NE(editor, nullptr);
             // The device's icon shows: its first row has the leftmost pixel set.
             std::vector<std::int32_t> words = s.dev.Objects().GetInts(71, 10);
             ASSERT_EQ(words.size(), 17u);
             words[1] = static_cast<std::int32_t>(0x80000000u);
             s.dev.Objects().SetInts(71, 10, words);
             s.dev.Push(71, 10);
             auto editorWord = [&](size_t i) {
                 std::vector<std::uint32_t> b;
                 editor->GetBitmap(b);
                 return i < b.size() ? b[i] : 0u;
             };
             EXPECT_TRUE(WaitUntil([&] { return editorWord(1) != 0; })) << "the device's icon shows";
             // The user paints a pixel of the second row and sends the icon.
             const int pitch = editor->GetUnit() + 1;
             const QPoint cell(editor->GetOriginX() + pitch * 3 + pitch / 2,
                               editor->GetOriginY() + pitch * 1 + pitch / 2);
             QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, cell);
             ASSERT_NE(editorWord(2), 0u) << "the click paints";
             QPushButton* send = editor->Button(MyDrawControl::ButtonCount - 1);
             ASSERT_NE(send, nullptr);
             EXPECT_EQ(send->text(), "send");
             send->click();
             EXPECT_TRUE(WaitUntil([&] {
                 const auto held = s.dev.Objects().GetInts(71, 10);
                 return held.size() == 17 && static_cast<std::uint32_t>(held[2]) == editorWord(2);
             })) << "the device holds the drawn row";
         }},
        {"routing and icon",
         [](Scene&, CBase* c) {
             auto* split = dynamic_cast<CSplit*>(c);
             ASSERT_NE(split, nullptr);
             ASSERT_EQ(split->count(), 2) << "routing and icon, one pane each";
             const int before = split->widget(0)->width(), pos = split->GetPos(0);
             QSplitterHandle* handle = split->handle(1);
             ASSERT_NE(handle, nullptr);
             const QPoint mid(handle->width() / 2, handle->height() / 2);
             Drag(handle, mid, mid + QPoint(60, 0));
             EXPECT_TRUE(WaitUntil([&] { return split->widget(0)->width() > before; }))
                 << before << " -> " << split->widget(0)->width();
             EXPECT_GT(split->GetPos(0), pos) << "the kept position follows the drag";
         }},
        {"more",
         [](Scene& s, CBase* c) {
             auto* scroller = dynamic_cast<CGroupScroller*>(c);
             ASSERT_NE(scroller, nullptr);
             QScrollBar* bar = scroller->horizontalScrollBar();
             ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 0; })) << "the strip is wider than its view";
             // Scrolling to the right brings the icon editor into view.
             CBase* icon = Control(s.page, "device icon");
             ASSERT_NE(icon, nullptr);
             auto left = [&] { return icon->GetCtrl()->mapTo(scroller, QPoint(0, 0)).x(); };
             const int before = left();
             bar->setValue(bar->maximum());
             EXPECT_TRUE(WaitUntil([&] { return left() < before; })) << before << " -> " << left();
             EXPECT_LT(left() + 560, scroller->viewport()->width() + 40) << "the editor lies in view";
         }},
    };
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* h = DeviceAt(w, kModuleAt);
        ASSERT_NE(h, nullptr);
        const int id = h->GetDevId();
        CFactory* page = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            page = PageScreen(w, id);
            return page && BindingsOf(page, id).bound > 0;
        })) << "the device's page";
        QTabWidget* tabs = w.GetDevicePanes()->DeviceTabs();
        tabs->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        Scene scene{w, dev, h, page};
        for (const auto& k : cases) {
            SCOPED_TRACE(k.name);
            CBase* c = Control(page, k.name);
            ASSERT_NE(c, nullptr) << "the user screen carries it";
            k.drive(scene, c);
        }
        // The page as the user now sees it (the strip scrolled back to its
        // start), when a picture of it is asked for.
        if (const char* shot = std::getenv("VELTANO_SHOT"); shot && *shot) {
            if (auto* more = dynamic_cast<CGroupScroller*>(Control(page, "more")))
                more->horizontalScrollBar()->setValue(0);
            ReadyForShot(page);
            EXPECT_TRUE(page->grab().save(QString::fromLocal8Bit(shot), "PNG")) << shot;
        }
    });
}

} // namespace samplecontrols
} // namespace program
