#include "deviceview/ui/ViewObjectKinds.h"

#include "deviceview/DCtrlXml.h"
#include "deviceview/RackGeometry.h"
#include "deviceview/DeviceObjectGeometry.h"
#include "deviceview/ui/AmpCtrl.h"
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BoxCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/RackCtrl.h"

#include <pugixml.hpp>

namespace {

// A second entry under a name replaces the first, keeping its place.
template <class T> void Put(std::vector<std::pair<std::string, T>>& table, std::string name, T value)
{
    for (auto& k : table)
        if (k.first == name) {
            k.second = std::move(value);
            return;
        }
    table.emplace_back(std::move(name), std::move(value));
}

template <class T> const T* Lookup(const std::vector<std::pair<std::string, T>>& table, std::string_view name)
{
    for (const auto& k : table)
        if (k.first == name)
            return &k.second;
    return nullptr;
}

} // namespace

void ViewObjectKinds::Register(std::string elementName, Loader load)
{
    Put(kinds, std::move(elementName), std::move(load));
}

const ViewObjectKinds::Loader* ViewObjectKinds::Find(std::string_view elementName) const
{
    return Lookup(kinds, elementName);
}

std::vector<std::string> ViewObjectKinds::Names() const
{
    std::vector<std::string> out;
    for (const auto& k : kinds)
        out.push_back(k.first);
    return out;
}

void ViewObjectKinds::RegisterFreeObjects()
{
    Register("TextCtrl", [](const pugi::xml_node& e) -> std::unique_ptr<DCtrl> {
        auto label = std::make_unique<BeschriftungCtrl>();
        if (label->LoadXml(e) <= 0)
            return nullptr;
        return label;
    });
    Register("BitmapCtrl", [budget = pixelBudget](const pugi::xml_node& e) -> std::unique_ptr<DCtrl> {
        auto picture = std::make_unique<BildCtrl>();
        picture->SetPixelBudget(*budget);
        picture->LoadXml(e);
        picture->SetPixelBudget(nullptr);
        return picture;
    });
    Register("RackCtrl", [](const pugi::xml_node& e) -> std::unique_ptr<DCtrl> {
        int units = RackGeometry::DefaultUnits;
        if (const pugi::xml_attribute a = e.attribute("UnitCount")) {
            const int n = DCtrlXml::ScanInt(a.value());
            // A count that is no number reads as the smallest rack.
            units = RackGeometry::ClampUnits(n == DCtrlXml::INT_NULL ? 0 : n);
        }
        auto rack = std::make_unique<RackCtrl>(units);
        rack->LoadXml(e);
        return rack;
    });
}

void ViewObjectKinds::RegisterDevice(std::string controlType, DeviceMaker make)
{
    Put(deviceKinds, std::move(controlType), std::move(make));
}

const ViewObjectKinds::DeviceMaker* ViewObjectKinds::FindDevice(std::string_view controlType) const
{
    return Lookup(deviceKinds, controlType);
}

std::unique_ptr<DCtrl> ViewObjectKinds::MakeDevice(const DeviceInfo& info, const CustomDeviceData& type) const
{
    const DeviceMaker* make = FindDevice(type.ControlType);
    return make && *make ? (*make)(info, type) : nullptr;
}

QImage ViewObjectKinds::RecordPicture(const CustomDeviceData& type)
{
    // The product table fills it with the cache's QImage, and nothing else.
    const auto* image = static_cast<const QImage*>(type.Picture.get());
    return image ? *image : QImage();
}

namespace {

// The identity a type record gives; the editor sets device id, name and place.
void Identify(DeviceObjectCtrl& obj, const DeviceInfo& info, const CustomDeviceData& type)
{
    obj.typeText = QString::fromStdString(type.TypeName);
    obj.deviceType = type.DeviceTypeId != 0 ? type.DeviceTypeId : info.Type;
    obj.UpdateRect();
}

} // namespace

void ViewObjectKinds::RegisterDeviceObjects(CDispatchBase* dispatcher, PictureSource picture)
{
    if (!picture)
        picture = &RecordPicture;
    auto rack = [dispatcher, picture](int controller) {
        return [dispatcher, picture, controller](const DeviceInfo& info,
                                                 const CustomDeviceData& type) -> std::unique_ptr<DCtrl> {
            auto amp = std::make_unique<AmpCtrl>(dispatcher, picture(type), controller);
            const int units = DeviceObjectGeometry::RackUnits(type.LogicDimension.cy);
            amp->MoveX(0, DeviceObjectGeometry::RackWidth);
            amp->MoveY(0, DeviceObjectGeometry::RackHeight(units));
            Identify(*amp, info, type);
            return amp;
        };
    };
    RegisterDevice(CustomDeviceData::T_AMP, rack(0));
    RegisterDevice(CustomDeviceData::T_CONTROLLER, rack(1));
    RegisterDevice(CustomDeviceData::T_SELFPOWERED,
                   [dispatcher, picture](const DeviceInfo& info,
                                         const CustomDeviceData& type) -> std::unique_ptr<DCtrl> {
                       auto box = std::make_unique<BoxCtrl>(dispatcher, picture(type));
                       box->MoveX(0, static_cast<float>(type.LogicDimension.cx));
                       box->MoveY(0, static_cast<float>(type.LogicDimension.cy));
                       Identify(*box, info, type);
                       return box;
                   });
}
