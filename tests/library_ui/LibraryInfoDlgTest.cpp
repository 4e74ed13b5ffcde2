// The "Library Overview" window built offscreen over tables scanned from a
// folder of the test's own: one row per device type, present libraries and
// images in green, "--------" where the type has no image.

#include "library/ui/LibraryInfoDlg.h"

#include "foundation/CryptClass2.h"
#include "foundation/FirmwareConfig.h"
#include "model/LibraryFolder.h"
#include "model/ObjectXml.h"

#include "InstalledTemplates.h"
#include "TestDir.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace libraryinfodlg {

namespace fs = std::filesystem;

const std::string kKey = "VEXMORNVeltano Sample";

void WriteLibrary(const fs::path& dir, const std::string& name, int type, const std::string& title)
{
    DeviceObjectMap map;
    map.intern_version = "LIB_A";
    map.title = title;
    map.version = "3";
    auto list = std::make_unique<ObjectList>();
    list->type = type;
    list->name = name;
    list->name2 = "P1";
    list->comment = "1,/p/p1.cprs,c";
    map.Add(static_cast<uint32_t>(type), std::move(list));
    std::string enc;
    CryptClass2::CryptData(enc, WriteObjectListFile(map, 0xFFFFFFFFu, false), kKey);
    fs::create_directories(dir / ProductsFolderName / name);
    std::ofstream(dir / ProductsFolderName / name / (name + ".cdlb"), std::ios::binary) << enc;
}

TEST(LibraryInfoDlgTest, ShowsOneRowPerTypeWithPresentItemsInGreen)
{
    const fs::path dir = FreshTestDir("libinfo");
    WriteLibrary(dir, "Vorn24", 112, "FACTORY");
    fs::create_directories(dir / FirmwareFolderName);
    FirmwareConfig cfg(FirmwareConfig::READER_MAIN);
    cfg.DSPVersion = 1;
    cfg.Filename = "VORN24.bin";
    cfg.FwVersion = 2;
    cfg.FwRevision = 14;
    ASSERT_TRUE(cfg.Store(dir / FirmwareFolderName / "vorn24.cfg"));

    const std::vector<std::pair<std::string, int>> products{{"Drevo-8D", 99}, {"Vorn24", 112}, {"Trux8.0", 125}};
    LibraryInfoContext c;
    c.fileKey = [] { return kKey; };
    c.programFolder = [dir] { return dir; };
    c.products = [products] { return products; };
    c.withTemplates = [](const std::function<void(const DeviceObjectMap&)>& fn) { fn(TemplateLists()); };
    c.dspTypeName = [](int type) { return type == 112 ? std::string("Vorn24") : std::string("Trux8.0"); };
    LibraryInfoC info(c);

    // Before the start-up scan the window is empty rather than half-filled.
    LibraryInfoDlg early(info);
    EXPECT_EQ(early.tab->rowCount(), 0);

    ASSERT_EQ(info.Refresh(), 0);
    LibraryInfoDlg d(info);
    EXPECT_EQ(d.windowTitle().toStdString(), "Library Overview");
    EXPECT_EQ(d.heading->text().toStdString(), "Library Overview");
    EXPECT_EQ(d.size(), QSize(LibraryInfoDlg::LAYOUT_WIDTH, LibraryInfoDlg::LAYOUT_HEIGHT));
    QStringList headers;
    for (int col = 0; col < d.tab->columnCount(); ++col)
        headers << d.tab->horizontalHeaderItem(col)->text();
    EXPECT_EQ(headers, (QStringList{"#", "Device Type", "Type", "Preset Library", "Vers.", "Speaker Library", "Vers.",
                                    "FirmwareVersion"}));
    ASSERT_EQ(d.tab->rowCount(), 3);
    auto cell = [&](int row, int col) { return d.tab->item(row, col)->text().toStdString(); };
    auto green = [&](int row, int col) { return d.tab->item(row, col)->background().color() == QColor(0, 255, 0); };
    // Type 99 has a row, never a library.
    EXPECT_EQ(cell(0, LibraryInfoDlg::COL_DEVICE_TYPE), "Drevo-8D");
    EXPECT_EQ(cell(0, LibraryInfoDlg::COL_TYPE), "99");
    EXPECT_EQ(cell(0, LibraryInfoDlg::COL_PRESET_VERSION), "---");
    EXPECT_EQ(cell(1, LibraryInfoDlg::COL_NUMBER), "1");
    EXPECT_EQ(cell(1, LibraryInfoDlg::COL_PRESET_LIBRARY), "FACTORY");
    EXPECT_EQ(cell(1, LibraryInfoDlg::COL_PRESET_VERSION), "3");
    EXPECT_TRUE(green(1, LibraryInfoDlg::COL_PRESET_LIBRARY));
    EXPECT_EQ(cell(1, LibraryInfoDlg::COL_SPEAKER_LIBRARY), "");
    EXPECT_EQ(cell(1, LibraryInfoDlg::COL_SPEAKER_VERSION), "---");
    EXPECT_FALSE(green(1, LibraryInfoDlg::COL_SPEAKER_VERSION));
    EXPECT_EQ(cell(1, LibraryInfoDlg::COL_FIRMWARE), "Vorn24 V2.14");
    EXPECT_TRUE(green(1, LibraryInfoDlg::COL_FIRMWARE));
    EXPECT_EQ(cell(2, LibraryInfoDlg::COL_FIRMWARE), "--------");
    EXPECT_FALSE(green(2, LibraryInfoDlg::COL_FIRMWARE));
    EXPECT_FALSE(d.tab->item(1, 1)->flags() & Qt::ItemIsEditable);
}

} // namespace libraryinfodlg
