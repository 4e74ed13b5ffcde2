#pragma once
// The device-view object of one group of the system. Inside its rectangle it
// shows the group's control screen, copied from the installation's group
// screen and bound to the group's objects, so the group's gain, mute, delay
// and equaliser are set from the view. It is listed in the group table with
// the group's record: the device handlers read the group's packed values and
// view words through it when they store their group tables, and a device's
// stored entry gives its values back to it (ApplyTableEntry).
//
// The group's grouping switch (62003, 4) puts the canvas into grouping mode
// with this object; the canvas's mode is mirrored back into the switch with
// this object as sender, so the object never hears its own write (no echo).
//
// GUI thread only, like every object of the view.

#include "deviceview/ui/CaptionedCtrl.h"

#include "devices/GroupInfoGui.h"
#include "devices/GroupTable.h"
#include "devices/GroupTableEntry.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"

#include <QColor>
#include <QPointer>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDispatchBase;
class CFactory;

class DGroup : public CaptionedCtrl,
               public CDispatchObject0,
               public CDispatchObject<int>,
               public CDispatchObject<char>,
               public CDispatchObject<float>,
               public GroupTableObject {
    Q_OBJECT
public:
    // The group objects this object reads and writes (class 62003).
    static constexpr int SIGNAL = 1;
    static constexpr int GROUPING = 4;
    static constexpr int SELECT = 5;
    // The group screen's type.
    static constexpr int SCREEN_TYPE = 1103;
    // A screen designed in pixels is shown at 0.005 m per pixel.
    static constexpr float METRES_PER_PIXEL = 0.005f;
    // The area behind the screen's controls.
    static inline const QColor Fill = QColor(0, 0, 0);

    // An empty group object (a paste's clone): no screen, not in the table.
    explicit DGroup(CDispatchBase* dispatcher, QWidget* parent = nullptr);
    // The object of an existing group as a system file stored it; the
    // record's last number is the group id.
    DGroup(CDispatchBase* dispatcher, int channels, const _GroupInfoGui& record, const pugi::xml_node& element);
    // A group object the editor makes for the group id.
    DGroup(CDispatchBase* dispatcher, int channels, const _GroupInfoGui& record, int groupId);
    ~DGroup() override;

    // The group's control screen; null without a template.
    CFactory* Screen() const { return screen.get(); }
    const _GroupInfoGui& Record() const { return record; }
    int ChannelCount() const { return channels; }

    // ---- DCtrl
    // The object's rectangle, grown to hold its whole screen, then the
    // screen's objects placed and sized from their designed geometry at
    // s x METRES_PER_PIXEL, never from where the last zoom left them, so
    // zooms in and out come back to the same screen.
    void SetScale(float s) override;
    void AfterPaste() override;
    void SetDevId(int id) override;
    QString GetCtrlName() const override { return GetName(); }
    std::string GetTypeKeyword() const override { return "GroupCtrl"; }
    DCtrl* Clone(NewBar_Group& entry) const override;
    void OnCanvasModeChanged(int mode) override;
    // Empty: the group's element travels with the group (GetXml).
    std::string ToXml() const override { return {}; }
    int LoadOwnTag(const pugi::xml_node& child) override;
    // Four words: the top-left corner in millimetres (x low, y high 16
    // bits, each 0 .. 65000), the flag word (bit 0 locked, bit 1 caption
    // shown), and two zeros. The device handlers take the words only when
    // there are four.
    std::vector<int> GetGuiParams() override;
    // Of exactly four words the second is the flag word; any other vector
    // unlocks the object and hides its caption.
    void SetGUIParameter(const std::vector<int>& params) override;

    // ---- Own operations
    // The values into the group's int object, forced, no sender; 0.
    virtual int SetIntObject(std::uint16_t id, std::uint16_t sid, const std::vector<int>& values);
    // One value into the group's int object with this object as sender; 0.
    virtual int SetIntValue(std::uint16_t id, std::uint16_t sid, int value);
    // Element 0 of the group's int object; -1 (out kept) when the group has
    // no such int object.
    int GetIntValue(std::uint16_t id, std::uint16_t sid, int& out) const;

    // ---- GroupTableObject
    void GetValues(std::uint32_t& word0, std::uint32_t& word1, std::uint32_t* bands, int count) override;

    // The group takes a device's stored entry: its mode (a one-channel entry
    // makes a one-channel group), values and view words; it becomes the
    // group template.
    void ApplyTableEntry(const GroupTableEntry& entry);
    // Equaliser grouped with five biquads; the group template; the band
    // layout written. 0.
    int SetEqualiserMode();
    // The "GroupCtrl" element: the common children, then the record's.
    std::string GetXml() const;

    // ---- PropertiesC
    void SetName(const QString& name) override;
    QString GetName() const override { return QString::fromStdString(record.Name); }
    void Signal() override;
    QString GetTypeName() const override { return QString::fromStdString(record.TypeName); }
    int GetDeviceType() const override { return record.TypeId; }

    // ---- Receivers
    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Construct();
    void LoadGroupScreen();
    void SubscribeGroup();
    void ApplyModeToTable();
    void OnGroupInt(std::uint16_t id, std::uint16_t sid, int value);

    std::unique_ptr<CFactory> screen;   // a scaled child of this object, deleted before it
    // The screen's designed extent (its objects' rectangles from the
    // origin) in metres; empty without a screen.
    QSizeF screenExtent;
    _GroupInfoGui record;
    CDispatchBase* dispatcher = nullptr;
    int channels = 1; // kept, not used
    bool listed = false;
};
