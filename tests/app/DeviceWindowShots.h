#pragma once
// Pictures of the device windows for a person to look at: saved only when the
// environment names a folder (VELTANO_SHOTS), e.g. in a run under Xvfb.

#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdlib>

inline void SaveDeviceWindowShot(QWidget& window, const char* fileName)
{
    const char* dir = std::getenv("VELTANO_SHOTS");
    if (!dir || !*dir)
        return;
    window.show();
    QCoreApplication::processEvents();
    window.grab().save(QString::fromLocal8Bit(dir) + "/" + fileName);
    window.hide();
}
