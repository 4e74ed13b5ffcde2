// The emulator's answer path: received bytes cut into frames as the server
// does, each frame answered by a device that holds the sample installation's
// first object list and its libraries.
#include "FuzzSeeds.h"

#include "dspemu/Emulator.h"
#include "dspemu/LibrarySlots.h"
#include "dspemu/ObjectListSource.h"
#include "foundation/ASPFrameParser.h"
#include "foundation/ASPPacket.h"
#include "model/DeviceObjectMap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

dspemu::EmuDevice* Device()
{
    static dspemu::Emulator emu;
    static dspemu::EmuDevice* dev = [] {
        dspemu::EmuDevice* d = emu.AddDevice("127.0.0.1", 0);
        DeviceObjectMap map;
        std::string error;
        if (!d || !dspemu::ReadObjectListFile(VELTANO_DATA_DIR "/Veltano_NoDante.xml", map, error) || map.GetCount() == 0) {
            std::fprintf(stderr, "emu_answer_fuzz: %s\n", error.c_str());
            std::abort();
        }
        d->Objects().Load(dspemu::ObjectDefsFromList(map[0]));
        d->EnableLibrary(dspemu::LibraryLayoutFromList(map[0]));
        return d;
    }();
    return dev;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ASPFrameWriter w;
    w.Add(ASP_HEAD_READ, 1, 12);
    w.AddInts(ASP_HEAD_WRITE_INTS, 5, 5, {2147483647});
    w.AddInts(ASP_HEAD_WRITE_INTS, 5, 13, {7});
    w.AddInts(ASP_HEAD_WRITE_INTS, 1, 100, {1});
    const std::string a = Bytes(w.Finish());
    w.AddInts(ASP_HEAD_WRITE_INTS, 5, 12, {2});
    w.AddInts(ASP_HEAD_WRITE_INTS, 5, 10, {2});
    w.Add(ASP_HEAD_READ, 0, 1000);
    const std::string b = Bytes(w.Finish());
    WriteSeedsIfAsked("emu", {a, b, a + b});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dspemu::EmuDevice* dev = Device();
    ASPFrameParser parser;
    parser.Parse(data, size, [&](const std::uint8_t* frame, int length) {
        int hold = 0;
        for (const auto& answer : dev->Answer(frame, length, 1, &hold))
            if (answer.size() < std::size_t(ASP_MIN_FRAME))
                std::abort(); // an answer is always a whole frame
    });
    return 0;
}
