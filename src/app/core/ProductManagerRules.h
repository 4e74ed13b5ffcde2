#pragma once
// The rules of the product manager, the manufacturer's editor of the
// device-type table: what the grid shows of each entry, how a saved grid
// changes the working copy, and the folder work under "Products" that a save
// does. Toolkit-free; the window (ProductManagerC) only shows and reads rows.
//
// Product names become folder names, so a name is used for a file operation
// only when it passes the name editor's rules, and every folder operation is
// checked and its failure reported.

#include "app/core/ProductNames.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The name editor's character filter: c when it is allowed in a product name
// (a-z, A-Z, 0-9, "-", "_"), else 0.
char ProductNameFilter(char c);
inline constexpr std::size_t MaxProductNameChars = 16;
// 1 to 16 characters, each allowed by the filter.
bool IsValidProductName(std::string_view name);

// The type a type id of 99 or less is shown and saved as.
inline constexpr int BaseProductType = 99;

// One DSP module of the loaded object lists, in table order.
struct ProductModule {
    std::string name;
    int typeId = 0;
};
// Position of typeId in the table, else of type 99, else -1.
int ProductModulePosition(const std::vector<ProductModule>& modules, int typeId);

// One screen of the loaded GUI descriptions.
struct ProductScreen {
    std::string kind;  // "DEVGUI", "MONGUI", ...
    std::string level; // "user", "manufacturer", ...
    std::string name;
};

// The grid's choice lists, rebuilt at every fill.
struct ProductChoiceLists {
    std::vector<std::string> modules; // item i is module position i
    std::vector<std::string> userDevice, userMonitor, manDevice, manMonitor;
};
ProductChoiceLists BuildProductChoiceLists(const std::vector<ProductModule>& modules,
                                           const std::vector<ProductScreen>& screens);

// The editable content of one grid row.
struct ProductGridRow {
    int typeIndex = 0;
    std::string name;
    int modulePos = -1; // -1: no module chosen
    // UserGui, UserMonitor, ManGui, ManMonitor, DebGUI, DebMon as labels.
    std::array<std::string, 6> labels;
    bool enable = false;
    bool superUser = false;
};

// The row of an entry; first brings the entry's Type to 99 when it is 99 or
// less and sets its DSPModuleName from the module found (the entry's type,
// else type 99).
ProductGridRow ProductRowFromEntry(PRODUCTNAME& entry, const std::vector<ProductModule>& modules);
// The row "Add" appends, and the entry it adds to the working copy.
ProductGridRow NewProductRow();
PRODUCTNAME NewProductEntry();
// The row "Duplicate" appends for a selected row (the name gets a "*").
ProductGridRow DuplicateProductRow(const ProductGridRow& row);

// Empty when the rows may be saved over the working copy; otherwise the
// message naming the first refused entry: a name the editor's rules refuse
// (a duplicated "name*" among them), a name used twice, or rows that no
// longer match the entries.
std::string CheckProductRows(const std::vector<ProductGridRow>& rows, const PRODUCTNAMES& work);

// Saves rows (checked by CheckProductRows) into the working copy, entry i
// from row i, doing the folder work under programDir/"Products": a renamed
// entry's folder is moved, a new entry's folder is made and given the default
// icon. Returns one text per failed folder operation (empty: all done).
std::vector<std::string> ApplyProductRows(PRODUCTNAMES& work, const std::vector<ProductGridRow>& rows,
                                          const std::vector<ProductModule>& modules,
                                          const std::filesystem::path& programDir);

// Removes every entry that is still marked new ("No" at the save question).
void DropNewProductEntries(PRODUCTNAMES& work);
