#include "foundation/ui/HeadingWidths.h"

#include "HeadingChecks.h"

#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

TEST(HeadingWidths, NarrowColumnsGrowToTheirHeadingsAndWideOnesStay)
{
    QTableWidget table(0, 4);
    table.setHorizontalHeaderLabels({"Timeout", "Enable", "#", "Hidden heading"});
    const int widths[] = {25, 30, 200, 10};
    for (int c = 0; c < 4; ++c)
        table.setColumnWidth(c, widths[c]);
    table.setColumnHidden(3, true);
    QHeaderView& header = *table.horizontalHeader();
    ASSERT_FALSE(HeadingsShowWhole(header)) << "the cut headings the fit is for";

    FitSectionsToHeadings(header);
    EXPECT_TRUE(HeadingsShowWhole(header));
    EXPECT_GT(table.columnWidth(0), 25);
    EXPECT_GT(table.columnWidth(1), 30);
    EXPECT_EQ(table.columnWidth(2), 200) << "a column wider than its heading keeps its width";
    EXPECT_TRUE(table.isColumnHidden(3)) << "a hidden column stays hidden";

    // Run again, nothing moves.
    const int first = table.columnWidth(0);
    FitSectionsToHeadings(header);
    EXPECT_EQ(table.columnWidth(0), first);
}
