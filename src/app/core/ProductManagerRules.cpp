#include "app/core/ProductManagerRules.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

void GUINAME::SetFromLabel(std::string_view label, int typ)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= label.size()) {
        const std::size_t at = label.find('@', start);
        const std::size_t end = at == std::string_view::npos ? label.size() : at;
        if (end > start)
            parts.push_back(label.substr(start, end - start));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    if (parts.size() == 2) {
        Name = std::string(parts[0]);
        if (parts[1].front() == 'M')
            Mode = 1;
        else if (parts[1].front() == 'D')
            Mode = 2;
    } else {
        Name = std::string(label);
        Mode = 0;
    }
    Typ = typ;
}

char ProductNameFilter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
        return c;
    return 0;
}

bool IsValidProductName(std::string_view name)
{
    if (name.empty() || name.size() > MaxProductNameChars)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return ProductNameFilter(c) != 0; });
}

int ProductModulePosition(const std::vector<ProductModule>& modules, int typeId)
{
    for (int want : {typeId, BaseProductType})
        for (std::size_t i = 0; i < modules.size(); ++i)
            if (modules[i].typeId == want)
                return static_cast<int>(i);
    return -1;
}

ProductChoiceLists BuildProductChoiceLists(const std::vector<ProductModule>& modules,
                                           const std::vector<ProductScreen>& screens)
{
    ProductChoiceLists lists;
    for (const ProductModule& m : modules)
        lists.modules.push_back(m.name);
    for (const ProductScreen& s : screens) {
        const bool device = s.kind == "DEVGUI";
        const bool monitor = s.kind == "MONGUI";
        if (!device && !monitor)
            continue;
        if (s.level == "user")
            (device ? lists.userDevice : lists.userMonitor).push_back(s.name);
        const GUINAME ref(s.name, monitor ? 1 : 0, s.level == "manufacturer" ? 1 : 0);
        (device ? lists.manDevice : lists.manMonitor).push_back(ref.Label());
    }
    return lists;
}

ProductGridRow ProductRowFromEntry(PRODUCTNAME& entry, const std::vector<ProductModule>& modules)
{
    if (entry.Type <= BaseProductType)
        entry.Type = BaseProductType;
    ProductGridRow row;
    row.modulePos = ProductModulePosition(modules, entry.Type);
    if (row.modulePos >= 0)
        entry.DSPModuleName = modules[static_cast<std::size_t>(row.modulePos)].name;
    row.typeIndex = entry.Type;
    row.name = entry.ProductName;
    row.labels = {entry.UserDevGUI.Label(), entry.UserMonGUI.Label(), entry.ManDevGUI.Label(),
                  entry.ManMonGUI.Label(),  entry.DebDevGUI.Label(),  entry.DebMonGUI.Label()};
    row.enable = entry.Enable;
    row.superUser = entry.SuperUser;
    return row;
}

ProductGridRow NewProductRow()
{
    ProductGridRow row;
    row.name = "editname";
    return row;
}

PRODUCTNAME NewProductEntry()
{
    PRODUCTNAME e;
    e.NewEntry = 1;
    return e;
}

ProductGridRow DuplicateProductRow(const ProductGridRow& row)
{
    ProductGridRow copy = row;
    copy.name += "*";
    return copy;
}

std::string CheckProductRows(const std::vector<ProductGridRow>& rows, const PRODUCTNAMES& work)
{
    if (static_cast<int>(rows.size()) != work.GetCount())
        return "The grid no longer matches the product table; open the product manager again.";
    std::set<std::string> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& name = rows[i].name;
        const PRODUCTNAME& e = work[static_cast<int>(i)];
        const std::string where = "\"" + name + "\" (row " + std::to_string(i + 1) + ")";
        // Only a name that a folder is made or moved for must pass the rules;
        // installed names the editor would not accept stay as they are.
        const bool folderWork = e.NewEntry == 1 || name != e.ProductName;
        if (folderWork && !IsValidProductName(name))
            return "The product name " + where + " cannot be saved: use 1 to 16 letters, digits, \"-\" or \"_\".";
        if (!seen.insert(name).second)
            return "The product name " + where + " is used twice.";
    }
    return {};
}

namespace {

std::string Reason(const std::error_code& ec)
{
    return ec ? ": " + ec.message() : std::string();
}

// Moves the folder of an entry renamed from oldName to newName (both names
// are checked by the caller's rules or here). A type without a folder has
// nothing to move.
void MoveProductFolder(const fs::path& products, const std::string& oldName, const std::string& newName,
                       std::vector<std::string>& failures)
{
    const fs::path to = products / newName;
    const fs::path from = SafePathInside(products, oldName);
    if (from.empty() || ProductFileNamePart(oldName) != oldName) {
        failures.push_back("Could not rename the folder of \"" + oldName + "\" to " + to.string() +
                           ": the old name is no folder name");
        return;
    }
    std::error_code ec;
    if (!fs::is_directory(from, ec))
        return;
    if (fs::exists(to, ec) || ec) {
        failures.push_back("Could not rename " + from.string() + " to " + to.string() + ": the target exists");
        return;
    }
    fs::rename(from, to, ec);
    if (ec)
        failures.push_back("Could not rename " + from.string() + " to " + to.string() + Reason(ec));
}

// Makes the folder of a new entry with the default icon in it; true when both are in place.
bool MakeProductFolder(const fs::path& programDir, const fs::path& products, const std::string& name,
                       std::vector<std::string>& failures)
{
    const fs::path dir = products / name;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        failures.push_back("Could not create the folder " + dir.string() + Reason(ec));
        return false;
    }
    const fs::path icon = dir / "deficon.png";
    if (fs::exists(icon, ec))
        return true;
    const fs::path source = programDir / GraphicsFolder / "deficon.png";
    fs::copy_file(source, icon, fs::copy_options::skip_existing, ec);
    if (ec || !fs::is_regular_file(icon)) {
        failures.push_back("Could not copy " + source.string() + " to " + icon.string() + Reason(ec));
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> ApplyProductRows(PRODUCTNAMES& work, const std::vector<ProductGridRow>& rows,
                                          const std::vector<ProductModule>& modules, const fs::path& programDir)
{
    std::vector<std::string> failures;
    const fs::path products = programDir / ProductsFolder;
    const std::size_t n = std::min(rows.size(), static_cast<std::size_t>(work.GetCount()));
    for (std::size_t i = 0; i < n; ++i) {
        const ProductGridRow& row = rows[i];
        PRODUCTNAME& e = work[static_cast<int>(i)];
        if (e.NewEntry == 1) {
            // A new or duplicated entry has no folder of its own yet: the
            // name it was copied from belongs to another entry's folder.
            e.ProductName = row.name;
            if (MakeProductFolder(programDir, products, row.name, failures))
                e.NewEntry = 0;
        } else {
            if (row.name != e.ProductName)
                MoveProductFolder(products, e.ProductName, row.name, failures);
            e.ProductName = row.name;
        }
        e.ExtendedDatas.ImageName = ProductFileNamePart(e.ExtendedDatas.ImageName);
        e.Type = BaseProductType;
        if (row.modulePos >= 0 && row.modulePos < static_cast<int>(modules.size())) {
            const ProductModule& m = modules[static_cast<std::size_t>(row.modulePos)];
            e.DSPModuleName = m.name;
            e.Type = m.typeId;
        }
        e.Enable = row.enable;
        e.SuperUser = row.superUser;
        GUINAME* refs[6] = {&e.UserDevGUI, &e.UserMonGUI, &e.ManDevGUI, &e.ManMonGUI, &e.DebDevGUI, &e.DebMonGUI};
        for (std::size_t k = 0; k < 6; ++k)
            refs[k]->SetFromLabel(row.labels[k], 0);
    }
    return failures;
}

void DropNewProductEntries(PRODUCTNAMES& work)
{
    PRODUCTNAMES kept;
    for (int i = 0; i < work.GetCount(); ++i)
        if (work[i].NewEntry != 1)
            kept.Add(work[i]);
    work = kept;
}
