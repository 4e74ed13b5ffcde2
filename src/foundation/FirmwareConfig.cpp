#include "foundation/FirmwareConfig.h"

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/SecretSettings.h"
#include "foundation/XmlEscape.h"

#include <charconv>
#include <cstring>
#include <pugixml.hpp>

int ComputeChecksum(const std::uint8_t* bytes, int count)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const std::int32_t b = static_cast<std::int8_t>(bytes[i]);
        int s = b % 8;
        if (s < 0)
            s += 32;
        sum += static_cast<std::uint32_t>(b) << s;
    }
    return static_cast<int>(sum);
}

int ComputeChecksum(std::string_view bytes)
{
    return ComputeChecksum(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

FirmwareConfig::FirmwareConfig(Reader reader) : reader_(reader)
{
    const std::string key = SecretSettings::Current()->BlockKey();
    cipher_.InitKey(key.data(), nullptr, 16, 16);
}

namespace {

std::string Value(int v)
{
    return v == FirmwareConfig::Null ? std::string() : std::to_string(v);
}

int ParseValue(const pugi::xml_node& n)
{
    const pugi::xml_attribute a = n.attribute("value");
    if (!a)
        return FirmwareConfig::Null;
    const std::string_view t = a.value();
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return FirmwareConfig::Null;
    return v;
}

} // namespace

std::string FirmwareConfig::WriteXml() const
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<Configuration>\r\n";
    x += "\t<Filename>" + XmlEscaped(Filename, XmlField::Text, XmlFormat::FirmwareConfig) + "</Filename>\r\n";
    const std::pair<const char*, int> fields[] = {
        {"DSPVersion", DSPVersion},   {"Inputs", Inputs},     {"Outputs", Outputs},     {"ModuleType", ModuleType},
        {"DisplayType", DisplayType}, {"Checksum", Checksum}, {"FwVersion", FwVersion}, {"FwRevision", FwRevision},
    };
    for (auto& [name, v] : fields)
        x += std::string("\t<") + name + " value=\"" + Value(v) + "\"/>\r\n";
    x += "</Configuration>\r\n";
    return x;
}

std::string FirmwareConfig::Encipher(std::string_view plain)
{
    if (plain.empty())
        return std::string();
    return cipher_.EncryptBuffer(plain);
}

bool FirmwareConfig::Decipher(std::string_view data, std::string& plain)
{
    // Whole blocks only: a torn file is refused instead of guessed at.
    if (data.empty() || data.size() % 16 != 0)
        return false;
    plain = cipher_.DecryptBuffer(data);
    return true;
}

bool FirmwareConfig::Store(const std::filesystem::path& path, std::string* error)
{
    return SaveFileAtomic(path, Encipher(WriteXml()), error);
}

int FirmwareConfig::Load(const std::filesystem::path& path)
{
    valid = false;
    std::string data, plain;
    if (!LoadFileBounded(path, data, MaxFileSize) || !Decipher(data, plain)) {
        LogAt(LOG_WARNING, "FirmwareConfig::Load: can't read " + path.string());
        return -1;
    }
    const auto zero = plain.find('\0');
    if (zero != std::string::npos)
        plain.resize(zero);
    ReadXml(plain);
    return valid ? 0 : -1;
}

bool FirmwareConfig::ReadXml(std::string_view document)
{
    valid = false;
    DSPVersion = 0;
    Filename.clear();
    Inputs = Outputs = FwVersion = FwRevision = 0;
    if (reader_ == READER_MAIN)
        KavroType = 0;
    if (reader_ == READER_CFGTOOL) {
        ModuleType = 3;
        DisplayType = 7;
    }
    // A checksum of an earlier file must never stand for this one's.
    Checksum = Null;
    sawChecksum_ = false;

    pugi::xml_document doc;
    // No DOCTYPE processing, no entities beyond the predefined ones.
    const auto r = doc.load_buffer(document.data(), document.size(), pugi::parse_default & ~pugi::parse_doctype,
                                   pugi::encoding_utf8);
    if (!r) {
        LogAt(LOG_WARNING, std::string("FirmwareConfig::ReadXml: ") + r.description());
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "Configuration") != 0)
        return false;
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element)
            continue;
        const std::string_view name = n.name();
        const bool cfg = reader_ == READER_CFGTOOL;
        if (name == "DSPVersion") {
            DSPVersion = ParseValue(n);
            valid = true;
        } else if (name == "Filename") {
            Filename = n.text().get();
        } else if (name == "Inputs") {
            Inputs = ParseValue(n);
        } else if (name == "Outputs") {
            Outputs = ParseValue(n);
        } else if (name == "Checksum") {
            Checksum = ParseValue(n);
            sawChecksum_ = true;
        } else if (name == "FwVersion") {
            FwVersion = ParseValue(n);
        } else if (name == "FwRevision") {
            FwRevision = ParseValue(n);
        } else if (cfg && name == "ModuleType") {
            ModuleType = ParseValue(n);
        } else if (cfg && name == "DisplayType") {
            DisplayType = ParseValue(n);
        } else if (reader_ == READER_MAIN && name == "KavroType") {
            KavroType = ParseValue(n);
        } else if (cfg) {
            valid = false; // a later DSPVersion makes it valid again
        }
    }
    if (valid && !sawChecksum_) {
        LogAt(LOG_WARNING, "FirmwareConfig::ReadXml: no Checksum");
        valid = false;
    }
    if (valid && PlainFileName(Filename).empty()) {
        LogAt(LOG_WARNING, "FirmwareConfig::ReadXml: Filename is not a file name");
        valid = false;
    }
    return valid;
}

std::string FirmwareConfig::PlainFileName(std::string_view text)
{
    const auto cut = text.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? text : text.substr(cut + 1);
    if (name.empty() || name == "." || name == "..")
        return std::string();
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return std::string();
    return std::string(name);
}

std::filesystem::path FirmwareConfig::ImagePath(const std::filesystem::path& folder) const
{
    const std::string name = PlainFileName(Filename);
    if (name.empty())
        return {};
    return folder / name;
}
