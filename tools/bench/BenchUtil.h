#pragma once
// Small helpers the benchmark programs share: a whole file read into a
// string (empty when it cannot be read), a duration in milliseconds, the
// installation folder and the object list of one device type in it, and a
// process's memory and CPU time.

#include "model/DeviceObjectMap.h"
#include "model/ObjectXml.h"
#include "platform/ProgramDir.h"

#include <malloc.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace bench {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A benchmark with windows runs on the offscreen platform unless the caller
// chose one (a display for a look, or a picture): it then needs no display.
inline void OffscreenUnlessChosen()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

// This process's resident memory, kB (0 when unknown).
inline long ResidentKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Heap in use, kB: unlike the resident size, it does not hide what reuses
// memory given back earlier.
inline long HeapKb()
{
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}

// User and system CPU seconds of a process so far; -1 when unknown.
inline double CpuSecondsOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU time the calling thread has spent so far, ms: what one thread (the
// GUI thread) works, apart from the process's other threads.
inline double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The installation: the given folder (a command line argument), else
// VELTANO_HOME, else ./data.
inline std::string DataDir(const char* given)
{
    if (given)
        return given;
    const char* home = std::getenv("VELTANO_HOME");
    return home ? home : "data";
}

// Points the program's own folder (settings, state files) at a scratch
// folder of the given name under the temporary folder, so a run leaves the
// user's own files alone; the folder.
inline std::filesystem::path UseScratchProgramDir(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir);
    SetProgramDirOverride(dir);
    return dir;
}

// Reads the installation's object lists into lists and returns the one of
// the given device type; nullptr, having said so, when it is missing.
inline const ObjectList* LoadTypeList(DeviceObjectMap& lists, const std::string& data, int type)
{
    ParseObjectListFile(lists, ReadFile(data + "/Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
    const ObjectList* list = lists.Find(type);
    if (!list)
        std::printf("no object list of type %d in %s\n", type, data.c_str());
    return list;
}

} // namespace bench
