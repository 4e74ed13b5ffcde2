// Copy and paste of every DSP block of a four-input device (all channels of
// inputs and outputs, every block type) through the block clipboard, beside
// a copy of the same device's whole object list taken from the dispatcher in
// the same run. Two virtual devices of the sample type with four inputs; the
// paste goes into the second. Asserts nothing.
//
// Usage: blockcopy_bench [rounds] (default 200)

#include "foundation/IOCPPool.h"
#include "foundation/ManualGuiPump.h"
#include "model/ObjectXml.h"
#include "system/BlockClipboard.h"
#include "system/DeviceSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace blockcopy_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kType = 120; // four inputs, four outputs

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double Us(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

} // namespace

int Main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    ManualGuiPump pump;
    IOCPPool pool{1};
    DeviceSystem sys;
    sys.SetIOCPPool(&pool);
    DeviceObjectMap types;
    ParseObjectListFile(types, ReadFile(std::string(VELTANO_DATA_DIR) + "/Veltano_NoDante.xml"), 0xFFFFFFFFu,
                        nullptr, true);
    const ObjectList* list = types.Find(kType);
    if (!list) {
        std::fprintf(stderr, "no object list of type %d\n", kType);
        return 1;
    }
    {
        auto lock = sys.GetDispatcher().Lock();
        sys.GetDispatcher().templates.Add(kType, std::make_unique<ObjectList>(*list));
    }
    sys.DeviceInit();
    DeviceInfo a, b;
    a.Type = b.Type = kType;
    if (sys.GUI_AddDevice(a, true) != 0 || sys.GUI_AddDevice(b, true) != 0) {
        std::fprintf(stderr, "devices not added\n");
        return 1;
    }
    CDeviceHandler& src = *sys.FindDevice(a.DevId);
    CDeviceHandler& dst = *sys.FindDevice(b.DevId);

    Clock::duration copy{}, paste{}, whole{};
    size_t blocks = 0, objects = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        sys.CopyBlockEffects(src, 0x31, {0}, 0);
        auto t1 = Clock::now();
        sys.PasteBlockEffects(dst, 0x31, {0}, 0);
        auto t2 = Clock::now();
        auto listCopy = sys.GetDispatcher().CopyObjectList(static_cast<uint32_t>(a.DevId));
        auto t3 = Clock::now();
        copy += t1 - t0;
        paste += t2 - t1;
        whole += t3 - t2;
        blocks = BlockClipboard::Effects().size();
        objects = listCopy ? static_cast<size_t>(listCopy->GetCount()) : 0;
    }
    std::printf("device type %d: %zu table entries, %zu blocks in the clipboard, %zu objects in its list\n", kType,
                static_cast<size_t>(src.cp2.Table().GetCount()), blocks, objects);
    std::printf("copy of every block (mode 0x31, all types):  %8.1f us\n", Us(copy) / rounds);
    std::printf("paste of every block into a second device:    %8.1f us\n", Us(paste) / rounds);
    std::printf("CopyObjectList of the same device:            %8.1f us\n", Us(whole) / rounds);
    std::printf("copy / CopyObjectList: %.2fx   paste / CopyObjectList: %.2fx   (%d rounds)\n",
                Us(copy) / Us(whole), Us(paste) / Us(whole), rounds);
    return 0;
}

} // namespace blockcopy_bench
