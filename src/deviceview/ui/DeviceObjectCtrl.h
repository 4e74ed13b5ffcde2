#pragma once
// The shared base of the objects that stand for a device on the sheet: an
// amplifier or controller (AmpCtrl) and a self-powered loudspeaker (BoxCtrl).
// The object shows the device's picture (1 px = 1 mm) with its name as a
// caption above it, turns into an orange silhouette while the device
// announces itself ((60000, 255) non-zero), writes name changes and the
// signalling command into the device, offers one numbered toggle button per
// channel while the sheet is in grouping mode, and stands in the 3D view as a
// box. It keeps no XML of its own: its place travels with the device as a
// short vector of view parameters.
//
// It follows every object of its device through the dispatcher. Device-wide
// subscribers may hear a value on a transport thread: the object then hands
// it to the GUI thread, where everything else of it runs.

#include "deviceview/DeviceObjectGeometry.h"
#include "deviceview/ui/C3DView.h"
#include "deviceview/ui/CaptionedCtrl.h"
#include "deviceview/ui/GroupButton.h"

#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"
#include "model/InternalObjects.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDispatchBase;
struct NewBar_Group;

class DeviceObjectCtrl : public CaptionedCtrl,
                         public CDispatchObject0,
                         public CDispatchObject<int>,
                         public CDispatchObject<char>,
                         public CDispatchObject<float> {
    Q_OBJECT
public:
    // Keys of the device objects it reads and writes.
    static constexpr std::uint16_t NOTIFY_ID = 60000, NOTIFY_SID = 255;
    static constexpr std::uint16_t NAME_ID = 9, NAME_SID = 8;
    static constexpr std::uint16_t SIGNAL_ID = 7, SIGNAL_SID = 10;
    // Names travel in 16 bytes.
    static constexpr int NameBytes = 16;
    // The silhouette's colour.
    static const QColor NotifyColor;
    // How deep a device stands in the room.
    static constexpr float Depth = 0.5f;

    // Sized from the picture: one pixel is one millimetre.
    DeviceObjectCtrl(CDispatchBase* dispatcher, const QImage& picture, QWidget* parent = nullptr);
    ~DeviceObjectCtrl() override;

    CDispatchBase* dispatcher; // not owned
    QString typeText;
    int deviceType = -1;
    QImage picture;
    bool notifying = false;
    // Chooses the lighter placeholder grey; nothing sets it.
    bool shade = false;

    // ---- DCtrl
    void Paint3D() override;
    void OnAdded() override;
    void SetDevId(int id) override;
    void OnCanvasModeChanged(int mode) override;
    std::string ToXml() const override { return {}; }
    // [0] the top-left corner in millimetres (held to 0 .. 65 m), [1] bit 0
    // locked, bit 1 caption shown, [2] and [3] zero.
    std::vector<int> GetGuiParams() override;
    // Takes the flag word; an empty vector, or one without a flag word,
    // changes nothing. The position is placed by the editor.
    void SetGUIParameter(const std::vector<int>& params) override;

    // ---- Writes into the device (through the dispatcher, forced, no sender)
    // Exactly 16 bytes, cut on a character boundary or padded with zeros.
    virtual int SetCharObject(std::uint16_t id, std::uint16_t sid, const QString& text);
    virtual int SetIntObject(std::uint16_t id, std::uint16_t sid, const std::vector<int>& values);
    virtual int SetIntValue(std::uint16_t id, std::uint16_t sid, int value);

    // ---- PropertiesC
    void SetName(const QString& text) override { SetNameEx(text, true); }
    // The name, caption and tooltip; with write, also the device's name
    // objects, unless the device holds that name already (a restored system
    // writes nothing that did not change).
    void SetNameEx(const QString& text, bool write);
    // Takes the device out of all its groups; with ask, only when the user
    // says yes to "Want to clear Group <name> ?".
    void ClearGroup(int ask) override;
    void Signal() override;
    QString GetTypeName() const override { return typeText; }
    int GetDeviceType() const override { return deviceType; }

    // ---- Group channel buttons
    // Asks the editor for the channel states of the current group template;
    // builds the buttons on the first answer that lists channels, shows them
    // only in grouping mode, and sets each from its state (0 disabled, 1
    // enabled and off, 2 enabled and on). States beyond the buttons built are
    // ignored.
    void UpdateGroupButtons();
    // Button i was clicked: the channel (or, for a group of several channels
    // a channel, the whole device) joins or leaves the template's group.
    void OnGroupButton(int i);
    int GroupButtonCount() const { return static_cast<int>(groupButtons.size()); }
    // Null for an index outside the list.
    GroupButton* GroupButtonAt(int i) const;
    static constexpr const char* ClearQuestion = "Want to clear Group ";

    // ---- The dispatcher's receivers
    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;

    // The view this object's texture lives in, once it was drawn there.
    C3DView* TextureView() const { return textureView; }

protected:
    void paintEvent(QPaintEvent* e) override;

    virtual DeviceObjectGeometry::ButtonLayout Layout() const = 0;
    // What the object shows when its type has no picture.
    virtual void PaintPlaceholder(QPainter& p) = 0;
    // A value of the device's name object arrived (GUI thread).
    virtual void OnDeviceName(const std::string& text) { (void)text; }
    // (60000, 255) arrived (GUI thread): the silhouette follows element 0; an
    // empty vector only repaints.
    void OnNotify(const std::vector<int>& values);
    // The picture's texture in the view now drawing (made there on first use).
    std::uint32_t PictureTexture();
    bool HasPicture() const { return picture.width() > 0 && picture.height() > 0; }
    // A clone's identity after CopyFrom: caption, type, name + "*", then the
    // entry's name and device.
    void CloneInto(DeviceObjectCtrl& copy, NewBar_Group& entry) const;
    // The text is what the name gives in the device's 16 bytes.
    bool IsSameName(const QString& text) const;

private:
    std::vector<std::unique_ptr<GroupButton>> groupButtons;
    bool buttonsBuilt = false;
    QPointer<C3DView> textureView;
    QImage silhouette; // of the picture with silhouetteKey
    qint64 silhouetteKey = 0;
};
