#include "foundation/SecretSettings.h"
#include "foundation/Log.h"
#include "foundation/Sha256.h"
#include "platform/ProgramDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Hex(const Sha256::Digest& d)
{
    return Sha256::ToHex(d);
}

struct CapturedLog {
    std::mutex m;
    std::vector<std::string> lines;
    CapturedLog()
    {
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(m);
            lines.emplace_back(l);
        });
    }
    ~CapturedLog() { SetLogSink(nullptr); }
    std::string All()
    {
        std::lock_guard<std::mutex> g(m);
        std::string s;
        for (auto& l : lines)
            s += l + "\n";
        return s;
    }
};

} // namespace

TEST(Sha256, PublishedVectors)
{
    EXPECT_EQ(Hex(Sha256::Hash("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(Sha256::Hash("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Hex(Sha256::Hash(std::string(1000, 'a'))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    EXPECT_EQ(Hex(Sha256::Hmac(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(Sha256::ToHex(Sha256::Pbkdf2("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(SecretSettings, DefaultsAreTheBuiltInValues)
{
    const SecretSettings s;
    EXPECT_EQ(s.FileKey(), "KRV-TELAQUINO4857");
    EXPECT_EQ(s.BlockKey(), "KRV-TELAQUINO485");
    EXPECT_EQ(s.StreamNonce(), "90614273");
    EXPECT_EQ(s.RuntimeKeyPrefix(), "VEXMORN");
    EXPECT_EQ(s.RuntimeFileKey("Maker"), "VEXMORNMaker");
    EXPECT_NE(s.EraseGuardValue(), 0u);
    EXPECT_TRUE(s.CheckMasterPassword("ruoswen586"));
    EXPECT_FALSE(s.CheckMasterPassword("ruoswen58"));
    EXPECT_TRUE(s.CheckDebugPassword("kaprit470"));
    EXPECT_FALSE(s.CheckDebugPassword("ruoswen586"));
    EXPECT_TRUE(s.CheckManufacturerAlias(47, "qm2741", "velk904###"));
    EXPECT_FALSE(s.CheckManufacturerAlias(46, "qm2741", "velk904###"));
    EXPECT_FALSE(s.CheckManufacturerAlias(47, "qm2741", "other"));
    EXPECT_FALSE(s.CheckManufacturerAlias(47, "velk904###", "velk904###"));
}

TEST(SecretSettings, FileKeysOverrideDefaultsAndBadLinesAreNamedWithoutValues)
{
    CapturedLog log;
    const std::string masterHash = SecretSettings::MakePasswordHash("new-master", "salt1234", 50);
    std::vector<std::string> problems;
    const SecretSettings s = SecretSettings::Parse("# comment\r\n"
                                                   "FileKey=ABCDEFGHIJKLMNOPQR  \r\n"
                                                   " EraseGuardValue = 0x1234abcd\n"
                                                   "MasterPasswordHash=" +
                                                       masterHash +
                                                       "\n"
                                                       "DebugPasswordHash=plain-secret-text\n"
                                                       "StreamNonce=\n"
                                                       "Mystery=hidden-value\n",
                                                   &problems);
    EXPECT_EQ(s.FileKey(), "ABCDEFGHIJKLMNOPQR  "); // blanks at the end are part of a key
    EXPECT_EQ(s.EraseGuardValue(), 0x1234abcdu);
    EXPECT_TRUE(s.CheckMasterPassword("new-master"));
    EXPECT_FALSE(s.CheckMasterPassword("ruoswen586"));
    // Malformed or empty values keep the defaults.
    EXPECT_TRUE(s.CheckDebugPassword("kaprit470"));
    EXPECT_EQ(s.StreamNonce(), "90614273");
    EXPECT_EQ(s.RuntimeKeyPrefix(), "VEXMORN");
    EXPECT_EQ(problems, (std::vector<std::string>{"DebugPasswordHash", "StreamNonce", "Mystery"}));
    const std::string logged = log.All();
    EXPECT_NE(logged.find("DebugPasswordHash"), std::string::npos);
    for (const char* secret : {"plain-secret-text", "hidden-value", "ABCDEFGHIJ", "new-master"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST(SecretSettings, MakerMacPrefixIsSixHexDigitsInUpperCaseOrKeepsItsEmptyDefault)
{
    EXPECT_EQ(SecretSettings().MakerMacPrefix(), "");
    const struct {
        const char* line;
        const char* prefix;
        bool problem;
    } cases[] = {
        {"MakerMacPrefix=027f00", "027F00", false},
        {"MakerMacPrefix= 00A0B1 ", "00A0B1", false},
        {"MakerMacPrefix=", "", false},
        {"MakerMacPrefix=027F0", "", true},
        {"MakerMacPrefix=027F00A", "", true},
        {"MakerMacPrefix=02:7F:00", "", true},
        {"MakerMacPrefix=GG7F00", "", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        const SecretSettings s = SecretSettings::Parse(c.line, &problems);
        EXPECT_EQ(s.MakerMacPrefix(), c.prefix) << c.line;
        EXPECT_EQ(problems.size(), c.problem ? 1u : 0u) << c.line;
    }
}

TEST(SecretSettings, IpChangeManufacturerIdIsANumberWithTheDefault29)
{
    EXPECT_EQ(SecretSettings().IpChangeManufacturerId(), 29);
    const struct {
        const char* line;
        int id;
        bool problem;
    } cases[] = {
        {"IpChangeManufacturerId=47", 47, false},
        {"IpChangeManufacturerId= 7 ", 7, false},
        {"IpChangeManufacturerId=", 29, true},
        {"IpChangeManufacturerId=4x", 29, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        const SecretSettings s = SecretSettings::Parse(c.line, &problems);
        EXPECT_EQ(s.IpChangeManufacturerId(), c.id) << c.line;
        EXPECT_EQ(problems.size(), c.problem ? 1u : 0u) << c.line;
    }
}

TEST(SecretSettings, CurrentReadsTheFileInTheProgramDirectory)
{
    const auto dir = std::filesystem::path(VELTANO_TEST_TMP) / "secretsettings";
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir / SecretSettings::FileName);
        f << "RuntimeKeyPrefix=PREFIX9\n";
    }
    SetProgramDirOverride(dir);
    SecretSettings::Reload();
    EXPECT_EQ(SecretSettings::Current()->RuntimeKeyPrefix(), "PREFIX9");
    EXPECT_EQ(SecretSettings::Current()->FileKey(), "KRV-TELAQUINO4857");

    std::filesystem::remove(dir / SecretSettings::FileName);
    SecretSettings::Reload();
    EXPECT_EQ(SecretSettings::Current()->RuntimeKeyPrefix(), "VEXMORN");
    SetProgramDirOverride({});
    SecretSettings::Reload();
}

TEST(SecretSettings, AFileLargerThanAnySettingsFileIsNotRead)
{
    const auto dir = std::filesystem::path(VELTANO_TEST_TMP) / "secretsettings-large";
    std::filesystem::create_directories(dir);
    const auto file = dir / SecretSettings::FileName;
    for (std::size_t padding : {std::size_t(0), SecretSettings::MaxFileSize}) {
        {
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f << "RuntimeKeyPrefix=PREFIX9\n" << std::string(padding, '#');
        }
        EXPECT_EQ(SecretSettings::LoadFrom(file).RuntimeKeyPrefix(), padding ? "VEXMORN" : "PREFIX9") << padding;
    }
    std::filesystem::remove(file);
}

TEST(SecretSettings, PasswordHashesAreSaltedAndRejectMalformedForms)
{
    const std::string a = SecretSettings::MakePasswordHash("secret");
    const std::string b = SecretSettings::MakePasswordHash("secret");
    EXPECT_NE(a, b); // random salt
    EXPECT_TRUE(SecretSettings::VerifyPasswordHash(a, "secret"));
    EXPECT_TRUE(SecretSettings::VerifyPasswordHash(b, "secret"));
    EXPECT_FALSE(SecretSettings::VerifyPasswordHash(a, "Secret"));
    EXPECT_FALSE(SecretSettings::VerifyPasswordHash(a, ""));
    for (const char* bad : {"", "secret", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$10$zz$00", "pbkdf2-sha256$10$00$",
                            "md5$10$00$00", "pbkdf2-sha256$99999999$00$00", "pbkdf2-sha256$10$00$00$00"})
        EXPECT_FALSE(SecretSettings::IsPasswordHash(bad)) << bad;
}

TEST(SecretSettings, FirmwareWaitPercentIsABoundedNumberWithTheDefault100)
{
    EXPECT_EQ(SecretSettings().FirmwareWaitPercent(), 100);
    const struct {
        const char* line;
        int percent;
        bool problem;
    } cases[] = {
        {"FirmwareWaitPercent=5", 5, false},     {"FirmwareWaitPercent= 1000 ", 1000, false},
        {"FirmwareWaitPercent=0", 100, true},    {"FirmwareWaitPercent=1001", 100, true},
        {"FirmwareWaitPercent=-3", 100, true},   {"FirmwareWaitPercent=", 100, true},
        {"FirmwareWaitPercent=50%", 100, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        const SecretSettings s = SecretSettings::Parse(c.line, &problems);
        EXPECT_EQ(s.FirmwareWaitPercent(), c.percent) << c.line;
        EXPECT_EQ(problems.size(), c.problem ? 1u : 0u) << c.line;
    }
}
