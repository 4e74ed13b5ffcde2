#pragma once
// The monochrome bitmap editor: a small black-and-white picture edited pixel
// by pixel (left button paints, right button erases) with a row of buttons to
// load a picture file, export and import the "*.micon" text form, copy and
// paste between editors of the same size, clear, invert and send. The picture
// is kept in the device's word layout (controls/engine/MyDrawControlBitmap).
//
// A change made by the user fires WhenChange(0); "send" fires WhenChange(1). A
// picture set by code (SetBitmap, SetSize, Import) fires nothing.

#include "controls/engine/MyDrawControlBitmap.h"

#include <QPushButton>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MyDrawControl : public QWidget {
    Q_OBJECT
public:
    // The file choosers and the message box, replaceable so tests answer them.
    class Prompts {
    public:
        virtual ~Prompts() = default;
        // The chosen path, or empty when the user cancelled.
        virtual std::string OpenFile(QWidget* parent, const std::string& title, const std::string& filter) = 0;
        virtual std::string SaveFile(QWidget* parent, const std::string& title, const std::string& filter) = 0;
        virtual void Message(QWidget* parent, const std::string& text) = 0;
    };

    // Largest picture file looked at and largest image decoded for import.
    static constexpr qint64 MaxPictureFileBytes = 64LL * 1024 * 1024;
    static constexpr int MaxPictureSide = 8192;

    explicit MyDrawControl(QWidget* parent = nullptr);
    ~MyDrawControl() override;

    std::function<void(int)> WhenChange;

    // Both sides 1..255 (the header word holds 8 bits each): the picture is
    // resized and cleared, no repaint. Other sizes are ignored.
    void SetSize(int width, int height);
    // 0, or -1 for a unit outside 1..20.
    int SetUnit(int u);
    int GetUnit() const { return unit; }
    void ShowMenu(bool on);
    bool IsMenuShown() const { return menuShown; }
    // 0, or -1 empty list, -2 wrong header mark, -4 too few words; the picture
    // stays as it was on a refusal.
    int SetBitmap(const std::vector<std::uint32_t>& data);
    void GetBitmap(std::vector<std::uint32_t>& target) const;

    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }
    void SetPrompts(std::shared_ptr<Prompts> p);

    const MonoBitmap& Bitmap() const { return bitmap; }
    int GetOriginX() const { return originX; }
    int GetOriginY() const { return originY; }
    // The cell under a point, or false when it lies outside the picture.
    bool CellAt(QPoint p, int& x, int& y) const;

    // The button actions with the file already chosen. Each returns false
    // after telling the user what went wrong; the picture is then unchanged.
    bool LoadPicture(const std::string& path);
    bool ExportFile(const std::string& path);
    bool ImportFile(const std::string& path);

    // "Load", "Export", "Import", "copy", "paste", "clear", "invert", "send".
    QPushButton* Button(int i) const { return buttons[static_cast<std::size_t>(i)]; }
    static constexpr int ButtonCount = 8;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnLoad();
    void OnExport();
    void OnImport();
    void OnCopy();
    void OnPaste();
    void OnClear();
    void OnInvert();
    void Change(int what);

    MonoBitmap bitmap;
    int unit = 10;
    bool menuShown = false;
    int originX = 0;
    int originY = 0;
    bool editable = true;
    bool captured = false;
    std::array<QPushButton*, ButtonCount> buttons{};
    std::shared_ptr<Prompts> prompts;
};
