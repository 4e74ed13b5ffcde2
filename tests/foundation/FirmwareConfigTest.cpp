#include "foundation/FirmwareConfig.h"
#include "foundation/AtomicFile.h"
#include "foundation/CRijndael.h"
#include "foundation/ToolStateFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path TempDir(const std::string& name)
{
    const fs::path d = fs::path(VELTANO_TEST_TMP) / ("firmwareconfig_" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n";

// A configuration document with the given children.
std::string Doc(const std::string& children, const char* root = "Configuration")
{
    return std::string(kHead) + "<" + root + ">\r\n" + children + "</" + root + ">\r\n";
}

const std::string kAll = "\t<Filename>fw.bin</Filename>\r\n\t<DSPVersion value=\"6\"/>\r\n"
                         "\t<Inputs value=\"15\"/>\r\n\t<Outputs value=\"3\"/>\r\n\t<ModuleType value=\"1\"/>\r\n"
                         "\t<DisplayType value=\"3\"/>\r\n\t<Checksum value=\"1378\"/>\r\n"
                         "\t<FwVersion value=\"2\"/>\r\n\t<FwRevision value=\"14\"/>\r\n";

} // namespace

TEST(FirmwareConfig, ChecksumVectors)
{
    struct Case {
        std::string bytes;
        int sum;
    } cases[] = {
        {"abc", 1378},
        {"\xFF", -2147483648},
        {"\x80", -128},
        {"\xF9", -234881024},
        {std::string("\x01\x02\x03\x04\x05\x06\x07\x08"), 1546},
        {"", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(ComputeChecksum(c.bytes), c.sum) << c.bytes.size();
    EXPECT_EQ(ComputeChecksum(reinterpret_cast<const std::uint8_t*>("abc"), -1), 0);
}

TEST(FirmwareConfig, WritesTheDocumentInItsFieldOrder)
{
    FirmwareConfig c;
    c.Filename = "a&b.bin";
    c.DSPVersion = 6;
    c.Inputs = 15;
    c.Outputs = 3;
    c.ModuleType = 1;
    c.DisplayType = 3;
    c.Checksum = FirmwareConfig::Null;
    c.FwVersion = -2;
    c.FwRevision = 14;
    EXPECT_EQ(c.WriteXml(), Doc("\t<Filename>a&amp;b.bin</Filename>\r\n\t<DSPVersion value=\"6\"/>\r\n"
                                "\t<Inputs value=\"15\"/>\r\n\t<Outputs value=\"3\"/>\r\n"
                                "\t<ModuleType value=\"1\"/>\r\n\t<DisplayType value=\"3\"/>\r\n"
                                "\t<Checksum value=\"\"/>\r\n\t<FwVersion value=\"-2\"/>\r\n"
                                "\t<FwRevision value=\"14\"/>\r\n"));
}

TEST(FirmwareConfig, StoredFileIsTheZeroPaddedDocumentUnderTheBlockKey)
{
    const fs::path dir = TempDir("store");
    FirmwareConfig c;
    c.Filename = "fw.bin";
    c.DSPVersion = 6;
    c.Checksum = 1378;
    ASSERT_TRUE(c.Store(dir / "a.cfg"));
    const std::string file = Slurp(dir / "a.cfg");
    const std::string doc = c.WriteXml();
    ASSERT_EQ(file.size(), (doc.size() + 15) / 16 * 16);
    CRijndael aes;
    aes.InitKey("KRV-TELAQUINO485", nullptr, 16, 16);
    std::string expected = doc;
    expected.resize(file.size(), '\0');
    EXPECT_EQ(aes.DecryptBuffer(file), expected);

    EXPECT_EQ(c.Encipher(std::string(32, 'x')).size(), 32u);
    EXPECT_EQ(c.Encipher(std::string(33, 'x')).size(), 48u);
}

TEST(FirmwareConfig, RoundTripKeepsEveryField)
{
    const fs::path dir = TempDir("roundtrip");
    FirmwareConfig out;
    out.Filename = "VORN3 fw <2>.bin";
    out.DSPVersion = 6;
    out.Inputs = 7;
    out.Outputs = 0;
    out.Checksum = -234881024;
    out.FwVersion = 3;
    out.FwRevision = 41;
    out.ModuleType = 0;
    out.DisplayType = 2;
    ASSERT_TRUE(out.Store(dir / "r.cfg"));
    FirmwareConfig in;
    ASSERT_EQ(in.Load(dir / "r.cfg"), 0);
    EXPECT_EQ(in.WriteXml(), out.WriteXml());
    EXPECT_TRUE(in.valid);
}

TEST(FirmwareConfig, ReadersDifferInTheElementsTheyKnow)
{
    FirmwareConfig flash(FirmwareConfig::READER_FLASHTOOL);
    flash.ModuleType = 9;
    ASSERT_TRUE(flash.ReadXml(Doc(kAll + "\t<Extra value=\"1\"/>\r\n")));
    EXPECT_EQ(flash.ModuleType, 9) << "the flashing tool skips ModuleType";
    EXPECT_EQ(flash.Checksum, 1378);
    EXPECT_EQ(flash.FwRevision, 14);

    FirmwareConfig main(FirmwareConfig::READER_MAIN);
    ASSERT_TRUE(main.ReadXml(Doc(kAll + "\t<KavroType value=\"5\"/>\r\n")));
    EXPECT_EQ(main.KavroType, 5);

    FirmwareConfig cfg;
    EXPECT_TRUE(cfg.ReadXml(Doc("\t<Extra/>\r\n" + kAll))) << "unknown element before DSPVersion";
    EXPECT_EQ(cfg.ModuleType, 1);
    EXPECT_EQ(cfg.DisplayType, 3);
    EXPECT_FALSE(cfg.ReadXml(Doc(kAll + "\t<Extra/>\r\n"))) << "unknown element after the last DSPVersion";
    EXPECT_TRUE(flash.ReadXml(Doc(kAll + "\t<Extra/>\r\n")));

    FirmwareConfig empty;
    ASSERT_TRUE(empty.ReadXml(Doc("\t<Filename>f.bin</Filename><DSPVersion value=\"6\"/><Checksum value=\"\"/>"
                                  "<Inputs/>")));
    EXPECT_EQ(empty.Checksum, FirmwareConfig::Null);
    EXPECT_EQ(empty.Inputs, FirmwareConfig::Null);
    EXPECT_EQ(empty.ModuleType, 3);
    EXPECT_EQ(empty.DisplayType, 7);
}

TEST(FirmwareConfig, UnusableFilesAreRefused)
{
    const fs::path dir = TempDir("refused");
    const std::string noDsp =
        "\t<Filename>fw.bin</Filename>\r\n\t<Inputs value=\"15\"/>\r\n\t<Outputs value=\"3\"/>\r\n"
        "\t<ModuleType value=\"1\"/>\r\n\t<DisplayType value=\"3\"/>\r\n"
        "\t<Checksum value=\"1378\"/>\r\n\t<FwVersion value=\"2\"/>\r\n"
        "\t<FwRevision value=\"14\"/>\r\n";
    const std::string noChecksum = "\t<Filename>fw.bin</Filename>\r\n\t<DSPVersion value=\"6\"/>\r\n";
    auto withName = [](const std::string& name) {
        return "\t<Filename>" + name + "</Filename>\r\n\t<DSPVersion value=\"6\"/>\r\n\t<Checksum value=\"1\"/>\r\n";
    };
    struct Case {
        const char* name;
        std::string plain; // enciphered into the file
    } cases[] = {
        {"no DSPVersion", Doc(noDsp)},
        {"no Checksum", Doc(noChecksum)},
        {"other root", Doc(kAll, "Config")},
        {"malformed", Doc(kAll).substr(0, 120)},
        {"Filename ..", Doc(withName(".."))},
        {"Filename empty", Doc(withName(""))},
        {"Filename ending in a separator", Doc(withName("dir/"))},
        {"Filename with a control character", Doc(withName("a&#9;b.bin"))},
    };
    FirmwareConfig c;
    for (auto& k : cases) {
        // A checksum left over from a good file must not make a later one usable.
        ASSERT_TRUE(c.ReadXml(Doc(kAll)));
        ASSERT_TRUE(SaveFileAtomic(dir / "x.cfg", c.Encipher(k.plain)));
        EXPECT_EQ(c.Load(dir / "x.cfg"), -1) << k.name;
        EXPECT_FALSE(c.valid) << k.name;
    }
    const std::string good = c.Encipher(Doc(kAll));
    ASSERT_TRUE(SaveFileAtomic(dir / "torn.cfg", good.substr(0, good.size() - 3)));
    ASSERT_TRUE(SaveFileAtomic(dir / "empty.cfg", ""));
    EXPECT_EQ(c.Load(dir / "torn.cfg"), -1) << "not whole blocks";
    EXPECT_EQ(c.Load(dir / "empty.cfg"), -1);
    EXPECT_EQ(c.Load(dir / "missing.cfg"), -1);
    EXPECT_EQ(c.Load(dir), -1) << "a directory";
}

TEST(FirmwareConfig, ImageIsLookedForBesideTheConfiguration)
{
    FirmwareConfig c;
    c.Filename = "sub\\dir\\fw.bin";
    EXPECT_EQ(c.ImagePath("/d"), fs::path("/d/fw.bin"));
    c.Filename = "../../etc/passwd";
    EXPECT_EQ(c.ImagePath("/d"), fs::path("/d/passwd"));
    c.Filename = "..";
    EXPECT_TRUE(c.ImagePath("/d").empty());
}

TEST(FirmwareConfig, FailedStoreNamesThePathAndKeepsTheOldFile)
{
    const fs::path dir = TempDir("failed");
    FirmwareConfig c;
    c.DSPVersion = 6;
    std::string error;
    EXPECT_FALSE(c.Store(dir / "missing" / "a.cfg", &error));
    EXPECT_NE(error.find((dir / "missing" / "a.cfg").string()), std::string::npos) << error;

    ASSERT_TRUE(SaveFileAtomic(dir / "old.cfg", "good"));
    fs::create_directory(dir / "old.cfg.blocked");
    // A target that is a directory cannot be replaced: the rename fails, nothing is left behind.
    EXPECT_FALSE(c.Store(dir / "old.cfg.blocked", &error));
    EXPECT_EQ(Slurp(dir / "old.cfg"), "good");
    int files = 0;
    for (auto& e : fs::directory_iterator(dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file left";
}

TEST(ToolStateFile, LastDirectoryRoundTrip)
{
    const fs::path dir = TempDir("state");
    for (const std::string& d : {std::string("/home/u/firmware"), std::string(300, 'x'), std::string()}) {
        ASSERT_TRUE(StoreLastDirectory(dir / "data.dat", d));
        std::string back = "junk";
        EXPECT_TRUE(LoadLastDirectory(dir / "data.dat", back));
        EXPECT_EQ(back, d);
    }
    EXPECT_EQ(Slurp(dir / "data.dat"), std::string(1, '\0'));
    ASSERT_TRUE(StoreLastDirectory(dir / "data.dat", "/abc"));
    EXPECT_EQ(Slurp(dir / "data.dat"), std::string("\x04/abc"));
    std::string back = "junk";
    EXPECT_FALSE(LoadLastDirectory(dir / "missing.dat", back));
    EXPECT_EQ(back, "");
    ASSERT_TRUE(SaveFileAtomic(dir / "short.dat", "\x09/ab"));
    EXPECT_FALSE(LoadLastDirectory(dir / "short.dat", back));
    EXPECT_EQ(back, "");
}
