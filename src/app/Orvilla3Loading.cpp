// The start-up loading of the installed files: virtual objects, object list,
// group objects, GUI descriptions and style, the device-type table; and the
// conversion of old GUI lists into one file per screen.

#include "app/Orvilla3.h"

#include "app/VersionDlgC.h"
#include "app/core/InstalledFiles.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/AtomicFile.h"
#include "foundation/FolderListing.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "model/LengthUnit.h"
#include "model/ObjectXml.h"
#include "model/SettingsSource.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The installation setting LengthUnit of the settings file, served as the
// unit setting that the length-unit loader asks for.
class InstallationUnitSetting : public SettingsSource {
public:
    explicit InstallationUnitSetting(const fs::path& file)
    {
        std::ifstream in(file);
        std::string line;
        int lines = 0;
        while (std::getline(in, line) && ++lines < 10000) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            std::string key = line.substr(0, eq);
            key.erase(0, key.find_first_not_of(" \t"));
            key.erase(key.find_last_not_of(" \t") + 1);
            if (key == "LengthUnit")
                value = line.substr(eq + 1);
        }
    }
    std::optional<std::string> ReadText(const std::string& section, const std::string& key) const override
    {
        if (section == "Units" && key == "Length" && value && !value->empty())
            return value;
        return std::nullopt;
    }

private:
    std::optional<std::string> value;
};

std::string FileTimeText(fs::file_time_type t)
{
    const auto sys = std::chrono::file_clock::to_sys(t);
    const std::time_t tt = std::chrono::system_clock::to_time_t(sys);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
    return buf;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Gives the mouse back and closes the version window on every way out of the job.
struct LoadingEnd {
    Orvilla3& w;
    ~LoadingEnd()
    {
        RunOnGuiAndWait(
            [this] {
                if (VersionDlgC* d = w.GetVersionDlg())
                    d->StartStop(false);
                w.setAttribute(Qt::WA_TransparentForMouseEvents, false);
            },
            &w.guiSteps);
        if (LogLevel.load() >= LOG_DEBUG)
            LogAt(LOG_DEBUG, "Orvilla3::LoadingXMLFiles: DONE");
    }
};

// The lists from index `first` on were just read into the templates: a type
// that had a template before this loading (lists below `before`: the
// installation loaded again) gets the new content in the old one's place,
// rather than a second template that lookups never reach and that stays for
// the rest of the run. The caller holds the dispatcher's lock.
void MergeReloadedTemplates(DeviceObjectMap& templates, int before, int first)
{
    for (int i = templates.GetCount() - 1; i >= first; --i) {
        const int earlier = templates.FindIndex(templates.GetKey(i));
        if (earlier < 0 || earlier >= before)
            continue;
        std::unique_ptr<ObjectList> fresh = templates.Detach(i);
        templates[earlier] = std::move(*fresh);
    }
}

} // namespace

std::string Orvilla3::GuiFileRecord::ToString() const
{
    return "FI: " + name + "  " + std::to_string(size) + " bytes " + FileTimeText(time) + "\n";
}

void Orvilla3::ShowNotice(const std::string& text)
{
    // Message boxes belong to the GUI thread; the job waits for the user.
    RunOnGuiAndWait([this, &text] { prompts.Information(text); }, &guiSteps);
}

void Orvilla3::LoadingXMLFiles()
{
    if (LogLevel.load() >= LOG_DEBUG)
        LogAt(LOG_DEBUG, "Orvilla3::LoadingXMLFiles: START");
    RunOnGuiAndWait([this] { setAttribute(Qt::WA_TransparentForMouseEvents, true); }, &guiSteps);
    LoadLengthUnit(InstallationUnitSetting(programFolder / "veltano.ini"));
    LoadingEnd end{*this};
    RunOnGuiAndWait([this] { versionDlg->StartStop(true); }, &guiSteps);

    {
        auto g = System().GetDispatcher().Lock();
        templatesBeforeLoading = System().GetDispatcher().templates.GetCount();
    }
    int step = 0;
    const int total = 10;
    ImportVirtualObjects(step, total);
    ImportObjectList(step, total);
    ImportGroupObjects(step, total);
    ImportGUIs(step, total);
    LoadProductNames();
    // The library editor's type lists, built here off the GUI thread from the
    // product table just read.
    versionDlg->SetProgressText("Init Library", step, total);
    InitLibrary();
    versionDlg->SetProgressText("Reading Libraries", step + 1, total);
    // The default libraries and firmware images, read once for the whole run.
    InitLibraryInfo();
    libraryInfo.Refresh();
}

namespace {

// Loads the candidates of a step in order: the text of the first that loads
// (deciphered when it is enciphered) and its name; false when none loads.
bool LoadInstalled(Orvilla3& w, InstalledStep step, bool debug, std::string& text, std::string& name)
{
    for (const InstalledFileChoice& c : ChooseInstalledFiles(step, debug)) {
        std::string content;
        const std::string path = (w.GetProgramFolder() / c.name).string();
        if (!CheckFileExists(path, content, c.notice, [&w](const std::string& t) { w.ShowNotice(t); }))
            continue;
        name = c.name;
        if (!c.enciphered) {
            text = std::move(content);
            return true;
        }
        if (Orvilla3::CryptData(text, content, g_FileKey) != 0) {
            LogAt(LOG_WARNING, "Could not decipher " + c.name);
            text.clear();
        }
        return true;
    }
    return false;
}

} // namespace

int Orvilla3::ImportVirtualObjects(int& step, int total)
{
    versionDlg->SetProgressText("LoadingVirtual Objects", step++, total);
    LogAt(LOG_INFO, "Importing Virtual Objects");
    std::string text, name;
    if (!LoadInstalled(*this, InstalledStep::VirtualObjects, IsDebugMode(), text, name))
        return -1;
    CDispatchBase& d = System().GetDispatcher();
    // Loading again reads into the list of device 0 made the first time: a
    // second list under the id would never be found (lookups take the first)
    // and would stay for the rest of the run. Read in place, the objects keep
    // their addresses for whoever points at them, and a read that fails
    // leaves the list as it was.
    ObjectList* list = d.GetObjectList(0);
    if (!list)
        list = d.AddDevice(0);
    int r = -1;
    if (list) {
        auto g = d.Lock();
        r = ParseObjectList(*list, text, 0xffffffffu, true);
    }
    if (r < 0) {
        ShowNotice("Could not parse " +
                   std::string(name == "virtobj.xml$" && IsDebugMode() ? name : "virtual objects"));
        return -1;
    }
    std::vector<uint32_t> keys;
    {
        auto g = d.Lock();
        for (int i = 0; i < list->GetCount(); ++i) {
            (*list)[i].flags |= OF_VIRTUAL;
            keys.push_back(list->GetKey(i));
        }
    }
    VirtualObjectList = list;
    for (uint32_t key : keys)
        d.PublishObject(0, &key, 4, 0, valueSignals.get());
    return 0;
}

int Orvilla3::ImportObjectList(int& step, int total)
{
    ObjectList* virt = VirtualObjectList.load();
    if (!virt) {
        LogAlways("Orvilla3::ImportObjectList: ERROR no VirtualObjectList available");
        return -1;
    }
    versionDlg->SetProgressText("Loading Objects", step++, total);
    LogAt(LOG_INFO, "Importing Objects");
    CDispatchBase& d = System().GetDispatcher();
    std::string text, name;
    int r = -1;
    if (LoadInstalled(*this, InstalledStep::ObjectList, IsDebugMode(), text, name)) {
        {
            auto g = d.Lock();
            const int first = d.templates.GetCount();
            r = ParseObjectListFile(d.templates, text, 0xffffffffu, nullptr, true);
            MergeReloadedTemplates(d.templates, templatesBeforeLoading, first);
        }
        if (r < 0)
            ShowNotice("Could not parse " + name);
    }
    // Every list starts with nothing set and holds the shared virtual objects,
    // also after a failure.
    auto g = d.Lock();
    std::lock_guard<std::mutex> m(dspModuleLock);
    dspModules.clear();
    for (int i = 0; i < d.templates.GetCount(); ++i) {
        ObjectList& list = d.templates[i];
        list.SetDirty(0xffffffffu, false);
        list.CopyValuesFrom(*virt);
        dspModules.emplace_back(list.GetType(), DspModule{list.name, list.GetType()});
    }
    return r < 0 ? -1 : 0;
}

int Orvilla3::ImportGroupObjects(int& step, int total)
{
    versionDlg->SetProgressText("Loading Group Objects", step++, total);
    LogAt(LOG_INFO, "Importing Group-Objects");
    std::string text, name;
    if (!LoadInstalled(*this, InstalledStep::GroupObjects, IsDebugMode(), text, name))
        return -1;
    CDispatchBase& d = System().GetDispatcher();
    int r;
    {
        auto g = d.Lock();
        const int first = d.templates.GetCount();
        r = ParseObjectListFile(d.templates, text, 0xffffffffu, nullptr, true);
        MergeReloadedTemplates(d.templates, templatesBeforeLoading, first);
    }
    if (r < 0) {
        ShowNotice("Could not parse " + name);
        return -1;
    }
    return 0;
}

bool Orvilla3::FindGuiFiles(const std::string& folder, const std::string& patterns, GuiFileMap& files,
                            GuiFileMap& folders)
{
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries))
        return false;
    for (const FolderEntry& e : entries) {
        GuiFileRecord rec;
        rec.name = e.name;
        rec.time = e.time;
        if (e.folder) {
            folders.emplace_back(Lower(rec.name), rec);
            continue;
        }
        if (!MatchesFilePatterns(patterns, rec.name))
            continue;
        rec.size = e.size;
        files.emplace_back(Lower(rec.name), rec);
    }
    return true;
}

int Orvilla3::ImportGUIs(int& step, int total)
{
    versionDlg->SetProgressText("Analyzing GUI Directory", step++, total);
    LogAt(LOG_INFO, "Importing GUIs");
    const std::string folder = (programFolder / "#GUI").string() + "/";
    GuiFileMap files, folders;
    if (!FindGuiFiles(folder, "*.xml *.xml$", files, folders))
        return -1;
    std::string listing = "{";
    for (std::size_t i = 0; i < files.size(); ++i)
        listing += (i ? ", " : "") + files[i].first + ": " + files[i].second.ToString();
    LogAt(LOG_INFO, listing + "}");

    const bool debug = IsDebugMode();
    const bool manufacturer = IsManufacturerMode();
    RunOnGuiAndWait(
        [this] {
            // Loading again replaces the screens read before: kept, they would
            // hold their memory and still be the ones found first. The device
            // screens are copies of them and stay.
            guiTemplates.screens.clear();
            guiTemplates.dispatcher = &System().GetDispatcher();
            guiTemplates.SetGuiTypes({"GROUPGUI", "DEVGUI", "MONGUI"});
        },
        &guiSteps);
    auto notice = [this](const std::string& t) { ShowNotice(t); };
    for (const auto& [key, rec] : files) {
        // The style file lives in the same folder but is no screen: it is
        // read as the style below, not reported as a description that fails.
        if (Lower(GuiFileTitle(rec.name)) == "style")
            continue;
        const std::string path = folder + rec.name;
        std::string content;
        if (!CheckFileExists(path, content, true, notice))
            continue;
        const int flags = GuiFileReadFlags(rec.name, manufacturer || debug);
        if (flags == 0)
            continue;
        std::string text;
        if (flags & GUI_PARSE_CIPHERED) {
            if (CryptData(text, content, g_GuiFileKey) != 0)
                text.clear();
        } else {
            text = std::move(content);
        }
        if (guiTemplates.ParseXMLOnGuiThread(text, flags, 3, GuiFileTitle(rec.name)) < 0)
            LogAt(LOG_WARNING, "Could not parse file " + path +
                                   (guiTemplates.lastError.empty() ? "" : ": " + guiTemplates.lastError));
    }

    if (manufacturer) {
        // Screen names become file names: one plain name component only.
        std::vector<std::string> names;
        RunOnGuiAndWait(
            [this, &names] {
                for (int i = 0; i < guiTemplates.GetCount(); ++i) {
                    const CFactory* f = guiTemplates.GetScreen(i);
                    if (!f->name.empty() && f->usermode == "user")
                        names.push_back(f->name);
                }
            },
            &guiSteps);
        for (const std::string& n : names) {
            if (!IsSafeScreenFileName(n)) {
                LogAt(LOG_WARNING, "ImportGUIs: screen name not usable as a file name: " + n);
                continue;
            }
            const fs::path ciphered = programFolder / "#GUI" / (n + ".xml$");
            std::error_code ec;
            if (fs::exists(ciphered, ec))
                continue;
            std::string plain, out;
            if (!CheckFileExists((programFolder / "#GUI" / (n + ".xml")).string(), plain, true, notice))
                continue;
            if (CryptData(out, plain, g_GuiFileKey) == 0 && SaveFileAtomic(ciphered, out))
                LogAt(LOG_INFO, "Encrypting " + n);
        }
    }

    versionDlg->SetProgressText("Importing style", step++, total);
    std::string style;
    if (!CheckFileExists(folder + "style.xml", style, true, notice)) {
        std::string ciphered;
        if (!CheckFileExists(folder + "style.xml$", ciphered, true, notice) ||
            CryptData(style, ciphered, g_GuiFileKey) != 0) {
            LogAlways("ERROR on reading style.xml");
            style.clear();
        }
    }
    SetStyleText(style, false);
    return 0;
}

std::string Orvilla3::GetDspTypeName(int typeId) const
{
    std::lock_guard<std::mutex> g(dspModuleLock);
    for (const auto& [id, m] : dspModules)
        if (id == typeId)
            return m.name;
    return {};
}

void Orvilla3::ImportOldGui()
{
    static const char* const kLists[][3] = {
        {"devgui.xml", "DEVGUI", "manufacturer"},
        {"devgui_user.xml", "DEVGUI", "user"},
        {"mongui.xml", "MONGUI", "user"},
        {"groupgui.xml", "GROUPGUI", "user"},
    };
    int lists = 0;
    int screens = 0;
    for (const auto& l : kLists) {
        const int written = ImportOldGuiList(l[0], l[1], l[2]);
        if (written >= 0) {
            ++lists;
            screens += written;
        }
    }
    // The conversion only writes files: without a word the user could not
    // tell a finished conversion from lists that were never there.
    if (lists == 0)
        prompts.Information("No old GUI list (devgui.xml, devgui_user.xml, mongui.xml, groupgui.xml) found in " +
                            programFolder.string());
    else
        prompts.Information(std::to_string(screens) + " screens of " + std::to_string(lists) +
                            " old GUI lists converted into " + (programFolder / "temp").string());
}

int Orvilla3::ImportOldGuiList(const std::string& fileName, const std::string& guiKind, const std::string& userMode)
{
    // The old lists lie beside the program, like every installed file,
    // wherever the program was started from.
    std::string text;
    if (!CheckFileExists((programFolder / fileName).string(), text, false))
        return -1;
    DeviceControlMap local;
    local.dispatcher = &System().GetDispatcher();
    if (local.ParseXMLOnGuiThread(text, 1, 2, "") < 0)
        ShowNotice("ImportOldGuiList: Could not parse device gui User in admin mode");
    const fs::path temp = programFolder / "temp";
    std::error_code ec;
    fs::create_directories(temp, ec);
    int written = 0;
    for (int i = 0; i < local.GetCount(); ++i) {
        CFactory* f = local.GetScreen(i);
        const std::string name = OldGuiScreenName(f->name);
        if (name.empty())
            continue;
        if (!IsSafeScreenFileName(name)) {
            LogAt(LOG_WARNING, "ImportOldGuiList: screen name not usable as a file name, skipped: " + name);
            continue;
        }
        f->name = name;
        f->guityp = guiKind;
        f->usermode = userMode;
        f->comment +=
            QDateTime::currentDateTime().toString("MM/dd/yyyy HH:mm:ss").toStdString() + ":Converted by Orvilla3 ";
        const std::string file = OldGuiFileName(name, guiKind, userMode);
        if (!SaveFileAtomic(temp / file, f->ToXml())) {
            ShowNotice("Error saving configuration for " + file);
            continue;
        }
        ++written;
    }
    return written;
}
