#include "controls/AxesDlgC.h"
#include "controls/CDiagram.h"
#include "controls/DiagramColorButton.h"
#include "controls/DiagramDlgC.h"

#include "CommaLocale.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct PrintCounter : CDiagram {
    int prints = 0;
    bool ExecutePrintDialog(QPrinter&) override
    {
        ++prints;
        return false;
    }
};

// Runs fn on the modal dialog of type Dlg once it is open. A dialog the test
// leaves open is closed after a while, so a failing test cannot hang the run.
template <class Dlg> void OnDialog(QObject* scope, std::function<void(Dlg&)> fn)
{
    QTimer::singleShot(0, scope, [fn] {
        auto* dlg = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no dialog open";
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        fn(*dlg);
    });
    QTimer::singleShot(10000, scope, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "dialog left open";
            w->close();
        }
    });
}

struct Dialogs : ::testing::Test {
    CDiagram::Style shared{QColor(255, 255, 255), QColor(155, 155, 155), QColor(0, 0, 0)};
    PrintCounter d;
    std::unique_ptr<QObject> scope = std::make_unique<QObject>();
    void SetUp() override
    {
        d.style = &shared;
        d.resize(400, 300);
        const float r[4] = {10, 20000, 20, -60};
        ASSERT_EQ(d.SetRange(r, true), 0);
        d.SetLogX(true);
    }
    void TearDown() override { scope.reset(); }
};

TEST_F(Dialogs, AxesDialogShowsTheDiagramAndAppliesOnlyOnOk)
{
    bool checked = false;
    OnDialog<AxesDlgC>(scope.get(), [&](AxesDlgC& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Edit Axes Properties");
        EXPECT_EQ(dlg.size(), QSize(456, 192));
        EXPECT_EQ(dlg.XMin->text(), "10");
        EXPECT_EQ(dlg.XMax->text(), "20000");
        EXPECT_EQ(dlg.YMin->text(), "-60");
        EXPECT_EQ(dlg.YMax->text(), "20");
        EXPECT_EQ(dlg.XAxeScale->checkedId(), 1);
        EXPECT_EQ(dlg.YAxeScale->checkedId(), 0);
        EXPECT_EQ(dlg.XMarkRes->value(), 10);
        EXPECT_EQ(dlg.LineSize->value(), 1);
        EXPECT_EQ(dlg.TextSize->value(), 0);
        EXPECT_EQ(dlg.BackSize->value(), 0);
        EXPECT_TRUE(dlg.sizedef->isChecked());
        EXPECT_EQ(dlg.back->GetColor(), shared.background);
        EXPECT_EQ(dlg.line->GetColor(), shared.grid);
        EXPECT_EQ(dlg.text->GetColor(), shared.text);
        EXPECT_EQ(dlg.back->geometry(), QRect(323, 36, 50, 20));
        EXPECT_EQ(dlg.text->geometry(), QRect(323, 132, 50, 20));

        dlg.XMin->setText("100");
        dlg.XMax->setText("1000");
        dlg.XAxeScale->button(0)->setChecked(true);
        dlg.YMarkRes->setValue(5);
        dlg.LineSize->setValue(2);
        dlg.TextSize->setValue(14);
        dlg.sizedef->setChecked(false);
        // Nothing reaches the diagram while the dialog is open.
        EXPECT_EQ(d.range[0], 10);
        EXPECT_TRUE(d.logx);
        EXPECT_EQ(d.linewidth, 1);
        checked = true;
        QTest::mouseClick(dlg.ok, Qt::LeftButton);
    });
    d.EditAxes();
    ASSERT_TRUE(checked);
    EXPECT_EQ(d.range[0], 100);
    EXPECT_EQ(d.range[1], 1000);
    EXPECT_FALSE(d.logx);
    EXPECT_EQ(d.ytickcount, 5);
    ASSERT_EQ(d.yticks.size(), 5u); // -60 to 20 in steps of 20
    EXPECT_EQ(d.yticks.front().value, -60);
    EXPECT_EQ(d.linewidth, 2);
    EXPECT_EQ(d.font.pixelSize(), 14);
    EXPECT_EQ(d.defrange[0], 10); // not stored as default
    EXPECT_EQ(d.xticks.front().value, 100);
}

TEST_F(Dialogs, AxesDialogCancelChangesNothing)
{
    OnDialog<AxesDlgC>(scope.get(), [](AxesDlgC& dlg) {
        dlg.XMin->setText("100");
        dlg.LineSize->setValue(4);
        dlg.back->SetColor(Qt::blue);
        QTest::mouseClick(dlg.cancel, Qt::LeftButton);
    });
    d.EditAxes();
    EXPECT_EQ(d.range[0], 10);
    EXPECT_EQ(d.linewidth, 1);
    EXPECT_EQ(shared.background, QColor(255, 255, 255));
}

TEST_F(Dialogs, AxesDialogWithEqualBoundsAppliesTheRest)
{
    const auto yticks = d.yticks;
    OnDialog<AxesDlgC>(scope.get(), [](AxesDlgC& dlg) {
        dlg.XMin->setText("50");
        dlg.XMax->setText("50");
        dlg.LineSize->setValue(3);
        dlg.XMarkRes->setValue(4);
        // A logarithmic y axis from -60 keeps its previous ticks.
        dlg.YAxeScale->button(1)->setChecked(true);
        QTest::mouseClick(dlg.ok, Qt::LeftButton);
    });
    d.EditAxes();
    EXPECT_EQ(d.range[0], 10);
    EXPECT_EQ(d.range[1], 20000);
    EXPECT_EQ(d.linewidth, 3);
    EXPECT_EQ(d.xtickcount, 4);
    EXPECT_TRUE(d.logy);
    ASSERT_EQ(d.yticks.size(), yticks.size());
    for (size_t i = 0; i < yticks.size(); ++i)
        EXPECT_EQ(d.yticks[i].value, yticks[i].value);
}

// On a desktop that writes the decimal comma the user types it into the
// bounds, or the dot; both are the same number.
TEST_F(Dialogs, AxesDialogTakesTheCommaAndTheDotUnderACommaLocale)
{
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << CommaLocale::Missing;
    OnDialog<AxesDlgC>(scope.get(), [](AxesDlgC& dlg) {
        for (auto [field, typed] : {std::pair{dlg.YMin, "-4,5"}, std::pair{dlg.YMax, "12.5"}}) {
            field->clear();
            QTest::keyClicks(field, typed);
            EXPECT_EQ(field->text().toStdString(), typed);
        }
        QTest::mouseClick(dlg.ok, Qt::LeftButton);
    });
    d.EditAxes();
    EXPECT_FLOAT_EQ(d.range[DiagramAxes::YMIN], -4.5f);
    EXPECT_FLOAT_EQ(d.range[DiagramAxes::YMAX], 12.5f);
}

TEST_F(Dialogs, AxesDialogKeepsANonNumberOpen)
{
    bool stayedOpen = false;
    OnDialog<AxesDlgC>(scope.get(), [&](AxesDlgC& dlg) {
        dlg.YMax->setText("abc");
        QTest::mouseClick(dlg.ok, Qt::LeftButton);
        stayedOpen = dlg.isVisible();
        QTest::mouseClick(dlg.cancel, Qt::LeftButton);
    });
    d.EditAxes();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(d.range[2], 20);
}

TEST_F(Dialogs, AColourChangeReachesEveryDiagramOfTheStyle)
{
    CDiagram other;
    other.style = &shared;
    other.resize(200, 100);
    const float r[4] = {0, 1, 1, 0};
    other.SetRange(r, true);
    const QImage before = other.grab().toImage();
    ASSERT_EQ(before.pixelColor(100, 50), QColor(255, 255, 255));
    OnDialog<AxesDlgC>(scope.get(), [](AxesDlgC& dlg) {
        dlg.back->SetColor(QColor(0, 0, 128));
        dlg.text->SetColor(QColor(255, 255, 0));
        QTest::mouseClick(dlg.ok, Qt::LeftButton);
    });
    d.EditAxes();
    EXPECT_EQ(shared.background, QColor(0, 0, 128));
    EXPECT_EQ(shared.text, QColor(255, 255, 0));
    EXPECT_EQ(other.grab().toImage().pixelColor(100, 50), QColor(0, 0, 128));
}

struct GraphDialog : Dialogs {
    void SetUp() override
    {
        Dialogs::SetUp();
        for (int i = 0; i < 3; ++i) {
            std::vector<DiagramPoint> pts(static_cast<size_t>(i + 2));
            d.AddGraph(pts, QColor(0, 0, 255), 1, true);
            d.SetGraphName(i, "G" + std::to_string(i));
        }
        d.SetGraphHandles(1, true, true, true);
    }
};

TEST_F(GraphDialog, RowsShowTheGraphsAndRemovedRowsGoOnOk)
{
    OnDialog<DiagramDlgC>(scope.get(), [](DiagramDlgC& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Graph Settings");
        EXPECT_EQ(dlg.size(), QSize(600, 200));
        ASSERT_EQ(dlg.Set->rowCount(), 3);
        const QStringList headers{"Name",       "Show",   "LineColor", "LineWidth", "PointColor",
                                  "PointWidth", "Remove", "Val #",     "mov",       "Key"};
        for (int c = 0; c < headers.size(); ++c)
            EXPECT_EQ(dlg.Set->horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_EQ(dlg.Set->item(2, DiagramDlgC::NAME)->text(), "G2");
        EXPECT_EQ(dlg.Set->item(2, DiagramDlgC::COUNT)->text(), "4");
        EXPECT_EQ(dlg.Set->item(1, DiagramDlgC::MOV)->text(), "true");
        EXPECT_EQ(dlg.Set->item(0, DiagramDlgC::MOV)->text(), "false");
        EXPECT_EQ(dlg.Set->item(2, DiagramDlgC::KEY)->text(), "2");
        EXPECT_FALSE(dlg.Set->item(2, DiagramDlgC::KEY)->flags() & Qt::ItemIsEditable);
        dlg.Set->item(0, DiagramDlgC::REMOVE)->setCheckState(Qt::Checked);
        dlg.Set->item(1, DiagramDlgC::REMOVE)->setCheckState(Qt::Checked);
        QTest::mouseClick(dlg.ok, Qt::LeftButton);
    });
    d.EditGraphs();
    ASSERT_EQ(d.GetGraphCount(), 1);
    EXPECT_EQ(d.graphs[0].first, 2);
    EXPECT_EQ(d.graphs[0].second.name, "G2");
}

TEST_F(GraphDialog, EditsApplyOnOkOnlyAndCancelKeepsEverything)
{
    auto edit = [](DiagramDlgC& dlg) {
        dlg.Set->item(2, DiagramDlgC::NAME)->setText("Sub");
        dlg.Set->item(2, DiagramDlgC::SHOW)->setCheckState(Qt::Unchecked);
        static_cast<DiagramColorButton*>(dlg.Set->cellWidget(2, DiagramDlgC::LINECOLOR))->SetColor(Qt::red);
        static_cast<QSpinBox*>(dlg.Set->cellWidget(2, DiagramDlgC::LINEWIDTH))->setValue(3);
        static_cast<DiagramColorButton*>(dlg.Set->cellWidget(2, DiagramDlgC::POINTCOLOR))->SetColor(Qt::green);
        static_cast<QSpinBox*>(dlg.Set->cellWidget(2, DiagramDlgC::POINTWIDTH))->setValue(5);
    };
    OnDialog<DiagramDlgC>(scope.get(), [&](DiagramDlgC& dlg) {
        edit(dlg);
        QTest::mouseClick(dlg.cancel, Qt::LeftButton);
    });
    d.EditGraphs();
    const DiagramGraph* g = d.GetGraph(2);
    EXPECT_EQ(g->name, "G2");
    EXPECT_TRUE(g->visible);
    EXPECT_EQ(g->linewidth, 1);

    OnDialog<DiagramDlgC>(scope.get(), [&](DiagramDlgC& dlg) {
        edit(dlg);
        EXPECT_EQ(d.GetGraph(2)->name, "G2");
        QTest::mouseClick(dlg.ok, Qt::LeftButton);
    });
    d.EditGraphs();
    g = d.GetGraph(2);
    EXPECT_EQ(g->name, "Sub");
    EXPECT_FALSE(g->visible);
    EXPECT_EQ(g->linecolor, QColor(Qt::red));
    EXPECT_EQ(g->linewidth, 3);
    EXPECT_EQ(g->color, QColor(Qt::green));
    EXPECT_EQ(g->handlesize, 5);
    EXPECT_EQ(d.GetGraph(1)->name, "G1");
    EXPECT_EQ(d.GetGraphCount(), 3);
}

TEST_F(GraphDialog, PrintButtonPrintsAndLeavesTheDialogOpen)
{
    bool open = false;
    OnDialog<DiagramDlgC>(scope.get(), [&](DiagramDlgC& dlg) {
        EXPECT_FALSE(dlg.print->isHidden());
        QTest::mouseClick(dlg.print, Qt::LeftButton);
        open = dlg.isVisible();
        QTest::mouseClick(dlg.cancel, Qt::LeftButton);
    });
    d.EditGraphs();
    EXPECT_TRUE(open);
    EXPECT_EQ(d.prints, 1);

    d.printenabled = false;
    OnDialog<DiagramDlgC>(scope.get(), [&](DiagramDlgC& dlg) {
        EXPECT_TRUE(dlg.print->isHidden());
        QTest::mouseClick(dlg.cancel, Qt::LeftButton);
    });
    d.EditGraphs();
}

} // namespace
