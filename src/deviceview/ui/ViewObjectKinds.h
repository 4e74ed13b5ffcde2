#pragma once
// The kinds of object a stored device view holds, by the name of their XML
// element: each kind makes its object from the element, or refuses it. The
// editor reads the "GUI-Objects" element through this table, so an object
// type adds itself by registering its element name. GUI thread only.

#include "deviceview/ui/DCtrl.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // The objects that belong to no device: text labels ("TextCtrl"; one
    // whose element has no child is refused), pictures ("BitmapCtrl") and
    // racks ("RackCtrl", with the unit count of its "UnitCount" attribute).
    void RegisterFreeObjects();

private:
    std::vector<std::pair<std::string, Loader>> kinds;
};
