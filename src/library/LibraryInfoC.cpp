#include "library/LibraryInfoC.h"

#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/FirmwareConfig.h"
#include "foundation/FolderListing.h"
#include "foundation/Log.h"
#include "library/LibraryEditor.h"
#include "model/LibraryFolder.h"
#include "model/ObjectXml.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kAll = 0xFFFFFFFFu;

std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The file title: the name without folder and extension, '/' and '\' both
// taken as separators (paths recorded on other systems).
std::string FileTitle(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string Format(const char* fmt, int n)
{
    char buf[256];
    // fmt holds integer conversions only, which no locale changes.
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// A library's version text as a number: leading blanks and a sign allowed,
// nothing when it does not begin with a digit.
std::optional<long> VersionOf(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    size_t j = i;
    if (j < text.size() && (text[j] == '+' || text[j] == '-'))
        ++j;
    if (j >= text.size() || !std::isdigit(static_cast<unsigned char>(text[j])))
        return std::nullopt;
    long v = 0;
    for (; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])); ++j)
        v = std::min<long>(v * 10 + (text[j] - '0'), INT_MAX);
    return text[i] == '-' ? -v : v;
}

// The comment of an entry split at ',' with empty parts dropped.
std::vector<std::string> CommentParts(const std::string& comment)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= comment.size()) {
        const size_t comma = comment.find(',', start);
        const size_t end = comma == std::string::npos ? comment.size() : comma;
        if (end > start)
            parts.push_back(comment.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

template <class V> const V* FindIn(const LibraryInfoC::Table<V>& table, const std::string& key)
{
    for (const auto& [k, v] : table)
        if (k == key)
            return &v;
    return nullptr;
}

struct KindTexts {
    const char* plainExt;
    const char* encExt;
    const char* oldLog;
    const char* typeMismatch;
    const char* nameMismatch;
    const char* oldPrompt;
    const char* unreadableLog;
    const char* unreadablePrompt;
};

constexpr KindTexts kPresetTexts{
    ".dlb",
    ".cdlb",
    "Old Preset Library,Device: %s",
    "ScanDefaultLibraries: Error on reading Preset Library: type not match ",
    "ScanDefaultLibraries: Error on reading Preset Library: name not match ",
    "Please import old Preset Library for %d Devices, Check Message Logging for detail!",
    "Unreadable Preset Library, Device: ",
    "The default Preset Library of %d Devices cannot be read, Check Message Logging for detail!",
};
constexpr KindTexts kSpeakerTexts{
    ".slb",
    ".cslb",
    "Old Speaker Library, Device: %s",
    "ScanDefaultLibraries: Error on reading Preset Library: Type ",
    "ScanDefaultLibraries: Error on reading Preset Library: Name ",
    "Please import old Speaker Library for %d Devices, Check Message Logging for detail!",
    "Unreadable Speaker Library, Device: ",
    "The default Speaker Library of %d Devices cannot be read, Check Message Logging for detail!",
};

std::string FormatName(const char* fmt, const std::string& name)
{
    std::string out = fmt;
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

} // namespace

LibraryInfoC::LibraryInfoC(LibraryInfoContext context) : context_(std::move(context)) {}

LibraryInfoC::~LibraryInfoC() = default;

const LibraryInfoC::Tables& LibraryInfoC::Get() const
{
    static const Tables kEmpty;
    const Tables* t = published_.load(std::memory_order_acquire);
    return t ? *t : kEmpty;
}

const DeviceObjectMap* LibraryInfoC::FindPresetLibrary(const std::string& typeName) const
{
    const auto* p = FindIn(Get().PresetLibraries, typeName);
    return p ? p->get() : nullptr;
}

const DeviceObjectMap* LibraryInfoC::FindSpeakerLibrary(const std::string& typeName) const
{
    const auto* p = FindIn(Get().SpeakerLibraries, typeName);
    return p ? p->get() : nullptr;
}

const FirmwareImage* LibraryInfoC::FindFirmware(const std::string& name) const
{
    return FindIn(Get().FirmwareImages, Upper(name));
}

LibraryInfoC::DeviceFirmware LibraryInfoC::FindDeviceFirmware(const DeviceInfo& info) const
{
    DeviceFirmware found;
    if (info.Type >= 100) {
        const std::string d = context_.dspTypeName ? context_.dspTypeName(info.Type) : std::string();
        found.image = d.empty() ? nullptr : FindFirmware(d);
        found.key = Upper(d);
        found.byType = found.image != nullptr;
    }
    if (!found.image && !info.Name.empty()) {
        found.image = FindFirmware(info.Name);
        found.key = Upper(info.Name);
    }
    if (!found.image)
        found.key.clear();
    return found;
}

// --- libraries ----------------------------------------------------------------

int LibraryInfoC::ScanDefaultLibraries(Tables& t) const
{
    return ScanLibraries(t, false);
}

int LibraryInfoC::ScanDefaultSpeakerLibraries(Tables& t) const
{
    return ScanLibraries(t, true);
}

int LibraryInfoC::ScanLibraries(Tables& t, bool speakers) const
{
    const KindTexts& k = speakers ? kSpeakerTexts : kPresetTexts;
    auto& table = speakers ? t.SpeakerLibraries : t.PresetLibraries;
    int& oldCount = speakers ? t.OldSpeakerLibraryCount : t.OldPresetLibraryCount;
    int& unreadable = speakers ? t.UnreadableSpeakerLibraryCount : t.UnreadablePresetLibraryCount;
    oldCount = 0;
    unreadable = 0;
    const bool debug = context_.isDebugMode && context_.isDebugMode();
    const std::string key = context_.fileKey ? context_.fileKey() : std::string();
    const fs::path programFolder = context_.programFolder ? context_.programFolder() : fs::path();
    const auto products = context_.products ? context_.products() : std::vector<std::pair<std::string, int>>{};

    for (const auto& product : products) {
        const std::string& name = product.first;
        const int type = product.second;
        if (type == 99)
            continue;
        // Product names come from a file: one plain name inside the products folder, or nothing.
        const fs::path folder = LibraryFolderName(name) == name ? LibraryFolder(programFolder, name) : fs::path();
        if (folder.empty()) {
            LogAt(LOG_WARNING, "ScanDefaultLibraries: no library folder for the device type name " + name);
            continue;
        }
        const fs::path path = folder / (folder.filename().string() + (debug ? k.plainExt : k.encExt));
        std::string bytes;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec) || !LoadFileBounded(path, bytes, LibraryEditor::kMaxFileBytes) ||
            bytes.empty())
            continue;
        std::string text;
        bool readable = true;
        if (debug) {
            text = std::move(bytes);
        } else if (CryptClass2::CryptData(text, bytes, key) != 0) {
            readable = false;
        }
        auto map = std::make_unique<DeviceObjectMap>();
        bool haveTemplate = false;
        if (readable && context_.withTemplates) {
            context_.withTemplates([&](const DeviceObjectMap& templates) {
                const ObjectList* templ = templates.Find(static_cast<uint32_t>(type));
                if (!templ)
                    return;
                haveTemplate = true;
                // Entries start as copies of the template, whose head carries the
                // type's name; an entry without a name of its own must stay
                // without one, so its descriptor can name it.
                ObjectList unnamed = *templ;
                unnamed.name2.clear();
                ObjectXmlParse parse(path.filename().string());
                if (ParseObjectListFile(*map, text, kAll, &unnamed, true, GetLengthUnit(), &parse) != 0)
                    readable = false;
            });
            if (!haveTemplate)
                continue;
        }
        if (!readable) {
            // A broken file is not an old one: importing it again would not help.
            ++unreadable;
            LogAt(LOG_WARNING, std::string(k.unreadableLog) + name + " (" + path.string() + ")");
            continue;
        }
        if (map->intern_version.empty()) {
            ++oldCount;
            LogAt(LOG_NOTE, FormatName(k.oldLog, name));
            continue;
        }
        bool ok = true;
        for (int i = 0; i < map->GetCount() && ok; ++i) {
            ObjectList& e = (*map)[i];
            if (e.type != type) {
                LogAt(LOG_WARNING, k.typeMismatch + name);
                ok = false;
            } else if (e.name != name) {
                LogAt(LOG_WARNING, k.nameMismatch + name);
                ok = false;
            } else if (e.name2.empty()) {
                const auto parts = CommentParts(e.comment);
                e.name2 = parts.size() >= 2 ? FileTitle(parts[1]) : "notset";
                if (e.name2.empty())
                    e.name2 = "notset";
            }
        }
        if (!ok)
            continue;
        bool replaced = false;
        for (auto& [kname, v] : table)
            if (kname == name) {
                v = std::move(map);
                replaced = true;
            }
        if (!replaced)
            table.emplace_back(name, std::move(map));
    }
    if (context_.information) {
        if (oldCount > 0)
            context_.information(Format(k.oldPrompt, oldCount));
        if (unreadable > 0)
            context_.information(Format(k.unreadablePrompt, unreadable));
    }
    return 0;
}

// --- firmware -----------------------------------------------------------------

bool LibraryInfoC::FetchDir(const std::string& patterns, const fs::path& folder, Table<FileEntry>& files,
                            Table<std::string>& folders)
{
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries))
        return false;
    // By name, the outcome of the duplicate rule and of the file limit is the same on every run.
    for (const FolderEntry& e : entries) {
        if (e.folder) {
            if (!FindIn(folders, Lower(e.name)))
                folders.emplace_back(Lower(e.name), e.name);
        } else if (MatchesFilePatterns(patterns, e.name) && !FindIn(files, Lower(e.name))) {
            FileEntry f;
            f.Name = e.name;
            f.Length = e.size;
            f.Time = e.time;
            files.emplace_back(Lower(e.name), f);
        }
    }
    return true;
}

int LibraryInfoC::ScanFirmware(Tables& t) const
{
    const fs::path programFolder = context_.programFolder ? context_.programFolder() : fs::path();
    t.firmwareScan = ScanFirmware(programFolder / FirmwareFolderName, t.FirmwareImages);
    return t.firmwareScan;
}

int LibraryInfoC::ScanFirmware(const fs::path& folder, Table<FirmwareImage>& images) const
{
    LogAt(LOG_DEBUG, "LibraryInfoC::ScanFirmware:" + folder.string());
    Table<FileEntry> files;
    Table<std::string> folders;
    if (!FetchDir("*.cfg", folder, files, folders)) {
        LogAt(LOG_WARNING, "LibraryInfoC::ScanFirmware: ERROR FetchDir");
        return -1;
    }
    int n = static_cast<int>(files.size());
    LogAt(LOG_DEBUG, "LibraryInfoC::ScanFirmware: files=" + std::to_string(n));
    if (n > kMaxFirmwareFiles) {
        LogAt(LOG_DEBUG, "LibraryInfoC::ScanFirmware: ERROR filecount to big. reducing to 200 files");
        n = kMaxFirmwareFiles;
    }
    FirmwareConfig config(FirmwareConfig::READER_MAIN);
    for (int i = 0; i < n; ++i) {
        const fs::path p = folder / files[static_cast<size_t>(i)].second.Name;
        LogAt(LOG_DEBUG, "LibraryInfoC::ScanFirmware: File[" + std::to_string(i) + "]=" + p.string());
        if (config.Load(p) != 0) {
            LogAt(LOG_WARNING, "LibraryInfoC::ScanFirmware: Error loading file=" + p.string());
            continue;
        }
        // Only the last name component counts: a configuration cannot point elsewhere.
        const std::string plain = FirmwareConfig::PlainFileName(config.Filename);
        const std::string key = Upper(FileTitle(plain));
        if (key.empty()) {
            LogAt(LOG_WARNING, "LibraryInfoC::ScanFirmware: Error no image named in file=" + p.string());
            continue;
        }
        FirmwareImage image{files[static_cast<size_t>(i)].second.Name, config.Filename, config.FwVersion,
                            config.FwRevision};
        auto found = std::find_if(images.begin(), images.end(), [&](const auto& e) { return e.first == key; });
        if (found == images.end()) {
            images.emplace_back(key, std::move(image));
            continue;
        }
        LogAlways("LibraryInfoC::ScanFirmware: WARN: more than one firmware for a device: " + key);
        if (found->second.FwVersion == image.FwVersion && found->second.FwRevision < image.FwRevision) {
            images.erase(found);
            images.emplace_back(key, std::move(image));
        }
    }
    return 0;
}

// --- refresh and overview -------------------------------------------------------

int LibraryInfoC::Refresh()
{
    // The tables are published once; a reader's pointer must never dangle.
    if (refreshing_.exchange(true))
        return -1;
    auto t = std::make_unique<Tables>();
    ScanDefaultLibraries(*t);
    ScanDefaultSpeakerLibraries(*t);
    ScanFirmware(*t);
    const auto products = context_.products ? context_.products() : std::vector<std::pair<std::string, int>>{};
    int i = 0;
    for (const auto& [name, type] : products) {
        LibraryOverviewRow r;
        r.number = std::to_string(i++);
        r.deviceType = name;
        r.type = std::to_string(type);
        if (const auto* p = FindIn(t->PresetLibraries, name)) {
            r.presetLibrary = (*p)->title;
            r.presetVersion = (*p)->version;
            r.hasPreset = true;
        } else {
            r.presetVersion = "---";
        }
        if (const auto* s = FindIn(t->SpeakerLibraries, name)) {
            r.speakerLibrary = (*s)->title;
            r.speakerVersion = (*s)->version;
            r.hasSpeaker = true;
        } else {
            r.speakerVersion = "---";
        }
        const std::string d = context_.dspTypeName ? context_.dspTypeName(type) : std::string();
        const FirmwareImage* img = d.empty() ? nullptr : FindIn(t->FirmwareImages, Upper(d));
        if (img) {
            r.firmwareVersion = d + " V" + std::to_string(img->FwVersion) + "." + std::to_string(img->FwRevision);
            r.hasFirmware = true;
        } else {
            r.firmwareVersion = "--------";
        }
        t->rows.push_back(std::move(r));
    }
    owned_ = std::move(t);
    published_.store(owned_.get(), std::memory_order_release);
    return 0;
}

// --- version check ------------------------------------------------------------

int LibraryInfoC::CheckVersion(const DeviceInfo& info, int& preset, int& speaker, int& firmware) const
{
    preset = speaker = firmware = 0;
    if (info.DevId <= 0) {
        LogAt(LOG_WARNING, "LibraryInfoC::CheckVersion: ERROR invalid deviceid=" + std::to_string(info.DevId));
        return 0;
    }
    auto libState = [](const DeviceObjectMap* map, const std::string& libName, int libNumber) {
        if (!map)
            return 0;
        const auto v = VersionOf(map->version);
        if (!v || *v != libNumber)
            return 2;
        return map->title == libName ? 1 : 2;
    };
    // Before the start-up scan there is nothing to compare, and the context
    // may still be being set on the start-up job.
    if (!IsRefreshed())
        return 0;
    speaker = libState(FindSpeakerLibrary(info.DevName), info.TypeName, info.TypeNumber);
    preset = libState(FindPresetLibrary(info.DevName), info.LibName, info.LibNumber);

    const DeviceFirmware found = FindDeviceFirmware(info);
    const FirmwareImage* img = found.image;
    if (img && found.byType) {
        const bool mismatch = Lower(found.key) != Lower(info.Name) || info.HwVersion < img->FwVersion;
        firmware = img->FwRevision == info.SwVersion && !mismatch ? 1 : 2;
    } else if (img) {
        firmware = img->FwVersion == info.HwVersion && img->FwRevision == info.SwVersion ? 1 : 2;
    }
    if (img && firmware == 2 && info.SwVersion > img->FwRevision)
        LogAt(LOG_NOTE, "LibraryInfoC::CheckVersion: Higher FW version:" + std::to_string(info.HwVersion) + "." +
                            std::to_string(info.SwVersion) +
                            " on Device.  FW version in Software:" + std::to_string(img->FwVersion) + "." +
                            std::to_string(img->FwRevision) + " deviceid=" + std::to_string(info.DevId));
    return 0;
}

void LibraryInfoC::CheckVersion(const DeviceInfo& info, int states[3])
{
    const LibraryInfoC& self = *this;
    self.CheckVersion(info, states[0], states[1], states[2]);
}
