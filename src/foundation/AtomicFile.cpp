#include "foundation/AtomicFile.h"

#include "foundation/Log.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The temporary files of a store are "<name>.veltano-tmp.<pid>.<n>": the
// marker and the writer's process id tell a store's leftover from any file
// of the user's, and whether its writer still runs.
constexpr std::string_view kTempMarker = ".veltano-tmp.";

// The writer's process id of a temporary file of a store of the target's
// name; 0 when the name is not one.
long TempWriter(const std::string& targetName, const std::string& name)
{
    if (name.size() <= targetName.size() + kTempMarker.size() || name.compare(0, targetName.size(), targetName) != 0 ||
        name.compare(targetName.size(), kTempMarker.size(), kTempMarker) != 0)
        return 0;
    const std::string_view rest = std::string_view(name).substr(targetName.size() + kTempMarker.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 9 || dot + 1 == rest.size())
        return 0;
    long pid = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i == dot)
            continue;
        if (rest[i] < '0' || rest[i] > '9')
            return 0;
        if (i < dot)
            pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

// A writer that is gone: another process of the same id would be alive or
// not ours to judge (EPERM), and this process's own stores are under way.
bool WriterGone(long pid)
{
    if (pid <= 0 || pid == static_cast<long>(::getpid()))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RemoveStale(const fs::path& dir, const std::string& targetName)
{
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    if (ec)
        return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return;
        const std::string name = it->path().filename().string();
        const long pid = targetName.empty() ? 0 : TempWriter(targetName, name);
        if (!pid || !WriterGone(pid))
            continue;
        // Only a plain file this user made: never a link or someone else's file.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(it->path().c_str()) == 0)
            LogAt(LOG_NOTE, "SaveFileAtomic: removed " + it->path().string() + ", left by a store that did not end");
    }
}

} // namespace

namespace {

void RemoveStaleIn(const fs::path& dir)
{
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t at = name.rfind(kTempMarker);
        if (at == std::string::npos || at == 0)
            continue;
        // Each target's leftovers, judged as its next store judges them.
        if (TempWriter(name.substr(0, at), name))
            RemoveStale(dir, name.substr(0, at));
    }
}

// The program stores in folders below its own (a family's libraries and
// presets, the view's pictures); a folder tree deeper or larger than any
// installation's is not walked further, so a start never stalls on it.
constexpr int kMaxStoreDepth = 6;
constexpr int kMaxStoreFolders = 4096;

} // namespace

void RemoveStaleStoreFiles(const fs::path& dir)
{
    RemoveStaleIn(dir);
    std::error_code ec;
    int folders = 0;
    // Links are not followed: a folder linked in is not the program's to clean.
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_directory(typeEc) || it->is_symlink(typeEc))
            continue;
        if (it.depth() + 1 >= kMaxStoreDepth)
            it.disable_recursion_pending();
        RemoveStaleIn(it->path());
        if (++folders >= kMaxStoreFolders)
            break;
    }
}

bool SaveFileAtomic(const std::filesystem::path& path, std::string_view content)
{
    return SaveFileAtomic(path, content, nullptr);
}

bool SaveFileAtomic(const fs::path& path, std::string_view data, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "Can't write file " + path.string() + ": " + why;
        return false;
    };
    static std::atomic<unsigned> counter{0};
    RemoveStale(path.parent_path(), path.filename().string());
    // Unique per process and call, so concurrent writers never share a temporary.
    fs::path tmp = path;
    tmp += std::string(kTempMarker) + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(std::strerror(errno));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(tmp.c_str());
            return fail(std::strerror(err));
        }
        done += static_cast<std::size_t>(n);
    }
    // On the disk before the rename: a crash after it finds the new content
    // under the name, never an empty or partial file.
    const int syncErr = ::fsync(fd) != 0 ? errno : 0;
    const int closeErr = ::close(fd) != 0 ? errno : 0;
    if (syncErr || closeErr) {
        ::unlink(tmp.c_str());
        return fail(std::strerror(syncErr ? syncErr : closeErr));
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        ::unlink(tmp.c_str());
        return fail(ec.message());
    }
    if (error)
        error->clear();
    return true;
}

bool LoadFileBounded(const fs::path& path, std::string& data, std::size_t maxBytes)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    const auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    data.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}
