// Prints how long a device handler takes to shape and fill a 1000 x 4 table
// of the array control object (SetCellPair, then SetCell for every cell,
// through the handler's own interface), beside the same fill of a plain
// QTableWidget in the same run; and a fill that grows the table row by row
// from SetCell alone.

#include "guiobjects/CArrayCtrlObj.h"

#include <QApplication>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace arrayfill_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ROWS = 1000, COLS = 4, ROUNDS = 7;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Text(int r, int c)
{
    return c == 0 ? std::to_string(r + 1) : "Preset " + std::to_string(r) + "/" + std::to_string(c);
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::vector<double> object, grow, plain;
    for (int round = 0; round < ROUNDS; ++round) {
        {
            CArrayCtrlObj<int> a;
            a.resize(400, 300);
            HandlerArrayCtrl& h = a;
            const auto t0 = Clock::now();
            h.SetCellPair(ROWS, COLS);
            for (int r = 0; r < ROWS; ++r)
                for (int c = 0; c < COLS; ++c)
                    h.SetCell(r, c, Text(r, c));
            object.push_back(Ms(t0, Clock::now()));
            if (a.rowCount() != ROWS || a.GetCell(ROWS - 1, COLS - 1).isEmpty())
                std::printf("array object fill incomplete\n");
        }
        {
            CArrayCtrlObj<int> a;
            a.resize(400, 300);
            HandlerArrayCtrl& h = a;
            const auto t0 = Clock::now();
            h.SetCellPair(0, COLS);
            for (int r = 0; r < ROWS; ++r)
                for (int c = 0; c < COLS; ++c)
                    h.SetCell(r, c, Text(r, c));
            grow.push_back(Ms(t0, Clock::now()));
        }
        {
            QTableWidget t;
            t.resize(400, 300);
            const auto t0 = Clock::now();
            t.clear();
            t.setColumnCount(COLS);
            t.setRowCount(ROWS);
            for (int r = 0; r < ROWS; ++r)
                for (int c = 0; c < COLS; ++c)
                    t.setItem(r, c, new QTableWidgetItem(QString::fromStdString(Text(r, c))));
            plain.push_back(Ms(t0, Clock::now()));
        }
    }
    std::printf("arrayfill_bench: %d x %d cells, median of %d rounds\n", ROWS, COLS, ROUNDS);
    std::printf("  array object, SetCellPair + SetCell:      %8.2f ms  (%.2f us per cell)\n", Median(object),
                Median(object) * 1000.0 / (ROWS * COLS));
    std::printf("  array object, SetCell growing row by row: %8.2f ms  (%.2f us per cell)\n", Median(grow),
                Median(grow) * 1000.0 / (ROWS * COLS));
    std::printf("  plain QTableWidget, setItem:              %8.2f ms  (%.2f us per cell)\n", Median(plain),
                Median(plain) * 1000.0 / (ROWS * COLS));
    return 0;
}

} // namespace arrayfill_bench
