// The product manager: the manufacturer's editor of the device-type table.
// The grid works on a working copy that lives for the run; a save writes the
// whole table enciphered beside the program and does the folder work under
// "Products". The running program keeps the table it loaded.

#include "app/MainProducts.h"
#include "app/MainInstalled.h"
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

MainProducts::MainProducts(Orvilla3& main_, AppPrompts& prompts_) : main(main_), prompts(prompts_) {}

MainProducts::~MainProducts() = default;

void MainProducts::InitProductManager()
{
    if (productManagerDlg)
        return;
    productManagerDlg = new ProductManagerC(&main);
    connect(productManagerDlg, &ProductManagerC::addClicked, this, [this] { ProductManagerAddCB(); });
    connect(productManagerDlg, &ProductManagerC::duplicateClicked, this, [this] { ProductManagerDuplicateCB(); });
    connect(productManagerDlg, &ProductManagerC::storeClicked, this, [this] { ProductManagerStoreCB(); });
    connect(productManagerDlg, &ProductManagerC::exitClicked, this, [this] { ProductManagerExitCB(); });
    connect(productManagerDlg, &ProductManagerC::settingsClicked, this, [this](int) { ProductSettingsCB(); });
    productManagerDlg->SetChangesPending(false);
}

DeviceSettings& MainProducts::GetProductDeviceSettings()
{
    if (!productDeviceSettings)
        productDeviceSettings = std::make_shared<DeviceSettings>(&main);
    return *productDeviceSettings;
}

void MainProducts::ProductManager()
{
    // Editing the installed table is the manufacturer's, whatever menu leads here.
    if (!Orvilla3::IsManufacturerMode()) {
        LogAt(LOG_WARNING, "ProductManager: refused below manufacturer level");
        return;
    }
    InitProductManager();
    if (productNamesEdit.GetCount() == 0)
        productNamesEdit = main.Installed().GetProductNames();
    FillProductGrid();
    productManagerDlg->SetChangesPending(false);
    productManagerDlg->setWindowState(productManagerDlg->windowState() | Qt::WindowMaximized);
    main.ExecDialog(*productManagerDlg);
}

void MainProducts::FillProductGrid()
{
    InitProductManager();
    const std::vector<ProductModule> modules = main.Installed().ProductModuleTable();
    productManagerDlg->Reset(BuildProductChoiceLists(modules, main.Installed().ProductScreenList()));
    for (int i = 0; i < productNamesEdit.GetCount(); ++i)
        productManagerDlg->AppendRow(ProductRowFromEntry(productNamesEdit[i], modules));
}

void MainProducts::ProductManagerAddCB()
{
    if (!productManagerDlg)
        return;
    productManagerDlg->AppendRow(NewProductRow());
    productNamesEdit.Add(NewProductEntry());
    productManagerDlg->SetChangesPending(true);
}

void MainProducts::ProductManagerDuplicateCB()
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

void MainProducts::ProductSettingsCB()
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
        e.ExtendedDatas.ImageName = (main.GetProgramFolder() / GraphicsFolder / "defimage.png").string();
    if (GetProductDeviceSettings().ShowDeviceSettings(&e.ExtendedDatas) == 1)
        productManagerDlg->SetChangesPending(true);
}

void MainProducts::CloseProductManager(int result)
{
    productManagerDlg->SetChangesPending(false);
    productManagerDlg->done(result);
}

void MainProducts::ProductManagerStoreCB()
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
        ApplyProductRows(productNamesEdit, rows, main.Installed().ProductModuleTable(), main.GetProgramFolder());
    std::string error;
    const std::filesystem::path file = main.GetProgramFolder() / ProductFileCiphered;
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

void MainProducts::ProductManagerExitCB()
{
    if (!productManagerDlg)
        return;
    if (productManagerDlg->ChangesPending() && !prompts.AskYesNo(ExitQuestion))
        return;
    CloseProductManager(QDialog::Rejected);
}
