// A crossover slope's handle dragged on a device's page of the running
// program, as a hand drags it: the press lands a few pixels beside the
// handle's centre, the mouse goes sideways or up and down. Whatever the page
// then shows is what the device holds, and no slope gets a gain, which
// neither the curve nor any field would show.
#include "ScreenHelpers.h"

#include "controls/XOverDiagram.h"
#include "controls/engine/SlopeMagnitude.h"
#include "foundation/ASPPacket.h"
#include "guiobjects/CTabControlObj.h"
#include "guiobjects/CXOVDiagramObj.h"

#include <QMouseEvent>

#include <cmath>

namespace program {
namespace {

constexpr const char* kAt = "127.0.74.3";

// The crossover is on the manufacturer's page.
class CrossoverHandleTest : public ProgramTest {
protected:
    CrossoverHandleTest()
    {
        login->mode = 1;
        login->password = "sample-7";
    }
};

int Held(dspemu::EmuDevice& d, int cls, int obj)
{
    const auto v = d.Objects().GetInts(cls, obj);
    return v.empty() ? INT32_MIN : v[0];
}

int WritesTo(dspemu::EmuDevice& d, std::size_t from, int cls, int obj)
{
    int n = 0;
    const auto all = d.Record().Snapshot();
    for (std::size_t i = from; i < all.size(); ++i)
        n += all[i].Command() == ASP_CMD_WRITE && all[i].cls == cls && all[i].obj == obj;
    return n;
}

void MoveHeld(QWidget& c, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(c.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&c, &e);
}

} // namespace

TEST_F(CrossoverHandleTest, AHandleSendsTheFrequencyItShowsAndNoSlopeGain)
{
    ASSERT_TRUE(StartDevices({{kAt, 112}}));
    dspemu::EmuDevice& dev = *devices[0];
    // Output 1's high-pass slope as the device reports it.
    dev.Objects().SetInts(60, 10, {slopemag::BWHP24});
    dev.Objects().SetInts(60, 11, {100});
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const int id = DeviceAt(w, kAt)->GetDevId();
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        CFactory* page = PageScreen(w, id);
        auto* xov = dynamic_cast<CXOVDiagramObj*>(Control(page, "crossover"));
        CBase* hzField = Control(page, "Out 1 high pass Hz");
        auto* shownHz = hzField ? hzField->GetCtrl()->findChild<QLineEdit*>() : nullptr;
        if (hzField && !shownHz)
            shownHz = qobject_cast<QLineEdit*>(hzField->GetCtrl());
        ASSERT_TRUE(xov && shownHz) << "the manufacturer's page shows no crossover";
        XOverDiagram& c = *xov->Control();
        BringForward(&c);
        ASSERT_TRUE(RunEventsUntil([&] { return c.isVisible() && c.GetType(10) == slopemag::BWHP24; }))
            << "visible " << c.isVisible() << ", slope type " << c.GetType(10);
        const int gain = Held(dev, 60, 12);

        struct Drag {
            const char* how;
            QPoint grab; // where the press lands, from the handle's centre
            QPoint step; // each of the four moves
        };
        for (const Drag& d : {Drag{"sideways", {3, -3}, {10, 0}}, Drag{"up and down", {4, 0}, {0, -10}}}) {
            SCOPED_TRACE(d.how);
            const std::size_t mark = dev.Record().Snapshot().size();
            PixelPoint h;
            c.ToPixel(DiagramPoint(c.GetFreq(10), c.GetGain(10)), h, false);
            QPoint at = QPoint(h.x, h.y) + d.grab;
            QTest::mousePress(&c, Qt::LeftButton, {}, at);
            for (int k = 0; k < 4; ++k)
                MoveHeld(c, at += d.step);
            QTest::mouseRelease(&c, Qt::LeftButton, {}, at);
            const int shown = static_cast<int>(std::trunc(c.GetFreq(10)));
            EXPECT_TRUE(RunEventsUntil([&] { return Held(dev, 60, 11) == shown; }))
                << "the page shows " << shown << " Hz, the device holds " << Held(dev, 60, 11);
            EXPECT_TRUE(RunEventsUntil([&] { return shownHz->text() == QString::number(shown); }))
                << shownHz->text().toStdString();
            EXPECT_EQ(c.GetGain(10), 0.0f) << "the handle left the frequency axis";
            EXPECT_EQ(WritesTo(dev, mark, 60, 12), 0) << "a slope gain was written";
            EXPECT_EQ(Held(dev, 60, 12), gain);
        }
    });
}

} // namespace program
