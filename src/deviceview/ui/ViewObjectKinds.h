#pragma once
// The kinds of object a stored device view holds, by the name of their XML
// element: each kind makes its object from the element, or refuses it. The
// editor reads the "GUI-Objects" element through this table, so an object
// type adds itself by registering its element name.
//
// Beside them, the kinds of device object by the control type of the
// device's type record ("T_Amp", "T_Controller", "T_Selfpowered"): devices
// are not read from the stored view, the editor makes their objects from the
// system's devices. GUI thread only.

#include "deviceview/ui/DCtrl.h"
#include "deviceview/ui/PictureCodec.h"

#include "devices/CustomDeviceData.h"
#include "foundation/DeviceInfo.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDispatchBase;

namespace pugi {
class xml_node;
}

class ViewObjectKinds {
public:
    // The object the element describes; null when the element is refused.
    using Loader = std::function<std::unique_ptr<DCtrl>(const pugi::xml_node& element)>;

    // A second registration of a name replaces the first.
    void Register(std::string elementName, Loader load);
    // Null when no kind has the name.
    const Loader* Find(std::string_view elementName) const;
    std::vector<std::string> Names() const;

    // The budget the pictures read by the free objects' loaders take their
    // pixels from while it is set (the reader of one stored view sets it);
    // null: each picture is bounded only by its own limit.
    void SetPixelBudget(PictureCodec::PixelBudget* budget) { *pixelBudget = budget; }

    // The objects that belong to no device: text labels ("TextCtrl"; one
    // whose element has no child is refused), pictures ("BitmapCtrl") and
    // racks ("RackCtrl", with the unit count of its "UnitCount" attribute).
    void RegisterFreeObjects();

    // ---- Device objects
    // The object of a device of a type, sized and identified by the type
    // record (type name and id; the editor sets device id, name and place);
    // null when it makes none.
    using DeviceMaker = std::function<std::unique_ptr<DCtrl>(const DeviceInfo& info, const CustomDeviceData& type)>;
    // The picture a type shows; the record's own picture by default.
    using PictureSource = std::function<QImage(const CustomDeviceData& type)>;

    void RegisterDevice(std::string controlType, DeviceMaker make);
    const DeviceMaker* FindDevice(std::string_view controlType) const;
    // The object of the record's control type; null for a control type no
    // kind is registered for.
    std::unique_ptr<DCtrl> MakeDevice(const DeviceInfo& info, const CustomDeviceData& type) const;
    // Amplifiers ("T_Amp") and controllers ("T_Controller") as AmpCtrl, one
    // rack-width wide and as many rack units high as the type's height, and
    // self-powered loudspeakers ("T_Selfpowered") as BoxCtrl of the type's
    // size, each on the dispatcher with the type's picture.
    void RegisterDeviceObjects(CDispatchBase* dispatcher, PictureSource picture = {});

    // The QImage a type record carries (the product table's cached image);
    // null when it has none.
    static QImage RecordPicture(const CustomDeviceData& type);

private:
    // Shared with the loaders, which outlive a copy of the table.
    std::shared_ptr<PictureCodec::PixelBudget*> pixelBudget = std::make_shared<PictureCodec::PixelBudget*>(nullptr);
    std::vector<std::pair<std::string, Loader>> kinds;
    std::vector<std::pair<std::string, DeviceMaker>> deviceKinds;
};
