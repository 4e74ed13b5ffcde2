#pragma once
// The product manager of the main window, which owns this part: the
// manufacturer's editor of the device-type table. GUI thread only.

#include "app/core/ProductNames.h"

#include <QObject>

#include <memory>

class AppPrompts;
class DeviceSettings;
class Orvilla3;
class ProductManagerC;

class MainProducts : public QObject {
public:
    MainProducts(Orvilla3& main, AppPrompts& prompts);
    ~MainProducts() override;
    MainProducts(const MainProducts&) = delete;
    MainProducts& operator=(const MainProducts&) = delete;

    // Opens the editor (manufacturer level only) on the working copy, which
    // starts as the table loaded at start-up and lives for the run.
    void ProductManager();
    // Builds the window once (InitWindows, or the first opening).
    void InitProductManager();
    void FillProductGrid();
    void ProductManagerAddCB();
    void ProductManagerDuplicateCB();
    void ProductManagerStoreCB();
    void ProductManagerExitCB();
    void ProductSettingsCB();
    // The window once InitProductManager built it, else null.
    ProductManagerC* GetProductManagerDlg() const { return productManagerDlg; }
    // The device settings dialog the rows' settings buttons open.
    DeviceSettings& GetProductDeviceSettings();
    // The table the grid edits; the running program keeps the one it loaded.
    PRODUCTNAMES& WorkingCopy() { return productNamesEdit; }

private:
    void CloseProductManager(int result);

    Orvilla3& main;
    AppPrompts& prompts;
    // A child of the main window (Qt deletes it with the window).
    ProductManagerC* productManagerDlg = nullptr;
    PRODUCTNAMES productNamesEdit;
    std::shared_ptr<DeviceSettings> productDeviceSettings;
};
