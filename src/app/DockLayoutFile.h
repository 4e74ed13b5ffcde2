#pragma once
// The dock layout file: the current arrangement of the main window's panes
// and the named arrangements the Windows menu keeps ("default" among them),
// each as the bytes of QMainWindow::saveState.
//
// Layout (QDataStream, Qt 6.0 form, big-endian):
//   quint32 magic 'VDLF', quint32 version 2,
//   QByteArray current,
//   quint32 count (at most MaxNamed), then count times QString name, QByteArray state,
//   then the 32 bytes of the SHA-256 of everything before them.
// Anything else (short file, bad magic, trailing bytes, a count or a size
// beyond the bounds, a digest that does not match) is refused as a whole.
// The states are the window's own bytes, which its reader trusts (a damaged
// state can crash it): only a file whose digest holds reaches the window.
// Files of version 1 had no digest and are refused like damaged ones.

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct DockLayoutFile {
    static constexpr quint32 Magic = 0x56444c46; // "VDLF"
    static constexpr quint32 Version = 2;
    static constexpr int DigestBytes = 32;
    static constexpr quint32 MaxNamed = 64;
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

    QByteArray current;
    // In the order they were added; names are unique.
    std::vector<std::pair<QString, QByteArray>> named;

    // The state of a named arrangement, or null when none has the name.
    QByteArray Find(const QString& name) const;
    // Adds the arrangement, or replaces the one of that name.
    void Set(const QString& name, const QByteArray& state);

    QByteArray Encode() const;
    // False (this unchanged) for anything but a whole, well-formed file.
    bool Decode(const QByteArray& bytes);

    // Reads and decodes the file; false when it does not open or is damaged.
    bool Load(const std::filesystem::path& path);
    // Written whole through a temporary file; false and *error (naming the path) when it fails.
    bool Save(const std::filesystem::path& path, std::string* error) const;
};
