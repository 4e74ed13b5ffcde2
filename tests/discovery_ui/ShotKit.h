#pragma once
// A picture of a window for review, only when VELTANO_SHOT_DIR names a folder
// (a run under a real X server); the tests never depend on it.
#include <QDir>
#include <QWidget>

inline void SaveShot(QWidget& w, const char* file)
{
    const QByteArray dir = qgetenv("VELTANO_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(file));
}
