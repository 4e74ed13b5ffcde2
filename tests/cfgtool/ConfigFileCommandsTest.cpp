#include "cfgtool/ConfigFileCommands.h"
#include "foundation/AtomicFile.h"
#include "foundation/CRijndael.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Answers the dialogs from a script and records what the tool showed.
struct ScriptedPrompts : ToolPrompts {
    std::deque<std::string> files;
    std::deque<bool> answers;
    std::vector<std::string> messages, questions, startDirs;

    std::string Next(const std::string& startDir)
    {
        startDirs.push_back(startDir);
        if (files.empty())
            return {};
        auto f = files.front();
        files.pop_front();
        return f;
    }
    std::string ChooseOpen(const FileType&, const std::string& d) override { return Next(d); }
    std::string ChooseSave(const FileType&, const std::string& d) override { return Next(d); }
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    bool AskYesNo(const std::string& t) override
    {
        questions.push_back(t);
        bool a = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
};

struct FileCommands : ::testing::Test {
    fs::path dir;
    ScriptedPrompts prompts;
    ConfigFileCommands cmd{prompts};
    ConfigForm form;

    FileCommands()
    {
        dir = fs::path(VELTANO_TEST_TMP) /
              ("cfgfiles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    static std::string Slurp(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST_F(FileCommands, StoreAndLoadConfigRoundTrip)
{
    ASSERT_TRUE(SaveFileAtomic(P("fw.bin"), "abc"));
    prompts.files = {P("fw.bin"), P("fw.cfg")};
    ASSERT_TRUE(cmd.OnSelectBinary(form));
    EXPECT_EQ(form.checksumText, "562");
    EXPECT_EQ(form.binaryFileName, P("fw.bin"));
    form.fwVersion = 2;
    form.fwRevision = 14;
    form.nrInput = 7;
    form.nrOutput = 1;
    form.moduleType = 1;
    form.displayType = 3;
    ASSERT_TRUE(cmd.OnStoreConfig(form));
    EXPECT_EQ(prompts.startDirs.back(), dir.string()) << "the store dialog starts where the image was chosen";

    ScriptedPrompts p2;
    ConfigFileCommands other(p2);
    ConfigForm back;
    p2.files = {P("fw.cfg")};
    ASSERT_TRUE(other.OnLoadConfig(back));
    EXPECT_EQ(back.binaryFileName, "fw.bin") << "stored as the bare file name";
    EXPECT_EQ(back.checksumText, "562");
    EXPECT_EQ(other.imageChecksum, 1378);
    EXPECT_FALSE(other.imageChecked) << "loading does not check an image";
    EXPECT_EQ(back.fwVersion, 2);
    EXPECT_EQ(back.fwRevision, 14);
    EXPECT_EQ(back.nrInput, 7);
    EXPECT_EQ(back.nrOutput, 1);
    EXPECT_EQ(back.moduleType, 1);
    EXPECT_EQ(back.displayType, 3);
    EXPECT_EQ(back.dspVersion, 6);
    EXPECT_EQ(other.lastDirectory, dir.string());
}

TEST_F(FileCommands, StoreWithoutAReadableImageSaysSoAndWritesNothing)
{
    form.binaryFileName = P("missing.bin");
    prompts.files = {P("x.cfg")};
    EXPECT_FALSE(cmd.OnStoreConfig(form));
    ASSERT_TRUE(SaveFileAtomic(P("empty.bin"), ""));
    form.binaryFileName = P("empty.bin");
    EXPECT_FALSE(cmd.OnStoreConfig(form));
    EXPECT_EQ(prompts.messages, (std::vector<std::string>{"Binary can't be readen", "Binary can't be readen"}));
    EXPECT_FALSE(fs::exists(P("x.cfg")));
    EXPECT_TRUE(prompts.startDirs.empty()) << "no dialog was opened";
}

TEST_F(FileCommands, FailedWritesAreReportedWithTheirPath)
{
    ASSERT_TRUE(SaveFileAtomic(P("fw.bin"), "abc"));
    const std::string target = P("nodir/fw.cfg");
    prompts.files = {P("fw.bin"), target};
    cmd.OnSelectBinary(form);
    EXPECT_FALSE(cmd.OnStoreConfig(form));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find(target), std::string::npos) << prompts.messages[0];

    ASSERT_TRUE(SaveFileAtomic(P("a.xml"), "<a/>"));
    fs::create_directory(P("a.cxml")); // a directory where the output goes: the rename fails
    prompts.files = {P("a.xml")};
    prompts.answers = {true};
    EXPECT_FALSE(cmd.OnCryptXml());
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_NE(prompts.messages[1].find(P("a.cxml")), std::string::npos) << prompts.messages[1];
}

TEST_F(FileCommands, UnreadableConfigKeepsTheWindowsValues)
{
    ASSERT_TRUE(SaveFileAtomic(P("bad.cfg"), std::string(32, 'x')));
    form.fwVersion = 9;
    prompts.files = {P("bad.cfg")};
    EXPECT_FALSE(cmd.OnLoadConfig(form));
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"Error on reading config file"});
    EXPECT_EQ(form.fwVersion, 9);
}

TEST_F(FileCommands, XmlIsEncipheredBesideItWithoutReplacingUnasked)
{
    const std::string xml = "<?xml version=\"1.0\"?><root>0123456789</root>";
    ASSERT_TRUE(SaveFileAtomic(P("m.xml"), xml));
    ASSERT_TRUE(SaveFileAtomic(P("m.conf"), xml));
    prompts.files = {P("m.xml"), P("m.conf")};
    ASSERT_TRUE(cmd.OnCryptXml());
    ASSERT_TRUE(cmd.OnCryptXml());
    const std::string c = Slurp(P("m.cxml"));
    ASSERT_EQ(c.size(), 48u);
    CRijndael aes;
    aes.InitKey("KRV-TELAQUINO485", nullptr, 16, 16);
    std::string plain = xml;
    plain.resize(48, '\0');
    EXPECT_EQ(aes.DecryptBuffer(c), plain);
    EXPECT_EQ(Slurp(P("m.conf.cxml")), c);
    EXPECT_TRUE(prompts.questions.empty());

    // An existing output is kept unless the user agrees.
    ASSERT_TRUE(SaveFileAtomic(P("m.xml"), "<other/>"));
    prompts.files = {P("m.xml"), P("m.xml")};
    prompts.answers = {false, true};
    EXPECT_FALSE(cmd.OnCryptXml());
    EXPECT_EQ(Slurp(P("m.cxml")), c);
    EXPECT_TRUE(cmd.OnCryptXml());
    EXPECT_EQ(Slurp(P("m.cxml")).size(), 16u);
    EXPECT_EQ(prompts.questions.size(), 2u);

    ASSERT_TRUE(SaveFileAtomic(P("e.xml"), ""));
    prompts.files = {P("e.xml")};
    EXPECT_FALSE(cmd.OnCryptXml());
    EXPECT_FALSE(fs::exists(P("e.cxml")));
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST(ConfigFileCommandsNames, CxmlPath)
{
    EXPECT_EQ(ConfigFileCommands::CxmlPath("/a/b.xml"), "/a/b.cxml");
    EXPECT_EQ(ConfigFileCommands::CxmlPath("/a/b.XML"), "/a/b.XML.cxml");
    EXPECT_EQ(ConfigFileCommands::CxmlPath("/a/b"), "/a/b.cxml");
}
