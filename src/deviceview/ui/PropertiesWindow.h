#pragma once
// The property pane of the device view editor ("Properties"): one row per
// property of the objects selected on the sheet, or, with nothing selected,
// the sheet's own settings (size, grid, colours). Each value sits in an
// editor in the row; a change is applied at once, to the selected objects
// through their property interface or to the sheet through WhenSheet. The
// rows are built again only when the editor hands over a selection, never
// after a change: a row shows what the user entered until the next refill.
//
// The window owns the editors it makes for rows. It hands them to the
// grid's cells and takes them back when the rows go, destroying them from
// the event loop: a refill may be asked for from inside an editor's own
// signal (a button whose action opens a modal dialog), and the editor must
// outlive that signal. The lock, show-grid and transparent check boxes are
// the window's for its whole life and only move between rows.
//
// No row keeps an object's address: the objects index holds guarded
// pointers and a row names its object by its place in that index, so an
// object destroyed while it is shown is passed over, and the pane then
// shows the sheet.
//
// GUI thread only.

#include "deviceview/PropertyEntry.h"
#include "deviceview/ui/DCtrl.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QTableWidget;

class PropertiesWindow : public QWidget {
    Q_OBJECT
public:
    using Selection = std::vector<QPointer<DCtrl>>;

    // The grid's columns; only the first two are shown.
    enum Column : int {
        COL_TYPE = 0,   // the row label
        COL_VALUE = 1,  // the value and the row's editor
        COL_TYPEID = 2, // the row's kind
        COL_CTRL = 3,   // the row object: its place in the objects index + 1; 0 on sheet rows
        COL_DELETE = 4, // the row's editor was made for it and goes with it
        COL_CUSTOM = 5, // the group channel of an "Add Group CH" row
        COLUMNS = 6,
    };
    static constexpr int RowHeight = 26;
    // Told when the file chosen for a picture is none the program can read
    // (%1: the file).
    static inline const QString kNotAPicture =
        QStringLiteral("%1 is not a picture the program can read (PNG, JPEG, TIFF, BMP or GIF). The picture stays as "
                       "it was.");

    explicit PropertiesWindow(QWidget* parent = nullptr);
    ~PropertiesWindow() override;

    // The sheet's settings (operations of PropertyRows::SheetOp); set by the
    // editor. Without it the sheet rows that need an answer are absent and
    // sheet changes are dropped.
    std::function<void(int op, int arg, double value, void* data)> WhenSheet;
    // Set while the editor is in grouping mode: only then are the "Add
    // Group CH" rows shown and applied.
    bool groupingMode = false;

    // Builds the rows for the selection; null or empty: the sheet's rows.
    // Dead entries are passed over.
    void SetObjects(const Selection* selection);
    // Merges one object's entries into the kinds to show.
    void CollectKinds(DCtrl* object, bool several);
    // Appends the row (or rows) of a kind for the row object (null: a sheet
    // row); a kind without a row, or whose condition fails, adds none.
    void AddRow(int kind, DCtrl* object);
    // Applies the value of the row to its targets; a row index outside the
    // grid does nothing.
    void OnChange(int row);

    QTableWidget& Grid() { return *grid; }
    // The editor shown in the row's value cell; null for a row without one.
    QWidget* EditorAt(int row) const;
    // The row with that label, -1 when there is none.
    int FindRow(const QString& label) const;
    const std::vector<PropertyEntry>& Kinds() const { return kinds; }
    // The objects the rows are for; empty while the pane shows the sheet.
    const Selection& Shown() const { return objects; }

private:
    struct RowEditor {
        QPointer<QWidget> editor;
        bool owned = false;
    };

    // Appends a row: label, value, kind, row object, and its editor (null
    // for none). Returns the row's index.
    int AppendRow(const QString& label, const QVariant& value, int kind, DCtrl* object, QWidget* editor, bool owned,
                  int custom = -1);
    void DisposeEditors();
    // The row whose editor it is; -1 when it shows in none now.
    int RowOfEditor(const QObject* editor) const;
    // The row's object, if it still lives.
    DCtrl* RowObject(int row) const;
    void SetRowValue(int row, const QVariant& value);
    void ApplyGroupChannel(int row, int value);
    // Tells the user that the row's file is no picture.
    void RefusePicture(int row, const QString& path);
    // Watches an object of the index: when it goes, the pane shows the sheet.
    void Watch(DCtrl* object);
    QWidget* MakeEditor(int kind, const QVariant& value, bool& owned);

    QTableWidget* grid = nullptr;
    std::vector<PropertyEntry> kinds;
    Selection objects;
    QCheckBox* lockOption = nullptr;
    QCheckBox* showGridOption = nullptr;
    QCheckBox* transparentOption = nullptr;
    std::vector<RowEditor> rowEditors; // parallel to the grid's rows
    // Counts the fills: a refill posted for a fill that was replaced since is dropped.
    unsigned fill = 0;
};
