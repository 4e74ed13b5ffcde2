// The system file: the whole system (devices, groups without members and the
// device view) as one text, written through the file cipher and read back as
// virtual devices. A load is checked whole before the running system is
// cleared, so a broken file never costs the user the system they had.

#include "devices/HandlerFactory.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/Log.h"
#include "foundation/SecretSettings.h"
#include "model/ObjectXml.h"
#include "system/DeviceSystem.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Whether text starts (after blanks and a byte-order mark) like an XML document.
bool LooksLikeXml(const std::string& text)
{
    std::size_t i = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    return text.compare(i, 5, "<?xml") == 0 || text.compare(i, 5, "<root") == 0;
}

// A text from the file, fit for a message: bounded, no control characters.
std::string LoadErrorText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (out.size() >= 80) {
            out += "...";
            break;
        }
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    return out;
}

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";
constexpr const char* kDoctype = "<!DOCTYPE root>\r\n";

bool IsTag(const pugi::xml_node& n, const char* name)
{
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// A decimal attribute; false when it is missing, empty or not a whole number.
bool ReadDecimal(const pugi::xml_node& n, const char* name, int& out)
{
    const char* text = n.attribute(name).value();
    const char* end = text + std::strlen(text);
    if (text == end)
        return false;
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end;
}

// The first element child of the fragment, and the element after it.
pugi::xml_node FirstElement(const pugi::xml_node& parent)
{
    for (pugi::xml_node n : parent.children())
        if (n.type() == pugi::node_element)
            return n;
    return {};
}

pugi::xml_node NextElement(pugi::xml_node n)
{
    for (n = n.next_sibling(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return n;
    return {};
}

// Every "objectlist" inside the "head" of a device or group element, read
// one after the other into one scratch copy of the template, as the handler
// reads them into its own list: -1 at the first that fails. One copy per
// element, however many lists it holds.
int CheckObjectLists(const pugi::xml_node& element, const ObjectList& templ)
{
    std::unique_ptr<ObjectList> scratch;
    for (pugi::xml_node head : element.children("head"))
        for (pugi::xml_node list : head.children("objectlist")) {
            if (!scratch)
                scratch = std::make_unique<ObjectList>(templ);
            if (ParseDeviceXML(*scratch, list, 0xFFFFFFFFu, false) != 0)
                return -1;
        }
    return 0;
}

// Where the device of the element was reached and its serial number, when
// the element says: a connection text of the forms "ETHER:a.b.c.d" and
// "COM:a_b", and a decimal serial. Anything else is left as it was.
void ReadConnInfo(const pugi::xml_node& device, DeviceInfo& info)
{
    const pugi::xml_node conn = device.child("conninfo");
    if (!conn)
        return;
    const std::string text = conn.attribute("text").value();
    int serial = 0;
    if (ReadDecimal(conn, "serial", serial) && serial >= 0)
        info.Serial = serial;
    std::vector<int> n;
    auto numbers = [&n](std::string_view rest, char sep, std::size_t count) {
        n.clear();
        while (true) {
            int v = 0;
            auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
            if (ec != std::errc())
                return false;
            n.push_back(v);
            rest.remove_prefix(static_cast<std::size_t>(p - rest.data()));
            if (rest.empty())
                return n.size() == count;
            if (rest.front() != sep || n.size() == count)
                return false;
            rest.remove_prefix(1);
        }
    };
    if (text.rfind("ETHER:", 0) == 0 && numbers(std::string_view(text).substr(6), '.', 4))
        info.Con.SetEthernet(n);
    else if (text.rfind("COM:", 0) == 0 && numbers(std::string_view(text).substr(4), '_', 2) && n[0] >= 0 && n[1] >= 0)
        info.Con.Com(n[0], n[1]);
}

// The elements named `item` inside every element named `list` of root, as
// the loader walks them.
template <class F> void ForEachIn(const pugi::xml_node& root, const char* list, const char* item, F f)
{
    for (pugi::xml_node l : root.children(list))
        for (pugi::xml_node n : l.children(item))
            f(n);
}

// The element children of the node: what a view reader makes an object of.
int CountElements(const pugi::xml_node& node)
{
    int n = 0;
    for (pugi::xml_node c : node.children())
        n += c.type() == pugi::node_element ? 1 : 0;
    return n;
}

// The system text parsed as a fragment (two top-level elements), without
// document type or entity processing beyond the predefined references.
bool ParseFragment(pugi::xml_document& doc, const std::string& text, std::string& error)
{
    const unsigned options = (pugi::parse_default | pugi::parse_fragment) & ~pugi::parse_doctype;
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!r) {
        error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        return false;
    }
    return true;
}

} // namespace

// --- writing ------------------------------------------------------------------------------------

std::string DeviceSystem::DevicesToXML()
{
    // Not only the devices placed in the device view: a file that left out
    // the others lost every device found on the network and never placed,
    // and with them the groups they carry. Such a device comes back without
    // view data.
    std::string out;
    for (int i = 0; i < devices_.GetCount(); ++i)
        if (IsStoredWithSystem(devices_[i]))
            out += devices_[i].ExportSystem();
    return out;
}

std::string DeviceSystem::SystemToXML(bool withGroups)
{
    std::string groups;
    if (withGroups)
        for (int i = 0; i < groups_.GetCount(); ++i) {
            // A group with members comes back from the group tables stored
            // in its member devices: writing it too would make it twice.
            std::vector<int> members;
            if (groups_[i].GetMembers(members) > 0 || !members.empty())
                continue;
            groups += groups_[i].ExportXML();
        }
    return "<root>\r\n<devices>" + DevicesToXML() + "</devices>\n<groups>" + groups + "</groups>\r\n</root>";
}

std::string DeviceSystem::SaveSystemXML(bool withGroups)
{
    const std::string editor = viewItems_ ? viewItems_->ToXml() : std::string("<GUI-Objects></GUI-Objects>");
    return std::string(kDeclaration) + kDoctype + SystemToXML(withGroups) + "\n" + editor;
}

// --- reading ------------------------------------------------------------------------------------

int DeviceSystem::ParseXML0(const pugi::xml_node& root)
{
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element)
            continue;
        const std::string tag = n.name();
        if (tag == "devices") {
            for (pugi::xml_node d : n.children()) {
                if (d.type() != pugi::node_element)
                    continue;
                if (!IsTag(d, "device")) {
                    LogAt(LOG_NOTE, "Orvilla3::ParseXML0: skipping unknown tag '" + std::string(d.name()) + "'");
                    continue;
                }
                DeviceInfo info;
                info.Serial = -1;
                info.DevId = -1;
                info.DevName = d.attribute("DeviceTypeName").value();
                info.UserName = d.attribute("DeviceName").value();
                int type = 0;
                info.Type = ReadDecimal(d, "type", type) ? type : 0;
                ReadConnInfo(d, info);
                if (info.Type != 0 && GUI_AddDevice(info, true) == 0) {
                    if (CDeviceHandler* h = FindDevice(info.DevId)) {
                        if (h->ParseSystemXML(d) < 0)
                            return -1;
                        // The speakers came with the system: nothing of them has
                        // changed since they were loaded (what the loaded values
                        // made the handler recompute is no change of the user's).
                        for (std::size_t c = 0; c < h->GetSpeakerChangeCounts().size(); ++c)
                            h->ResetSpeakerChangeCount(static_cast<int>(c));
                    }
                } else {
                    LogAt(LOG_NOTE, "Orvilla3::ParseXML0: BUG: recently added device is gone");
                }
            }
        } else if (tag == "groups") {
            for (pugi::xml_node g : n.children()) {
                if (g.type() != pugi::node_element)
                    continue;
                if (!IsTag(g, "group")) {
                    LogAt(LOG_NOTE, "Orvilla3::ParseXML0: skipping unknown tag '" + std::string(g.name()) + "'");
                    continue;
                }
                GroupInfo d;
                int type = 0;
                d.Type = ReadDecimal(g, "type", type) ? type : 0;
                d.groupid = -1;
                d.ActGroupid = 0;
                d.TypeName = g.attribute("GroupTypeName").value();
                d.UserName = g.attribute("name").value();
                d.GroupUid.SetWord(0, -1);
                if (GUI_AddGroup(d) == 0 && FindGroupHandler(d.groupid)) {
                    if (FindGroupHandler(d.groupid)->ParseXML(g) < 0)
                        return -1;
                } else {
                    LogAt(LOG_NOTE, "Orvilla3::ParseXML0: BUG: recently added group is gone");
                }
            }
        } else if (tag != "system") {
            LogAt(LOG_NOTE, "Orvilla3::ParseXML0:  skipping unknown tag '" + tag + "'");
        }
    }
    return 0;
}

int DeviceSystem::ParseXML(const pugi::xml_node& document)
{
    const pugi::xml_node root = FirstElement(document);
    if (!IsTag(root, "root")) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! first tag is not root");
        return -1;
    }
    if (ParseXML0(root) < 0) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Could not parse");
        return -1;
    }
    const pugi::xml_node gui = NextElement(root);
    if (!IsTag(gui, "GUI-Objects")) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! missing GUI-Objects");
        return -1;
    }
    if (viewItems_ && viewItems_->ParseXML(gui) < 0) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! GUI-Objects");
        return -1;
    }
    return 0;
}

int DeviceSystem::CheckSystemDocument(const pugi::xml_node& document)
{
    const pugi::xml_node root = FirstElement(document);
    if (!IsTag(root, "root")) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! first tag is not root");
        loadError_ = "it is no system file (its first element is not \"root\")";
        return -1;
    }
    const pugi::xml_node gui = NextElement(root);
    if (!IsTag(gui, "GUI-Objects")) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! missing GUI-Objects");
        loadError_ = "the device view (\"GUI-Objects\") is missing";
        return -1;
    }
    if (const int objects = CountElements(gui); objects > DeviceViewItems::MAX_VIEW_OBJECTS) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! " + std::to_string(objects) +
                               " view objects, more than the view holds (" +
                               std::to_string(DeviceViewItems::MAX_VIEW_OBJECTS) + ")");
        loadError_ = std::to_string(objects) + " device view objects, more than the view holds (" +
                     std::to_string(DeviceViewItems::MAX_VIEW_OBJECTS) + ")";
        return -1;
    }
    // Counted before anything is copied or made: every device would carry
    // its own object list. The real devices stay through the load.
    int devices = 0, groups = 0, staying = 0;
    ForEachIn(root, "devices", "device", [&](const pugi::xml_node&) { ++devices; });
    ForEachIn(root, "groups", "group", [&](const pugi::xml_node&) { ++groups; });
    for (int i = 0; i < devices_.GetCount(); ++i)
        staying += devices_[i].IsRealDevice() ? 1 : 0;
    if (devices > MAX_DEVICES - staying) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! " + std::to_string(devices) +
                               " devices, more than the system holds (" + std::to_string(MAX_DEVICES) +
                               (staying ? ", " + std::to_string(staying) + " of them real devices that stay" : "") +
                               ")");
        loadError_ =
            std::to_string(devices) + " devices, more than the system holds (" + std::to_string(MAX_DEVICES) + ")";
        return -1;
    }
    if (groups > MAX_GROUPS) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! " + std::to_string(groups) +
                               " groups, more than the system holds (" + std::to_string(MAX_GROUPS) + ")");
        loadError_ =
            std::to_string(groups) + " groups, more than the system holds (" + std::to_string(MAX_GROUPS) + ")";
        return -1;
    }
    // One copy of each template serves every element of its type: each
    // element's check starts from a fresh copy of it.
    std::map<int, std::unique_ptr<ObjectList>> deviceTemplates, groupTemplates;
    int failed = 0;
    ForEachIn(root, "devices", "device", [&](const pugi::xml_node& d) {
        int type = 0;
        if (failed || !ReadDecimal(d, "type", type) || !HandlerFactory::Find(type))
            return; // left out on loading, as a device of no usable type
        auto [it, added] = deviceTemplates.try_emplace(type);
        if (added) {
            auto lock = dispatcher_.Lock();
            if (const ObjectList* t = dispatcher_.templates.Find(static_cast<std::uint32_t>(type)))
                it->second = std::make_unique<ObjectList>(*t);
        }
        if (it->second && CheckObjectLists(d, *it->second) != 0) {
            LogAt(LOG_WARNING, "Orvilla3::ParseXML: Could not parse device '" +
                                   std::string(d.attribute("DeviceName").value()) + "'");
            loadError_ =
                "the values of device \"" + LoadErrorText(d.attribute("DeviceName").value()) + "\" do not fit its type";
            failed = 1;
        }
    });
    ForEachIn(root, "groups", "group", [&](const pugi::xml_node& g) {
        int type = 0;
        if (failed || !ReadDecimal(g, "type", type))
            return;
        auto [it, added] = groupTemplates.try_emplace(type);
        if (added) {
            std::lock_guard<std::mutex> lock(groupTemplateLock_);
            auto t = groupTemplates_.find(type);
            if (t != groupTemplates_.end() && t->second)
                it->second = std::make_unique<ObjectList>(*t->second);
        }
        if (it->second && CheckObjectLists(g, *it->second) != 0) {
            LogAt(LOG_WARNING,
                  "Orvilla3::ParseXML: Could not parse group '" + std::string(g.attribute("name").value()) + "'");
            loadError_ =
                "the values of group \"" + LoadErrorText(g.attribute("name").value()) + "\" do not fit its type";
            failed = 1;
        }
    });
    return failed ? -1 : 0;
}

void DeviceSystem::ClearSystemForLoad(bool clearGroupParams)
{
    for (int id : GetDeviceIds())
        TakeOutOfSystem(id, 1, clearGroupParams);
    std::vector<int> groups;
    for (int i = 0; i < groups_.GetCount(); ++i)
        groups.push_back(groups_[i].GetGroupId());
    for (int id : groups)
        GUI_RemoveGroup(id, false, false, !planOnlyClear_);
    // What a removal could not take (a refused removal) goes with the rest.
    DeleteAllGroups();
}

int DeviceSystem::LoadSystemText(const std::string& text, bool clearGroupParams)
{
    CheckMainThread("Orvilla3::ParseXML");
    loadError_.clear();
    if (text.size() > MAX_SYSTEM_FILE_BYTES) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! too large");
        loadError_ = "it is larger than a system file may be (" + std::to_string(MAX_SYSTEM_FILE_BYTES) + " bytes)";
        return -1;
    }
    pugi::xml_document doc;
    std::string error;
    if (!ParseFragment(doc, text, error)) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file!" + error);
        loadError_ = "it is not readable XML:" + LoadErrorText(error);
        return -1;
    }
    if (CheckSystemDocument(doc) != 0)
        return -1;
    ClearSystemForLoad(clearGroupParams);
    ShowProgress(0, "Loading System ... ");
    const int r = ParseXML(doc);
    CloseProgress();
    RestoreGroups(true);
    if (r != 0 && loadError_.empty())
        loadError_ = "part of its content could not be read; what was read is loaded";
    return r;
}

// --- files --------------------------------------------------------------------------------------

bool DeviceSystem::WriteSystemFile(const std::filesystem::path& path, const std::string& plain, std::string* error)
{
    std::string bytes;
    if (DebugAccess()) {
        bytes = plain;
    } else if (CryptClass2::CryptData(bytes, plain, SecretSettings::Current()->RuntimeFileKey(manufacturerName_)) !=
               0) {
        // The key itself is never logged.
        if (error)
            *error = "The file key is not usable: " + path.string() + " not written";
        return false;
    }
    return SaveFileAtomic(path, bytes, error);
}

bool DeviceSystem::ReadSystemFile(const std::filesystem::path& path, std::string& plain)
{
    loadError_.clear();
    std::string bytes;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        loadError_ = "the file does not exist";
        return false;
    }
    if (!LoadFileBounded(path, bytes, MAX_SYSTEM_FILE_BYTES)) {
        loadError_ = "the file cannot be read or is larger than a system file may be (" +
                     std::to_string(MAX_SYSTEM_FILE_BYTES) + " bytes)";
        return false;
    }
    if (bytes.empty()) {
        loadError_ = "the file is empty";
        return false;
    }
    if (DebugAccess()) {
        plain = std::move(bytes);
        return true;
    }
    if (CryptClass2::CryptData(plain, bytes, SecretSettings::Current()->RuntimeFileKey(manufacturerName_)) != 0) {
        loadError_ = "the file cannot be deciphered with this installation's key";
        return false;
    }
    // A plain file (one written at the debug level) deciphers into noise.
    if (LooksLikeXml(bytes) && !LooksLikeXml(plain)) {
        loadError_ = "it is a plain (unenciphered) system file, which only the debug level reads";
        return false;
    }
    return true;
}

bool DeviceSystem::ExportSystemFile(const std::filesystem::path& path, std::string* error)
{
    // A file that the program would refuse to read back is not written: the
    // user learns it now, while the view can still be mended, not when the
    // show is opened again.
    if (viewItems_)
        if (const std::string why = viewItems_->StoreRefusal(); !why.empty()) {
            LogAt(LOG_WARNING, "Orvilla3::ExportSystem: " + why);
            if (error)
                *error = why + " " + path.string() + " was not written.";
            return false;
        }
    // Every device first stores its parameters and its group table: the
    // tables are what the file's devices rebuild their groups from.
    StoreDeviceParam();
    const std::string text = SaveSystemXML(true);
    if (text.size() > MAX_SYSTEM_FILE_BYTES) {
        if (error)
            *error = "The system takes " + std::to_string(text.size()) + " bytes, more than a system file holds (" +
                     std::to_string(MAX_SYSTEM_FILE_BYTES) + "). " + path.string() + " was not written.";
        return false;
    }
    return WriteSystemFile(path, text, error);
}

int DeviceSystem::ImportSystemFile(const std::filesystem::path& path, bool clearGroupParams)
{
    std::string text;
    if (!ReadSystemFile(path, text)) {
        LogAt(LOG_WARNING, "Orvilla3::ParseXML: Error reading the input file! " + path.string());
        return -1;
    }
    return LoadSystemText(text, clearGroupParams);
}
