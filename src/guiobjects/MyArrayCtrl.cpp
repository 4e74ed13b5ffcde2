#include "guiobjects/MyArrayCtrl.h"

#include "foundation/Log.h"
#include "guiobjects/ValueType.h"

#include <QHeaderView>

#include <algorithm>
#include <cstdint>

namespace {

// Counts the nesting of a program change or of a user gesture.
struct NestingCount {
    explicit NestingCount(int& n) : n_(n) { ++n_; }
    ~NestingCount() { --n_; }
    int& n_;
};

} // namespace

MyArrayCtrl::MyArrayCtrl(QWidget* parent) : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    defaultLineCy_ = verticalHeader()->defaultSectionSize();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (quiet_ > 0 || gesture_ == 0 || !current.isValid() || current.row() < 0)
                    return;
                if (WhenRowChosen)
                    WhenRowChosen(current.row());
            });
    // The user takes the cursor away (Ctrl+click on the chosen row, a click
    // below the rows): the table then has no current row at all, and that
    // choice is reported as -1.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (quiet_ > 0 || gesture_ == 0 || selectionModel()->hasSelection() || !currentIndex().isValid())
            return;
        {
            NestingCount q(quiet_);
            selectionModel()->clearCurrentIndex();
        }
        if (WhenRowChosen)
            WhenRowChosen(-1);
    });
}

void MyArrayCtrl::mousePressEvent(QMouseEvent* e)
{
    NestingCount g(gesture_);
    QTableWidget::mousePressEvent(e);
}

void MyArrayCtrl::mouseMoveEvent(QMouseEvent* e)
{
    NestingCount g(gesture_);
    QTableWidget::mouseMoveEvent(e);
}

// A Ctrl+click on the chosen row deselects it on the release.
void MyArrayCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    NestingCount g(gesture_);
    QTableWidget::mouseReleaseEvent(e);
}

void MyArrayCtrl::keyPressEvent(QKeyEvent* e)
{
    NestingCount g(gesture_);
    QTableWidget::keyPressEvent(e);
}

void MyArrayCtrl::focusInEvent(QFocusEvent* e)
{
    // The view would make its first row current on focus: a table whose
    // parameter selects no row would show one it does not hold.
    const bool had = currentIndex().isValid();
    QTableWidget::focusInEvent(e);
    if (!had && currentIndex().isValid()) {
        NestingCount q(quiet_);
        selectionModel()->clearCurrentIndex();
        clearSelection();
    }
}

void MyArrayCtrl::Reset()
{
    NestingCount q(quiet_);
    clear();
    setRowCount(0);
    setColumnCount(0);
    declaredRows_ = 0;
    verticalHeader()->setDefaultSectionSize(defaultLineCy_);
}

void MyArrayCtrl::AddColumns(int n)
{
    if (n <= 0)
        return;
    NestingCount q(quiet_);
    const int from = columnCount();
    const int to = std::min(MAX_COLUMNS, from + std::min(n, MAX_COLUMNS));
    if (to - from < n)
        LogAt(LOG_WARNING, "MyArrayCtrl: " + std::to_string(n) + " columns asked, the table holds at most " +
                               std::to_string(MAX_COLUMNS));
    setColumnCount(to);
    // Empty header texts: the header shows no numbers of its own.
    for (int c = from; c < to; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
}

void MyArrayCtrl::AddRows(int n)
{
    if (n <= 0)
        return;
    NestingCount q(quiet_);
    const int limit = std::max(GetRowLimit(), rowCount());
    const int to = static_cast<int>(std::min<int64_t>(limit, static_cast<int64_t>(rowCount()) + n));
    if (to - rowCount() < n)
        LogAt(LOG_WARNING,
              "MyArrayCtrl: " + std::to_string(n) + " rows asked, the table holds at most " + std::to_string(limit));
    setRowCount(to);
}

int MyArrayCtrl::GetRowLimit() const
{
    return std::max(MAX_ROWS, declaredRows_);
}

void MyArrayCtrl::SetDimensions(int rows, int columns)
{
    NestingCount q(quiet_);
    Reset();
    if (rows > MAX_DECLARED_ROWS) {
        LogAt(LOG_WARNING, "MyArrayCtrl::SetDimensions: " + std::to_string(rows) + " rows refused, at most " +
                               std::to_string(MAX_DECLARED_ROWS) + " are made");
        rows = MAX_DECLARED_ROWS;
    }
    declaredRows_ = std::max(0, rows);
    AddColumns(columns);
    AddRows(rows);
}

bool MyArrayCtrl::SetCell(int row, int column, const QString& text)
{
    if (column < 0 || row < 0 || row >= GetRowLimit()) {
        LogAt(LOG_WARNING, "MyArrayCtrl::SetCell: cell (" + std::to_string(row) + ", " + std::to_string(column) +
                               ") lies outside 0.." + std::to_string(GetRowLimit() - 1) +
                               " rows and the table's columns: refused");
        return false;
    }
    if (column >= columnCount())
        return false;
    NestingCount q(quiet_);
    if (row >= rowCount())
        setRowCount(row + 1);
    if (QTableWidgetItem* it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
    return true;
}

QString MyArrayCtrl::GetCell(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void MyArrayCtrl::SetColumnWidths(const std::string& text)
{
    size_t at = 0;
    int column = 0;
    while (column < columnCount()) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            break;
        const size_t end = text.find_first_of(" \t", at);
        const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const auto n = ScanInt(word);
        setColumnWidth(column, n ? std::max(0, SaturateInt32(*n)) : 0);
        ++column;
        if (end == std::string::npos)
            break;
        at = end;
    }
}

bool MyArrayCtrl::SetLineCy(int height)
{
    if (height < 1)
        return false;
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, height);
    return true;
}

void MyArrayCtrl::SetCurrentRowQuiet(int row)
{
    NestingCount q(quiet_);
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
        return;
    }
    setCurrentCell(row, std::max(0, std::min(currentColumn(), columnCount() - 1)));
    selectRow(row);
}
