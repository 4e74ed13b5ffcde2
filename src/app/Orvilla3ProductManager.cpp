// The product manager: the manufacturer's editor of the device-type table.
// The grid works on a working copy that lives for the run; a save writes the
// whole table enciphered beside the program and does the folder work under
// "Products". The running program keeps the table it loaded.

#include "app/Orvilla3.h"
#include "app/ProductManagerC.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/ProductManagerRules.h"
#include "deviceview/ui/DeviceSettingsC.h"
#include "foundation/Log.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr const char* StoreQuestion = "This will modify the XML Files and add your changes. Do you want to Continue?";
constexpr const char* ExitQuestion = "This will exit without saving the changes to XML files. You will loose the "
                                     "changes on closing the Orvilla.";

} // namespace

void Orvilla3::InitProductManager()
{
    if (productManagerDlg)
        return;
    productManagerDlg = new ProductManagerC(this);
    connect(productManagerDlg, &ProductManagerC::addClicked, this, [this] { ProductManagerAddCB(); });
    connect(productManagerDlg, &ProductManagerC::duplicateClicked, this, [this] { ProductManagerDuplicateCB(); });
    connect(productManagerDlg, &ProductManagerC::storeClicked, this, [this] { ProductManagerStoreCB(); });
    connect(productManagerDlg, &ProductManagerC::exitClicked, this, [this] { ProductManagerExitCB(); });
    connect(productManagerDlg, &ProductManagerC::settingsClicked, this, [this](int) { ProductSettingsCB(); });
    productManagerDlg->SetChangesPending(false);
}

DeviceSettings& Orvilla3::GetProductDeviceSettings()
{
    if (!productDeviceSettings)
        productDeviceSettings = std::make_shared<DeviceSettings>(this);
    return *productDeviceSettings;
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

void Orvilla3::ProductManager()
{
    // Editing the installed table is the manufacturer's, whatever menu leads here.
    if (!IsManufacturerMode()) {
        LogAt(LOG_WARNING, "ProductManager: refused below manufacturer level");
        return;
    }
    InitProductManager();
    if (productNamesEdit.GetCount() == 0)
        productNamesEdit = productNames;
    FillProductGrid();
    productManagerDlg->SetChangesPending(false);
    productManagerDlg->setWindowState(productManagerDlg->windowState() | Qt::WindowMaximized);
    ExecDialog(*productManagerDlg);
}

void Orvilla3::FillProductGrid()
{
    InitProductManager();
    const std::vector<ProductModule> modules = ProductModuleTable();
    productManagerDlg->Reset(BuildProductChoiceLists(modules, ProductScreenList()));
    for (int i = 0; i < productNamesEdit.GetCount(); ++i)
        productManagerDlg->AppendRow(ProductRowFromEntry(productNamesEdit[i], modules));
}

void Orvilla3::ProductManagerAddCB()
{
    if (!productManagerDlg)
        return;
    productManagerDlg->AppendRow(NewProductRow());
    productNamesEdit.Add(NewProductEntry());
    productManagerDlg->SetChangesPending(true);
}

void Orvilla3::ProductManagerDuplicateCB()
{
    if (!productManagerDlg)
        return;
    const int row = productManagerDlg->SelectedRow();
    if (row < 0 || row >= productNamesEdit.GetCount())
        return;
    productManagerDlg->AppendRow(DuplicateProductRow(productManagerDlg->ReadRow(row)));
    PRODUCTNAME copy = productNamesEdit[row];
    copy.NewEntry = 1;
    productNamesEdit.Add(copy);
    productManagerDlg->SetChangesPending(true);
}

void Orvilla3::ProductSettingsCB()
{
    if (!productManagerDlg)
        return;
    const int row = productManagerDlg->SelectedRow();
    if (row < 0 || row >= productNamesEdit.GetCount())
        return;
    PRODUCTNAME& e = productNamesEdit[row];
    e.ExtendedDatas.TypeName = e.ProductName;
    e.ExtendedDatas.DeviceTypeId = e.Type;
    if (e.ExtendedDatas.ImageName.empty())
        e.ExtendedDatas.ImageName = (programFolder / GraphicsFolder / "defimage.png").string();
    if (GetProductDeviceSettings().ShowDeviceSettings(&e.ExtendedDatas) == 1)
        productManagerDlg->SetChangesPending(true);
}

void Orvilla3::CloseProductManager(int result)
{
    productManagerDlg->SetChangesPending(false);
    productManagerDlg->done(result);
}

void Orvilla3::ProductManagerStoreCB()
{
    if (!productManagerDlg)
        return;
    if (!prompts.AskYesNo(StoreQuestion)) {
        // The new entries leave the working copy: the grid follows, so rows
        // and entries keep corresponding by position.
        DropNewProductEntries(productNamesEdit);
        FillProductGrid();
        return;
    }
    const std::vector<ProductGridRow> rows = productManagerDlg->ReadRows();
    const std::string refused = CheckProductRows(rows, productNamesEdit);
    if (!refused.empty()) {
        prompts.Warning(refused); // nothing touched; the window stays open for a correction
        return;
    }
    const std::vector<std::string> failures =
        ApplyProductRows(productNamesEdit, rows, ProductModuleTable(), programFolder);
    std::string error;
    const std::filesystem::path file = programFolder / ProductFileCiphered;
    const bool written = WriteProductTableTo(file, productNamesEdit, g_GuiFileKey, &error);
    CloseProductManager(QDialog::Accepted);
    for (const std::string& f : failures)
        LogAt(LOG_WARNING, "ProductManager: " + f);
    if (!written) {
        LogAt(LOG_WARNING, "ProductManager: " + error);
        prompts.Warning("ERROR on storing\n" + error);
    }
    if (!failures.empty()) {
        std::string text = "The product table was stored, but these folder operations failed:";
        if (!written)
            text = "These folder operations failed:";
        for (const std::string& f : failures)
            text += "\n" + f;
        prompts.Warning(text);
    }
    if (written && failures.empty())
        prompts.Information("Please restart software for updating the changes");
}

void Orvilla3::ProductManagerExitCB()
{
    if (!productManagerDlg)
        return;
    if (productManagerDlg->ChangesPending() && !prompts.AskYesNo(ExitQuestion))
        return;
    CloseProductManager(QDialog::Rejected);
}
