// The IIR diagram object on a screen of the installation's own device type,
// its module handler connected over loopback to an emulated device: band
// values the device pushes move the curves, and a drag sends the device only
// its final values.

#include "ModuleScreenFixture.h"
#include "guiobjects/CIIRDiagramObj.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cstdlib>

namespace {

constexpr int EQ = 50;

std::string EqScreen()
{
    const std::string body =
        "<control type=\"IIRDIAGRAM\" id=\"50\" sid=\"10\" name=\"eq\"><left a=\"0\" size=\"640\"/><top a=\"0\" "
        "size=\"360\"/><param><Band>0</Band><Band>3</Band><Band>5</Band></param></control>";
    return "<?xml version=\"1.0\"?><root><guilist><desc>eq screen</desc><head><deviceinfo><type>" +
           std::to_string(TYPE) + "</type><name>Vorn24</name><guityp>DEVGUI</guityp><usermode>user</usermode>" +
           "</deviceinfo></head><body>" + body + "</body></guilist></root>";
}

class CIIRDiagramObjOnEmulator : public CopiedScreenOnEmulator {
protected:
    std::string ScreenDocument() override { return EqScreen(); }
    int ScreenWidth() const override { return 640; }
    int ScreenHeight() const override { return 360; }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CopiedScreenOnEmulator::SetUp());
        ASSERT_EQ(screen.objects.size(), 1u);
        eq = dynamic_cast<CIIRDiagramObj*>(screen.objects[0].second.get());
        ASSERT_NE(eq, nullptr);
    }

    bool ModelHolds(int obj, int v) { return CopiedScreenOnEmulator::ModelHolds(EQ, obj, v); }
    std::vector<int> WritesTo(int obj) { return CopiedScreenOnEmulator::WritesTo(EQ, obj); }
    void Push(int obj, int v)
    {
        dev->Objects().SetInts(EQ, obj, {v});
        dev->Push(EQ, obj);
    }
    QPoint Px(float x, float y)
    {
        PixelPoint p;
        EXPECT_EQ(eq->ToPixel(DiagramPoint(x, y), p, false), 0);
        return {p.x, p.y};
    }
    void Move(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(eq->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(eq, &e);
    }

    CIIRDiagramObj* eq = nullptr;
};

} // namespace

TEST_F(CIIRDiagramObjOnEmulator, PushedBandsMoveTheCurvesAndADragSendsOnlyItsFinalValues)
{
    std::vector<int> shown;
    for (const auto& b : eq->GetBands())
        shown.push_back(b.band);
    ASSERT_EQ(shown, (std::vector<int>{0, 3, 5}));
    // The device's own ranges: 20 Hz to 20 kHz, +-15 dB, Q 0.1 to 20.
    EXPECT_EQ(eq->minfreq, 20.0f);
    EXPECT_EQ(eq->maxfreq, 20000.0f);
    EXPECT_EQ(eq->mingain, -15.0f);
    EXPECT_EQ(eq->maxgain, 15.0f);

    const int id3 = CIIRDiagramObj::FilterId(3);
    const int id5 = CIIRDiagramObj::FilterId(5);
    struct Value {
        int obj, v;
    };
    for (const Value& p : {Value{22, bandmag::IIR_PEAKEQ}, Value{23, 400}, Value{24, -35}, Value{25, 2000},
                           Value{30, bandmag::IIR_HISHELV}, Value{31, 6000}, Value{32, 45}, Value{0, 0}}) {
        if (p.obj == 0)
            break;
        Push(p.obj, p.v);
        ASSERT_TRUE(ModelHolds(p.obj, p.v)) << p.obj;
    }
    Tick();
    EXPECT_EQ(eq->GetType(id3), bandmag::IIR_PEAKEQ);
    EXPECT_EQ(eq->GetGraph(id3)->name, "4");
    EXPECT_EQ(eq->GetFreq(id3), 400.0f);
    EXPECT_FLOAT_EQ(eq->GetGain(id3), -3.5f);
    EXPECT_FLOAT_EQ(eq->GetQ(id3), 2.0f);
    EXPECT_EQ(eq->GetType(id5), bandmag::IIR_HISHELV);
    EXPECT_FLOAT_EQ(eq->GetGain(id5), 4.5f);
    pump.RunUntil([] { return false; }, 200);
    EXPECT_EQ(AllWrites(), 0) << "received values never go back to the device";

    // Drag band 3's handle up and to the right in several steps.
    screen.show();
    QApplication::processEvents();
    const QPoint at = Px(eq->GetFreq(id3), eq->GetGain(id3));
    eq->SetFreq(id3, eq->PixelToX(eq->plot, at.x()), true, false);
    eq->SetGain(id3, eq->PixelToY(eq->plot, at.y()), true, false);
    QTest::mousePress(eq, Qt::LeftButton, {}, at);
    for (int step = 1; step <= 8; ++step)
        Move(at + QPoint(10 * step, -8 * step));
    std::vector<int> held;
    ASSERT_TRUE(dispatcher.GetValues<int>(DEV, K(EQ, 23), held));
    EXPECT_GT(held.at(0), 400) << "the model follows the drag";
    pump.RunUntil([] { return false; }, 300);
    Tick();
    EXPECT_EQ(AllWrites(), 0) << "nothing is sent while the button is held";

    QTest::mouseRelease(eq, Qt::LeftButton, {}, at + QPoint(80, -64));
    const int freq = TruncScaled(eq->GetFreq(id3), 1);
    const int gain = TruncScaled(eq->GetGain(id3), 10);
    ASSERT_TRUE(pump.RunUntil([&] { return !WritesTo(23).empty() && !WritesTo(24).empty(); }, kWait));
    pump.RunUntil([] { return false; }, 300);
    Tick();
    EXPECT_EQ(WritesTo(23), std::vector<int>{freq}) << "one write, the final frequency";
    EXPECT_EQ(WritesTo(24), std::vector<int>{gain}) << "one write, the final gain in tenths";
    EXPECT_EQ(AllWrites(), 2);
    EXPECT_EQ(dev->Objects().GetInts(EQ, 23), std::vector<int>{freq});
    EXPECT_EQ(dev->Objects().GetInts(EQ, 24), std::vector<int>{gain});
    EXPECT_GT(gain, -35);

    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        screen.setWindowTitle("IIR diagram on an emulated Vorn24: bands 1, 4 and 6, band 4 dragged");
        QTest::qWait(100);
        screen.grab().save(QString::fromUtf8(dir) + "/iir-diagram-emu.png");
    }
}
