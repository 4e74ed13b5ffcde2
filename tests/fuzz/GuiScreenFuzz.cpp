// GUI descriptions as the program uses them: the document read into
// templates (with the budget of its size), then every screen bound to a
// device of its type, as the device system binds it: copied, which runs
// every control's Init with the template's record, and moved to the device,
// which subscribes every control and lets it show the device's values.
#include "FuzzSeeds.h"
#include "QtFuzz.h"

#include "foundation/CryptClass2.h"
#include "foundation/SecretSettings.h"
#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"
#include "model/CDispatchBase.h"
#include "model/ObjectXml.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct World {
    CDispatchBase dispatcher;
    std::map<int, std::uint32_t> deviceOfType;
    World()
    {
        RegisterControlObjects();
        DeviceObjectMap lists;
        ParseObjectListFile(lists, ReadFile(std::string(VELTANO_DATA_DIR) + "/Veltano_NoDante.xml"), 0xFFFFFFFFu,
                            nullptr, true);
        DeviceObjectMap groups;
        ParseObjectListFile(groups, ReadFile(std::string(VELTANO_DATA_DIR) + "/groupobj.xml"), 0xFFFFFFFFu, nullptr,
                            true);
        std::uint32_t nextId = 5000;
        for (DeviceObjectMap* m : {&lists, &groups})
            for (int i = 0; i < m->GetCount(); ++i) {
                const std::uint32_t type = m->GetKey(i);
                if (dispatcher.templates.Find(type))
                    continue;
                {
                    auto lock = dispatcher.Lock();
                    dispatcher.templates.Add(type, std::make_unique<ObjectList>((*m)[i]));
                }
                // The device each screen of the type is bound to.
                dispatcher.SetObjectList(nextId, std::make_unique<ObjectList>((*m)[i]));
                deviceOfType[static_cast<int>(type)] = nextId++;
            }
    }
};

World* world = nullptr;

// The installed screens as the loading job reads them.
std::vector<std::string> InstalledScreens()
{
    std::vector<std::string> out;
    const std::string key = SecretSettings::Current()->RuntimeFileKey("Veltano Sample");
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::string(VELTANO_DATA_DIR) + "/#GUI", ec)) {
        const std::string bytes = ReadFile(e.path());
        std::string plain;
        if (e.path().extension() == ".xml$") {
            if (CryptClass2::CryptData(plain, bytes, key) != 0)
                continue;
        } else {
            plain = bytes;
        }
        if (plain.find("<guilist") != std::string::npos)
            out.push_back(plain);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    world = new World;
    WriteSeedsIfAsked("guiscreen", InstalledScreens());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    DeviceControlMap templates;
    templates.dispatcher = &world->dispatcher;
    templates.ParseXML(text, GUI_PARSE_TEMPLATE, 0, "fuzz");
    for (int i = 0; i < templates.GetCount(); ++i) {
        const CFactory& t = *templates.GetScreen(i);
        auto device = world->deviceOfType.find(t.GetType());
        CFactory bound;
        bound.SetDispatcher(&world->dispatcher);
        bound.CopyFrom(t);
        bound.RetargetDevice(device == world->deviceOfType.end() ? 0u : device->second);
        bound.Zoom(1.5f, 1.5f);
        RunFuzzEvents();
    }
    RunFuzzEvents();
    return 0;
}
