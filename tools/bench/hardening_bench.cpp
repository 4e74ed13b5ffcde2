// Memory under hostile input: the peak memory of reading the sample
// installation's object lists against their file sizes, of documents built to
// ask for far more than their size, and of a link whose peer never reads,
// after 10 s of writing.
//
// Usage: hardening_bench [seconds]   (default 10)

#include "foundation/IOCPPool.h"
#include "foundation/SocketConnector.h"
#include "model/ObjectXml.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace hardening_bench {

namespace {

// kB from /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size() + 1);
    return -1;
}

// Starts a new peak: the high-water mark is set back to the current size.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Measure(const std::string& name, const std::string& text, bool multi)
{
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    int result;
    {
        if (multi) {
            DeviceObjectMap map;
            result = ParseObjectListFile(map, text, 0xFFFFFFFFu, nullptr, true, LU_METERS);
        } else {
            ObjectList list;
            result = ParseObjectList(list, text, 0xFFFFFFFFu, true, LU_METERS);
        }
    }
    const long peak = StatusKb("VmHWM:") - before;
    std::printf("%-34s %9zu bytes  peak +%7ld kB  (%5.1f x its size)  result %d\n", name.c_str(), text.size(), peak,
                double(peak) * 1024.0 / double(text.size()), result);
}

std::string HugeCounts(int n)
{
    std::string body;
    for (int i = 0; i < n; ++i)
        body += "<object id=\"1\" sid=\"" + std::to_string(i) + "\" dtype=\"int\"><count>1048576</count></object>";
    return "<root><objectlist><body>" + body + "</body></objectlist></root>";
}

void NeverReadingPeer(int seconds)
{
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    bind(lfd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    listen(lfd, 4);
    getsockname(lfd, reinterpret_cast<sockaddr*>(&sa), &len);

    IOCPPool pool(2);
    SocketConnector connector(pool);
    std::atomic<bool> up{false}, lost{false};
    connector.WhenConnect = [&](Connection&) { up = true; };
    connector.WhenDisconnect = [&](Connection&) { lost = true; };
    if (connector.Connect(SocketConnector::MakeConnString("127.0.0.1", ntohs(sa.sin_port))) != 0) {
        std::printf("link: cannot connect\n");
        return;
    }
    const int peer = accept(lfd, nullptr, nullptr);
    while (!up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    // Frames of 1400 bytes every millisecond: about 1.4 MB/s offered.
    const std::string frame(1400, 'x');
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    double lostAfter = -1;
    std::size_t offered = 0;
    SocketConnection* c = connector.GetSocketConnection();
    while (std::chrono::steady_clock::now() < end) {
        if (!lost) {
            c->Put(frame.data(), frame.size());
            c->Flush();
            offered += frame.size();
        } else if (lostAfter < 0) {
            lostAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const long peak = StatusKb("VmHWM:") - before;
    std::printf("link, peer never reads, %d s: offered %zu kB, peak +%ld kB, ", seconds, offered / 1024, peak);
    if (lostAfter >= 0)
        std::printf("reported lost after %.2f s (bound %zu kB waiting)\n", lostAfter,
                    SocketConnection::MAX_PENDING_BYTES / 1024);
    else
        std::printf("never reported lost\n");
    connector.Abort();
    close(peer);
    close(lfd);
}

} // namespace

int Main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string data = VELTANO_DATA_DIR;
    // The link first and the hostile documents next, while the heap holds
    // nothing freed that a later phase could reuse unseen.
    NeverReadingPeer(seconds);
    std::printf("\nObject-list reads (peak memory above the process before each)\n");
    Measure("hostile: 1400 x count 2^20", HugeCounts(1400), false);
    std::string empty;
    for (int i = 0; i < 10000; i++)
        empty += "<objectlist/>";
    const std::string emptyDoc = "<root>" + empty + "</root>";
    ObjectList templ; // a template as large as one device's installed list
    for (int i = 0; i < 1600; i++) {
        auto o = std::make_unique<ObjectT<int>>(std::uint16_t(1 + i % 100), std::uint16_t(i / 100));
        o->data.assign(2, 0);
        const std::uint32_t key = o->GetKey();
        templ.AddObject(key, std::move(o));
    }
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    int result;
    {
        DeviceObjectMap map;
        result = ParseObjectListFile(map, emptyDoc, 0xFFFFFFFFu, &templ, true, LU_METERS);
    }
    std::printf("%-34s %9zu bytes  peak +%7ld kB  (template of %d objects)  result %d\n",
                "hostile: 10000 empty lists", emptyDoc.size(), StatusKb("VmHWM:") - before, templ.GetCount(), result);
    Measure("Veltano_NoDante.xml (lists)", ReadFile(data + "/Veltano_NoDante.xml"), true);
    Measure("groupobj.xml (lists)", ReadFile(data + "/groupobj.xml"), true);
    Measure("virtobj.xml (one list)", ReadFile(data + "/virtobj.xml"), false);
    return 0;
}

} // namespace hardening_bench
