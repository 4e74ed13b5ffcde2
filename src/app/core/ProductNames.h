#pragma once
// The device-type table: every device type the installation knows, with the
// DSP module it runs on, the six GUI descriptions that show it at the three
// access levels, its icon and the device view's extended data. Installed as
// productname2.xml$ (enciphered with the run-time key) or, at manufacturer
// level, as the plain productname2.xml.
//
// Toolkit-free: images are handed in by a loader (the program's image cache)
// and kept as opaque shared references, so the device system reads the table
// through its ProductTable interface without knowing the GUI.

#include "devices/CustomDeviceData.h"
#include "system/DeviceSystemServices.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

// A reference to one screen of the GUI descriptions by name.
struct GUINAME {
    std::string Name;
    int Typ = 0;  // 0 device screen, 1 monitor screen; no lookup reads it
    int Mode = 0; // 0 user (own type only), 1 manufacturer, 2 debug (any type)

    GUINAME() = default;
    GUINAME(std::string name, int typ, int mode) : Name(std::move(name)), Typ(typ), Mode(mode) {}
    GUINAME(const GUINAME&) = default;
    virtual GUINAME& operator=(const GUINAME&) = default;
    virtual ~GUINAME() = default;

    // The one-line label of the product manager's grid: Name, Name@M, Name@D.
    std::string Label() const;
    // The reverse of Label: "Name@M..." gives Mode 1, "Name@D..." Mode 2,
    // another letter keeps Mode; any other label is the whole Name with Mode 0.
    void SetFromLabel(std::string_view label, int typ);
    void Xmlize(pugi::xml_node& element, bool storing);
};

// One device type.
struct PRODUCTNAME {
    std::string ProductName;
    std::string DSPModuleName;
    std::string DeviceIconName = "deficon.png";
    // Set by the icon import; null when no icon could be loaded. Not in the XML form.
    std::shared_ptr<const void> Icon;
    // The file the icon was loaded from (empty with no icon). Not in the XML form.
    std::filesystem::path IconPath;
    bool Enable = false;
    CustomDeviceData ExtendedDatas;
    int Type = 0;
    GUINAME UserDevGUI, UserMonGUI, ManDevGUI, ManMonGUI, DebDevGUI, DebMonGUI;
    int NewEntry = 0; // the product manager's mark; not in the XML form
    bool SuperUser = false;

    PRODUCTNAME() = default;
    PRODUCTNAME(const PRODUCTNAME&) = default;
    virtual PRODUCTNAME& operator=(const PRODUCTNAME&) = default;
    virtual ~PRODUCTNAME() = default;

    // One line for the log (the debug references are not in it).
    std::string Dump() const;
    // Storing writes the children in the file's order; loading reads them by
    // name and leaves absent or empty ones at their defaults.
    void Xmlize(pugi::xml_node& element, bool storing);
};

// The table: entries in the order added; a name may occur twice and lookups
// find the first.
class PRODUCTNAMES : public ProductTable {
public:
    // Reads a picture file; null when the file gives no image.
    using ImageLoader = std::function<std::shared_ptr<const void>(const std::filesystem::path&)>;

    PRODUCTNAMES() = default;
    PRODUCTNAMES(const PRODUCTNAMES& other) { *this = other; }
    virtual PRODUCTNAMES& operator=(const PRODUCTNAMES& other);
    ~PRODUCTNAMES() override = default;

    void Add(const PRODUCTNAME& entry) { entries_.push_back(entry); }
    void Clear() { entries_.clear(); }
    int GetCount() const { return static_cast<int>(entries_.size()); }
    PRODUCTNAME& operator[](int i) { return entries_[static_cast<std::size_t>(i)]; }
    const PRODUCTNAME& operator[](int i) const { return entries_[static_cast<std::size_t>(i)]; }
    // Index of the first entry of that name, -1 when none.
    int Find(std::string_view name) const;

    // Reads every "Product" child of the root, after clearing the table.
    void Xmlize(pugi::xml_node& root, bool storing);
    // The whole document: any root name; false (table unchanged) for an empty
    // text or one that is not well formed. "3D-Dimension" is accepted.
    bool LoadXmlText(std::string_view text);
    // The document with root "ProductList"; sets every entry's TypeName first.
    std::string ToXmlText();

    // Icons and device pictures of every entry, looked up inside
    // programDir/"Products"/<ProductName> and programDir/"Grafik" only.
    int ImportIcons(const std::filesystem::path& programDir, const ImageLoader& load, int logLevel);

    // ProductTable
    bool FindProduct(const std::string& productName, ProductEntry& out) const override;

private:
    std::vector<PRODUCTNAME> entries_;
};

// The installed file names and the one products folder of the installation.
inline constexpr const char* ProductFilePlain = "productname2.xml";
inline constexpr const char* ProductFileCiphered = "productname2.xml$";
inline constexpr const char* ProductsFolder = "Products";
inline constexpr const char* GraphicsFolder = "Grafik";
// Larger table files are refused before anything is read.
inline constexpr std::size_t MaxProductFileBytes = 16u << 20;

// The file-name part of a text from a file (after the last '/', '\' or ':').
std::string ProductFileNamePart(std::string_view text);
// The file named by text (its file-name part) inside folder, or empty when the
// name is empty, ".", "..", holds a control character, or leaves the folder.
std::filesystem::path SafePathInside(const std::filesystem::path& folder, std::string_view text);

// What loading found.
enum class ProductLoadResult {
    Loaded,      // a text was in hand and parsed
    NotParsed,   // a text was in hand but did not parse: the table stays empty
    NoFile,      // no file gave data (silent below manufacturer level)
    NotFoundMsg, // manufacturer level: neither file gave data; the message is due
};

// The loading rules by level, in dir: at manufacturer level the plain file
// first, then the enciphered one; otherwise the enciphered one only. key is
// the run-time key of the file cipher.
ProductLoadResult LoadProductTableFrom(const std::filesystem::path& dir, bool manufacturerMode, const std::string& key,
                                       PRODUCTNAMES& table);
// The table written whole and enciphered under key to path (a temporary file
// renamed into place); false with *error naming the path.
bool WriteProductTableTo(const std::filesystem::path& path, PRODUCTNAMES& table, const std::string& key,
                         std::string* error);

// The references GetTemplateFactory tries for an entry, in order: debug mode
// debug, manufacturer, user; manufacturer mode manufacturer, user; else user.
// kind 0 device screens, 1 monitor screens.
std::vector<const GUINAME*> TemplateReferences(const PRODUCTNAME& entry, int kind, bool debugMode,
                                               bool manufacturerMode);
