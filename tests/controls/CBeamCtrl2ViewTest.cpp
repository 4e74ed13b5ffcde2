#include "controls/CBeamCtrl2View.h"

#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

void Move(QWidget* w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The owner's set-up: two arrays, two listening areas, 600 x 500 pixels
// (a map of 600 x 270 over 15 x 8 m, the area plot 230 high below it).
class BeamViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<CBeamCtrl2View>();
        view->SetMapThreads(2);
        view->SetArrayCount(2);
        for (int i = 0; i < 2; ++i) {
            view->SetElementCount(i, 16);
            view->SetLength(i, 1.6f);
        }
        view->SetPositionX(1, 14.0f);
        view->SetAngle(1, 180.0f);
        view->SetRefPoint(1, 14.0f, 10.0f);
        view->areas.resize(2);
        view->SetAreaMetres(0, 1, 5, 20, 5);
        view->SetAreaMetres(1, 20, 5, 40, 20);
        view->resize(600, 500);
        view->Update();
    }
    QImage Shot() { return view->grab().toImage(); }

    std::unique_ptr<CBeamCtrl2View> view;
};

} // namespace

TEST_F(BeamViewTest, AreaAndViewSettersConvertFeetAndCheckIndexes)
{
    EXPECT_EQ(view->SetAreaMetres(2, 0, 0, 1, 1), -1);
    EXPECT_EQ(view->SetAreaMetres(-1, 0, 0, 1, 1), -1);
    EXPECT_EQ(view->SelectArea(2, "x"), -1);
    EXPECT_EQ(view->SelectArea(-2, "x"), -1);
    EXPECT_EQ(view->SelectArea(1, "Balcony"), 0);
    EXPECT_EQ(view->SelectArea(0, nullptr), 0);
    EXPECT_EQ(view->title, "Balcony");
    EXPECT_EQ(view->GetSelectedArea(), 0);

    bool feet = true;
    view->SetLengthUnitQuery([&] { return feet; });
    EXPECT_EQ(view->SetArea(0, 10, 10, 49, 0), 0);
    EXPECT_EQ(view->areas[0].x1, 3.0);
    EXPECT_EQ(view->areas[0].x2, 15.0);
    EXPECT_EQ(view->areas[0].y2, 0.0);
    view->SetViewWidth(49);
    view->SetViewDepth(10);
    EXPECT_EQ(view->GetViewWidth(), 15.0f);
    EXPECT_EQ(view->GetViewDepth(), 3.0f);
    feet = false;
    view->SetViewWidth(12.5f);
    EXPECT_EQ(view->GetViewWidth(), 12.5f);
}

TEST_F(BeamViewTest, TheMapIsComputedOncePerChangeNotPerPaint)
{
    Shot();
    Shot();
    EXPECT_EQ(view->MapComputations(), 1);
    EXPECT_EQ(view->MapImage().size(), QSize(600, 270));
    EXPECT_EQ(view->AreaImage().size(), QSize(600, 230));
    // A setter alone does not recompute; the owner's Update does.
    view->SetTilt(0, 20.0f);
    Shot();
    EXPECT_EQ(view->MapComputations(), 1);
    const QImage before = view->MapImage();
    view->Update();
    EXPECT_TRUE(view->IsRecomputePending());
    Shot();
    EXPECT_EQ(view->MapComputations(), 2);
    EXPECT_NE(view->MapImage(), before);
    // The map shown is the engine's map of the same arrays.
    const BeamLevelMap& m = view->Map();
    EXPECT_EQ(view->MapImage().pixel(300, 100), m.Pixels()[100 * 600 + 300]);
    view->resize(500, 500);
    Shot();
    EXPECT_EQ(view->MapComputations(), 3);
    EXPECT_EQ(view->MapImage().width(), 500);
}

TEST_F(BeamViewTest, RepaintFollowsAnUpdateAfter100msAndANewerUpdateRestartsTheWait)
{
    TestGuiPump pump;
    view->Update();
    pump.AdvanceTime(99);
    EXPECT_EQ(view->RepaintRequests(), 0);
    view->Update();
    pump.AdvanceTime(99);
    EXPECT_EQ(view->RepaintRequests(), 0);
    pump.AdvanceTime(1);
    EXPECT_EQ(view->RepaintRequests(), 1);
    pump.AdvanceTime(500);
    EXPECT_EQ(view->RepaintRequests(), 1);
    view->Update();
    view.reset(); // a pending repaint dies with the view
    pump.AdvanceTime(200);
}

TEST_F(BeamViewTest, CursorsAndMouseReadouts)
{
    view->show();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_TRUE(view->IsCursorSet(0));
    EXPECT_FALSE(view->IsCursorSet(1));
    EXPECT_FLOAT_EQ(view->cursor1PosX, 100 * 15.0f / 600);
    EXPECT_FLOAT_EQ(view->cursor1PosY, 8.0f - 60 * 8.0f / 270);
    BeamLevelMap probe;
    std::vector<BeamArray> arrays{*view->GetArray(0), *view->GetArray(1)};
    probe.Setup(arrays, 15, 8, 600, 270);
    const std::string c1 =
        QString::asprintf("Cursor1 [%.2f : %.2f]=%.2fdB", 2.5, 8.0f - 60 * 8.0f / 270, probe.LevelAt(100, 60))
            .toStdString();
    EXPECT_EQ(view->cursor1Text, c1);
    QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(300, 100));
    EXPECT_TRUE(view->IsCursorSet(1));
    Move(view.get(), QPoint(200, 30));
    EXPECT_EQ(view->mouseText.rfind("Mouse [5.00 : ", 0), 0u) << view->mouseText;
    EXPECT_EQ(view->readoutText, view->mouseText + "  " + c1 + "  " + view->cursor2Text);
    EXPECT_EQ(view->ReadoutShown().toStdString(), view->readoutText);

    // A parameter change rebuilds the cursor readouts at once, with the cursor rule.
    view->SetLevel(0, -100);
    BeamLevelMap after;
    after.Setup({*view->GetArray(0), *view->GetArray(1)}, 15, 8, 600, 270);
    EXPECT_NE(view->cursor1Text, c1);
    EXPECT_NE(view->cursor1Text.find(QString::asprintf("=%.2fdB", after.CursorLevel(100, 60)).toStdString()),
              std::string::npos);

    // A click outside the map (in the area plot) sets nothing.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 400));
    EXPECT_FLOAT_EQ(view->cursor1PosX, 2.5f);

    // The view size setters clear the cursors and readouts.
    view->SetViewDepth(8);
    EXPECT_FALSE(view->IsCursorSet(0));
    EXPECT_FALSE(view->IsCursorSet(1));
    EXPECT_TRUE(view->readoutText.empty());
}

TEST_F(BeamViewTest, ReadoutsInFeet)
{
    view->SetLengthUnitQuery([] { return true; });
    view->show();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(120, 0));
    EXPECT_EQ(view->cursor1Text.rfind(
                  QString::asprintf("Cursor1 [%.2f : %.2f]=", 3.0 / 0.3048, 8.0 / 0.3048).toStdString(), 0),
              0u)
        << view->cursor1Text;
    EXPECT_FLOAT_EQ(view->cursor1PosX, 3.0f); // kept in metres for the owner
}

TEST_F(BeamViewTest, CursorAtTheLeftEdgeIsSetButNotDrawn)
{
    view->show();
    const QImage plain = Shot();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(0, 150));
    EXPECT_TRUE(view->IsCursorSet(0));
    const QImage withCursor = Shot();
    EXPECT_EQ(plain.copy(0, 30, 20, 240), withCursor.copy(0, 30, 20, 240));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 150));
    const QImage drawn = Shot();
    EXPECT_EQ(drawn.pixelColor(50, 150), QColor(Qt::white));
    EXPECT_EQ(drawn.pixelColor(50 + 8, 151), QColor(Qt::black));
}

TEST_F(BeamViewTest, WithoutASelectedAreaThePlotShowsFrameAndTitle)
{
    view->title = "Main floor";
    view->show();
    Shot();
    const QImage plot = view->AreaImage();
    EXPECT_EQ(plot.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(plot.pixelColor(579, 209), QColor(Qt::white));
    // No grid and no curve inside the frame.
    for (int x = 21; x < 579; x += 7)
        for (int y = 21; y < 209; y += 7)
            ASSERT_EQ(plot.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
    // The title is drawn in white in the strip above the frame.
    bool titleInk = false;
    for (int x = 20; x < 120 && !titleInk; ++x)
        for (int y = 2; y < 16; ++y)
            titleInk = titleInk || plot.pixelColor(x, y).lightness() > 128;
    EXPECT_TRUE(titleInk);

    Move(view.get(), QPoint(300, 400));
    EXPECT_EQ(view->GetMarkerX(), 300);
    Shot();
    EXPECT_EQ(view->MarkerTextShown(), "Pos=[0.00 : 0.00]");
}

TEST_F(BeamViewTest, DistanceAxisRoundsTheAreaUpToTensOfMetres)
{
    const int pw = 600 - 40;
    const QColor grey(128, 128, 128);
    for (double length : {23.4, 30.0}) {
        view->SetAreaMetres(0, 0, 5, static_cast<float>(length), 5);
        view->SelectArea(0, "Floor");
        view->Update();
        Shot();
        const QImage plot = view->AreaImage();
        for (int m = 5; m < 30; m += 5) {
            const int x = static_cast<int>(m / 30.0 * pw) + 20;
            EXPECT_EQ(plot.pixelColor(x, 200), grey) << length << " m, line " << m;
        }
        // The level curve runs in green inside the plot.
        bool green = false;
        for (int x = 21; x < 579 && !green; ++x)
            for (int y = 21; y < 209 && !green; ++y)
                green = plot.pixelColor(x, y) == QColor(0, 128, 0);
        EXPECT_TRUE(green) << length;
    }
}

TEST_F(BeamViewTest, MarkerFollowsTheMouseAlongTheAreaAndGoesAtTheNextRepaint)
{
    view->SelectArea(0, "Floor"); // (1, 5) to (20, 5): range 20 m
    view->show();
    Move(view.get(), QPoint(20 + 280, 400)); // half way along the plot
    Shot();
    EXPECT_EQ(view->MarkerTextShown(), "Pos=[11.00 : 5.00]");
    // The marker square sits on the map at (11 m, 5 m).
    const QImage img = Shot();
    EXPECT_EQ(img.pixelColor(440, 270 - 168), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(300, 400), QColor(255, 255, 0));

    Move(view.get(), QPoint(300, 100)); // back on the map
    EXPECT_EQ(view->GetMarkerX(), CBeamCtrl2View::NoMarker);
    EXPECT_EQ(view->MarkerTextShown(), "Pos=[11.00 : 5.00]");
    Shot();
    EXPECT_TRUE(view->MarkerTextShown().isEmpty());
}

TEST_F(BeamViewTest, NarrowViewAndMissingArraysStayCalm)
{
    view->SelectArea(0, "Floor");
    view->resize(30, 300);
    view->show();
    Move(view.get(), QPoint(25, 290));
    Shot();
    EXPECT_EQ(view->MarkerTextShown(), "Pos=[1.00 : 5.00]");

    // One array: the area plot keeps its frame and draws no curve.
    CBeamCtrl2View single;
    single.SetArrayCount(1);
    single.areas.resize(1);
    single.SetAreaMetres(0, 1, 5, 20, 5);
    single.SelectArea(0, "Floor");
    single.resize(600, 500);
    single.grab();
    const QImage plot = single.AreaImage();
    EXPECT_EQ(plot.pixelColor(20, 20), QColor(Qt::white));
    for (int x = 21; x < 579; x += 3)
        for (int y = 21; y < 209; y += 3)
            ASSERT_NE(plot.pixelColor(x, y), QColor(0, 128, 0));
}
