#include "foundation/ui/HeadingWidths.h"

#include <QAbstractItemView>
#include <QHeaderView>

void FitSectionsToHeadings(QHeaderView& header)
{
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i))
            continue;
        // The section's size from its heading text, font and the style's margins.
        const int needed = header.sectionSizeHint(i);
        if (header.sectionSize(i) < needed)
            header.resizeSection(i, needed);
    }
}

void FitColumnsToContents(QAbstractItemView& view, QHeaderView& header)
{
    FitSectionsToHeadings(header);
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i))
            continue;
        const int needed = view.sizeHintForColumn(i);
        if (header.sectionSize(i) < needed)
            header.resizeSection(i, needed);
    }
}
