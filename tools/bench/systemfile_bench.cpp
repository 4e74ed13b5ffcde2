// The system file: export and checked import of a 64-device offline system,
// against writing and reading the same 64 object lists with the object-list
// XML alone. Prints its figures; asserts nothing.

#include "BenchUtil.h"
#include "devices/CDeviceHandler.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "model/ObjectXml.h"
#include "system/DeviceSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace systemfile_bench {

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ms;
constexpr int kDevices = 64;
constexpr int kType = 114;
constexpr int kLargeType = 99; // the largest object list of the installation
constexpr int kRuns = 3;

// Every device is placed in the view, as the loaded ones are.
struct Items : DeviceViewItems {
    std::set<int> items;
    int FindByDevId(int devId) const override { return items.count(devId) ? 0 : -1; }
    std::vector<int> GetGuiParams(int) const override { return {}; }
    void UpdateFromMap(const std::vector<int>&) override {}
    void RemoveDevId(int devId) override { items.erase(devId); }
    void AddDeviceAt(const DeviceInfo& info, const std::vector<int>&) override { items.insert(info.DevId); }
};

} // namespace

int Main(int argc, char** argv)
{
    const std::string data = bench::DataDir(argc > 1 ? argv[1] : nullptr);
    LogLevel = LOG_CRITICAL;
    DeviceObjectMap lists;
    const ObjectList* typeList = bench::LoadTypeList(lists, data, kType);
    if (!typeList)
        return 1;
    ManualGuiPump pump;
    Items items;
    DeviceSystem sys;
    sys.SetViewItems(&items);
    {
        auto lock = sys.GetDispatcher().Lock();
        sys.GetDispatcher().templates.Add(kType, std::make_unique<ObjectList>(*typeList));
    }
    for (int i = 0; i < kDevices; ++i) {
        DeviceInfo info;
        info.Type = kType;
        info.DevName = "Vorn24-SP";
        info.UserName = "DEV" + std::to_string(i);
        if (sys.GUI_AddDevice(info, true) != 0) {
            std::printf("device %d not added\n", i);
            return 1;
        }
        items.items.insert(info.DevId);
    }
    pump.RunPending();

    double exportMs = 1e30, importMs = 1e30, listWriteMs = 1e30, listReadMs = 1e30;
    std::string text;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        text = sys.SaveSystemXML(true);
        exportMs = std::min(exportMs, Ms(Clock::now() - t0));
        t0 = Clock::now();
        const int r = sys.LoadSystemText(text, false);
        importMs = std::min(importMs, Ms(Clock::now() - t0));
        pump.RunPending();
        if (r != 0 || sys.GetDeviceCount() != kDevices) {
            std::printf("import failed (%d, %d devices)\n", r, sys.GetDeviceCount());
            return 1;
        }
    }
    // The same lists, written and read with the object-list XML alone.
    std::vector<std::unique_ptr<ObjectList>> copies;
    for (int i = 0; i < sys.GetDeviceCount(); ++i)
        copies.push_back(sys.GetDispatcher().CopyObjectList(static_cast<std::uint32_t>(sys.GetDevice(i).GetDevId())));
    size_t listBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<std::string> texts;
        auto t0 = Clock::now();
        for (const auto& l : copies)
            texts.push_back(WriteObjectList(*l, OF_SYSPARAM | OF_PRESET, false, false));
        listWriteMs = std::min(listWriteMs, Ms(Clock::now() - t0));
        listBytes = 0;
        t0 = Clock::now();
        for (const std::string& t : texts) {
            ObjectList scratch(*typeList);
            ParseObjectList(scratch, t, 0xFFFFFFFFu, false);
            listBytes += t.size();
        }
        listReadMs = std::min(listReadMs, Ms(Clock::now() - t0));
    }
    // One device element alone, for the largest lists: the time grows with
    // the objects of the device, not with their square.
    std::vector<std::pair<int, int>> large; // type, device id
    for (int type : {kType, kLargeType}) {
        const ObjectList* l = lists.Find(static_cast<std::uint32_t>(type));
        if (!l)
            continue;
        if (type != kType) {
            auto lock = sys.GetDispatcher().Lock();
            sys.GetDispatcher().templates.Add(static_cast<std::uint32_t>(type), std::make_unique<ObjectList>(*l));
        }
        DeviceInfo info;
        info.Type = type;
        info.UserName = "LARGE" + std::to_string(type);
        if (sys.GUI_AddDevice(info, true) == 0)
            large.emplace_back(type, info.DevId);
    }
    pump.RunPending();
    std::vector<std::string> elementLines;
    for (auto [type, devId] : large) {
        CDeviceHandler* h = sys.FindDevice(devId);
        const ObjectList* l = lists.Find(static_cast<std::uint32_t>(type));
        if (!h || !l)
            continue;
        double best = 1e30;
        size_t bytes = 0;
        for (int run = 0; run < kRuns * 3; ++run) {
            const auto t0 = Clock::now();
            bytes = h->ExportSystem().size();
            best = std::min(best, Ms(Clock::now() - t0));
        }
        char line[160];
        std::snprintf(line, sizeof line,
                      "  one device, type %3d %5d objects %8zu bytes %8.2f ms (%.2f us per object)\n", type,
                      l->GetCount(), bytes, best, 1000.0 * best / l->GetCount());
        elementLines.emplace_back(line);
    }

    std::printf("system file, %d devices of type %d, best of %d runs\n", kDevices, kType, kRuns);
    std::printf("  system text         %10zu bytes\n", text.size());
    std::printf("  export              %10.1f ms\n", exportMs);
    std::printf("  checked import      %10.1f ms (check, clear, load, groups rebuilt)\n", importMs);
    std::printf("  object lists alone  %10zu bytes\n", listBytes);
    std::printf("  lists written       %10.1f ms\n", listWriteMs);
    std::printf("  lists read          %10.1f ms\n", listReadMs);
    std::printf("device element export (the handler's ExportSystem)\n");
    for (const std::string& line : elementLines)
        std::printf("%s", line.c_str());
    return 0;
}

} // namespace systemfile_bench
