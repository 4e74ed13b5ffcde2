#pragma once
// Whether every shown column of a table is at least as wide as its heading
// text with the style's margins, so no heading is cut to a few letters.

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <gtest/gtest.h>

inline ::testing::AssertionResult HeadingsShowWhole(const QHeaderView& header)
{
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    int shown = 0;
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i))
            continue;
        ++shown;
        const QString text = header.model()->headerData(i, header.orientation()).toString();
        const int needed = header.fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (header.sectionSize(i) < needed)
            return ::testing::AssertionFailure() << "column " << i << " \"" << text.toStdString() << "\" is "
                                                 << header.sectionSize(i) << " wide, its heading needs " << needed;
    }
    if (shown == 0)
        return ::testing::AssertionFailure() << "no column shown";
    return ::testing::AssertionSuccess();
}
