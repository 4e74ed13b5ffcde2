// The installation's tables: default libraries read once and checked against
// their device type, the firmware configurations of the "Firmware" folder,
// the overview rows and the device version check.

#include "library/LibraryInfoC.h"

#include "foundation/FirmwareConfig.h"
#include "foundation/FolderListing.h"
#include "model/LibraryFolder.h"

#include "LibraryEditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace {

using namespace libtest;

class LibraryInfoTest : public LibraryEditorTest {
protected:
    LibraryInfoTest()
    {
        fs::create_directories(dir / "Products" / "Vorn24");
        fs::create_directories(dir / FirmwareFolderName);
    }

    LibraryInfoContext InfoContext()
    {
        LibraryInfoContext c;
        c.isDebugMode = [this] { return debug; };
        c.fileKey = [this] { return key; };
        c.programFolder = [this] { return dir; };
        c.products = [this] { return products; };
        c.withTemplates = [this](const std::function<void(const DeviceObjectMap&)>& fn) { fn(templates); };
        c.dspTypeName = [this](int type) {
            auto it =
                std::find_if(products.begin(), products.end(), [type](const auto& p) { return p.second == type; });
            return it == products.end() ? std::string() : it->first;
        };
        c.information = [this](const std::string& text) { boxes.push_back(text); };
        return c;
    }

    fs::path Cfg(const std::string& cfgName, const std::string& imageName, int version, int revision)
    {
        FirmwareConfig c(FirmwareConfig::READER_MAIN);
        c.DSPVersion = 1;
        c.Filename = imageName;
        c.Checksum = 0;
        c.FwVersion = version;
        c.FwRevision = revision;
        const fs::path p = dir / FirmwareFolderName / cfgName;
        EXPECT_TRUE(c.Store(p));
        return p;
    }

    // A preset library of the sample type with slots 1 and 2.
    fs::path PresetLibrary(const std::string& version = "7", const std::string& title = "Lib title",
                           const std::string& intern = "LIB_A")
    {
        return LibraryFile("Products/" + kTypeName + "/" + kTypeName + ".cdlb",
                           {{"1,/p/first.cprs,c1", {}, "One"}, {"2,/p/second.cprs,c2", {}, "Two"}}, intern, title,
                           version);
    }

    std::vector<std::pair<std::string, int>> products{{"Drevo-8D", 99}, {kTypeName, kType}, {"Vorn24", 112}};
    std::vector<std::string> boxes;
};

// --- firmware -----------------------------------------------------------------

TEST_F(LibraryInfoTest, FirmwareDuplicatesFollowTheVersionRuleInNameOrder)
{
    struct Case {
        std::vector<std::tuple<std::string, int, int>> cfgs; // in name order
        int version, revision;
    };
    const Case cases[] = {
        {{{"a.cfg", 3, 7}, {"b.cfg", 3, 9}}, 3, 9}, // a later revision of the same version replaces
        {{{"a.cfg", 3, 9}, {"b.cfg", 3, 7}}, 3, 9}, // an earlier one does not
        {{{"a.cfg", 3, 7}, {"b.cfg", 4, 1}}, 3, 7}, // another version: the first listed stays
        {{{"a.cfg", 4, 1}, {"b.cfg", 3, 7}}, 4, 1},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir / FirmwareFolderName);
        fs::create_directories(dir / FirmwareFolderName);
        // Differing only in case and extension: the same image.
        const char* images[] = {"Vorn44-SP.bin", "vorn44-sp.hex"};
        int i = 0;
        for (const auto& [name, v, r] : c.cfgs)
            Cfg(name, images[i++ % 2], v, r);
        LibraryInfoC info(InfoContext());
        LibraryInfoC::Table<FirmwareImage> table;
        EXPECT_EQ(info.ScanFirmware(dir / FirmwareFolderName, table), 0);
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table[0].first, "VORN44-SP");
        EXPECT_EQ(table[0].second.FwVersion, c.version);
        EXPECT_EQ(table[0].second.FwRevision, c.revision);
    }
}

TEST_F(LibraryInfoTest, FirmwareScanReadsCfgInAnyCaseSkipsBrokenOnesAndSubFolders)
{
    libtest::LogCapture log;
    Cfg("UPPER.CFG", "Mod-A.bin", 1, 2);
    // The configuration names its image with folders: only the title keys it.
    Cfg("withpath.cfg", "..\\..\\boot/Mod-B.bin", 2, 3);
    std::ofstream(dir / FirmwareFolderName / "broken.cfg") << "not a configuration";
    std::ofstream(dir / FirmwareFolderName / "readme.txt") << "x";
    fs::create_directories(dir / FirmwareFolderName / "old");
    Cfg("old/inner.cfg", "Mod-C.bin", 9, 9);

    LibraryInfoC::Table<FileEntry> files;
    LibraryInfoC::Table<std::string> folders;
    ASSERT_TRUE(LibraryInfoC::FetchDir("*.cfg", dir / FirmwareFolderName, files, folders));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].first, "old");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].second.Name, "UPPER.CFG");
    EXPECT_EQ(files[0].first, "upper.cfg");
    EXPECT_EQ(files[1].second.Name, "broken.cfg");
    EXPECT_GT(files[0].second.Length, 0);

    LibraryInfoC info(InfoContext());
    LibraryInfoC::Table<FirmwareImage> table;
    EXPECT_EQ(info.ScanFirmware(dir / FirmwareFolderName, table), 0);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].first, "MOD-A");
    EXPECT_EQ(table[0].second.CfgFile, "UPPER.CFG");
    EXPECT_EQ(table[1].first, "MOD-B");
    EXPECT_EQ(table[1].second.Filename, "..\\..\\boot/Mod-B.bin");
    EXPECT_EQ(log.With("Error loading file=").size(), 1u);
    EXPECT_NE(log.With("Error loading file=")[0].find("broken.cfg"), std::string::npos);
}

TEST_F(LibraryInfoTest, FirmwareScanTakesTheFirst200AndAMissingFolderGivesAnEmptyTable)
{
    for (int i = 0; i <= LibraryInfoC::kMaxFirmwareFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.cfg", i);
        Cfg(name, "IMG" + std::to_string(i) + ".bin", 1, i);
    }
    LibraryInfoC info(InfoContext());
    LibraryInfoC::Table<FirmwareImage> table;
    EXPECT_EQ(info.ScanFirmware(dir / FirmwareFolderName, table), 0);
    EXPECT_EQ(table.size(), 200u);
    EXPECT_EQ(table.back().first, "IMG199");

    libtest::LogCapture log;
    LibraryInfoC::Table<FirmwareImage> none;
    EXPECT_EQ(info.ScanFirmware(dir / "firmware", none), -1); // the spelling is exact
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(log.With("LibraryInfoC::ScanFirmware: ERROR FetchDir").size(), 1u);
}

TEST(LibraryInfoPatternTest, PatternListsMatchWithoutRegardToCase)
{
    struct Case {
        const char* patterns;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.cfg", "a.CFG", true},       {"*.cfg", "a.cfg.bak", false},
        {"*.bin;*.cfg", "x.cfg", true}, {"*.bin, *.hex", "x.HEX", true},
        {"?.cfg", "ab.cfg", false},     {"a*b*c", "aXbYc", true},
        {"", "a.cfg", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFilePatterns(c.patterns, c.name), c.match) << c.patterns << " " << c.name;
}

// --- libraries ----------------------------------------------------------------

TEST_F(LibraryInfoTest, ALibraryIsKeptWithNamesFromItsEntriesOrTheirDescriptors)
{
    LibraryFile("Products/" + kTypeName + "/" + kTypeName + ".cdlb",
                {{"1,/p/first.cprs,c1", {}, "Own name"},
                 {"2,C:\\presets\\Second.cprs,c2", {}, ""},
                 {"3", {}, ""},
                 {"4,,Third part", {}, ""}},
                "LIB_A", "Lib title", "12");
    LibraryInfoC info(InfoContext());
    ASSERT_EQ(info.Refresh(), 0);
    const DeviceObjectMap* lib = info.FindPresetLibrary(kTypeName);
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(lib->GetCount(), 4);
    EXPECT_EQ((*lib)[0].name2, "Own name");
    EXPECT_EQ((*lib)[1].name2, "Second");
    EXPECT_EQ((*lib)[2].name2, "notset");
    EXPECT_EQ((*lib)[3].name2, "Third part");
    EXPECT_TRUE(info.HasPresetLibrary(kTypeName));
    EXPECT_FALSE(info.HasSpeakerLibrary(kTypeName));
    EXPECT_FALSE(info.HasPresetLibrary("vorn44-sp")); // type names are exact
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LibraryInfoTest, AnEntryOfAnotherTypeOrNameDropsTheWholeLibrary)
{
    struct Case {
        int type;
        std::string name;
        const char* log;
    };
    const Case cases[] = {
        {112, kTypeName, "type not match Vorn44-SP"},
        {kType, "Vorn24", "name not match Vorn44-SP"},
    };
    for (const Case& c : cases) {
        libtest::LogCapture log;
        LibraryFile("Products/" + kTypeName + "/" + kTypeName + ".cdlb",
                    {{"1,/p/a.cprs,c", {}, "ok"}, {"2,/p/b.cprs,c", {}, "other", c.type, c.name}});
        LibraryInfoC info(InfoContext());
        info.Refresh();
        EXPECT_EQ(info.FindPresetLibrary(kTypeName), nullptr);
        EXPECT_EQ(info.Get().OldPresetLibraryCount, 0);
        EXPECT_EQ(log.With(c.log).size(), 1u);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(LibraryInfoTest, OldLibrariesAreCountedAndBrokenOnesNamedAsUnreadable)
{
    products = {{kTypeName, kType}, {"Vorn24", 112}, {"Vorn24-SP", 114}, {"Vorn44-HP", 121}, {"Drevo-4D", 106}};
    for (const auto& [name, type] : products) {
        fs::create_directories(dir / "Products" / name);
        if (type == 106)
            continue;
        LibraryFile("Products/" + name + "/" + name + ".cdlb", {{"1,/p/a.cprs,c", {}, "one", type, name}}, "");
    }
    // Drevo-4D: bytes that no key turns into a library.
    std::ofstream(dir / "Products" / "Drevo-4D" / "Drevo-4D.cdlb", std::ios::binary | std::ios::trunc)
        << std::string(64, '\x7f');
    // Vorn24-SP: written under another key, so it deciphers to noise.
    {
        const fs::path p =
            LibraryFile("Products/Vorn24-SP/Vorn24-SP.cdlb", {{"1,/p/a.cprs,c", {}, "one", 114, "Vorn24-SP"}});
        std::string other;
        ASSERT_EQ(CryptClass2::CryptData(other, ReadPlain(p), "another key"), 0);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << other;
    }
    // An empty file is skipped silently.
    std::ofstream(dir / "Products" / "Vorn24" / "Vorn24.cslb").flush();

    libtest::LogCapture log;
    LibraryInfoC info(InfoContext());
    info.Refresh();
    EXPECT_TRUE(info.Get().PresetLibraries.empty());
    EXPECT_EQ(info.Get().OldPresetLibraryCount, 3);
    EXPECT_EQ(info.Get().UnreadablePresetLibraryCount, 2);
    EXPECT_EQ(info.Get().OldSpeakerLibraryCount, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Please import old Preset Library for 3 Devices, Check Message Logging for detail!");
    EXPECT_NE(boxes[1].find("cannot be read"), std::string::npos);
    EXPECT_EQ(log.With("Old Preset Library,Device: Vorn24").size(), 1u);
    EXPECT_EQ(log.With("Unreadable Preset Library, Device: Drevo-4D").size(), 1u);
    EXPECT_EQ(log.With("Unreadable Preset Library, Device: Vorn24-SP").size(), 1u);
}

TEST_F(LibraryInfoTest, TheDebugLevelReadsPlainFilesAndTypeNinetyNineIsNeverRead)
{
    debug = true;
    fs::create_directories(dir / "Products" / "Drevo-8D");
    LibraryFile("Products/Drevo-8D/Drevo-8D.dlb", {{"1,/p/a.cprs,c", {}, "one", 99, "Drevo-8D"}});
    LibraryFile("Products/" + kTypeName + "/" + kTypeName + ".slb", {{"25,/p/s.cspk,c", {}, "Spk"}}, "SPKLIB_A");
    // A product name from the table that is no plain folder name reads nothing.
    products.push_back({"../" + kTypeName, kType});
    LibraryInfoC info(InfoContext());
    info.Refresh();
    EXPECT_FALSE(info.HasPresetLibrary("Drevo-8D"));
    EXPECT_TRUE(info.HasSpeakerLibrary(kTypeName));
    EXPECT_FALSE(info.HasSpeakerLibrary("../" + kTypeName));
    const auto& rows = info.Get().rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].deviceType, "Drevo-8D");
    EXPECT_EQ(rows[0].type, "99");
    EXPECT_EQ(rows[0].presetVersion, "---");
}

TEST_F(LibraryInfoTest, OverviewRowsShowLibrariesAndTheImageOfTheDspTypeName)
{
    PresetLibrary("7", "Factory set");
    Cfg("vorn44.cfg", "VORN44-SP.bin", 3, 7);
    LibraryInfoC info(InfoContext());
    ASSERT_EQ(info.Refresh(), 0);
    EXPECT_EQ(info.Refresh(), -1); // published once
    const auto& rows = info.Get().rows;
    ASSERT_EQ(rows.size(), 3u);
    const LibraryOverviewRow& r = rows[1];
    EXPECT_EQ(r.number, "1");
    EXPECT_EQ(r.deviceType, kTypeName);
    EXPECT_EQ(r.type, "120");
    EXPECT_EQ(r.presetLibrary, "Factory set");
    EXPECT_EQ(r.presetVersion, "7");
    EXPECT_TRUE(r.hasPreset);
    EXPECT_EQ(r.speakerLibrary, "");
    EXPECT_EQ(r.speakerVersion, "---");
    EXPECT_FALSE(r.hasSpeaker);
    // The DSP type name is written in mixed case; the key is upper case.
    EXPECT_EQ(r.firmwareVersion, "Vorn44-SP V3.7");
    EXPECT_TRUE(r.hasFirmware);
    EXPECT_EQ(rows[2].firmwareVersion, "--------");
}

// --- version check --------------------------------------------------------------

TEST_F(LibraryInfoTest, CheckVersionComparesLibrariesAndFirmware)
{
    PresetLibrary("12abc", "FACTORY");
    LibraryFile("Products/" + kTypeName + "/" + kTypeName + ".cslb", {{"25,/p/s.cspk,c", {}, "Spk"}}, "SPKLIB_A",
                "SPEAKERS", "x3");
    Cfg("a.cfg", "Vorn44-SP.bin", 3, 7);
    Cfg("b.cfg", "dsp-core.bin", 3, 7);
    LibraryInfoC info(InfoContext());
    info.Refresh();

    struct Case {
        const char* what;
        int devId, type;
        std::string devName, module, libName;
        int libNumber, hw, sw;
        int preset, speaker, firmware;
        bool higherLog;
    };
    const Case cases[] = {
        {"invalid device", -1, kType, kTypeName, "Vorn44-SP", "FACTORY", 12, 4, 7, 0, 0, 0, false},
        {"current", 5, kType, kTypeName, "vorn44-sp", "FACTORY", 12, 4, 7, 1, 2, 1, false},
        {"newer software", 5, kType, kTypeName, "Vorn44-SP", "FACTORY", 12, 4, 8, 1, 2, 2, true},
        {"older software", 5, kType, kTypeName, "Vorn44-SP", "FACTORY", 12, 4, 6, 1, 2, 2, false},
        {"hardware below image", 5, kType, kTypeName, "Vorn44-SP", "FACTORY", 12, 2, 7, 1, 2, 2, false},
        {"other module", 5, kType, kTypeName, "DSP-CORE", "FACTORY", 12, 4, 7, 1, 2, 2, false},
        {"other library name", 5, kType, kTypeName, "Vorn44-SP", "FACT", 12, 4, 7, 2, 2, 1, false},
        {"other library number", 5, kType, kTypeName, "Vorn44-SP", "FACTORY", 11, 4, 7, 2, 2, 1, false},
        {"below 100: exact versions", 5, 50, "Nope", "Vorn44-SP", "", 0, 3, 7, 0, 0, 1, false},
        {"below 100: other hardware", 5, 50, "Nope", "Vorn44-SP", "", 0, 4, 7, 0, 0, 2, false},
        {"no image for the type: module name decides", 5, 112, "Vorn24", "dsp-core", "", 0, 3, 7, 0, 0, 1, false},
        {"nothing known", 5, 112, "Vorn24", "unknown", "", 0, 3, 7, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        libtest::LogCapture log;
        DeviceInfo d;
        d.DevId = c.devId;
        d.Type = c.type;
        d.DevName = c.devName;
        d.Name = c.module;
        d.LibName = c.libName;
        d.LibNumber = c.libNumber;
        d.TypeName = "SPEAKERS";
        d.TypeNumber = 3; // the speaker version text "x3" gives no number
        d.HwVersion = c.hw;
        d.SwVersion = c.sw;
        int states[3] = {-9, -9, -9};
        static_cast<scandialog::VersionCheck&>(info).CheckVersion(d, states);
        EXPECT_EQ(states[0], c.preset) << c.what;
        EXPECT_EQ(states[1], c.speaker) << c.what;
        EXPECT_EQ(states[2], c.firmware) << c.what;
        const auto higher = log.With("LibraryInfoC::CheckVersion: Higher FW version:");
        EXPECT_EQ(higher.size(), c.higherLog ? 1u : 0u) << c.what;
        if (c.higherLog && !higher.empty()) {
            EXPECT_NE(higher[0].find("Higher FW version:4.8 on Device.  FW version in Software:3.7 deviceid=5"),
                      std::string::npos);
        }
    }
}

TEST_F(LibraryInfoTest, ReadersOnOtherThreadsSeeNothingOrTheWholeTables)
{
    PresetLibrary();
    LibraryInfoC info(InfoContext());
    std::atomic<bool> stop{false};
    std::atomic<int> partial{0};
    std::thread reader([&] {
        while (!stop) {
            const auto& t = info.Get();
            // Rows are built last: once a reader sees the library it sees them too.
            if (!t.PresetLibraries.empty() && t.rows.size() != products.size())
                ++partial;
        }
    });
    info.Refresh();
    stop = true;
    reader.join();
    EXPECT_EQ(partial.load(), 0);
    EXPECT_TRUE(info.HasPresetLibrary(kTypeName));
}

} // namespace
