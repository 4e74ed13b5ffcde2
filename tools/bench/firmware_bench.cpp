// Time to install a 1 MiB firmware image into the emulator over loopback,
// with acknowledgements sent as soon as each write arrives, for the main
// program's update and for the flashing tool's installation. Beside each:
// the pacing of the polled design as the lower bound it could never beat
// (every page waited for in 10 ms polls, plus the fixed pauses), and that
// bound with each page also held for the packet builder's 20 ms batching
// delay, which awaited entries here skip. Then the updater's parallel run:
// fifteen modules served as the run serves them (a private pool of ten
// threads, the queueing thread taking jobs while it waits), its wall time
// against the sum of the same updates' own times. Prints figures; asserts nothing.
#include "dspemu/Emulator.h"
#include "dspemu/FirmwareEmu.h"
#include "flashtool/FlashSession.h"
#include "foundation/CoWork.h"
#include "foundation/IOCPPool.h"
#include "library/ComFwLink.h"
#include "library/FwImage.h"
#include "library/FwUpdateBase.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The hardware version the module reports: the image must be made for it.
int ModuleHardware(dspemu::EmuDevice& dev)
{
    const std::vector<std::int32_t> v = dev.Objects().GetInts(1, 12);
    return v.empty() ? 0 : int(std::uint32_t(v[0]) >> 16);
}

} // namespace

int main()
{
    std::string image(1 << 20, '\0');
    std::mt19937 rng(7);
    for (char& c : image)
        c = char(rng());
    const int pages = int((image.size() / 4 + FW_PAGE_WORDS - 1) / FW_PAGE_WORDS);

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
        std::printf("  polled pacing alone: %.3f s (%.1fx), with the batching delay: %.3f s (%.1fx)\n", bound,
                    bound / s, bound + pages * 0.020, (bound + pages * 0.020) / s);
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
        std::printf("  polled pacing alone: %.3f s (%.1fx), with the batching delay: %.3f s (%.1fx)\n", bound,
                    bound / s, bound + pages * 0.020, (bound + pages * 0.020) / s);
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
