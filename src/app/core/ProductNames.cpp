#include "app/core/ProductNames.h"

#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/Log.h"

#include <pugixml.hpp>

#include <charconv>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool IsPresent(const pugi::xml_node& n)
{
    return n && (n.first_child() || n.first_attribute());
}

void ReadText(const pugi::xml_node& parent, const char* name, std::string& out)
{
    if (const pugi::xml_node n = parent.child(name); IsPresent(n))
        out = n.child_value();
}

void ReadInt(const pugi::xml_node& n, int& out)
{
    const pugi::xml_attribute a = n.attribute("value");
    if (!a)
        return;
    const std::string_view s = a.value();
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size())
        out = v;
}

void ReadBool(const pugi::xml_node& parent, const char* name, bool& out)
{
    if (const pugi::xml_node n = parent.child(name); IsPresent(n))
        out = std::string_view(n.attribute("value").value()) == "1";
}

void WriteText(pugi::xml_node& parent, const char* name, const std::string& value)
{
    pugi::xml_node n = parent.append_child(name);
    if (!value.empty())
        n.append_child(pugi::node_pcdata).set_value(value.c_str());
}

void WriteInt(pugi::xml_node& parent, const char* name, int value)
{
    parent.append_child(name).append_attribute("value") = std::to_string(value).c_str();
}

void WriteBool(pugi::xml_node& parent, const char* name, bool value)
{
    parent.append_child(name).append_attribute("value") = value ? "1" : "0";
}

bool HasControl(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// The first path the loader gives an image for, or none.
std::shared_ptr<const void> FirstImage(const std::vector<fs::path>& paths, const PRODUCTNAMES::ImageLoader& load,
                                       fs::path* found)
{
    for (const auto& p : paths) {
        if (p.empty())
            continue;
        if (auto img = load(p)) {
            if (found)
                *found = p;
            return img;
        }
    }
    return {};
}

} // namespace

std::string GUINAME::Label() const
{
    switch (Mode) {
    case 1:
        return Name + "@M";
    case 2:
        return Name + "@D";
    default:
        return Name;
    }
}

void GUINAME::Xmlize(pugi::xml_node& element, bool storing)
{
    if (storing) {
        WriteText(element, "Name", Name);
        WriteInt(element, "Typ", Typ);
        WriteInt(element, "Mode", Mode);
        return;
    }
    ReadText(element, "Name", Name);
    // Typ and Mode are read whenever they are present.
    if (const pugi::xml_node n = element.child("Typ"))
        ReadInt(n, Typ);
    if (const pugi::xml_node n = element.child("Mode"))
        ReadInt(n, Mode);
}

std::string PRODUCTNAME::Dump() const
{
    return "ProductName=" + ProductName + " DSP=" + DSPModuleName + " Type=" + std::to_string(Type) +
           " UserDevGUI=" + UserDevGUI.Name + " UserMonGUI=" + UserMonGUI.Name + " ManDevGUI=" + ManDevGUI.Name +
           " ManMonGUI=" + ManMonGUI.Name;
}

void PRODUCTNAME::Xmlize(pugi::xml_node& element, bool storing)
{
    const std::pair<const char*, GUINAME*> guis[] = {
        {"UserDevGUI", &UserDevGUI}, {"UserMonGUI", &UserMonGUI}, {"ManDevGUI", &ManDevGUI},
        {"ManMonGUI", &ManMonGUI},   {"DebDevGUI", &DebDevGUI},   {"DebMonGUI", &DebMonGUI},
    };
    if (storing) {
        WriteText(element, "ProductName", ProductName);
        WriteText(element, "DSPModuleName", DSPModuleName);
        WriteInt(element, "Type", Type);
        for (const auto& [name, gui] : guis) {
            pugi::xml_node n = element.append_child(name);
            gui->Xmlize(n, true);
        }
        WriteText(element, "DeviceIconName", DeviceIconName);
        WriteBool(element, "Enable", Enable);
        WriteBool(element, "SuperUser", SuperUser);
        pugi::xml_node ext = element.append_child("ExtendedDatas");
        ExtendedDatas.StoreXml(ext);
        return;
    }
    ReadText(element, "ProductName", ProductName);
    ReadText(element, "DSPModuleName", DSPModuleName);
    if (const pugi::xml_node n = element.child("Type"); IsPresent(n))
        ReadInt(n, Type);
    for (const auto& [name, gui] : guis)
        if (pugi::xml_node n = element.child(name))
            gui->Xmlize(n, false);
    ReadText(element, "DeviceIconName", DeviceIconName);
    ReadBool(element, "Enable", Enable);
    ReadBool(element, "SuperUser", SuperUser);
    if (const pugi::xml_node ext = element.child("ExtendedDatas"); IsPresent(ext))
        ExtendedDatas.LoadXml(ext);
}

PRODUCTNAMES& PRODUCTNAMES::operator=(const PRODUCTNAMES& other)
{
    if (this != &other) {
        entries_.clear();
        for (const auto& e : other.entries_)
            entries_.push_back(e);
    }
    return *this;
}

int PRODUCTNAMES::Find(std::string_view name) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].ProductName == name)
            return static_cast<int>(i);
    return -1;
}

void PRODUCTNAMES::Xmlize(pugi::xml_node& root, bool storing)
{
    if (storing) {
        for (auto& e : entries_) {
            e.ExtendedDatas.TypeName = e.ProductName;
            pugi::xml_node n = root.append_child("Product");
            e.Xmlize(n, true);
        }
        return;
    }
    entries_.clear();
    for (pugi::xml_node n = root.child("Product"); n; n = n.next_sibling("Product")) {
        PRODUCTNAME e;
        e.Xmlize(n, false);
        e.DeviceIconName = ProductFileNamePart(e.DeviceIconName);
        entries_.push_back(std::move(e));
    }
}

bool PRODUCTNAMES::LoadXmlText(std::string_view text)
{
    if (text.empty())
        return false;
    const std::string accepted = CustomDeviceData::AcceptXmlText(text);
    pugi::xml_document doc;
    // No document type or entity processing: the file comes from outside.
    if (!doc.load_buffer(accepted.data(), accepted.size(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    pugi::xml_node root = doc.document_element();
    if (!root)
        return false;
    Xmlize(root, false);
    return true;
}

std::string PRODUCTNAMES::ToXmlText()
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("ProductList");
    Xmlize(root, true);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

int PRODUCTNAMES::ImportIcons(const fs::path& programDir, const ImageLoader& load, int logLevel)
{
    const fs::path products = programDir / ProductsFolder;
    const fs::path graphics = programDir / GraphicsFolder;
    for (auto& e : entries_) {
        // A product name that is no plain folder name gets no product folder.
        const fs::path productDir = SafePathInside(products, e.ProductName);
        const auto inProduct = [&](std::string_view name) {
            return productDir.empty() ? fs::path() : SafePathInside(productDir, name);
        };
        e.IconPath.clear();
        e.Icon = FirstImage({inProduct(e.DeviceIconName), graphics / "deficon.png"}, load, &e.IconPath);
        e.ExtendedDatas.Icon = e.Icon;

        // The graphics fallback names ImageName as it stands; it is still held
        // inside the graphics folder (only its file-name part is taken there).
        auto picture = FirstImage({inProduct(e.ExtendedDatas.ImageName),
                                   SafePathInside(graphics, e.ExtendedDatas.ImageName), graphics / "defdevice.png"},
                                  load, nullptr);
        if (picture)
            e.ExtendedDatas.Picture = std::move(picture);
        else if (logLevel >= LOG_WARNING)
            LogAt(LOG_WARNING, "ImportIcons: ERROR importing Image for " + e.ProductName);
    }
    return 0;
}

bool PRODUCTNAMES::FindProduct(const std::string& productName, ProductEntry& out) const
{
    const int i = Find(productName);
    if (i < 0)
        return false;
    out.Type = entries_[static_cast<std::size_t>(i)].Type;
    out.iconPath = entries_[static_cast<std::size_t>(i)].IconPath;
    return true;
}

std::string ProductFileNamePart(std::string_view text)
{
    const std::size_t cut = text.find_last_of("/\\:");
    return std::string(cut == std::string_view::npos ? text : text.substr(cut + 1));
}

fs::path SafePathInside(const fs::path& folder, std::string_view text)
{
    const std::string name = ProductFileNamePart(text);
    if (name.empty() || name == "." || name == ".." || HasControl(name))
        return {};
    fs::path p = (folder / name).lexically_normal();
    // The name has no separator left, so p lies in folder; checked all the same.
    if (p.parent_path() != folder.lexically_normal())
        return {};
    return p;
}

ProductLoadResult LoadProductTableFrom(const fs::path& dir, bool manufacturerMode, const std::string& key,
                                       PRODUCTNAMES& table)
{
    std::string text;
    if (manufacturerMode) {
        if (!LoadFileBounded(dir / ProductFilePlain, text, MaxProductFileBytes))
            text.clear();
    }
    if (text.empty()) {
        std::string ciphered;
        if (!LoadFileBounded(dir / ProductFileCiphered, ciphered, MaxProductFileBytes) || ciphered.empty())
            return manufacturerMode ? ProductLoadResult::NotFoundMsg : ProductLoadResult::NoFile;
        if (CryptClass2::CryptData(text, ciphered, key) != 0)
            return ProductLoadResult::NotParsed;
    }
    return table.LoadXmlText(text) ? ProductLoadResult::Loaded : ProductLoadResult::NotParsed;
}

bool WriteProductTableTo(const fs::path& path, PRODUCTNAMES& table, const std::string& key, std::string* error)
{
    std::string ciphered;
    if (CryptClass2::CryptData(ciphered, table.ToXmlText(), key) != 0) {
        if (error)
            *error = "cannot encipher " + path.string() + ": the key is refused";
        return false;
    }
    return SaveFileAtomic(path, ciphered, error);
}

std::vector<const GUINAME*> TemplateReferences(const PRODUCTNAME& e, int kind, bool debugMode, bool manufacturerMode)
{
    const bool mon = kind == 1;
    const GUINAME* deb = mon ? &e.DebMonGUI : &e.DebDevGUI;
    const GUINAME* man = mon ? &e.ManMonGUI : &e.ManDevGUI;
    const GUINAME* user = mon ? &e.UserMonGUI : &e.UserDevGUI;
    if (debugMode)
        return {deb, man, user};
    if (manufacturerMode)
        return {man, user};
    return {user};
}
