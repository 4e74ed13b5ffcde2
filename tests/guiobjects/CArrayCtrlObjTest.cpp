// The array control object: its table from the description, the handlers'
// shaping and filling, the current row following the parameter, a row the
// user chooses written once, and -1 when the user takes the cursor away
// (never a received row, never on a reset or refill).

#include "ControlFixture.h"

#include "guiobjects/CArrayCtrlObj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QTest>

namespace {

struct CArrayCtrlObjTest : ControlFixture {
    template <class T = int>
    std::unique_ptr<CArrayCtrlObj<T>> Make(uint32_t key, std::vector<std::pair<std::string, std::string>> params = {})
    {
        auto a = std::make_unique<CArrayCtrlObj<T>>();
        a->resize(300, 200);
        CInit r = Record(OT_ARRAYCTRL, key, "table");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        Bind(*a, r);
        return a;
    }
    // Where a click lands on a row's first cell.
    static QPoint RowPoint(MyArrayCtrl& t, int row) { return t.visualRect(t.model()->index(row, 0)).center(); }
};

} // namespace

TEST_F(CArrayCtrlObjTest, WithoutParametersTheTableIsEmptyAndNoRowIsCurrent)
{
    auto a = Make(kInt);
    EXPECT_EQ(a->rowCount(), 0);
    EXPECT_EQ(a->columnCount(), 0);
    EXPECT_EQ(a->currentRow(), -1);
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CArrayCtrlObjTest, ColsAndRowsEntriesAddUpAndBadCountsAddNothing)
{
    auto a = Make(kInt, {{"Cols", "2"},
                         {"Cols", "3 columns"},
                         {"Cols", "-4"},
                         {"Cols", "x"},
                         {"Rows", "4"},
                         {"Rows", "0"},
                         {"Rows", "1"}});
    EXPECT_EQ(a->columnCount(), 5);
    EXPECT_EQ(a->rowCount(), 5);
    EXPECT_TRUE(a->horizontalHeaderItem(0)->text().isEmpty()) << "no header text";
}

TEST_F(CArrayCtrlObjTest, ColWidthsFillExistingColumnsOnly)
{
    auto five = Make(kInt, {{"Cols", "3"}, {"ColWidths", "50 60 70 80 90"}});
    EXPECT_EQ(five->columnCount(), 3);
    EXPECT_EQ(five->columnWidth(0), 50);
    EXPECT_EQ(five->columnWidth(2), 70);
    auto two = Make(kInt, {{"Cols", "4"}, {"ColWidths", "40 45"}, {"ColWidths", "1 1 1 1"}});
    const int standard = two->horizontalHeader()->defaultSectionSize();
    EXPECT_EQ(two->columnWidth(0), 40);
    EXPECT_EQ(two->columnWidth(1), 45);
    EXPECT_EQ(two->columnWidth(2), standard) << "only the first entry counts; later columns keep their width";
    EXPECT_EQ(two->columnWidth(3), standard);
}

TEST_F(CArrayCtrlObjTest, RowDefaultHeightSetsRowsAndABadHeightIsIgnored)
{
    auto a = Make(kInt, {{"Rows", "2"}, {"Cols", "1"}, {"RowDefaultHeight", "31"}});
    EXPECT_EQ(a->rowHeight(0), 31);
    for (const char* bad : {"0", "-5"}) {
        auto b = Make(kInt, {{"Rows", "2"}, {"Cols", "1"}, {"RowDefaultHeight", bad}});
        EXPECT_GT(b->rowHeight(0), 0) << bad;
        EXPECT_TRUE(Logged("\"RowDefaultHeight\"")) << bad;
    }
}

TEST_F(CArrayCtrlObjTest, ASecondInitStartsFromAnEmptyTable)
{
    auto a = Make(kInt, {{"Cols", "2"}, {"Rows", "1"}});
    a->SetSize(10, 3);
    a->SetCell(9, 2, "last");
    a->Init(kDev, a->init);
    EXPECT_EQ(a->columnCount(), 2);
    EXPECT_EQ(a->rowCount(), 1);
    EXPECT_TRUE(a->GetCell(0, 0).isEmpty());
}

TEST_F(CArrayCtrlObjTest, TheHandlerFindsTheTableAndShapesAndFillsIt)
{
    auto a = Make(kInt, {{"Cols", "1"}});
    std::vector<HandlerArrayCtrl*> found;
    ASSERT_TRUE(d.GetSubscribersOf<HandlerArrayCtrl>(kDev, kInt, found));
    ASSERT_EQ(found.size(), 1u);
    found[0]->SetCellPair(3, 2);
    EXPECT_EQ(a->rowCount(), 3);
    EXPECT_EQ(a->columnCount(), 2);
    found[0]->SetCell(0, 0, "1");
    found[0]->SetCell(5, 1, "six");
    EXPECT_EQ(a->rowCount(), 6) << "rows are added up to the cell";
    EXPECT_EQ(a->GetCell(5, 1), "six");
    EXPECT_EQ(a->GetCell(0, 0), "1");
    found[0]->SetCell(0, 2, "beyond");
    EXPECT_EQ(a->columnCount(), 2) << "a column beyond the last does nothing";
    found[0]->SetCellPair(0, 0);
    EXPECT_EQ(a->rowCount(), 0);
    EXPECT_EQ(a->columnCount(), 0);
    EXPECT_TRUE(handler.entries.empty()) << "shaping and filling write nothing";
}

TEST_F(CArrayCtrlObjTest, BogusCellIndexesAreRefusedWithALogLine)
{
    auto a = Make(kInt);
    a->SetSize(2, 2);
    struct Case {
        int row, column;
    };
    for (Case c : {Case{-1, 0}, Case{0, -1}, Case{MyArrayCtrl::MAX_ROWS, 0}, Case{INT32_MAX, 1}}) {
        log.clear();
        a->SetCell(c.row, c.column, "x");
        EXPECT_EQ(a->rowCount(), 2) << c.row << "," << c.column;
        EXPECT_TRUE(Logged("MyArrayCtrl::SetCell", "refused")) << c.row << "," << c.column;
    }
    a->SetCell(MyArrayCtrl::MAX_ROWS - 1, 0, "last");
    EXPECT_EQ(a->rowCount(), MyArrayCtrl::MAX_ROWS);
    // A size the handler declares raises the bound to it.
    a->SetSize(5000, 1);
    a->SetCell(4999, 0, "declared");
    EXPECT_EQ(a->rowCount(), 5000);
    log.clear();
    a->SetSize(INT32_MAX, 1);
    EXPECT_EQ(a->rowCount(), MyArrayCtrl::MAX_DECLARED_ROWS);
    EXPECT_TRUE(Logged("MyArrayCtrl::SetDimensions"));
}

TEST_F(CArrayCtrlObjTest, AReceivedValueMovesTheCurrentRowWithoutWriting)
{
    auto a = Make(kInt, {{"Cols", "2"}, {"Rows", "5"}});
    Publish<int>(kInt, {3});
    EXPECT_EQ(a->currentRow(), 3);
    Publish<int>(kInt, {9});
    EXPECT_EQ(a->currentRow(), 3) << "a row that does not exist is not chosen";
    Publish<int>(kInt, {-1});
    EXPECT_EQ(a->currentRow(), 3);
    Publish<int>(kInt, {0});
    EXPECT_EQ(a->currentRow(), 0);
    EXPECT_TRUE(handler.entries.empty()) << "received rows are never echoed";
}

TEST_F(CArrayCtrlObjTest, ARefillWritesNothingAndShowsTheDevicesRowAgain)
{
    Publish<int>(kInt, {2});
    auto a = Make(kInt, {{"Cols", "1"}, {"Rows", "4"}});
    EXPECT_EQ(a->currentRow(), 2) << "Refresh runs after the rows exist";
    a->SetSize(6, 2);
    EXPECT_EQ(a->currentRow(), 2);
    a->Init(kDev, a->init);
    EXPECT_EQ(a->currentRow(), 2);
    a->SetSize(0, 0);
    EXPECT_TRUE(handler.entries.empty()) << "no -1 and no echo on a reset or refill";
}

TEST_F(CArrayCtrlObjTest, AUserRowChoiceWritesOnceInTheValueTypesForm)
{
    auto a = Make(kInt, {{"Cols", "2"}, {"Rows", "5"}});
    a->show();
    QTest::mouseClick(a->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(*a, 3));
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].key, kInt);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{3});
    QTest::mouseClick(a->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(*a, 3));
    EXPECT_EQ(handler.entries.size(), 1u) << "the same row again is no new choice";
    QTest::keyClick(a->viewport(), Qt::Key_Down);
    ASSERT_EQ(handler.entries.size(), 2u);
    EXPECT_EQ(handler.entries[1].values, std::vector<double>{4});

    handler.entries.clear();
    auto g = Make<spec_dataobj::gain>(kGain, {{"Cols", "1"}, {"Rows", "3"}});
    g->show();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(*g, 2));
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{20}) << "row 2 as a gain is stored as 20";
}

TEST_F(CArrayCtrlObjTest, TheUserTakingTheCursorAwayWritesNoRowInTheValueTypesForm)
{
    auto i = Make(kInt, {{"Cols", "1"}, {"Rows", "4"}});
    auto c = Make<char>(kChar, {{"Cols", "1"}, {"Rows", "4"}});
    auto v = Make<spec_dataobj::voltage>(kVolt, {{"Cols", "1"}, {"Rows", "4"}});
    const struct {
        MyArrayCtrl* table;
        uint32_t key;
        double none; // -1 in the parameter's stored form
    } cases[] = {{i.get(), kInt, -1}, {c.get(), kChar, -1}, {v.get(), kVolt, -100}};
    for (const auto& k : cases) {
        k.table->show();
        QTest::mouseClick(k.table->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(*k.table, 2));
        handler.entries.clear();
        QTest::mouseClick(k.table->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(*k.table, 2));
        ASSERT_EQ(handler.entries.size(), 1u) << k.none;
        EXPECT_EQ(handler.entries[0].key, k.key);
        ASSERT_FALSE(handler.entries[0].values.empty());
        EXPECT_EQ(handler.entries[0].values.front(), k.none) << "element 0";
        EXPECT_EQ(k.table->currentRow(), -1);
        // Choosing a row again writes it.
        QTest::mouseClick(k.table->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(*k.table, 1));
        ASSERT_EQ(handler.entries.size(), 2u) << k.none;
        ASSERT_FALSE(handler.entries[1].values.empty());
        EXPECT_EQ(handler.entries[1].values.front(), k.none == -100 ? 100 : 1);
    }
}

TEST_F(CArrayCtrlObjTest, FocusAndRowsComingAndGoingAreNoChoice)
{
    Publish<int>(kInt, {-1});
    auto a = Make(kInt, {{"Cols", "2"}, {"Rows", "3"}});
    a->show();
    EXPECT_EQ(a->currentRow(), -1) << "the parameter holds no row";
    // The view makes a row current by itself when it gets the focus.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(a.get(), &in);
    EXPECT_EQ(a->currentRow(), -1) << "the focus chooses no row the parameter does not hold";
    Publish<int>(kInt, {2});
    a->removeRow(2);
    a->SetSize(0, 2);
    a->SetCell(4, 1, "x");
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CArrayCtrlObjTest, ReadonlyWritesNothingAndShowsTheDevicesRowAgain)
{
    Publish<int>(kInt, {1});
    auto a = Make(kInt, {{"Cols", "1"}, {"Rows", "4"}, {"Readonly", ""}});
    a->show();
    QTest::mouseClick(a->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(*a, 3));
    EXPECT_TRUE(handler.entries.empty());
    EXPECT_EQ(a->currentRow(), 1);
}

TEST_F(CArrayCtrlObjTest, CloneBuildsTheSameTable)
{
    auto a = Make(kInt, {{"Cols", "3"}, {"Rows", "2"}});
    std::unique_ptr<CBase> c(static_cast<CBase&>(*a).Clone());
    auto* copy = dynamic_cast<CArrayCtrlObj<int>*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeName(), "ARRAYCTRL");
    EXPECT_EQ(copy->columnCount(), 3);
    EXPECT_EQ(copy->rowCount(), 2);
}
