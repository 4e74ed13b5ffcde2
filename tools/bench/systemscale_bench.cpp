// Loading large system files: 250 and 1000 devices (a quarter of them
// without a name, so the naming runs too), the checked load against parsing
// the same text alone and against parsing it and reading every device's
// object list into a scratch copy, in one run. The time per device stays
// the same from 250 to 1000 devices when the load is linear. Prints its
// figures; asserts nothing.
//
//   systemscale_bench [installation folder]

#include "BenchUtil.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "model/ObjectXml.h"
#include "system/DeviceSystem.h"

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace systemscale_bench {

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ms;
constexpr int kType = 112;
constexpr int kRuns = 3;

struct Items : DeviceViewItems {
    std::set<int> items;
    int FindByDevId(int devId) const override { return items.count(devId) ? 0 : -1; }
    std::vector<int> GetGuiParams(int) const override { return {}; }
    void UpdateFromMap(const std::vector<int>&) override {}
    void RemoveDevId(int devId) override { items.erase(devId); }
    void AddDeviceAt(const DeviceInfo& info, const std::vector<int>&) override { items.insert(info.DevId); }
};

// The text of a system of n copies of the one device element, every fourth
// without a name.
std::string SystemOf(const std::string& element, int n)
{
    const std::string nameAttr = "DeviceName=\"ONE\"";
    const size_t at = element.find(nameAttr);
    std::string devices;
    devices.reserve(element.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string name = i % 4 == 3 ? "" : "STAGE" + std::to_string(i);
        devices += element.substr(0, at) + "DeviceName=\"" + name + "\"" + element.substr(at + nameAttr.size());
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n<root>\r\n<devices>" + devices +
           "</devices>\n<groups></groups>\r\n</root>\n<GUI-Objects></GUI-Objects>";
}

double ParseAlone(const std::string& text)
{
    pugi::xml_document doc;
    const auto t0 = Clock::now();
    doc.load_buffer(text.data(), text.size(), (pugi::parse_default | pugi::parse_fragment) & ~pugi::parse_doctype,
                    pugi::encoding_utf8);
    return Ms(Clock::now() - t0);
}

double ParseAndReadLists(const std::string& text, const ObjectList& templ)
{
    pugi::xml_document doc;
    const auto t0 = Clock::now();
    doc.load_buffer(text.data(), text.size(), (pugi::parse_default | pugi::parse_fragment) & ~pugi::parse_doctype,
                    pugi::encoding_utf8);
    for (pugi::xml_node d : doc.child("root").child("devices").children("device"))
        for (pugi::xml_node list : d.child("head").children("objectlist")) {
            ObjectList scratch(templ);
            ParseDeviceXML(scratch, list, 0xFFFFFFFFu, false);
        }
    return Ms(Clock::now() - t0);
}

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
    // One device element as the export writes it.
    DeviceInfo info;
    info.Type = kType;
    info.DevName = "Vorn24";
    info.UserName = "ONE";
    if (sys.GUI_AddDevice(info, true) != 0) {
        std::printf("device not added\n");
        return 1;
    }
    items.items.insert(info.DevId);
    const std::string element = sys.DevicesToXML();
    const std::string empty = SystemOf(element, 0);

    std::printf("system file load, devices of type %d (%d objects each), best of %d runs\n", kType,
                typeList->GetCount(), kRuns);
    std::printf("%8s %10s %12s %12s %12s %12s %10s\n", "devices", "text kB", "parse ms", "+lists ms", "load ms",
                "load/device", "load/parse");
    for (int n : {250, 1000}) {
        const std::string text = SystemOf(element, n);
        double parse = 1e30, withLists = 1e30, load = 1e30;
        int loaded = 0;
        std::set<std::string> names;
        for (int run = 0; run < kRuns; ++run) {
            parse = std::min(parse, ParseAlone(text));
            withLists = std::min(withLists, ParseAndReadLists(text, *typeList));
            sys.LoadSystemText(empty, false);
            pump.RunPending();
            const auto t0 = Clock::now();
            const int r = sys.LoadSystemText(text, false);
            load = std::min(load, Ms(Clock::now() - t0));
            pump.RunPending();
            loaded = r == 0 ? sys.GetDeviceCount() : -1;
        }
        for (int i = 0; i < sys.GetDeviceCount(); ++i)
            names.insert(sys.GetDevice(i).GetInfo().UserName);
        std::printf("%8d %10.0f %12.1f %12.1f %12.1f %9.0f us %10.1f\n", n, text.size() / 1024.0, parse, withLists,
                    load, 1000.0 * load / n, load / withLists);
        std::printf("         %d devices loaded, %zu distinct names\n", loaded, names.size());
    }
    // Bare elements: every device made from the template alone and named by
    // the rule (none has a name), the load without any list to read.
    for (int n : {250, 1000}) {
        std::string devices;
        for (int i = 0; i < n; ++i)
            devices += "<device type=\"" + std::to_string(kType) + "\"/>";
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n<root><devices>" +
                                 devices + "</devices><groups/></root>\n<GUI-Objects></GUI-Objects>";
        double load = 1e30;
        for (int run = 0; run < kRuns; ++run) {
            sys.LoadSystemText(empty, false);
            pump.RunPending();
            const auto t0 = Clock::now();
            sys.LoadSystemText(text, false);
            load = std::min(load, Ms(Clock::now() - t0));
            pump.RunPending();
        }
        std::set<std::string> names;
        for (int i = 0; i < sys.GetDeviceCount(); ++i)
            names.insert(sys.GetDevice(i).GetInfo().UserName);
        std::printf("%8d bare unnamed devices: load %.1f ms (%.0f us per device), %zu distinct names\n", n, load,
                    1000.0 * load / n, names.size());
    }
    sys.LoadSystemText(empty, false);
    pump.RunPending();
    return 0;
}

} // namespace systemscale_bench
