#pragma once
// The main window's toolbar: the installation's toolbar file, the built-in
// bar that replaces it when the file cannot be read, and the fixed bar of one
// installation identity. The window owns it and decides what a button runs;
// the toolbar only knows each button's code. GUI thread only.

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class AppPrompts;
class QMainWindow;
class QToolBar;

class MainToolbar {
public:
    // The codes of the toolbar file's keywords; a keyword is the code's name.
    enum ToolbarCode {
        TB_IMPORTSYS,
        TB_EXPORTSYS,
        TB_RFN,
        TB_SCAN,
        TB_STN,
        TB_METER,
        TB_DEFAULT,
        TB_IMPORTSYS1,
        TB_IMPORTSYS2,
        TB_IMPORTSYS3,
        TB_IMPORTSYS4,
        TB_IMPORTSYS5,
        TB_IMPORTSYS6,
        TB_IMPORTSYS7,
        TB_IMPORTSYS8,
        TB_MUTE,
        TB_UNMUTE,
        TB_STOREDEVICE,
        TB_SEPARATOR,
        TB_EXIT,
        TB_COUNT
    };
    // One button of the toolbar file, in file order.
    struct ToolbarEntry {
        int code = 0;
        std::string label;
        QImage image; // null for a separator
    };

    // window: the bar's owner, and the context its buttons' clicks run in;
    // folder: where the toolbar files and their images lie; run: what a
    // click on a button of that code does.
    MainToolbar(QMainWindow& window, AppPrompts& prompts, std::filesystem::path folder, std::function<void(int)> run);

    // Makes the bar at the window's top (once), hidden when hide is set.
    QToolBar& Create(bool hide);
    // Fills the made bar from the toolbar file, or with the built-in bar when
    // the file cannot be read (the warning box has told why).
    void Fill(const std::string& fileName);
    // Reads a toolbar file (a relative name lies in the folder) and appends
    // its buttons to the entries: their count, or -1 after an XML error,
    // which the warning box tells; entries read before it stay.
    int ParseXMLToolbar(const std::string& fileName);
    void MainToolBar(QToolBar& bar);
    void DefaultToolBar(QToolBar& bar);
    // After a changed access level: the fixed bar of one installation
    // follows the level; every other bar stays as it is.
    void FollowAccessLevel();
    // The manufacturer settings' "Hide Toolbar".
    void SetHidden(bool hide);
    // The image file in the folder, else in its folder "Grafik"; empty when
    // neither loads or the name would leave the folder.
    QImage LoadToolbarImage(const std::string& fileName) const;

    const std::vector<ToolbarEntry>& GetToolbarEntries() const { return entries; }
    // The bar once Create made it, else null.
    QToolBar* GetToolBar() const { return bar; }

private:
    void AddButton(QToolBar& to, const QString& text, const QImage& image, int code);
    void FixedBar(QToolBar& to);

    QMainWindow& window;
    AppPrompts& prompts;
    std::filesystem::path folder;
    std::function<void(int)> run;
    // A child of the window (Qt deletes it with it).
    QToolBar* bar = nullptr;
    // The toolbar file's buttons: filled once by ParseXMLToolbar, read by MainToolBar.
    std::vector<ToolbarEntry> entries;
    // How the bar was last built: from the built-in list (the file could not
    // be read), and as the fixed bar of the level at that time.
    bool builtIn = false;
    bool fixed = false;
};
