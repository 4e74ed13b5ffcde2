// Time to install a 1 MiB firmware image into the emulator over loopback,
// with acknowledgements sent as soon as each write arrives, for the main
// program's update and for the flashing tool's installation. Beside each, a
// baseline measured in the same run: the same pages over a plain loopback
// socket, each sent whole and its one-byte acknowledgement awaited before
// the next, the floor that any paced, acknowledged transfer stands on. The
// pacing of the polled design (every page waited for in 10 ms polls, plus
// the fixed pauses, and with the packet builder's 20 ms batching delay per
// page) is printed as what it is: computed from the page count, not run.
// Then the updater's parallel run: fifteen modules served as the run serves
// them (a private pool of ten threads, the queueing thread taking jobs while
// it waits), its wall time against the sum of the same updates' own times.
// Prints figures; asserts nothing.
#include "dspemu/Emulator.h"
#include "dspemu/FirmwareEmu.h"
#include "flashtool/FlashSession.h"
#include "foundation/CoWork.h"
#include "foundation/IOCPPool.h"
#include "library/ComFwLink.h"
#include "library/FwImage.h"
#include "library/FwUpdateBase.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace firmware_bench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The hardware version the module reports: the image must be made for it.
int ModuleHardware(dspemu::EmuDevice& dev)
{
    const std::vector<std::int32_t> v = dev.Objects().GetInts(1, 12);
    return v.empty() ? 0 : int(std::uint32_t(v[0]) >> 16);
}

// The image's pages over a plain loopback socket: each page sent whole, then
// the receiver's one-byte acknowledgement awaited; seconds, or -1.
double PlainPagedTransfer(const std::string& image, std::size_t pageBytes)
{
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (bind(lfd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(lfd, 1) != 0 ||
        getsockname(lfd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close(lfd);
        return -1;
    }
    const int cfd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(cfd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(cfd);
        close(lfd);
        return -1;
    }
    const int sfd = accept(lfd, nullptr, nullptr);
    setsockopt(sfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string received;
    std::thread device([&] {
        std::vector<char> page(pageBytes);
        while (received.size() < image.size()) {
            const std::size_t want = std::min(pageBytes, image.size() - received.size());
            std::size_t got = 0;
            while (got < want) {
                const ssize_t n = recv(sfd, page.data() + got, want - got, 0);
                if (n <= 0)
                    return;
                got += std::size_t(n);
            }
            received.append(page.data(), got);
            send(sfd, "A", 1, MSG_NOSIGNAL);
        }
    });
    const auto start = Clock::now();
    bool ok = true;
    for (std::size_t at = 0; ok && at < image.size(); at += pageBytes) {
        const std::size_t n = std::min(pageBytes, image.size() - at);
        char ack = 0;
        ok = send(cfd, image.data() + at, n, MSG_NOSIGNAL) == ssize_t(n) && recv(cfd, &ack, 1, MSG_WAITALL) == 1;
    }
    const double s = Seconds(Clock::now() - start);
    shutdown(cfd, SHUT_RDWR);
    device.join();
    close(cfd);
    close(sfd);
    close(lfd);
    return ok && received == image ? s : -1;
}

} // namespace

int Main(int, char**)
{
    std::string image(1 << 20, '\0');
    std::mt19937 rng(7);
    for (char& c : image)
        c = char(rng());
    const int pages = int((image.size() / 4 + FW_PAGE_WORDS - 1) / FW_PAGE_WORDS);
    const double plain = PlainPagedTransfer(image, std::size_t(FW_PAGE_BYTES));
    std::printf("plain socket  : the same %d pages, each acknowledged before the next: %.3f s (measured)\n", pages,
                plain);

    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    if (!dev || !emu.Start()) {
        std::printf("emulator failed: %s\n", emu.Error().c_str());
        return 1;
    }
    dspemu::FirmwareEmu flash(*dev);
    IOCPPool pool(4);

    {
        FwUpdateBase fw(std::make_unique<ComFwLink>(pool));
        fw.Port = dev->Port();
        FwUpdateJob job;
        job.name = "bench";
        job.image = image;
        job.FwVersion = ModuleHardware(*dev);
        const auto start = Clock::now();
        const int r = fw.UpdateFirmware("127.0.0.1", job, 0);
        const double s = Seconds(Clock::now() - start);
        const bool same = flash.Image() == image;
        const double bound = pages * 0.010 + 0.100 + 0.050;
        const int written = flash.PageWrites();
        std::printf("main update   : %d pages in %.3f s (%.0f pages/s), result %d, image %s\n", written, s, written / s,
                    r, same ? "equal" : "DIFFERENT");
        std::printf("  %.1fx the plain socket's time; computed, not run: the polled pacing alone %.3f s, with the "
                    "batching delay %.3f s\n",
                    s / plain, bound, bound + pages * 0.020);
    }
    {
        FlashSession session(std::make_unique<ComFwLink>(pool));
        session.Config.Checksum = 0;
        if (session.Connect(0, "127.0.0.1", dev->Port()) != 0) {
            std::printf("flashtool: connect failed\n");
            return 1;
        }
        const auto up = Clock::now() + std::chrono::seconds(5);
        while (!session.IsConnected() && Clock::now() < up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int before = flash.PageWrites();
        _FWUpdate job;
        job.name = "bench";
        job.image = image;
        const auto start = Clock::now();
        const int r = session.UpdateFirmware(job, false);
        const double s = Seconds(Clock::now() - start);
        const bool same = flash.Image() == image;
        const double bound = pages * 0.010 + 0.050 + 0.003 + 0.010 + 0.010 + 0.010;
        const int written = flash.PageWrites() - before;
        std::printf("flashing tool : %d pages in %.3f s (%.0f pages/s), result %d, image %s\n", written, s,
                    written / s, r, same ? "equal" : "DIFFERENT");
        std::printf("  %.1fx the plain socket's time; computed, not run: the polled pacing alone %.3f s, with the "
                    "batching delay %.3f s\n",
                    s / plain, bound, bound + pages * 0.020);
    }
    emu.Stop();

    {
        constexpr int kModules = 15;
        const std::string fleetImage = image.substr(0, 64 * 1024);
        dspemu::Emulator fleet;
        std::vector<dspemu::EmuDevice*> devs;
        std::vector<std::unique_ptr<dspemu::FirmwareEmu>> loaders;
        for (int i = 0; i < kModules; ++i) {
            dspemu::EmuDevice* d = fleet.AddDevice("127.0.0.1", 0);
            if (!d) {
                std::printf("emulator failed: %s\n", fleet.Error().c_str());
                return 1;
            }
            devs.push_back(d);
            loaders.push_back(std::make_unique<dspemu::FirmwareEmu>(*d));
        }
        if (!fleet.Start()) {
            std::printf("emulator failed: %s\n", fleet.Error().c_str());
            return 1;
        }
        FwUpdateJob job;
        job.name = "bench";
        job.image = fleetImage;
        job.FwVersion = ModuleHardware(*devs.front());
        std::mutex lock;
        double sum = 0;
        std::atomic<int> failed{0};
        const auto start = Clock::now();
        {
            MyCoWork::CoWork run(10);
            for (dspemu::EmuDevice* d : devs)
                run.Do([&, d] {
                    FwUpdateBase fw(std::make_unique<ComFwLink>(pool));
                    fw.Port = d->Port();
                    const auto own = Clock::now();
                    if (fw.UpdateFirmware("127.0.0.1", job, 0) != 0)
                        ++failed;
                    const double s = Seconds(Clock::now() - own);
                    std::lock_guard<std::mutex> g(lock);
                    sum += s;
                });
            run.Finish();
        }
        const double wall = Seconds(Clock::now() - start);
        int equal = 0;
        for (const auto& l : loaders)
            equal += l->Image() == fleetImage;
        std::printf("updater run   : %d modules of %zu KiB in %.3f s, their own times sum to %.3f s (%.1fx), "
                    "peak %d at once, %d failed, %d images equal\n",
                    kModules, fleetImage.size() / 1024, wall, sum, sum / wall, fleet.PeakUpdateSessions(),
                    failed.load(), equal);
        fleet.Stop();
    }
    return 0;
}

} // namespace firmware_bench
