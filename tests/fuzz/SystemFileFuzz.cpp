// The system file reader: the checked load of a system text (the count of
// devices and groups, the scratch reading of every object list, then the
// load itself with the naming of unnamed devices, the program's own device
// view reading its element and the groups' controls), and the text written
// again from what was loaded.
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
constexpr int kWrittenBackDevices = 64;
// The per-input bound of time and memory: a system of up to the most devices
// the program holds is a valid input, but each device costs tens of
// milliseconds under the sanitizers; inputs that ask for more than this many
// (and no more than the system holds, which the count refuses at once) are
// passed over rather than run for a minute each.
constexpr std::size_t kDevicesPerInput = 96;

// The device elements the text asks for, counted as the loader would meet them.
std::size_t DeviceElements(const std::string& text)
{
    std::size_t n = 0;
    for (std::size_t at = text.find("<device"); at != std::string::npos; at = text.find("<device", at + 7)) {
        const char next = at + 7 < text.size() ? text[at + 7] : '\0';
        n += next == ' ' || next == '/' || next == '>' || next == '\t' || next == '\n' || next == '\r';
    }
    return n;
}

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
    // Inputs that reach the naming and the count of what a file may make:
    // unnamed devices among names the rule would give, and one device and
    // one group more than the system holds.
    const std::string frame = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n<root><devices>";
    const std::string end = "</root>\n<GUI-Objects></GUI-Objects>";
    std::string unnamed, tooMany, tooManyGroups;
    for (int i = 0; i < 40; ++i)
        unnamed += i % 5 == 0 ? "<device type=\"112\" DeviceName=\"DEVICE" + std::to_string(i) + "\"/>"
                              : "<device type=\"" + std::string(i % 2 ? "112" : "114") + "\"/>";
    for (int i = 0; i <= DeviceSystem::MAX_DEVICES; ++i)
        tooMany += "<device type=\"112\"/>";
    for (int i = 0; i <= DeviceSystem::MAX_GROUPS; ++i)
        tooManyGroups += "<group type=\"1102\"/>";
    WriteSeedsIfAsked("systemfile",
                      {world->sys.SaveSystemXML(true), frame + unnamed + "</devices><groups/>" + end,
                       frame + tooMany + "</devices><groups/>" + end,
                       frame + "</devices><groups>" + tooManyGroups + "</groups>" + end});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t devices = DeviceElements(text);
    if (devices > kDevicesPerInput && devices <= static_cast<std::size_t>(DeviceSystem::MAX_DEVICES))
        return 0;
    // Written back while the system is small: every device element is the
    // same writer, and a thousand of them would only cost time per input.
    if (world->sys.LoadSystemText(text, false) == 0 && world->sys.GetDeviceCount() <= kWrittenBackDevices)
        (void)world->sys.SaveSystemXML(true);
    world->pump.RunPending();
    return 0;
}
