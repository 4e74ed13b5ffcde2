#pragma once
// Column widths that show their headings whole. A table gets the widths its
// window lays out; where a heading needs more than its column was given (the
// user's font, the style's margins), the column is widened to the heading
// instead of cutting it to a few letters.

class QAbstractItemView;
class QHeaderView;

// Widens every shown section of the header whose heading does not fit; never
// narrows one. Run after the headings and the widths are set.
void FitSectionsToHeadings(QHeaderView& header);

// Widens every shown column of view whose heading or cells do not fit (a
// cell the view would shorten to "Name…"); never narrows one. Run after the
// rows are filled.
void FitColumnsToContents(QAbstractItemView& view, QHeaderView& header);
