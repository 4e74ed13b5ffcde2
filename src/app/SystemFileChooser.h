#pragma once
// The chooser of system files: its file types, default extension and start
// folder are set once by the main window's Init; the system file operations
// ask it for a file to open or to save. One chooser serves export, import and
// the shortcut slots, so it opens where the user last chose a file (the
// program folder until then). Tests replace the two questions.

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

class QWidget;

class SystemFileChooser {
public:
    struct FileType {
        QString name;
        QString mask;
    };
    virtual ~SystemFileChooser() = default;

    std::vector<FileType> types;
    QString defaultExtension;
    std::filesystem::path startFolder;
    // The file last chosen, empty until then.
    std::filesystem::path lastFile;

    void AddType(const QString& name, const QString& mask) { types.push_back({name, mask}); }
    // The types as a file dialog's name filters: "Name (mask)".
    QStringList NameFilters() const;

    // The chosen path, empty when cancelled.
    virtual std::string ChooseOpen(QWidget* parent, const QString& title);
    virtual std::string ChooseSave(QWidget* parent, const QString& title);
};
