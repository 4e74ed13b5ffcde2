#pragma once
// The slot table of one tab of the library editor window: a row per slot of
// the preset or the speaker library, with the cells "#", "Name", "Path", the
// row's "Open" button, "Comment", "Clear" and, for speakers, "Store". The
// rows are the editor's own (LibraryEditor): edits of a name or a comment go
// straight into it, the buttons run its slot operations, and files dropped
// on the table are imported in front of the row they land on. Refresh shows
// the editor's rows again after an operation of the window changed them.

#include "library/LibraryEditor.h"

#include <QTableWidget>

class LibrarySlotTable : public QTableWidget {
    Q_OBJECT
public:
    // Column numbers.
    enum Column { COL_NUMBER, COL_NAME, COL_PATH, COL_OPEN, COL_COMMENT, COL_CLEAR, COL_STORE };
    static constexpr int kMaxNameLength = 16;

    LibrarySlotTable(LibraryEditor& editor, int kind, QWidget* parent = nullptr);

    int Kind() const { return kind_; }
    // Rebuilds the rows from the editor's table.
    void Refresh();

    // The files of a drop, imported in front of `line` (rowCount(): below the last row).
    void DropFiles(int line, const std::vector<std::filesystem::path>& files);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillRow(int row);
    void SpreadColumns();
    // Runs an operation of the editor on a row and shows the rows again.
    void RunOnRow(int row, void (LibraryEditor::*op)(int));

    LibraryEditor& editor_;
    int kind_;
    std::vector<int> widths_;
};
