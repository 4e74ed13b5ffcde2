#pragma once
// One static picture on a device screen, named by "Imagepath" inside the
// installation and shared through the process's picture cache (the object
// holds a shared copy, never the only one). It follows the screen's zoom
// unless "EnableScale" is 0; without a picture it shows "img n/a" and lets its
// parent show through. It shows no device value.

#include "guiobjects/CBaseT.h"
#include "guiobjects/CObjectBase.h"

#include <QImage>
#include <QSize>
#include <QWidget>

#include <string>

class CImageObj : public CBaseT<QWidget>, public CObjectBase0 {
public:
    // The largest picture decoded for a screen, in pixels per side.
    static constexpr int MaxImageSide = 4096;

    CImageObj();

    bool Init(uint32_t deviceId, const CInit& record) override;
    // The next paint uses the zoom.
    void SetZoom(float factor) override { scale = factor; }
    bool Refresh() override { return true; }
    CImageObj* Clone() override;
    std::string GetTypeName() const override { return "IMAGE"; }

    const char* GetText() override { return nullptr; }
    int SetLabel(const std::string& text) override
    {
        (void)text;
        return 0;
    }

    bool HasImage() const { return !image.isNull(); }
    // Transparent: nothing drawn beyond the picture (everywhere without one).
    bool IsTransparent() const { return !testAttribute(Qt::WA_OpaquePaintEvent); }
    const QImage& Image() const { return image; }
    float GetScale() const { return scale; }
    bool IsScaleEnabled() const { return scaleEnabled; }
    const std::string& GetImagePath() const { return imagePath; }
    // The size the picture is drawn at (empty without picture).
    QSize DrawSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage Load() const;

    std::string imagePath;
    QImage image;
    float scale = 1.0f;
    bool scaleEnabled = true;
};
