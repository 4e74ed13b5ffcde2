#include "deviceview/ui/ViewObjectKinds.h"

#include "deviceview/DCtrlXml.h"
#include "deviceview/RackGeometry.h"
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/RackCtrl.h"

#include <pugixml.hpp>

void ViewObjectKinds::Register(std::string elementName, Loader load)
{
    for (auto& k : kinds)
        if (k.first == elementName) {
            k.second = std::move(load);
            return;
        }
    kinds.emplace_back(std::move(elementName), std::move(load));
}

const ViewObjectKinds::Loader* ViewObjectKinds::Find(std::string_view elementName) const
{
    for (const auto& k : kinds)
        if (k.first == elementName)
            return &k.second;
    return nullptr;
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
    Register("BitmapCtrl", [](const pugi::xml_node& e) -> std::unique_ptr<DCtrl> {
        auto picture = std::make_unique<BildCtrl>();
        picture->LoadXml(e);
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
