// The device-type table of the main window: loading by access level, the
// check against the loaded GUI descriptions, the icons and the choice of a
// device's screen template.

#include "app/Orvilla3.h"

#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "app/core/ProductManagerRules.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "guiobjects/ImageCache.h"

#include <memory>

namespace {

const char* ScreenKind(int kind)
{
    return kind == 1 ? "MONGUI" : "DEVGUI";
}

} // namespace

void Orvilla3::LoadProductNames()
{
    // The installed files live in the program directory, not wherever the
    // process happened to be started.
    const ProductLoadResult r = LoadProductTableFrom(programFolder, IsManufacturerMode(), g_GuiFileKey, productNames);
    if (r == ProductLoadResult::NotFoundMsg) {
        const std::string text = "FILE productname2.xml$ not found";
        // The loader runs on the start-up worker; the box belongs to the GUI thread.
        if (GetGuiThreadService() && !IsGuiThread())
            PostToWindow([this, text] { prompts.Information(text); });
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
        programFolder,
        [](const std::filesystem::path& p) -> std::shared_ptr<const void> {
            QImage img = GetCachedImage(p.string());
            if (img.isNull())
                return {};
            return std::make_shared<const QImage>(std::move(img));
        },
        LogLevel.load());
}

void Orvilla3::CheckGUIs()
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

CFactory* Orvilla3::GetTemplateFactory(const std::string& productName, int kind, int typeId)
{
    const int i = productNames.Find(productName);
    if (i < 0)
        return nullptr;
    for (const GUINAME* ref : TemplateReferences(productNames[i], kind, IsDebugMode(), IsManufacturerMode())) {
        const int s = guiTemplates.FindGui(typeId, ScreenKind(kind), ref->Name, ref->Mode != 0);
        if (s >= 0)
            return guiTemplates.GetScreen(s);
    }
    return nullptr;
}

bool Orvilla3::IsKnownProduct(const std::string& productName)
{
    const Orvilla3* main = g_MainWindow.load();
    return main && main->productNames.Find(productName) >= 0;
}

bool Orvilla3::GetProductSuperUser(const std::string& productName)
{
    const Orvilla3* main = g_MainWindow.load();
    if (!main)
        return false;
    const int i = main->productNames.Find(productName);
    return i >= 0 && main->productNames[i].SuperUser;
}

std::vector<ProductModule> Orvilla3::ProductModuleTable() const
{
    std::lock_guard<std::mutex> g(dspModuleLock);
    std::vector<ProductModule> table;
    for (const auto& [type, m] : dspModules)
        table.push_back({m.name, m.typeId});
    return table;
}

std::vector<ProductScreen> Orvilla3::ProductScreenList()
{
    std::vector<ProductScreen> screens;
    for (int i = 0; i < guiTemplates.GetCount(); ++i) {
        const CFactory* f = guiTemplates.GetScreen(i);
        screens.push_back({f->guityp, f->usermode, f->name});
    }
    return screens;
}
