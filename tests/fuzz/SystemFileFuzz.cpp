// The system file reader: the checked load of a system text (parse, the
// scratch reading of every object list, then the load itself), and the text
// written again from what was loaded.
#include "FuzzSeeds.h"

#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "model/ObjectXml.h"
#include "system/DeviceSystem.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Items : DeviceViewItems {
    std::set<int> items;
    int FindByDevId(int devId) const override { return items.count(devId) ? 0 : -1; }
    std::vector<int> GetGuiParams(int) const override { return {}; }
    void UpdateFromMap(const std::vector<int>&) override {}
    void RemoveDevId(int devId) override { items.erase(devId); }
    void AddDeviceAt(const DeviceInfo& info, const std::vector<int>&) override { items.insert(info.DevId); }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct World {
    ManualGuiPump pump;
    Items items;
    DeviceSystem sys;
    World()
    {
        sys.SetViewItems(&items);
        DeviceObjectMap lists;
        ParseObjectListFile(lists, ReadFile(std::string(VELTANO_DATA_DIR) + "/Veltano_NoDante.xml"), 0xFFFFFFFFu,
                            nullptr, true);
        for (std::uint32_t type : {112u, 114u})
            if (const ObjectList* l = lists.Find(type)) {
                auto lock = sys.GetDispatcher().Lock();
                sys.GetDispatcher().templates.Add(type, std::make_unique<ObjectList>(*l));
            }
        DeviceObjectMap groups;
        ParseObjectListFile(groups, ReadFile(std::string(VELTANO_DATA_DIR) + "/groupobj.xml"), 0xFFFFFFFFu, nullptr,
                            true);
        for (int type : {1102, 1103})
            if (const ObjectList* l = groups.Find(static_cast<std::uint32_t>(type)))
                sys.AddGroupTemplate(type, std::make_unique<ObjectList>(*l));
    }
};

World* world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    LogLevel = LOG_CRITICAL;
    world = new World;
    DeviceInfo info;
    info.Type = 112;
    info.UserName = "Seed";
    if (world->sys.GUI_AddDevice(info, true) == 0)
        world->items.items.insert(info.DevId);
    GroupInfo g;
    g.Type = 1102;
    g.TypeName = "Group1CH";
    g.UserName = "Lone";
    world->sys.GUI_AddGroup(g);
    WriteSeedsIfAsked("systemfile", {world->sys.SaveSystemXML(true)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (world->sys.LoadSystemText(text, false) == 0)
        (void)world->sys.SaveSystemXML(true);
    world->pump.RunPending();
    return 0;
}
