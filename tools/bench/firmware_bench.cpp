// Time to install a 1 MiB firmware image into the emulator over loopback,
// with acknowledgements sent as soon as each write arrives, for the main
// program's update and for the flashing tool's installation. Beside each:
// the pacing of the polled design as the lower bound it could never beat
// (every page waited for in 10 ms polls, plus the fixed pauses), and that
// bound with each page also held for the packet builder's 20 ms batching
// delay, which awaited entries here skip. Prints figures; asserts nothing.
#include "dspemu/Emulator.h"
#include "dspemu/FirmwareEmu.h"
#include "flashtool/FlashSession.h"
#include "foundation/IOCPPool.h"
#include "library/ComFwLink.h"
#include "library/FwImage.h"
#include "library/FwUpdateBase.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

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
    return 0;
}
