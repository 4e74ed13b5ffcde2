// The scratch folder of one test process: a folder of its own under the
// build's testtmp, so parallel test processes never share one, removed when
// the process's tests passed (a failure's files stay for a look, and the
// folder is named in the output). Without this, every run of the suite left
// its copies of the installation behind, a gigabyte and more.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

extern "C" const char* VeltanoTestTmpRoot();
extern "C" void VeltanoStartHangWatch();

namespace {

constexpr const char* kInherited = "VELTANO_TEST_SCRATCH";

class ScratchRemover : public ::testing::EmptyTestEventListener {
public:
    ScratchRemover(std::filesystem::path dir, pid_t owner) : dir_(std::move(dir)), owner_(owner) {}

    void OnTestProgramEnd(const ::testing::UnitTest& unit) override
    {
        // A child the test forked ends its own run; the folder is its parent's.
        if (::getpid() != owner_)
            return;
        std::error_code ec;
        if (!std::filesystem::exists(dir_, ec))
            return;
        if (unit.Passed())
            std::filesystem::remove_all(dir_, ec);
        else
            std::printf("The failed tests' files are kept in %s\n", dir_.c_str());
    }

private:
    std::filesystem::path dir_;
    pid_t owner_;
};

const std::string& ScratchDir()
{
    static const std::string dir = [] {
        // A test program that a test starts again (to kill it at some step,
        // say) works in its starter's folder, which the starter removes.
        if (const char* inherited = std::getenv(kInherited))
            return std::string(inherited);
        const pid_t pid = ::getpid();
        std::filesystem::path d = std::filesystem::path(VeltanoTestTmpRoot()) / ("p" + std::to_string(pid));
        ::setenv(kInherited, d.c_str(), 1);
        // gtest owns and deletes the listener.
        ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchRemover(d, pid));
        return d.string();
    }();
    return dir;
}

// Named before any test forks, so parent and children agree on the folder.
// Every test program links this source, so the hang watch starts here too.
[[maybe_unused]] const bool named = (VeltanoStartHangWatch(), !ScratchDir().empty());

} // namespace

extern "C" const char* VeltanoTestTmpDir()
{
    return ScratchDir().c_str();
}
