#pragma once
// The table of the array control object: plain text cells, whole-row
// selection, no editing. Its current row is the parameter's value; only a
// row the user chooses, or the user's removing of the cursor, is reported
// (WhenRowChosen), never a change made by the program (a value received, a
// reset, a refill): received rows are not echoed back to the device, and a
// handler's refill does not overwrite the device's value with -1.
//
// Its size is bounded: a device handler's bogus row index must not grow the
// table without end.

#include <QTableWidget>

#include <functional>
#include <string>

class MyArrayCtrl : public QTableWidget {
public:
    // Rows a handler may fill without declaring them first.
    static constexpr int MAX_ROWS = 4096;
    // Rows and columns a declared size may reach.
    static constexpr int MAX_DECLARED_ROWS = 100000;
    static constexpr int MAX_COLUMNS = 256;

    explicit MyArrayCtrl(QWidget* parent = nullptr);

    // No columns, no rows, the default widths and row height.
    void Reset();
    // n columns without header text and with the default width; n <= 0 adds nothing.
    void AddColumns(int n);
    // n empty rows; n <= 0 adds nothing.
    void AddRows(int n);
    // Empties the table, then columns and rows as given (counts bounded, with a log line).
    void SetDimensions(int rows, int columns);
    // Sets one cell, adding empty rows up to row. Refused with a log line
    // (false) for a negative row or column or a row beyond the bound; a
    // column beyond the last does nothing (false).
    bool SetCell(int row, int column, const QString& text);
    QString GetCell(int row, int column) const;
    // Blank-separated widths, the i-th for column i; numbers beyond the
    // column count are ignored, a word without number gives 0.
    void SetColumnWidths(const std::string& text);
    // Height of every row in pixels; values below 1 are refused (false).
    bool SetLineCy(int height);
    // Makes row current (-1: none) without reporting it as a user choice.
    void SetCurrentRowQuiet(int row);
    int GetRowLimit() const;

    // A row the user made current (keyboard or mouse), or -1 when the user
    // removed the cursor.
    std::function<void(int)> WhenRowChosen;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    int quiet_ = 0;
    // Inside a user's click or key: only then is a new current row a choice
    // (the view also moves it by itself, on focus or when rows come and go).
    int gesture_ = 0;
    int declaredRows_ = 0;
    int defaultLineCy_ = 0;
};
