#pragma once
// The device type record: how a type of the product table is shown in the
// device view (footprint, 3D size, picture, object kind) and the texts by which
// the view's "Add" menus group the types. Kept under "ExtendedDatas" in every
// product entry; this is the one reader and writer of that element.
//
// "3D-Dimension" begins with a digit, which no XML parser accepts as an element
// name. Texts are passed through AcceptXmlText before parsing, which renames
// it; the writer writes the name as it stands, so files stay interchangeable.

#include <memory>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

struct CustomDeviceData {
    std::string ImageName;   // device picture file
    std::string TypeName;    // the product's name
    std::string ControlType; // "T_Selfpowered", "T_Amp", "T_Controller"; else unknown
    std::string Name;
    std::string SpeakerTyp; // "Top", "Sub", ...
    std::string Category;   // "LineArray", "StageMonitors", ...
    std::string Series;
    std::string ManufacturerName;
    int Language = 0;     // language code, text form "EN-US"
    int DeviceTypeId = 0; // not part of the XML form
    struct Size2 {
        double cx = 0.5;
        double cy = 0.5;
    } LogicDimension; // footprint in metres
    struct Size3 {
        double x = 1.0;
        double y = 1.0;
        double z = 1.0;
    } Dimension3D; // written as "3D-Dimension"
    // Images of the product table's image cache; shared, never owned by the
    // record; null: none (readers fall back to their default picture). Not
    // part of the XML form.
    std::shared_ptr<const void> Picture;
    std::shared_ptr<const void> Icon;

    static constexpr const char* T_SELFPOWERED = "T_Selfpowered";
    static constexpr const char* T_AMP = "T_Amp";
    static constexpr const char* T_CONTROLLER = "T_Controller";
    // The text stored for any other kind; spelled as the files have it.
    static constexpr const char* T_UNKNOWN = "unkown";

    static constexpr const char* DIMENSION3D = "3D-Dimension";
    // The name "3D-Dimension" carries in parsed text (see AcceptXmlText).
    static constexpr const char* DIMENSION3D_PARSED = "_3D-Dimension";

    CustomDeviceData() = default;
    CustomDeviceData(const CustomDeviceData&) = default;
    virtual CustomDeviceData& operator=(const CustomDeviceData&) = default;
    virtual ~CustomDeviceData() = default;

    // Two-way mapping onto the element (its name is the container's:
    // "ExtendedDatas"): storing appends the children in their order, loading
    // reads each child by name in any order; a child that is missing or has no
    // content and no attributes leaves its field as it was.
    void Xmlize(pugi::xml_node& element, bool storing);
    void LoadXml(const pugi::xml_node& element);
    void StoreXml(pugi::xml_node& element) const;

    // Reads the first element of an XML text (for example one "ExtendedDatas"
    // element); false when the text is not well formed, leaving the record.
    bool LoadXmlText(std::string_view text);
    // The record as one element named `name`.
    std::string ToXmlText(const char* name = "ExtendedDatas") const;

    // The text with "3D-Dimension" tags renamed so that it parses; every other
    // byte unchanged. Readers of product tables pass their file text through it.
    static std::string AcceptXmlText(std::string_view text);

    // Language code <-> "AA-BB" (0 <-> empty). A text that is not a language
    // gives false and leaves code.
    static std::string LanguageText(int code);
    static bool LanguageFromText(std::string_view text, int& code);
};
