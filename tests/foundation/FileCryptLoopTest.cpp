#include "foundation/FileCryptLoop.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/SharedRoutines.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileCryptLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = FreshTestDir("filecryptloop");
        fs::create_directories(root / "src");
        fs::create_directories(root / "out");
    }
    std::string Put(const std::string& name, const std::string& content)
    {
        std::ofstream(root / "src" / name, std::ios::binary) << content;
        return (root / "src" / name).string();
    }
    int Run(const std::vector<std::string>& sources, bool keep, bool encipher, const std::string& key)
    {
        FileCryptLoop loop;
        loop.log = [this](const std::string& t) { log += t + "|"; };
        loop.progress = [this](int i, int n, const std::string& t) {
            progress.push_back(std::to_string(i) + "/" + std::to_string(n) + " " + t);
        };
        return loop.Run({sources, (root / "out").string(), keep, encipher, key});
    }
    std::vector<std::string> OutNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root / "out"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    std::string log;
    std::vector<std::string> progress;
};

} // namespace

TEST_F(FileCryptLoopTest, EnciphersEachFileWholeAndLogsEveryStep)
{
    const std::string a = Put("dspobj.xml", "<objects/>"), e = Put("empty.xml", ""), b = Put("b.prs", "preset");
    const std::string missing = (root / "src" / "missing.xml").string();
    EXPECT_EQ(Run({a, e, missing, b}, false, true, "VEXMORNMaker"), 2);

    const std::string outA = (root / "out" / "dspobj.xml$").string();
    const std::string outB = (root / "out" / "b.prs$").string();
    EXPECT_EQ(log, "\n\nProcessing: (1/4) " + a + "|File source opened: " + a + "|>> dest saved to " + outA +
                       "|\n\nProcessing: (2/4) " + e + "|ERR: Could not source open file: " + e +
                       "|\n\nProcessing: (3/4) " + missing + "|ERR: Could not source open file: " + missing +
                       "|\n\nProcessing: (4/4) " + b + "|File source opened: " + b + "|>> dest saved to " + outB + "|");
    EXPECT_EQ(progress, (std::vector<std::string>{"1/4 Encrypting: " + a, "4/4 Encrypting: " + b}));
    EXPECT_EQ(OutNames(), (std::vector<std::string>{"b.prs$", "dspobj.xml$"}));
    std::string expected;
    CryptClass2::CryptData(expected, "<objects/>", "VEXMORNMaker");
    EXPECT_EQ(LoadTextFile(outA), expected);
}

TEST_F(FileCryptLoopTest, DecipheringRestoresTheFileAndNamesFollowKeepName)
{
    std::string sealed;
    CryptClass2::CryptData(sealed, "<gui/>", "KRV-TELAQUINO4857");
    const std::string src = Put("devgui.xml$", sealed);
    // "$" is appended also to a name that already ends in "$", unless the name is kept.
    EXPECT_EQ(Run({src}, false, false, "KRV-TELAQUINO4857"), 1);
    EXPECT_EQ(Run({src}, true, false, "KRV-TELAQUINO4857"), 1);
    EXPECT_EQ(OutNames(), (std::vector<std::string>{"devgui.xml$", "devgui.xml$$"}));
    EXPECT_EQ(LoadTextFile((root / "out" / "devgui.xml$").string()), "<gui/>");
    EXPECT_EQ(progress.front(), "1/1 Decrypting: " + src);
}

TEST_F(FileCryptLoopTest, FailedWriteIsReportedAndLeavesNothingHalfWritten)
{
    const std::string src = Put("a.xml", "content");
    fs::create_directories(root / "out" / "a.xml$" / "inside"); // a folder where the file should go
    EXPECT_EQ(Run({src}, false, true, "VEXMORNMaker"), 0);
    EXPECT_NE(log.find(">> dest save FAILED to " + (root / "out" / "a.xml$").string()), std::string::npos);
    EXPECT_EQ(OutNames(), (std::vector<std::string>{"a.xml$"})); // no temporary left
    EXPECT_TRUE(fs::is_directory(root / "out" / "a.xml$"));

    // A key the cipher refuses writes nothing rather than an unconverted copy.
    log.clear();
    EXPECT_EQ(Run({src}, true, true, "short"), 0);
    EXPECT_NE(log.find(">> dest save FAILED to "), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "out" / "a.xml"));
}

TEST(AtomicFile, ReplacesWholeOrNotAtAll)
{
    const fs::path dir = fs::path(VELTANO_TEST_TMP) / "atomicfile";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "f.bin";
    ASSERT_TRUE(SaveFileAtomic(file, "first"));
    ASSERT_TRUE(SaveFileAtomic(file, std::string("sec\0nd", 6)));
    EXPECT_EQ(LoadTextFile(file.string()), std::string("sec\0nd", 6));
    EXPECT_FALSE(SaveFileAtomic(dir / "no-such-dir" / "f.bin", "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
