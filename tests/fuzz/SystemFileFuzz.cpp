// The system file reader: the checked load of a system text (parse, the
// scratch reading of every object list, then the load itself, with the
// program's own device view reading its element and the groups' controls),
// and the text written again from what was loaded.
#include "FuzzSeeds.h"

#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "model/ObjectXml.h"
#include "system/DeviceSystem.h"
#include "system/SystemViewItems.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct World {
    ManualGuiPump pump;
    DeviceSystem sys;
    SystemViewItems items{sys};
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
    info.Serial = 42;
    info.Con.SetEthernet({127, 0, 0, 9});
    if (world->sys.GUI_AddDevice(info, true) == 0)
        world->items.AddDeviceAt(info, {1, 2, 0, 0});
    DeviceInfo other;
    other.Type = 114;
    other.UserName = "Other";
    world->sys.GUI_AddDevice(other, true);
    GroupInfo g;
    g.Type = 1102;
    g.TypeName = "Group1CH";
    g.UserName = "Lone";
    world->sys.GUI_AddGroup(g);
    // A group with members: it travels in the members' group tables.
    GroupInfo pair;
    pair.Type = 1103;
    pair.TypeName = "Group1CH";
    pair.UserName = "Pair";
    if (world->sys.GUI_AddGroup(pair) == 0) {
        _GroupInfoGui r;
        r.TypeName = "Group1CH";
        r.Name = pair.UserName;
        r.uid = pair.GroupUid;
        world->sys.AddDeviceToGroup(info.DevId, r, 0);
        world->sys.AddDeviceToGroup(other.DevId, r, 1);
        for (int i = 0; i < world->sys.GetDeviceCount(); ++i)
            world->sys.GetDevice(i).PublishStoredParameters();
    }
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
