#include "app/core/ManufacturerIdentity.h"
#include "app/core/IdentityFiles.h"
#include "foundation/AtomicFile.h"
#include "foundation/CRijndael.h"
#include "foundation/DevicePorts.h"
#include "foundation/SecretSettings.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const NotFound = "idents.dat$ not found";
const char* const NotIdentified = "Could not identify the manufacturer";

IdentityDescription Sample()
{
    IdentityDescription d;
    d.installationKey = "KEY-A";
    d.table.Add("KEY-B", {5, "Maker Five", "pw-five"});
    d.table.Add("KEY-A", {7, "Maker Seven", "pw-seven"});
    d.table.Add("KEY-A", {8, "Shadowed", "never"}); // a second entry of a key: the first one counts
    return d;
}

std::string FileKey()
{
    return SecretSettings::Current()->FileKey();
}

class IdentifyManufacturerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        g_ManufacturerTable.Clear();
        g_ManufacturerId = -1;
    }
    void TearDown() override { g_ManufacturerTable.Clear(); }

    IdentifyResult Identify() { return IdentifyManufacturerIn(home.dir, prompts); }
    void WriteGood() { ASSERT_TRUE(WriteIdentityFiles(home.dir, Sample(), FileKey(), nullptr)); }
    void Write(const char* name, const std::string& bytes) { ASSERT_TRUE(SaveFileAtomic(home.dir / name, bytes)); }

    ProgramDirScope home{"ident"};
    RecordingPrompts prompts;
};

} // namespace

TEST_F(IdentifyManufacturerTest, TheInstallationsRecordIsPublishedWithTheRuntimeKey)
{
    WriteGood();
    EXPECT_EQ(Identify(), IdentifyResult::Identified);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(g_ManufacturerId.load(), 7);
    EXPECT_EQ(g_ManufacturerName, "Maker Seven");
    EXPECT_EQ(g_IdentityKey, "KEY-A");
    EXPECT_EQ(g_FileKey, FileKey());
    EXPECT_EQ(g_GuiFileKey, SecretSettings::Current()->RuntimeKeyPrefix() + "Maker Seven");
    EXPECT_EQ(g_ManufacturerTable.GetCount(), 3u);
    EXPECT_TRUE(CheckManufacturerPassword("pw-seven"));
}

TEST_F(IdentifyManufacturerTest, EveryFailureShowsItsBoxAndLeavesNoIdentity)
{
    struct Case {
        const char* what;
        std::function<void(IdentifyManufacturerTest&)> arrange;
        IdentifyResult result;
        const char* box;
    } cases[] = {
        {"no files", [](auto&) {}, IdentifyResult::TableMissing, NotFound},
        {"empty table file",
         [](auto& t) {
             t.WriteGood();
             t.Write(IdentsFileName, "");
         },
         IdentifyResult::TableMissing, NotFound},
        {"no ident.dat",
         [](auto& t) {
             t.WriteGood();
             fs::remove(t.home.dir / IdentFileName);
         },
         IdentifyResult::NotIdentified, NotIdentified},
        {"ident.dat not framed",
         [](auto& t) {
             t.WriteGood();
             t.Write(IdentFileName, "KEY-A");
         },
         IdentifyResult::NotIdentified, NotIdentified},
        {"key not in the table",
         [](auto& t) {
             t.WriteGood();
             t.Write(IdentFileName, MakeIdentFile("KEY-Z"));
         },
         IdentifyResult::NotIdentified, NotIdentified},
        {"table under a foreign key",
         [](auto& t) {
             t.WriteGood();
             t.Write(IdentsFileName, MakeIdentsFile(Sample().table, "some-other-key-of-16"));
         },
         IdentifyResult::NotIdentified, NotIdentified},
        {"table not framed",
         [](auto& t) {
             t.WriteGood();
             std::string junk;
             EncryptIdentFile(junk, std::string(40, 'x'), FileKey());
             t.Write(IdentsFileName, junk);
         },
         IdentifyResult::NotIdentified, NotIdentified},
        {"table cut inside its last block",
         [](auto& t) {
             t.WriteGood();
             const std::string whole = MakeIdentsFile(Sample().table, FileKey());
             t.Write(IdentsFileName, whole.substr(0, whole.size() - 5));
         },
         IdentifyResult::NotIdentified, NotIdentified},
        {"table cut to its first block",
         [](auto& t) {
             t.WriteGood();
             t.Write(IdentsFileName, MakeIdentsFile(Sample().table, FileKey()).substr(0, 16));
         },
         IdentifyResult::NotIdentified, NotIdentified},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(home.dir))
            fs::remove(e.path());
        prompts.shown.clear();
        g_ManufacturerId = 99;
        c.arrange(*this);
        EXPECT_EQ(Identify(), c.result);
        EXPECT_EQ(prompts.shown, std::vector<std::string>{c.box});
        if (c.result == IdentifyResult::NotIdentified) {
            EXPECT_EQ(g_ManufacturerId.load(), 0);
        }
    }
}

TEST_F(IdentifyManufacturerTest, FilesAreReadFromTheProgramDirectoryNotTheWorkingDirectory)
{
    const fs::path elsewhere = FreshTestDir("ident_cwd");
    ASSERT_TRUE(WriteIdentityFiles(elsewhere, Sample(), FileKey(), nullptr));
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere);
    EXPECT_FALSE(IdentifyManufacturer(prompts)); // only the working directory holds them
    WriteGood();
    fs::current_path(FreshTestDir("ident_empty"));
    EXPECT_TRUE(IdentifyManufacturer(prompts)); // the program directory holds them
    fs::current_path(before);
}

TEST_F(IdentifyManufacturerTest, ThePasswordIsNeitherLoggedNorKeptAfterTheLogin)
{
    CapturedLog log;
    WriteGood();
    ASSERT_EQ(Identify(), IdentifyResult::Identified);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.find("pw-seven"), std::string::npos) << line;
    EXPECT_FALSE(CheckManufacturerPassword("pw-sevem"));
    EXPECT_FALSE(CheckManufacturerPassword("pw-seve"));
    EXPECT_FALSE(CheckManufacturerPassword(""));
    ClearManufacturerPassword();
    EXPECT_TRUE(g_ManufacturerPassword.empty());
    EXPECT_FALSE(CheckManufacturerPassword("pw-seven"));
}

TEST(IdentityFiles, TheSampleInstallationIsManufacturerSevenAsItsDevicesReport)
{
    std::string text;
    ASSERT_TRUE(LoadFileBounded(fs::path(VELTANO_DATA_DIR) / "idents.txt", text, 1 << 16));
    IdentityDescription d;
    std::string error;
    ASSERT_TRUE(ParseIdentityDescription(text, d, &error)) << error;
    // The committed files are exactly what the tool makes from the description.
    EXPECT_TRUE(CheckIdentityFiles(VELTANO_DATA_DIR, d, FileKey(), &error)) << error;

    RecordingPrompts prompts;
    ASSERT_EQ(IdentifyManufacturerIn(VELTANO_DATA_DIR, prompts), IdentifyResult::Identified);
    EXPECT_EQ(g_ManufacturerId.load(), 7);
    const DevicePorts ports = DevicePortsFromManufacturerId(g_ManufacturerId);
    EXPECT_EQ(ports.first, 3007);
    EXPECT_EQ(ports.second, 3000);
    g_ManufacturerTable.Clear();
}

TEST(IdentityFiles, WrittenFilesReadBackAndAForeignKeyIsNoticed)
{
    const fs::path dir = FreshTestDir("identfiles");
    const IdentityDescription d = Sample();
    std::string error;
    ASSERT_TRUE(WriteIdentityFiles(dir, d, FileKey(), &error)) << error;
    EXPECT_TRUE(CheckIdentityFiles(dir, d, FileKey(), &error)) << error;
    // The table is padded to whole cipher blocks; the padding is not part of it.
    EXPECT_EQ(fs::file_size(dir / IdentsFileName) % 16, 0u);

    EXPECT_FALSE(CheckIdentityFiles(dir, d, "another-key-0123", &error));
    EXPECT_NE(error.find(IdentsFileName), std::string::npos);

    IdentityDescription changed = d;
    changed.table.Add("KEY-C", {1, "One", "x"});
    EXPECT_FALSE(CheckIdentityFiles(dir, changed, FileKey(), &error));
    changed = d;
    changed.installationKey = "KEY-B";
    EXPECT_FALSE(CheckIdentityFiles(dir, changed, FileKey(), &error));
}

TEST(IdentityFiles, DescriptionsAreReadStrictly)
{
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"installation: K\nmanufacturer: K; 7; Name with blanks; p;w\n", false}, // five fields
        {"installation: K\nmanufacturer: K; 7; Name with blanks; secret\n", true},
        {"# comment\n\ninstallation: K\r\nmanufacturer: K ; -3 ; N ; P\r\n", true},
        {"manufacturer: K; 7; N; P\n", false},                            // no installation
        {"installation: K\ninstallation: L\n", false},                    // two installations
        {"installation: K\nmanufacturer: K; seven; N; P\n", false},       // id not a number
        {"installation: K\nmanufacturer: K; 99999999999; N; P\n", false}, // id out of range
        {"installation: K\nmanufacturer: ; 7; N; P\n", false},            // empty key
        {"installation: K\nvendor: K; 7; N; P\n", false},                 // unknown entry
        {"installation:\n", false},
    };
    for (const auto& c : cases) {
        IdentityDescription d;
        std::string error;
        EXPECT_EQ(ParseIdentityDescription(c.text, d, &error), c.ok) << c.text << error;
        if (!c.ok) {
            EXPECT_NE(error.find("line "), std::string::npos);
        }
    }
    IdentityDescription d;
    ASSERT_TRUE(ParseIdentityDescription("installation: K\nmanufacturer: K ; -3 ; N ; P\n", d, nullptr));
    ASSERT_EQ(d.table.GetCount(), 1u);
    EXPECT_EQ(d.table[0], (ManufacturerRecord{-3, "N", "P"}));
}
