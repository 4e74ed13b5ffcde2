#pragma once
// The library editor window "Edit Library": the tabs "Preset" and "Speaker",
// each with its device-type list, its slot table, the library's name, number
// and comment, and the buttons that load, clear, rebuild and store the
// library. The data and every operation are the editor's (LibraryEditor);
// this window shows them and hands the user's actions to it. It keeps its
// contents between openings: the main window holds one for the whole run.

#include "library/LibraryEditor.h"
#include "library/LibraryTypeLists.h"
#include "library/ui/QtLibraryPrompts.h"

#include <QDialog>

#include <memory>

class LibrarySlotTable;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

class LibraryDialogC : public QDialog {
    Q_OBJECT
public:
    static constexpr int LAYOUT_WIDTH = 768;
    static constexpr int LAYOUT_HEIGHT = 556;
    static constexpr int kMaxTitleLength = 14;

    // The controls of one tab; buttons a tab lacks are null.
    struct TabCtrls {
        QWidget* page = nullptr;
        QTableWidget* model = nullptr;
        LibrarySlotTable* ac = nullptr;
        QPushButton* load = nullptr;
        QPushButton* clear = nullptr;
        QPushButton* store = nullptr;
        QPushButton* storedef = nullptr;
        QPushButton* rebuild = nullptr;
        QPushButton* loadDefault = nullptr;
        QPushButton* ok = nullptr;
        QPlainTextEdit* comment = nullptr;
        QSpinBox* version = nullptr;
        QLineEdit* title = nullptr;
        QLabel* actversion = nullptr;
    };

    // Told when a tab's button is clicked while the tab lists no device type:
    // the access level (or the installation) gives the user no library of
    // that kind to edit.
    static constexpr const char* kNoPresetTypes = "No device type's preset library can be edited at this access level.";
    static constexpr const char* kNoSpeakerTypes =
        "No device type's speaker library can be edited at this access level.";

    // status: the main window's status bar (text, ms, style as LibraryPrompts).
    LibraryDialogC(LibraryContext context, QtLibraryPrompts::StatusFn status, QWidget* parent = nullptr);
    ~LibraryDialogC() override;

    // Fills both device-type lists and selects their first rows (GUI thread).
    // The lists are filled once per run; later calls change nothing.
    void InitLibrary(const LibraryTypeLists& lists);

    void ClearPresetLib();
    void ClearSpeakerLib();
    void ClearPresetSlot(int row);
    void ClearSpeakerSlot(int row);

    const LibraryEditor& Editor() const { return *editor; }
    const TabCtrls& Tab(int kind) const { return kind == LIB_SPEAKER ? speakerTab : presetTab; }
    QTabWidget* GetTabs() const { return tab; }

private:
    void BuildTab(int kind);
    // Shows the editor's rows and head fields of a tab again.
    void ShowTab(int kind);
    // Runs an operation of the editor on a tab, then shows the tab again.
    void Run(int kind, const std::function<void()>& op);
    void TypeRowChanged(int kind, int row);
    LibraryTab& EditorTab(int kind);

    QtLibraryPrompts prompts;
    std::unique_ptr<LibraryEditor> editor;
    QTabWidget* tab = nullptr;
    TabCtrls presetTab;
    TabCtrls speakerTab;
    bool listsFilled = false;
    bool showing = false;
};
