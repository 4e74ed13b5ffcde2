#include "app/MainInstalled.h"
#include "app/MainLibrary.h"
#include "app/Orvilla3.h"

#include "app/VersionDlgC.h"
#include "app/core/InstalledFiles.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "app/core/ProductManagerRules.h"
#include "controls/StylerSkin.h"
#include "foundation/AtomicFile.h"
#include "foundation/FolderListing.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "guiobjects/ImageCache.h"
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
#include <pugixml.hpp>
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

std::string MainInstalled::GuiFileRecord::ToString() const
{
    return "FI: " + name + "  " + std::to_string(size) + " bytes " + FileTimeText(time) + "\n";
}

MainInstalled::MainInstalled(Orvilla3& main_, AppPrompts& prompts_) : main(main_), prompts(prompts_) {}

void MainInstalled::LoadingXMLFiles()
{
    if (LogLevel.load() >= LOG_DEBUG)
        LogAt(LOG_DEBUG, "Orvilla3::LoadingXMLFiles: START");
    RunOnGuiAndWait([this] { main.setAttribute(Qt::WA_TransparentForMouseEvents, true); }, &main.guiSteps);
    LoadLengthUnit(InstallationUnitSetting(main.GetProgramFolder() / "veltano.ini"));
    LoadingEnd end{main};
    RunOnGuiAndWait([this] { main.GetVersionDlg()->StartStop(true); }, &main.guiSteps);

    {
        auto g = main.System().GetDispatcher().Lock();
        templatesBeforeLoading = main.System().GetDispatcher().templates.GetCount();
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
    main.GetVersionDlg()->SetProgressText("Init Library", step, total);
    main.Library().InitLibrary();
    main.GetVersionDlg()->SetProgressText("Reading Libraries", step + 1, total);
    // The default libraries and firmware images, read once for the whole run.
    main.Library().InitLibraryInfo();
    main.Library().GetLibraryInfo().Refresh();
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

int MainInstalled::ImportVirtualObjects(int& step, int total)
{
    main.GetVersionDlg()->SetProgressText("LoadingVirtual Objects", step++, total);
    LogAt(LOG_INFO, "Importing Virtual Objects");
    std::string text, name;
    if (!LoadInstalled(main, InstalledStep::VirtualObjects, Orvilla3::IsDebugMode(), text, name))
        return -1;
    CDispatchBase& d = main.System().GetDispatcher();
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
        main.ShowNotice("Could not parse " +
                        std::string(name == "virtobj.xml$" && Orvilla3::IsDebugMode() ? name : "virtual objects"));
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
        d.PublishObject(0, &key, 4, 0, &main.Signals());
    return 0;
}

int MainInstalled::ImportObjectList(int& step, int total)
{
    ObjectList* virt = VirtualObjectList.load();
    if (!virt) {
        LogAlways("Orvilla3::ImportObjectList: ERROR no VirtualObjectList available");
        return -1;
    }
    main.GetVersionDlg()->SetProgressText("Loading Objects", step++, total);
    LogAt(LOG_INFO, "Importing Objects");
    CDispatchBase& d = main.System().GetDispatcher();
    std::string text, name;
    int r = -1;
    if (LoadInstalled(main, InstalledStep::ObjectList, Orvilla3::IsDebugMode(), text, name)) {
        {
            auto g = d.Lock();
            const int first = d.templates.GetCount();
            r = ParseObjectListFile(d.templates, text, 0xffffffffu, nullptr, true);
            MergeReloadedTemplates(d.templates, templatesBeforeLoading, first);
        }
        if (r < 0)
            main.ShowNotice("Could not parse " + name);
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

int MainInstalled::ImportGroupObjects(int& step, int total)
{
    main.GetVersionDlg()->SetProgressText("Loading Group Objects", step++, total);
    LogAt(LOG_INFO, "Importing Group-Objects");
    std::string text, name;
    if (!LoadInstalled(main, InstalledStep::GroupObjects, Orvilla3::IsDebugMode(), text, name))
        return -1;
    CDispatchBase& d = main.System().GetDispatcher();
    int r;
    {
        auto g = d.Lock();
        const int first = d.templates.GetCount();
        r = ParseObjectListFile(d.templates, text, 0xffffffffu, nullptr, true);
        MergeReloadedTemplates(d.templates, templatesBeforeLoading, first);
    }
    if (r < 0) {
        main.ShowNotice("Could not parse " + name);
        return -1;
    }
    return 0;
}

bool MainInstalled::FindGuiFiles(const std::string& folder, const std::string& patterns, GuiFileMap& files,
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

int MainInstalled::ImportGUIs(int& step, int total)
{
    main.GetVersionDlg()->SetProgressText("Analyzing GUI Directory", step++, total);
    LogAt(LOG_INFO, "Importing GUIs");
    const std::string folder = (main.GetProgramFolder() / "#GUI").string() + "/";
    GuiFileMap files, folders;
    if (!FindGuiFiles(folder, "*.xml *.xml$", files, folders))
        return -1;
    std::string listing = "{";
    for (std::size_t i = 0; i < files.size(); ++i)
        listing += (i ? ", " : "") + files[i].first + ": " + files[i].second.ToString();
    LogAt(LOG_INFO, listing + "}");

    const bool debug = Orvilla3::IsDebugMode();
    const bool manufacturer = Orvilla3::IsManufacturerMode();
    RunOnGuiAndWait(
        [this] {
            // Loading again replaces the screens read before: kept, they would
            // hold their memory and still be the ones found first. The device
            // screens are copies of them and stay.
            guiTemplates.screens.clear();
            guiTemplates.dispatcher = &main.System().GetDispatcher();
            guiTemplates.SetGuiTypes({"GROUPGUI", "DEVGUI", "MONGUI"});
        },
        &main.guiSteps);
    auto notice = [this](const std::string& t) { main.ShowNotice(t); };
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
            if (Orvilla3::CryptData(text, content, g_GuiFileKey) != 0)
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
            &main.guiSteps);
        for (const std::string& n : names) {
            if (!IsSafeScreenFileName(n)) {
                LogAt(LOG_WARNING, "ImportGUIs: screen name not usable as a file name: " + n);
                continue;
            }
            const fs::path ciphered = main.GetProgramFolder() / "#GUI" / (n + ".xml$");
            std::error_code ec;
            if (fs::exists(ciphered, ec))
                continue;
            std::string plain, out;
            if (!CheckFileExists((main.GetProgramFolder() / "#GUI" / (n + ".xml")).string(), plain, true, notice))
                continue;
            if (Orvilla3::CryptData(out, plain, g_GuiFileKey) == 0 && SaveFileAtomic(ciphered, out))
                LogAt(LOG_INFO, "Encrypting " + n);
        }
    }

    main.GetVersionDlg()->SetProgressText("Importing style", step++, total);
    std::string style;
    if (!CheckFileExists(folder + "style.xml", style, true, notice)) {
        std::string ciphered;
        if (!CheckFileExists(folder + "style.xml$", ciphered, true, notice) ||
            Orvilla3::CryptData(style, ciphered, g_GuiFileKey) != 0) {
            LogAlways("ERROR on reading style.xml");
            style.clear();
        }
    }
    SetStyleText(style, false);
    return 0;
}

std::string MainInstalled::GetDspTypeName(int typeId) const
{
    std::lock_guard<std::mutex> g(dspModuleLock);
    for (const auto& [id, m] : dspModules)
        if (id == typeId)
            return m.name;
    return {};
}

void MainInstalled::ImportOldGui()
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
                            main.GetProgramFolder().string());
    else
        prompts.Information(std::to_string(screens) + " screens of " + std::to_string(lists) +
                            " old GUI lists converted into " + (main.GetProgramFolder() / "temp").string());
}

int MainInstalled::ImportOldGuiList(const std::string& fileName, const std::string& guiKind,
                                    const std::string& userMode)
{
    // The old lists lie beside the program, like every installed file,
    // wherever the program was started from.
    std::string text;
    if (!CheckFileExists((main.GetProgramFolder() / fileName).string(), text, false))
        return -1;
    DeviceControlMap local;
    local.dispatcher = &main.System().GetDispatcher();
    if (local.ParseXMLOnGuiThread(text, 1, 2, "") < 0)
        main.ShowNotice("ImportOldGuiList: Could not parse device gui User in admin mode");
    const fs::path temp = main.GetProgramFolder() / "temp";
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
            main.ShowNotice("Error saving configuration for " + file);
            continue;
        }
        ++written;
    }
    return written;
}

void MainInstalled::SetStyleText(const std::string& style, bool skipSlider)
{
    {
        std::lock_guard<std::mutex> g(styleLock);
        styleText = style;
        styleSkipSlider = skipSlider;
    }
    LoadStyle();
}

void MainInstalled::LoadStyle()
{
    // Styles and windows belong to the GUI thread: a worker (the loading job)
    // has the step run there and waits for it, bounded.
    if (GetGuiThreadService() && !IsGuiThread()) {
        if (!RunOnGuiAndWait([this] { LoadStyle(); }, &main.guiSteps))
            LogAt(LOG_WARNING, "LoadStyle: ERROR the GUI thread did not apply the style in time");
        return;
    }
    std::string text;
    bool skip = false;
    {
        std::lock_guard<std::mutex> g(styleLock);
        text = styleText;
        skip = styleSkipSlider;
    }
    {
        // The skin and the style file's colours reach the windows as one palette.
        StylerSkin::PaletteBatch onePalette;
        StylerSkin::Apply(QColor(141, 170, 200), 180, Qt::white, Qt::black);
        pugi::xml_document doc;
        if (!text.empty() && doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) {
            pugi::xml_node style = FindStyleElement(doc);
            if (style) {
                StylerSkin::Xmlize(style, false);
                XmlizeStyle(style, false);
            }
        }
    }
    if (skip)
        return;
    for (const char* name :
         {"Grafik/Slider_button.png", "Grafik/Slider_button2.png", "Grafik/Slider_back.png", "Grafik/Slider_back2.png"})
        GetCachedImage(name);
    StylerSkin::RefreshAll();
    StylerSkin::RefreshAll();
    main.update();
}

void MainInstalled::XmlizeStyle(pugi::xml_node& style, bool storing)
{
    programStyle.Xmlize(style, storing);
}

namespace {

const char* ScreenKind(int kind)
{
    return kind == 1 ? "MONGUI" : "DEVGUI";
}

} // namespace

void MainInstalled::LoadProductNames()
{
    // The installed files live in the program directory, not wherever the
    // process happened to be started.
    const ProductLoadResult r =
        LoadProductTableFrom(main.GetProgramFolder(), Orvilla3::IsManufacturerMode(), g_GuiFileKey, productNames);
    if (r == ProductLoadResult::NotFoundMsg) {
        const std::string text = "FILE productname2.xml$ not found";
        // The loader runs on the start-up worker; the box belongs to the GUI thread.
        if (GetGuiThreadService() && !IsGuiThread())
            main.PostToWindow([this, text] { prompts.Information(text); });
        else
            prompts.Information(text);
    }
    // Without this nothing would ever make a type a SuperUser type.
    superUserTypes.clear();
    for (int i = 0; i < productNames.GetCount(); ++i)
        if (productNames[i].SuperUser)
            superUserTypes.push_back(productNames[i].ProductName);

    CheckGUIs();
    productNames.ImportIcons(
        main.GetProgramFolder(),
        [](const std::filesystem::path& p) -> std::shared_ptr<const void> {
            QImage img = GetCachedImage(p.string());
            if (img.isNull())
                return {};
            return std::make_shared<const QImage>(std::move(img));
        },
        LogLevel.load());
}

void MainInstalled::CheckGUIs()
{
    LogAt(LOG_INFO, "CheckGUIs");
    for (int i = 0; i < productNames.GetCount(); ++i) {
        const PRODUCTNAME& e = productNames[i];
        LogAlways(e.Dump());
        struct Check {
            const char* kind;
            const GUINAME& ref;
            bool any;
            const char* prefix;
            const char* label;
        } checks[] = {
            {"DEVGUI", e.UserDevGUI, false, "CheckDevGUI: ", " UserGUI="},
            {"DEVGUI", e.ManDevGUI, true, "CheckDevGUI: ", " ManGUI="},
            {"MONGUI", e.UserMonGUI, false, "CheckMonGUI: ", " MonGUI="},
            {"MONGUI", e.ManMonGUI, true, "CheckMonGUI: ", " MonGUI="},
        };
        for (const auto& c : checks)
            if (guiTemplates.FindGui(e.Type, c.kind, c.ref.Name, c.any) < 0)
                LogAt(LOG_NOTE, c.prefix + e.ProductName + c.label + c.ref.Name + " not found or wrong dsp type");
    }
}

CFactory* MainInstalled::GetTemplateFactory(const std::string& productName, int kind, int typeId)
{
    const int i = productNames.Find(productName);
    if (i < 0)
        return nullptr;
    for (const GUINAME* ref :
         TemplateReferences(productNames[i], kind, Orvilla3::IsDebugMode(), Orvilla3::IsManufacturerMode())) {
        const int s = guiTemplates.FindGui(typeId, ScreenKind(kind), ref->Name, ref->Mode != 0);
        if (s >= 0)
            return guiTemplates.GetScreen(s);
    }
    return nullptr;
}

std::vector<ProductModule> MainInstalled::ProductModuleTable() const
{
    std::lock_guard<std::mutex> g(dspModuleLock);
    std::vector<ProductModule> table;
    for (const auto& [type, m] : dspModules)
        table.push_back({m.name, m.typeId});
    return table;
}

std::vector<ProductScreen> MainInstalled::ProductScreenList()
{
    std::vector<ProductScreen> screens;
    for (int i = 0; i < guiTemplates.GetCount(); ++i) {
        const CFactory* f = guiTemplates.GetScreen(i);
        screens.push_back({f->guityp, f->usermode, f->name});
    }
    return screens;
}

void MainInstalled::AddDspModule(int typeId, const std::string& name)
{
    std::lock_guard<std::mutex> g(dspModuleLock);
    dspModules.emplace_back(typeId, DspModule{name, typeId});
}

std::vector<std::pair<int, MainInstalled::DspModule>> MainInstalled::DspModules() const
{
    std::lock_guard<std::mutex> g(dspModuleLock);
    return dspModules;
}
