// A shortcut slot load of a 64-device system on the main window (read the
// file, decipher, checked load, groups restored, ignore-mouse scope), beside
// the checked load of the same plain text alone. Prints its figures; asserts
// nothing.

#include "BenchUtil.h"
#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/Log.h"
#include "foundation/ui/QtGuiThread.h"
#include "model/ObjectXml.h"
#include "platform/ProgramDir.h"

#include <QApplication>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace slotload_bench {

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ms;
using bench::ReadFile;
constexpr int kDevices = 64;
constexpr int kGroups = 4;
constexpr int kType = 114;
constexpr int kRuns = 5;

struct QuietPrompts : AppPrompts {
    int shown = 0;
    void Information(const std::string&) override { ++shown; }
    bool AskYesNo(const std::string&) override { return false; }
};

// The device view editor: every loaded device is placed in the view, and its
// clear hands the shown devices back to the window.
struct Editor : DeviceViewEditorOps, DeviceViewItems {
    std::set<int> items;
    void ClearAll(bool clear) override
    {
        if (WhenRemoveDevices)
            WhenRemoveDevices(std::vector<int>(items.begin(), items.end()), clear);
    }
    void RemoveVirtualDeviceObjects() override {}
    std::set<int> GetShownDeviceIds() const override { return items; }
    void BindRemoveDevices(RemoveDevices remove) override { WhenRemoveDevices = std::move(remove); }
    RemoveDevices WhenRemoveDevices;
    int FindByDevId(int devId) const override { return items.count(devId) ? 0 : -1; }
    std::vector<int> GetGuiParams(int) const override { return {}; }
    void UpdateFromMap(const std::vector<int>&) override {}
    void RemoveDevId(int devId) override { items.erase(devId); }
    void AddDeviceAt(const DeviceInfo& info, const std::vector<int>&) override { items.insert(info.DevId); }
    int ParseXML(const pugi::xml_node&) override { return 0; }
};

class BenchMain : public Orvilla3 {
public:
    using Orvilla3::Orvilla3;
};

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtGuiThread gui;
    const std::string data = bench::DataDir(nullptr);
    LogLevel = LOG_CRITICAL;
    const std::filesystem::path dir = bench::UseScratchProgramDir("veltano_slotload_bench");
    g_ManufacturerName = "Veltano";

    DeviceObjectMap lists, virt, groups;
    ParseObjectListFile(virt, ReadFile(data + "/virtobj.xml"), 0xFFFFFFFFu, nullptr, true);
    ParseObjectListFile(groups, ReadFile(data + "/groupobj.xml"), 0xFFFFFFFFu, nullptr, true);
    const ObjectList* typeList = bench::LoadTypeList(lists, data, kType);
    if (!typeList)
        return 1;

    QuietPrompts prompts;
    Editor editor;
    {
        BenchMain main(prompts);
        g_MainWindow = &main;
        main.System().SetViewItems(&editor);
        main.SystemOps().SetDeviceViewEditor(&editor);
        main.System().SetManufacturerName(g_ManufacturerName);
        {
            auto list = std::make_unique<ObjectList>(*typeList);
            if (virt.GetCount() > 0)
                for (int k = 0; k < virt[0].GetCount(); ++k)
                    if (!list->Find(virt[0].GetKey(k)))
                        list->AddObject(virt[0].GetKey(k), virt[0][k].Clone());
            auto lock = main.System().GetDispatcher().Lock();
            main.System().GetDispatcher().templates.Add(kType, std::move(list));
        }
        for (int type : {1102, 1103})
            if (const ObjectList* l = groups.Find(static_cast<std::uint32_t>(type)))
                main.System().AddGroupTemplate(type, std::make_unique<ObjectList>(*l));
        main.System().DeviceInit();
        main.System().GroupInit();
        for (int i = 0; i < kDevices; ++i) {
            DeviceInfo info;
            info.Type = kType;
            info.UserName = "SPK_" + std::to_string(i);
            if (main.System().GUI_AddDevice(info, true) == 0)
                editor.items.insert(info.DevId);
        }
        for (int i = 0; i < kGroups; ++i) {
            GroupInfo g;
            g.Type = 1102;
            g.TypeName = "Group1CH";
            g.UserName = "GRP_" + std::to_string(i);
            main.System().GUI_AddGroup(g);
        }
        const std::filesystem::path file = dir / "bench.dsy";
        std::string error;
        if (!main.System().ExportSystemFile(file, &error)) {
            std::printf("export failed: %s\n", error.c_str());
            return 1;
        }
        std::string plain;
        main.System().ReadSystemFile(file, plain);
        main.Settings().systemSlots = {file.string()};
        main.SystemOps().SetPauses(
            {std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});

        double slotBest = 1e300, slotSum = 0, loadBest = 1e300, loadSum = 0;
        for (int run = 0; run < kRuns; ++run) {
            auto t0 = Clock::now();
            main.SystemOps().OpenSystemSlot(1);
            const double slot = Ms(Clock::now() - t0);
            t0 = Clock::now();
            const int r = main.System().LoadSystemText(plain, true);
            const double load = Ms(Clock::now() - t0);
            if (r != 0 || main.System().GetDeviceCount() != kDevices || prompts.shown != 0) {
                std::printf("load failed (result %d, %d devices, %d boxes)\n", r, main.System().GetDeviceCount(),
                            prompts.shown);
                return 1;
            }
            slotBest = std::min(slotBest, slot), slotSum += slot;
            loadBest = std::min(loadBest, load), loadSum += load;
        }
        std::printf("system: %d devices of type %d, %d groups; file %zu bytes enciphered, text %zu bytes\n", kDevices,
                    kType, kGroups, static_cast<size_t>(std::filesystem::file_size(file)), plain.size());
        std::printf("slot load (read, decipher, checked load, groups, mouse scope): best %.1f ms, mean %.1f ms, "
                    "%.2f ms per device\n",
                    slotBest, slotSum / kRuns, slotBest / kDevices);
        std::printf("checked load of the same text alone:                      best %.1f ms, mean %.1f ms, "
                    "%.2f ms per device\n",
                    loadBest, loadSum / kRuns, loadBest / kDevices);
        std::printf("slot overhead over the checked load: %.1f ms (best against best), %d runs each\n",
                    slotBest - loadBest, kRuns);
        g_MainWindow = nullptr;
    }
    SetProgramDirOverride({});
    std::filesystem::remove_all(dir);
    return 0;
}

} // namespace slotload_bench
