// The cost of the login: one SuperUser password check against the salted hash
// that login.bin keeps (with the hash's iterations), beside the one-second
// poll of the Ctrl key that precedes every start. Prints the figures.

#include "app/core/PasswordDlg2C.h"
#include "foundation/SecretSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace login_bench {

namespace {

using Clock = std::chrono::steady_clock;

// Nobody holds Ctrl; the pauses really wait.
class QuietDialogs : public LoginDialogs {
public:
    bool RunModeDialog(ModeDialogState&) override { return false; }
    bool AskPassword(const std::string&, std::string&) override { return false; }
    void Message(const std::string&) override {}
    bool IsCtrlDown() override { return false; }
    void Pause(std::chrono::milliseconds ms) override { std::this_thread::sleep_for(ms); }
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int Main(int, char**)
{
    const std::string hash = SecretSettings::MakePasswordHash("superuser-pw-16b");
    const auto iterations = hash.substr(hash.find('$') + 1, hash.find('$', hash.find('$') + 1) - hash.find('$') - 1);
    std::vector<double> checks;
    for (int i = 0; i < 21; ++i) {
        const auto t0 = Clock::now();
        const bool ok = SecretSettings::VerifyPasswordHash(hash, i % 2 ? "superuser-pw-16b" : "wrong-password");
        checks.push_back(Ms(Clock::now() - t0));
        if (ok != (i % 2 == 1))
            std::printf("login_bench: the check answered wrongly\n");
    }

    const auto dir = std::filesystem::temp_directory_path() / "veltano_login_bench";
    std::filesystem::create_directories(dir);
    std::vector<double> polls;
    for (int i = 0; i < 3; ++i) {
        PasswordDlg2C login(std::make_shared<QuietDialogs>(), dir / "login.bin");
        const auto t0 = Clock::now();
        login.Run();
        polls.push_back(Ms(Clock::now() - t0));
    }
    std::filesystem::remove_all(dir);

    std::printf("login_bench\n");
    std::printf("SuperUser password check (%s iterations)  median %8.2f ms  (%zu checks)\n", iterations.c_str(),
                Median(checks), checks.size());
    std::printf("start-up login with the Ctrl poll          median %8.2f ms  (%zu runs)\n", Median(polls),
                polls.size());
    return 0;
}

} // namespace login_bench
