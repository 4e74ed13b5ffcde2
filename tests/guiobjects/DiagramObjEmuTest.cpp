// Crossover and dynamics diagrams on a cloned, retargeted screen of a module
// whose handler is connected over loopback to an emulated device: pushed slope
// and curve values move the handles, received values are never written back,
// and a mouse drag ends in exactly one write entry per changed value.

#include "DiagramMouse.h"
#include "ModuleScreenFixture.h"
#include "guiobjects/CFIRDiagramObj.h"
#include "guiobjects/CFirViewerObj.h"
#include "guiobjects/CLabelObj.h"
#include "guiobjects/CLimExpDiagramObj.h"
#include "guiobjects/CXOVDiagramObj.h"

#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Output 1's crossover (high- and low-pass slopes), its RMS limiter (float
// ratio) and peak limiter (whole-number ratio) as dynamic curves, its FIR
// block's response and first band, the viewer of its FIR coefficients, and a
// label of the high-pass frequency that follows drags.
std::string DiagramScreen()
{
    const std::string body =
        Ctl("XOVDIAGRAM", 60, 10, "xover", 0, 0, 420, 260, "<Band>0</Band><Band>1</Band>") +
        Ctl("LIMEXPDIAGRAM", 28, 10, "dyn", 420, 0, 320, 260, "<Band>0</Band><Band>8</Band><Dynamic>true</Dynamic>") +
        Ctl("FIRDIAGRAM", 40, 1, "fir", 0, 260, 420, 260, "<Band>0</Band>") +
        Ctl("FIRViewer", 40, 100, "viewer", 420, 260, 320, 260) + Ctl("LABEL", 60, 11, "hpfreq", 10, 525, 100, 24);
    return "<?xml version=\"1.0\"?><root><guilist><desc>diagram screen</desc><head><deviceinfo><type>" +
           std::to_string(TYPE) + "</type><name>Vorn24</name><guityp>DEVGUI</guityp><usermode>user</usermode>" +
           "</deviceinfo></head><body>" + body + "</body></guilist></root>";
}

class DiagramEmuFixture : public CopiedScreenOnEmulator {
protected:
    std::string ScreenDocument() override { return DiagramScreen(); }
    int ScreenWidth() const override { return 760; }
    int ScreenHeight() const override { return 560; }
    // The device's crossover, as it reports it before the screen opens.
    void BeforeScreen() override
    {
        for (auto [obj, v] : {std::pair{10, int(slopemag::BWHP24)}, std::pair{11, 80},
                              std::pair{14, int(slopemag::LRBWTP24)}, std::pair{15, 3000}}) {
            dev->Objects().SetInts(60, obj, {v});
            dev->Push(60, obj);
        }
        ASSERT_TRUE(ModelHolds<int>(60, 15, 3000));
        Tick();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CopiedScreenOnEmulator::SetUp());
        xov = Find<CXOVDiagramObj>(screen, "xover");
        dyn = Find<CLimExpDiagramObj>(screen, "dyn");
        fir = Find<CFIRDiagramObj>(screen, "fir");
        viewer = Find<CFirViewerObj>(screen, "viewer");
        ASSERT_TRUE(xov && dyn && fir && viewer);
    }

    void Settle()
    {
        EXPECT_TRUE(Drained());
        Tick();
    }
    // Write entries per (class, object) since the record was cleared.
    std::map<std::pair<int, int>, std::vector<std::int32_t>> Writes()
    {
        std::map<std::pair<int, int>, std::vector<std::int32_t>> out;
        for (const auto& e : dev->Record().Snapshot())
            if (e.Command() == ASP_CMD_WRITE)
                out[{e.cls, e.obj}].push_back(e.Int(0));
        return out;
    }
    static float AsFloat(std::int32_t bits)
    {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    void Shot(const char* name)
    {
        if (const char* dir = std::getenv("VELTANO_SHOT_DIR"))
            screen.grab().save(QString::fromUtf8(dir) + "/" + name);
    }

    CXOVDiagramObj* xov = nullptr;
    CLimExpDiagramObj* dyn = nullptr;
    CFIRDiagramObj* fir = nullptr;
    CFirViewerObj* viewer = nullptr;
};

using CXOVDiagramObjOnEmulator = DiagramEmuFixture;
using CLimExpDiagramObjOnEmulator = DiagramEmuFixture;
using CFIRDiagramObjOnEmulator = DiagramEmuFixture;

} // namespace

TEST_F(CXOVDiagramObjOnEmulator, PushedSlopesMoveTheCurvesAndADragEndsInOneWritePerValue)
{
    XOverDiagram& c = *xov->Control();
    EXPECT_EQ(c.GetGraph(10)->type, slopemag::BWHP24) << "the device's slope after connecting";
    EXPECT_EQ(c.GetFreq(10), 80.0f);
    EXPECT_EQ(c.GetFreq(14), 3000.0f);
    EXPECT_EQ(c.GetGraph(14)->name, "2");
    // The limits come from the installed objects: 10..20000 Hz, -15..15 dB, Q 0.5..2.
    EXPECT_EQ(c.minfreq, 10.0f);
    EXPECT_EQ(c.maxfreq, 20000.0f);
    EXPECT_EQ(c.maxgain, 15.0f);
    EXPECT_EQ(c.minq, 0.5f);

    dev->Objects().SetInts(60, 15, {2500});
    dev->Push(60, 15);
    dev->Objects().SetInts(60, 16, {-35});
    dev->Push(60, 16);
    dev->Objects().SetInts(60, 17, {1414});
    dev->Push(60, 17);
    ASSERT_TRUE(ModelHolds<int>(60, 17, 1414));
    Tick();
    EXPECT_EQ(c.GetFreq(14), 2500.0f);
    EXPECT_FLOAT_EQ(c.GetGain(14), -3.5f);
    EXPECT_FLOAT_EQ(c.GetQ(14), 1.414f);
    const auto& curve = c.GetGraph(c.LinkedCurveOf(14))->points;
    ASSERT_FALSE(curve.empty());
    Settle();
    EXPECT_TRUE(Writes().empty()) << "received values never go back to the device";

    screen.show();
    QApplication::processEvents();
    const QPoint at = Px(c, c.GetFreq(10), c.GetGain(10));
    QTest::mousePress(&c, Qt::LeftButton, {}, at);
    for (int k = 1; k <= 6; ++k)
        MoveHeld(c, at + QPoint(8 * k, 0));
    auto* label = Find<CLabelObj<int>>(screen, "hpfreq");
    ASSERT_NE(label, nullptr);
    const int shown = static_cast<int>(std::trunc(c.GetFreq(10)));
    EXPECT_EQ(label->text(), QString::number(shown)) << "the screen's other object follows the drag";
    Shot("xover-mid-drag.png");
    Settle();
    EXPECT_TRUE(Writes().empty()) << "nothing is sent while the button is held";
    QTest::mouseRelease(&c, Qt::LeftButton, {}, at + QPoint(48, 0));
    ASSERT_TRUE(WaitUntil([&] { return Writes().count({60, 11}) != 0; }));
    Settle();
    const auto w = Writes();
    for (const auto& [key, values] : w)
        EXPECT_EQ(values.size(), 1u) << key.first << "/" << key.second;
    EXPECT_EQ(w.at({60, 11}).front(), shown);
    EXPECT_EQ(dev->Objects().GetInts(60, 11), std::vector<int>{shown});
    EXPECT_GT(shown, 80);
}

TEST_F(CLimExpDiagramObjOnEmulator, PushedCurvesMoveAndADraggedRatioIsSentOnceAsAFloat)
{
    LimExpAgcDiagram& c = *dyn->Control();
    EXPECT_EQ(dyn->Bands(), (std::vector<int>{10, 90}));
    // RMS threshold -100..30 dB, peak -100..30 dB: the limits follow the objects.
    EXPECT_EQ(c.minthreshold, -100.0f);
    EXPECT_EQ(c.maxthreshold, 30.0f);
    EXPECT_TRUE(dyn->IsRatioLocked(90)) << "the peak limiter's ratio is a whole number";
    EXPECT_FALSE(dyn->IsRatioLocked(10));

    dev->Objects().SetInts(28, 10, {-125});
    dev->Push(28, 10);
    dev->Objects().SetFloats(28, 16, {0.25f});
    dev->Push(28, 16);
    ASSERT_TRUE(ModelHolds<float>(28, 16, 0.25f));
    ASSERT_TRUE(ModelHolds<int>(28, 10, -125));
    Tick();
    EXPECT_FLOAT_EQ(c.GetThreshold(10), -12.5f);
    EXPECT_FLOAT_EQ(c.GetRatio(10), 0.25f);
    Settle();
    EXPECT_TRUE(Writes().empty());

    screen.show();
    QApplication::processEvents();
    const DiagramPoint end = c.GetGraph(10)->points[2];
    const QPoint at = Px(c, end.x, end.y);
    QTest::mousePress(&c, Qt::LeftButton, {}, at);
    for (int k = 1; k <= 4; ++k)
        MoveHeld(c, at + QPoint(0, 6 * k));
    Shot("dynamics-mid-drag.png");
    Settle();
    EXPECT_TRUE(Writes().empty());
    QTest::mouseRelease(&c, Qt::LeftButton, {}, at + QPoint(0, 24));
    ASSERT_TRUE(WaitUntil([&] { return Writes().count({28, 16}) != 0; }));
    Settle();
    const auto w = Writes();
    for (const auto& [key, values] : w)
        EXPECT_EQ(values.size(), 1u) << key.first << "/" << key.second;
    EXPECT_FLOAT_EQ(AsFloat(w.at({28, 16}).front()), c.GetRatio(10));
    EXPECT_GT(c.GetRatio(10), 0.25f) << "dragged down: a flatter curve, a larger ratio";
    EXPECT_EQ(w.count({28, 96}), 0u) << "no float goes to the whole-number ratio";
}

TEST_F(CFIRDiagramObjOnEmulator, PushedResponsesAndCoefficientsRedrawAndAPointDragWritesTheVectorOnce)
{
    IIRDiagram& c = *fir->Control();
    // A response of 512 magnitudes falling from 0 dB, and a 16-tap boxcar in
    // the block's 1024 coefficients.
    std::vector<float> mags(512);
    for (size_t k = 0; k < mags.size(); ++k)
        mags[k] = 1.0f / (1.0f + static_cast<float>(k) / 64.0f);
    mags[5] = 0.0f;
    dev->Objects().SetFloats(40, 101, mags);
    dev->Push(40, 101);
    std::vector<float> coefs(1024, 0.0f);
    std::fill(coefs.begin(), coefs.begin() + 16, 1.0f / 16.0f);
    dev->Objects().SetFloats(40, 100, coefs);
    dev->Push(40, 100);
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<float> got;
        return dispatcher.GetValues<float>(DEV, K(40, 101), got) && got.size() == 512 &&
               dispatcher.GetValues<float>(DEV, K(40, 100), got) && got.size() == 1024 && got[15] == 1.0f / 16.0f;
    }));
    // The receive that stored them queues them for the tick only afterwards.
    ASSERT_TRUE(Drained());
    Tick();
    const auto& pts = c.GetGraph(fir->ResponseId())->points;
    ASSERT_EQ(pts.size(), 512u);
    EXPECT_EQ(pts[1].x, 93.75f);
    EXPECT_EQ(pts[5].y, -130.0f);
    EXPECT_NEAR(pts[64].y, 20 * std::log10(0.5), 1e-4);
    ASSERT_EQ(viewer->Control()->GetGraphCount(), 1);
    EXPECT_EQ(viewer->Control()->GetGraph(0)->points.size(), 512u);
    EXPECT_EQ(viewer->Control()->GetGraph(0)->points[1].x, 93.75f);
    EXPECT_NEAR(viewer->Control()->GetGraph(0)->points[0].y, 0.0f, 1e-4) << "the boxcar's DC gain is 1";

    // The device's rate moves the points at once.
    dev->Objects().SetInts(40, 1, {48000});
    dev->Push(40, 1);
    ASSERT_TRUE(ModelHolds<int>(40, 1, 48000));
    Tick();
    EXPECT_EQ(pts[1].x, 46.875f);
    Settle();
    EXPECT_TRUE(Writes().empty()) << "received values never go back";

    screen.show();
    QApplication::processEvents();
    // A point of the response well inside the plot, dragged down by 20 pixels.
    const int k = 200;
    const QPoint at = Px(c, pts[k].x, pts[k].y);
    QTest::mousePress(&c, Qt::LeftButton, {}, at);
    ASSERT_FALSE(c.selection.empty());
    const int picked = c.selection.front().y();
    for (int s = 1; s <= 4; ++s)
        MoveHeld(c, at + QPoint(0, 5 * s));
    Settle();
    EXPECT_TRUE(Writes().empty()) << "nothing leaves while the point is held";
    QTest::mouseRelease(&c, Qt::LeftButton, {}, at + QPoint(0, 20));
    ASSERT_TRUE(WaitUntil([&] { return Writes().count({40, 101}) != 0; }));
    Settle();
    const auto w = Writes();
    EXPECT_EQ(w.size(), 1u);
    EXPECT_EQ(w.at({40, 101}).size(), 1u) << "one write entry for the vector";
    const std::vector<float> stored = dev->Objects().GetFloats(40, 101);
    ASSERT_EQ(stored.size(), 512u);
    int changed = 0;
    for (size_t i = 0; i < stored.size(); ++i)
        changed += stored[i] != mags[i];
    EXPECT_EQ(changed, 1) << "only the moved point's magnitude changes";
    EXPECT_LT(stored[static_cast<size_t>(picked)], mags[static_cast<size_t>(picked)]);
    EXPECT_EQ(stored[5], 0.0f) << "a held 0 stays 0";
}

TEST_F(CXOVDiagramObjOnEmulator, ScreenOfAllFourWithDeviceValuesAndAHandleMidDrag)
{
    // Values of every block, as the device reports them.
    dev->Objects().SetInts(60, 16, {-30});
    dev->Push(60, 16);
    dev->Objects().SetInts(28, 10, {-200});
    dev->Push(28, 10);
    dev->Objects().SetFloats(28, 16, {0.6f});
    dev->Push(28, 16);
    std::vector<float> mags(512);
    for (size_t k = 0; k < mags.size(); ++k)
        mags[k] = 1.0f + 0.5f * std::sin(static_cast<float>(k) / 40.0f);
    dev->Objects().SetFloats(40, 101, mags);
    dev->Push(40, 101);
    dev->Objects().SetInts(40, 10, {1});
    dev->Push(40, 10);
    std::vector<float> coefs(1024, 0.0f);
    for (size_t k = 0; k < coefs.size(); ++k)
        coefs[k] = std::exp(-static_cast<float>(k) / 6.0f) * (k % 2 ? -0.4f : 0.4f);
    dev->Objects().SetFloats(40, 100, coefs);
    dev->Push(40, 100);
    ASSERT_TRUE(ModelHolds<int>(40, 10, 1));
    ASSERT_TRUE(ModelHolds<float>(28, 16, 0.6f));
    ASSERT_TRUE(ModelHolds<float>(40, 100, 0.4f));
    Tick();
    EXPECT_EQ(viewer->Control()->GetGraph(0)->points.size(), 512u);
    EXPECT_FLOAT_EQ(dyn->Control()->GetRatio(10), 0.6f);

    screen.show();
    QApplication::processEvents();
    XOverDiagram& c = *xov->Control();
    const QPoint at = Px(c, c.GetFreq(14), c.GetGain(14));
    QTest::mousePress(&c, Qt::LeftButton, {}, at);
    MoveHeld(c, at + QPoint(-40, 40));
    QApplication::processEvents();
    EXPECT_LT(c.GetFreq(14), 3000.0f);
    Shot("diagrams-mid-drag.png");
    QTest::mouseRelease(&c, Qt::LeftButton, {}, at + QPoint(-40, 40));
    ASSERT_TRUE(WaitUntil([&] { return Writes().count({60, 15}) != 0; }));
    Settle();
    for (const auto& [key, values] : Writes())
        EXPECT_EQ(values.size(), 1u) << key.first << "/" << key.second;
}
