#include "platform/ProgramDir.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace {
std::mutex g_lock;
std::filesystem::path g_override;
} // namespace

void SetProgramDirOverride(const std::filesystem::path& dir)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_override = dir;
}

std::filesystem::path GetProgramDir()
{
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_override.empty())
            return g_override;
    }
    if (const char* home = std::getenv("VELTANO_HOME"); home && *home)
        return std::filesystem::path(home);
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path();
    return exe.parent_path();
}
