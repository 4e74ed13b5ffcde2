// A store killed between writing its temporary file and renaming it over the
// target: the target keeps its old content, the temporary file holds the
// whole new content (written and flushed before the rename), and the next
// store of the file, or the sweep at a program's start, removes it, leaving
// every other file alone.
#include "foundation/AtomicFile.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace atomicfiletest {
// Set only in a forked child: its next rename kills it, as a power cut or a
// kill -9 between the write and the rename would.
std::atomic<bool> dieAtRename{false};
} // namespace atomicfiletest

// The C library's rename, seen by every caller in this test program; it only
// kills a child that armed it and otherwise does what the library does.
extern "C" int rename(const char* from, const char* to) noexcept
{
    if (atomicfiletest::dieAtRename.load())
        ::raise(SIGKILL);
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

namespace atomicfiletest {
namespace fs = std::filesystem;

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The one temporary file of the target's name that the process left; empty
// when there is none or more than one.
std::string LeftBy(const fs::path& dir, const std::string& target, pid_t pid)
{
    const std::string prefix = target + ".veltano-tmp." + std::to_string(pid) + ".";
    std::vector<std::string> found;
    for (const std::string& n : Names(dir))
        if (n.rfind(prefix, 0) == 0)
            found.push_back(n);
    return found.size() == 1 ? found[0] : std::string();
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("atomicfile-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Stores the content in a child that dies at the rename; its process id.
    pid_t KilledStore(const fs::path& target, const std::string& content)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            dieAtRename = true;
            SaveFileAtomic(target, content);
            ::_exit(3); // the store went past the rename
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        return pid;
    }

    void Put(const std::string& name, const std::string& content)
    {
        std::ofstream(dir / name, std::ios::binary) << content;
    }

    fs::path dir;
};

TEST_F(AtomicFileTest, AStoreKilledBeforeItsRenameLeavesTheTargetAndAWholeTemporaryThatTheNextStoreRemoves)
{
    const fs::path target = dir / "config.bin";
    ASSERT_TRUE(SaveFileAtomic(target, "old"));
    const std::string fresh(300000, 'n');
    const pid_t writer = KilledStore(target, fresh);
    const std::string left = LeftBy(dir, "config.bin", writer);
    const std::string live = "config.bin.veltano-tmp." + std::to_string(::getpid()) + ".77";
    // Files of the user's that look like temporaries, and a store of this
    // process that is under way.
    for (const std::string& name : {std::string("config.bin.tmp123"), std::string("config.bin.veltano-tmp.x.1"),
                                    std::string("other.bin.veltano-tmp.") + std::to_string(writer) + ".0", live})
        Put(name, "user");

    EXPECT_EQ(Read(target), "old");
    ASSERT_FALSE(left.empty()) << ::testing::PrintToString(Names(dir));
    EXPECT_EQ(Read(dir / left), fresh) << "written whole before the rename";

    std::string error = "x";
    ASSERT_TRUE(SaveFileAtomic(target, "newer", &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(Read(target), "newer");
    std::vector<std::string> stay{"config.bin", "config.bin.tmp123", "config.bin.veltano-tmp.x.1", live,
                                  "other.bin.veltano-tmp." + std::to_string(writer) + ".0"};
    std::sort(stay.begin(), stay.end());
    EXPECT_EQ(Names(dir), stay);
}

TEST_F(AtomicFileTest, TheStartSweepRemovesEveryLeftoverOfAStoreWhoseProcessIsGone)
{
    const pid_t first = KilledStore(dir / "a.xml", "a");
    const pid_t second = KilledStore(dir / "b.dat", std::string(70000, 'b'));
    Put("notes.txt", "user");
    Put("b.dat.veltano-tmp." + std::to_string(::getpid()) + ".5", "live");
    ASSERT_EQ(Names(dir).size(), 4u);
    ASSERT_FALSE(LeftBy(dir, "a.xml", first).empty());
    ASSERT_FALSE(LeftBy(dir, "b.dat", second).empty());

    RemoveStaleStoreFiles(dir);
    EXPECT_EQ(Names(dir),
              (std::vector<std::string>{"b.dat.veltano-tmp." + std::to_string(::getpid()) + ".5", "notes.txt"}));
}

} // namespace atomicfiletest
