// The value table: its columns after Init, one row per element, rows rebuilt
// when the element count changes, and no writes.

#include "ControlFixture.h"

#include "guiobjects/CValueTableCtrlOb.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QHeaderView>

using spec_dataobj::gain;

namespace {

struct CValueTableCtrlObTest : ControlFixture {
    template <class T> std::unique_ptr<CValueTableCtrlOb<T>> Make(uint32_t key)
    {
        auto t = std::make_unique<CValueTableCtrlOb<T>>();
        t->resize(120, 200);
        Bind(*t, Record(OT_VALUETABLE, key, "table"));
        return t;
    }
};

} // namespace

TEST_F(CValueTableCtrlObTest, AfterInitItHasTheTwoColumnsNoHeaderNoMenuAndNoRows)
{
    auto t = Make<int>(kTriple);
    ASSERT_EQ(t->columnCount(), 2);
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "#");
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Val");
    EXPECT_TRUE(t->horizontalHeader()->isHidden());
    EXPECT_EQ(t->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(t->rowCount(), 0) << "the value pulled in Init found no columns";
    EXPECT_LT(t->columnWidth(0), t->columnWidth(1));
}

TEST_F(CValueTableCtrlObTest, OneRowPerElementRebuiltWhenTheCountChanges)
{
    auto t = Make<int>(kTriple);
    Publish<int>(kTriple, {4, 5, 6});
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->CellText(2, 0), "3");
    EXPECT_EQ(t->CellText(2, 1), "6");
    {
        // The device's object grew by one element (a new object list).
        ObjectList* list = d.GetObjectList(kDev);
        auto g = d.Lock();
        list->FindT<int>(kTriple)->data = {7, 8, 9, 10};
    }
    t->Refresh();
    ASSERT_EQ(t->rowCount(), 4);
    EXPECT_EQ(t->CellText(3, 0), "4");
    EXPECT_EQ(t->CellText(3, 1), "10");
    EXPECT_EQ(t->CellText(0, 1), "7");
}

TEST_F(CValueTableCtrlObTest, TaggedValuesShowTheirRawNumberAndSetValueWritesNothing)
{
    auto t = Make<gain>(kGain);
    Publish<int>(kGain, {25});
    EXPECT_EQ(t->CellText(0, 1), "25");
    handler.entries.clear();
    t->SetValue(gain{5});
    EXPECT_TRUE(handler.entries.empty());
    EXPECT_EQ(t->CellText(0, 1), "25");
}
