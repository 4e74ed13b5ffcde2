#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "foundation/FramedStream.h"
#include "foundation/SecretSettings.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace {

// Answers the login's dialogs from a script and records what was shown.
class ScriptedDialogs : public LoginDialogs {
public:
    struct ModeAnswer {
        int mode;
        bool debug;
        int manIdIndex = -1;
    };
    bool RunModeDialog(ModeDialogState& state) override
    {
        shownModes.push_back(state);
        if (modeAnswers.empty() || !modeAnswers.front()) {
            if (!modeAnswers.empty())
                modeAnswers.pop_front();
            return false;
        }
        const ModeAnswer a = *modeAnswers.front();
        modeAnswers.pop_front();
        state.mode = a.mode;
        state.debugMode = a.debug;
        if (state.showManId)
            state.manIdIndex = a.manIdIndex;
        return true;
    }
    bool AskPassword(const std::string& title, std::string& entered) override
    {
        titles.push_back(title);
        if (passwords.empty() || !passwords.front()) {
            if (!passwords.empty())
                passwords.pop_front();
            return false;
        }
        entered = *passwords.front();
        passwords.pop_front();
        return true;
    }
    void Message(const std::string& text) override { messages.push_back(text); }
    bool IsCtrlDown() override { return polls++ == ctrlAtPoll; }
    void Pause(std::chrono::milliseconds ms) override { paused += ms; }

    int ctrlAtPoll = -1;
    int polls = 0;
    std::chrono::milliseconds paused{0};
    std::deque<std::optional<ModeAnswer>> modeAnswers;
    std::deque<std::optional<std::string>> passwords;
    std::vector<ModeDialogState> shownModes;
    std::vector<std::string> titles;
    std::vector<std::string> messages;
};

constexpr std::uint32_t M_REQ = PasswordDlg2C::MANUFACTURER_REQUESTED;
constexpr std::uint32_t D_REQ = PasswordDlg2C::DEBUG_REQUESTED;
constexpr std::uint32_t S_REQ = PasswordDlg2C::SUPERUSER_REQUESTED;
constexpr std::uint32_t M_ACT = PasswordDlg2C::MANUFACTURER_ACTIVE;
constexpr std::uint32_t D_ACT = PasswordDlg2C::DEBUG_ACTIVE;
constexpr std::uint32_t S_ACT = PasswordDlg2C::SUPERUSER_ACTIVE;

std::string QuickHash(const std::string& pw)
{
    return SecretSettings::MakePasswordHash(pw, "0123456789abcdef", 2);
}

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SecretSettings::Install(std::make_shared<SecretSettings>(SecretSettings::Parse(
            "MasterPasswordHash=" + QuickHash("master-pw") + "\nDebugPasswordHash=" + QuickHash("debug-pw") +
            "\nManufacturerAliasId=47\nManufacturerAliasPasswordHash=" + QuickHash("alias-pw") +
            "\nManufacturerAliasTargetHash=" + QuickHash("target-pw") + "\n")));
        g_ManufacturerTable.Clear();
        g_ManufacturerTable.Add("A", {7, "Seven", "maker-pw"});
        g_ManufacturerTable.Add("B", {5, "Five", "five-pw"});
        g_ManufacturerTable.Add("C", {47, "FortySeven", "target-pw"});
        Identify(0);
    }
    void TearDown() override
    {
        SecretSettings::Install(nullptr);
        g_ManufacturerTable.Clear();
        ClearManufacturerPassword();
    }
    void Identify(std::size_t row)
    {
        ClearManufacturerPassword();
        SelectManufacturer(g_ManufacturerTable[row]);
    }
    void WriteLogin(std::uint32_t flags, const std::string& hash)
    {
        std::int32_t f = static_cast<std::int32_t>(flags);
        std::string h = hash;
        ASSERT_TRUE(StoreFramedFile(home.dir / "login.bin", [&](FramedStream& s) { s % f % h; }));
    }
    // Flags and password hash that login.bin holds.
    std::pair<std::uint32_t, std::string> ReadLogin()
    {
        std::int32_t f = -1;
        std::string h;
        EXPECT_TRUE(LoadFramedFile(home.dir / "login.bin", [&](FramedStream& s) { s % f % h; }));
        return {static_cast<std::uint32_t>(f), h};
    }
    std::unique_ptr<PasswordDlg2C> MakeLogin() { return std::make_unique<PasswordDlg2C>(dialogs); }

    ProgramDirScope home{"login"};
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
};

using Answer = ScriptedDialogs::ModeAnswer;

} // namespace

TEST_F(LoginTest, StartUpTable)
{
    const std::string su = QuickHash("superuser-pw-16b"); // 16 bytes
    struct Case {
        const char* what;
        std::uint32_t fileFlags; // ~0u: no login.bin
        std::string fileHash;
        int ctrlAtPoll;
        std::vector<std::optional<Answer>> modes;
        std::vector<std::optional<std::string>> passwords;
        // Expected:
        bool dialogShown;
        int preselected;
        bool debugPreselected;
        int result;
        std::uint32_t activeAfterRun;
        std::vector<std::string> titles;
        std::vector<std::string> messages;
        std::uint32_t written;
    } cases[] = {
        // clang-format off
        {"nothing requested", ~0u, "", -1, {}, {}, false, 0, false, 1, 0, {}, {}, 0},
        {"Ctrl held at the last poll", ~0u, "", 9, {Answer{0, false}}, {}, true, 0, false, 1, 0, {}, {}, 0},
        {"manufacturer, right password", M_REQ, "", -1, {Answer{1, false}}, {"maker-pw"}, true, 1, false, 1, M_ACT,
         {"Password for Manufacturer"}, {}, M_REQ},
        {"manufacturer, master password", M_ACT, "", -1, {Answer{1, false}}, {"master-pw"}, true, 1, false, 1,
         M_ACT, {"Password for Manufacturer"}, {}, M_REQ},
        {"manufacturer, wrong password", M_REQ, "", -1, {Answer{1, false}}, {"maker-pw "}, true, 1, false, 0, 0,
         {"Password for Manufacturer"}, {"Wrong Password"}, M_REQ},
        {"manufacturer, prompt cancelled", M_REQ, "", -1, {Answer{1, false}}, {std::nullopt}, true, 1, false, 0, 0,
         {"Password for Manufacturer"}, {}, M_REQ},
        {"manufacturer, mode dialog cancelled", M_REQ, "", -1, {std::nullopt}, {}, true, 1, false, 0, 0, {}, {},
         M_REQ},
        {"manufacturer requested, user chosen", M_REQ | S_REQ, su, -1, {Answer{0, false}}, {}, true, 1, false, 1, 0,
         {}, {}, 0},
        {"SuperUser by its first 16 bytes", S_ACT, su, -1, {Answer{2, false}}, {"superuser-pw-16b and more"}, true,
         2, false, 1, S_ACT, {"Password for SuperUser"}, {}, S_ACT},
        {"SuperUser by the master password", S_REQ, su, -1, {Answer{2, false}}, {"master-pw"}, true, 2, false, 1,
         S_ACT, {"Password for SuperUser"}, {}, S_ACT},
        {"SuperUser, wrong password", S_REQ, su, -1, {Answer{2, false}}, {"superuser-pw-16"}, true, 2, false, 0, 0,
         {"Password for SuperUser"}, {"Wrong Password"}, S_REQ},
        {"SuperUser requested without a password", S_REQ, "", -1, {Answer{0, false}}, {}, true, 0, false, 1, 0, {},
         {}, 0},
        {"a malformed hash offers no SuperUser", S_REQ, "0123456789abcdef", -1, {Answer{0, false}}, {}, true, 0,
         false, 1, 0, {}, {}, 0},
        {"debug remembered, shown only with the dialog", D_ACT, "", 3, {Answer{0, true}, std::nullopt},
         {"debug-pw"}, true, 0, true, 1, D_ACT | D_REQ, {"Password for Debug"}, {}, D_REQ},
        {"debug remembered, no dialog", D_REQ, "", -1, {}, {}, false, 0, false, 1, D_REQ, {}, {}, D_REQ},
        {"debug, wrong password: silently off", 0, "", 0, {Answer{0, true}}, {"debug-px"}, true, 0, false, 1, 0,
         {"Password for Debug"}, {}, 0},
        {"debug switched off", D_REQ, "", 0, {Answer{0, false}}, {}, true, 0, true, 1, 0, {}, {}, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Identify(0);
        std::filesystem::remove(home.dir / "login.bin");
        if (c.fileFlags != ~0u)
            WriteLogin(c.fileFlags, c.fileHash);
        dialogs = std::make_shared<ScriptedDialogs>();
        dialogs->ctrlAtPoll = c.ctrlAtPoll;
        dialogs->modeAnswers.assign(c.modes.begin(), c.modes.end());
        dialogs->passwords.assign(c.passwords.begin(), c.passwords.end());
        {
            auto login = MakeLogin();
            EXPECT_EQ(login->Run(), c.result);
            EXPECT_EQ(login->flags.load() & (M_ACT | S_ACT | D_ACT | D_REQ), c.activeAfterRun);
        }
        EXPECT_EQ(dialogs->polls, 10);
        EXPECT_EQ(dialogs->paused, std::chrono::milliseconds(1000));
        ASSERT_EQ(!dialogs->shownModes.empty(), c.dialogShown);
        if (c.dialogShown) {
            EXPECT_EQ(dialogs->shownModes[0].mode, c.preselected);
            EXPECT_EQ(dialogs->shownModes[0].debugMode, c.debugPreselected);
            EXPECT_FALSE(dialogs->shownModes[0].showManId);
        }
        EXPECT_EQ(dialogs->titles, c.titles);
        EXPECT_EQ(dialogs->messages, c.messages);
        EXPECT_EQ(ReadLogin().first, c.written);
    }
}

TEST_F(LoginTest, LoginFileBitsChangeOnReadingAndOnWriting)
{
    struct Case {
        std::uint32_t in, afterReading, forWriting;
    } cases[] = {
        {0, 0, 0},
        {M_ACT, M_REQ, M_REQ},
        {M_REQ | S_REQ | S_ACT, M_REQ, M_REQ | S_REQ | S_ACT},
        {M_ACT | S_ACT, M_REQ, M_REQ},
        {S_ACT, S_REQ, S_ACT},
        {D_ACT, D_REQ, D_REQ},
        {D_ACT | S_ACT, D_REQ | S_REQ, D_REQ | S_ACT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordDlg2C::FlagsAfterReading(c.in), c.afterReading) << c.in;
        EXPECT_EQ(PasswordDlg2C::FlagsForWriting(c.in), c.forWriting) << c.in;
    }
}

TEST_F(LoginTest, TheAliasOfManufacturerFortySevenStandsForItsPasswordAlsoAfterSealing)
{
    Identify(2); // id 47, password "target-pw"
    WriteLogin(M_REQ, "");
    dialogs->modeAnswers = {Answer{1, false}};
    dialogs->passwords = {"alias-pw"};
    auto login = MakeLogin();
    EXPECT_EQ(login->Run(), 1);
    EXPECT_TRUE(login->IsManufacturer());

    // Later, from the Settings menu, with the password held only as a salted hash.
    SealManufacturerPassword();
    EXPECT_TRUE(g_ManufacturerPassword.empty());
    for (const char* pw : {"alias-pw", "target-pw"}) {
        login->flags = 0;
        dialogs->modeAnswers = {Answer{1, false}};
        dialogs->passwords = {std::string(pw)};
        login->ChangeMode();
        EXPECT_TRUE(login->IsManufacturer()) << pw;
    }
    // Another manufacturer's alias does not apply.
    Identify(0);
    SealManufacturerPassword();
    login->flags = 0;
    dialogs->modeAnswers = {Answer{1, false}};
    dialogs->passwords = {"alias-pw"};
    login->ChangeMode();
    EXPECT_FALSE(login->IsManufacturer());
}

TEST_F(LoginTest, ChangingTheModeActsAtOnceAndAsksForARestart)
{
    auto login = MakeLogin();
    login->flags = M_ACT | D_ACT;
    dialogs->modeAnswers = {Answer{0, true}};
    login->ChangeMode();
    EXPECT_FALSE(login->IsManufacturer());
    EXPECT_TRUE(login->IsDebug()); // already active: no second prompt
    EXPECT_TRUE(dialogs->titles.empty());
    EXPECT_EQ(dialogs->messages, std::vector<std::string>{"Please Restart Software"});

    dialogs->messages.clear();
    dialogs->modeAnswers = {std::nullopt};
    login->ChangeMode();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_FALSE(login->changed);
}

TEST_F(LoginTest, TheDebugLevelChoosesTheInstallationsIdentity)
{
    dialogs->ctrlAtPoll = 0;
    dialogs->modeAnswers = {Answer{0, true}, Answer{0, true, 1}};
    dialogs->passwords = {"debug-pw"};
    auto login = MakeLogin();
    EXPECT_EQ(login->Run(), 1);
    ASSERT_EQ(dialogs->shownModes.size(), 2u);
    const ModeDialogState& second = dialogs->shownModes[1];
    EXPECT_TRUE(second.showManId);
    EXPECT_EQ(second.manIds, (std::vector<std::pair<int, std::string>>{{7, "Seven"}, {5, "Five"}, {47, "FortySeven"}}));
    EXPECT_EQ(second.manIdIndex, 0); // the current identity
    EXPECT_EQ(g_ManufacturerId.load(), 5);
    EXPECT_EQ(g_ManufacturerName, "Five");
    EXPECT_EQ(g_GuiFileKey, SecretSettings::Current()->RuntimeKeyPrefix() + "Five");
    EXPECT_TRUE(CheckManufacturerPassword("five-pw"));
}

TEST_F(LoginTest, TheSuperUserPasswordIsStoredOnlyAsASaltedHash)
{
    CapturedLog log;
    {
        auto login = MakeLogin();
        login->Run();
        EXPECT_FALSE(login->HasSuperUserPassword());
        login->SetSuperUserPassword("a-new-password-of-24-chr");
        login->SetSuperUserPassword("");             // leaves it as it was
        EXPECT_FALSE(login->HasSuperUserPassword()); // in force at the next start
    }
    const std::string stored = ReadLogin().second;
    EXPECT_TRUE(SecretSettings::IsPasswordHash(stored));
    EXPECT_EQ(stored.find("a-new-password"), std::string::npos);
    EXPECT_TRUE(SecretSettings::VerifyPasswordHash(stored, "a-new-password-o"));

    WriteLogin(S_REQ, stored);
    dialogs->modeAnswers = {Answer{2, false}};
    dialogs->passwords = {"a-new-password-of-something-else"};
    auto login = MakeLogin();
    EXPECT_EQ(login->Run(), 1);
    EXPECT_TRUE(login->IsSuperUser());
    EXPECT_TRUE(dialogs->shownModes[0].offerSuperUser);
    for (const auto& line : log.Lines())
        for (const char* secret : {"a-new-password", "maker-pw", "master-pw", "debug-pw"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}
