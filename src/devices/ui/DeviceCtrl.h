#pragma once
// The tile that stands for one device in the main window's device tree: the
// device name, a state lamp, the selection frame, the tooltip, the device menu
// on a right click and the edit dialog on a double click.
//
// The tile keeps no copy of the device's state: it reads its handler whenever
// it paints, lays out or opens a window, so it can never show a stale state.
// Its own state is only the selection and the link mark. The handler owns the
// tile; everything here runs on the GUI thread.

#include "devices/DeviceMenu.h"
#include "devices/HandlerHost.h"
#include "devices/ui/DeviceCtrlHost.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QMenu;
struct DeviceWindowServices;

class DeviceCtrl : public QWidget, public DeviceTile {
    Q_OBJECT
public:
    // Size of the tile's face; the one-pixel frame lies around it.
    static constexpr int MIN_WIDTH = 125;
    static constexpr int MIN_HEIGHT = 20;

    // main, handler and prompts are not owned; they outlive the tile.
    DeviceCtrl(DeviceCtrlMain* main, DeviceCtrlHandler* handler, DeviceCtrlPrompts* prompts, QWidget* parent = nullptr);
    ~DeviceCtrl() override;

    // The product picture the tree shows beside the tile; kept, not painted.
    void SetPicture(const QImage& picture) { picture_ = picture; }
    const QImage& GetPicture() const { return picture_; }
    void SetData(const QVariant& value) { data_ = value; }
    QVariant GetData() const { return data_; }
    // Run on every left click (the main window selects the device).
    void SetClickAction(std::function<void()> action) { clickAction_ = std::move(action); }
    // Icons of the main image list by index, for the menu.
    void SetIconSource(std::function<QIcon(int)> icons) { icons_ = std::move(icons); }

    int GetDevId() const;
    bool HasViewControl() const;
    bool IsSelected() const { return selected_; }
    bool GetLinkMark() const { return linkMark_; }
    void SetLinkMark(bool on);
    void UpdateName();
    // Sets the tooltip from the device's model, name, connection and id.
    void GetTipText();
    // The tooltip as plain text (the tooltip itself shows it escaped).
    const QString& TipText() const { return tipText_; }
    const QLabel& NameLabel() const { return *nameLabel_; }

    // DeviceTile
    void Refresh() override;
    void SetSelected(bool on) override;
    void RunAction(const std::string& entry) override;

    // Colours of the drawing, from the handler's state as it is now.
    QColor FrameColor() const;
    QColor OuterColor() const;
    QColor InnerColor() const;
    QColor LampColor() const;
    QColor LampOutline() const;

    // The device menu: filled from the access levels and the device's state,
    // then shown at `at` (global position).
    void BuildMenu(DeviceMenu& bar);
    void MenuBar(const QPoint& at);
    // Builds a Qt menu from a device menu (submenus filled as they are built).
    // A triggered entry runs at once, or with `chosen` is stored there to run
    // once the menu has closed.
    void FillMenu(QMenu& menu, const DeviceMenu& bar, std::function<void()>* chosen = nullptr);

    void EditDialog();
    void ShowInfoCB();

    // Menu actions; the handler's menu forwarders reach them through RunAction.
    void ReconnectCB();
    void ReloadCB();
    void DisconnectCB();
    void RepushCB();
    void ClearGroupParamCB();
    void RemoveDeviceCB();
    void RemoveFromSystemCB();
    void EditObjectsCB(int id);
    void ExportPresetCB();
    void ImportPresetCB();
    void ExportDeviceSettingCB();
    void ImportDeviceSettingCB();
    void PresetLibraryMenu(DeviceMenu& bar);
    void SpeakerLibraryMenu(DeviceMenu& bar);
    void ExportSpeakerMenu(DeviceMenu& bar);
    void SpeakerManagerCB();
    void UpdateFirmwareCB();

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool IsOnline() const;
    bool IsReal() const;
    bool IsPrivileged() const;
    void ChangeState(int state);
    void WarnIfSpeakerChanged();
    // The main window and prompts as the shared device windows ask for them.
    DeviceWindowServices WindowServices();

    DeviceCtrlMain* main_;
    DeviceCtrlHandler* handler_;
    DeviceCtrlPrompts* prompts_;
    QLabel* nameLabel_;
    QImage picture_;
    bool selected_ = false;
    bool linkMark_ = false;
    std::function<void()> clickAction_;
    // Where the left button went down on the tile; none while it is up.
    std::optional<QPoint> pressedAt_;
    std::function<QIcon(int)> icons_;
    QVariant data_;
    QString tipText_;
};
