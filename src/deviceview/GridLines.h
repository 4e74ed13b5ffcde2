#pragma once
// The sheet's metre grid as pixel lines: vertical lines from x = 0 in steps of
// gridX while x < the sheet width, running the sheet's height; horizontal
// lines from y = 0 in steps of gridY while y < the sheet height, running to
// the sheet width cut to whole metres. Steps are summed in double precision
// and every coordinate is truncated at the scale.

#include <cstddef>
#include <vector>

struct GridLine {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool operator==(const GridLine&) const = default;
};

struct GridLines {
    std::vector<GridLine> vertical;
    std::vector<GridLine> horizontal;
};

// More lines than any screen can show apart; a finer grid is drawn coarser
// rather than left to spin.
constexpr std::size_t MAX_GRID_LINES = 4096;

// A step that is not a positive finite number, a sheet or scale that is not
// finite, draw nothing in that direction; each direction stops after
// MAX_GRID_LINES lines.
GridLines ComputeGridLines(double sheetWidth, double sheetHeight, double gridX, double gridY, double scale);
