#pragma once
// Devices of the two- and four-input module families with the object lists
// of the sample installation, each handler on a scripted link, a host and a
// program side that record what the handlers ask of them, and the manual GUI
// pump as the GUI thread.

#include "HandlerFilesFixture.h"
#include "TestGuiPump.h"
#include "devices/CVorn24DeviceHandler.h"
#include "devices/CVorn44DeviceHandler.h"
#include "devices/HandlerFactory.h"
#include "model/ObjectXml.h"
#include "model/ValueConversions.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

inline std::string ReadInstallationFile(const std::string& name)
{
    std::ifstream in(std::string(VELTANO_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The installed object lists, read once for the whole test program.
inline const DeviceObjectMap& InstalledLists()
{
    static const DeviceObjectMap lists = [] {
        DeviceObjectMap m, virt;
        ParseObjectListFile(m, ReadInstallationFile("Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
        // The internal objects' file on its own: its list goes in under type 0.
        ParseObjectListFile(virt, ReadInstallationFile("virtobj.xml"), 0xFFFFFFFFu, nullptr, true);
        if (virt.GetCount() > 0)
            m.Add(0, std::make_unique<ObjectList>(virt[0]));
        return m;
    }();
    return lists;
}

// The device list of a type as the device system builds it: the type's
// objects followed by the internal objects every device list receives.
inline std::unique_ptr<ObjectList> DeviceList(int type)
{
    const DeviceObjectMap& m = InstalledLists();
    const ObjectList* typeList = m.Find(static_cast<uint32_t>(type));
    const ObjectList* virt = m.Find(0);
    auto list = std::make_unique<ObjectList>();
    if (typeList)
        *list = *typeList;
    if (virt)
        for (int i = 0; i < virt->GetCount(); ++i)
            if (!list->Find(virt->GetKey(i)))
                list->AddObject(virt->GetKey(i), (*virt)[i].Clone());
    return list;
}

class VornHost : public RecordingHost {
public:
    bool viewItem = false;
    int maxRetries = 3;
    bool automaticReconnect = true;
    bool mergeSpecial = false;
    std::atomic<bool> libraryUpdate{false};
    std::vector<std::string> deviceCalls;

    bool HasViewItem(int) const override { return viewItem; }
    int GetMaxRetries() const override { return maxRetries; }
    bool IsAutomaticReconnect() const override { return automaticReconnect; }
    bool IsMergeSpecialParameters() const override { return mergeSpecial; }
    bool IsLibraryUpdateRunning() const override { return libraryUpdate.load(); }
    void GUI_RemoveDevice(int devId, bool tree) override
    {
        deviceCalls.push_back("remove " + std::to_string(devId) + (tree ? " tree" : ""));
    }
    void GUI_SelectDevice(int devId, int) override { deviceCalls.push_back("select " + std::to_string(devId)); }
    void ChangeDevIdInGroups(int o, int n) override
    {
        deviceCalls.push_back("groups " + std::to_string(o) + "->" + std::to_string(n));
    }
    void ChangeDevId(int o, int n) override
    {
        deviceCalls.push_back("view " + std::to_string(o) + "->" + std::to_string(n));
    }
    void UpdateGroupValuesFromTable(int devId) override
    {
        deviceCalls.push_back("group values " + std::to_string(devId));
    }
};

struct VornDevice {
    std::unique_ptr<ScriptedLink> link;
    std::unique_ptr<CDeviceHandler> handler;
    CVorn24DeviceHandler* h = nullptr;
};

class VornTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        host.makeLink = [this] {
            ScriptedLink* l = nextLink;
            nextLink = nullptr;
            return std::make_unique<LinkProxy>(l);
        };
    }
    void TearDown() override
    {
        for (auto& [id, d] : devices) {
            d.link->state = DeviceLink::IDLE;
            d.handler.reset();
        }
        devices.clear();
        SetGuiLocalLoop(nullptr);
    }

    // A device of the type under the id, made by the factory; real devices
    // have their link connected.
    CVorn24DeviceHandler& Add(int devId, int type, bool real = true, std::unique_ptr<ObjectList> list = nullptr)
    {
        dispatcher.SetObjectList(static_cast<uint32_t>(devId), list ? std::move(list) : DeviceList(type));
        VornDevice& d = devices[devId];
        d.handler.reset(); // a device added again replaces the old one, handler before its link
        d.link = std::make_unique<ScriptedLink>();
        nextLink = d.link.get();
        DeviceInfo info;
        info.DevId = devId;
        info.Type = type;
        info.Serial = 1000 + devId;
        info.UserName = "Dev" + std::to_string(devId);
        info.DevName = type >= 120 ? "Vorn44-SP" : "Vorn24";
        info.Con.SetEthernet({127, 0, 0, 1});
        d.handler = HandlerFactory::Create(info, &dispatcher, &host);
        d.h = dynamic_cast<CVorn24DeviceHandler*>(d.handler.get());
        if (real) {
            d.handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
            d.link->state = DeviceLink::CONNECTED;
        }
        d.handler->SetUi(&ui);
        ui.devices[devId] = d.handler.get();
        return *d.h;
    }
    ScriptedLink& Link(int devId) { return *devices.at(devId).link; }

    int IntOf(int devId, int cls, int obj, int missing = INT_MIN)
    {
        std::vector<int> v;
        if (!dispatcher.GetValues<int>(static_cast<uint32_t>(devId), K(cls, obj), v) || v.empty())
            return missing;
        return v[0];
    }
    std::vector<int> IntsOf(int devId, int cls, int obj)
    {
        std::vector<int> v;
        dispatcher.GetValues<int>(static_cast<uint32_t>(devId), K(cls, obj), v);
        return v;
    }
    std::string TextOf(int devId, int cls, int obj)
    {
        std::vector<char> v;
        dispatcher.GetValues<char>(static_cast<uint32_t>(devId), K(cls, obj), v);
        return ObjectCharsToString(v);
    }
    // A change as the user makes it on the GUI thread.
    void UserSets(int devId, int cls, int obj, int value)
    {
        const uint32_t key = K(cls, obj);
        dispatcher.SetValue<int>(static_cast<uint32_t>(devId), &key, std::vector<int>{value}, 0, nullptr);
    }
    // Entries sent as (op cls/obj [first value]) texts, for order checks.
    static std::vector<std::string> Sent(ScriptedLink& l, bool withValues = true)
    {
        std::vector<std::string> out;
        for (const auto& s : l.SentEntries()) {
            std::string t = (s.op == "read" ? "R" : "W") + std::string(" ") + std::to_string(s.cls) + "/" +
                            std::to_string(s.obj);
            if (withValues && s.op == "ints" && !s.ints.empty())
                t += "=" + std::to_string(s.ints[0]);
            out.push_back(t);
        }
        return out;
    }
    static int CountSent(ScriptedLink& l, const std::string& op, int cls, int obj)
    {
        int n = 0;
        for (const auto& s : l.SentEntries())
            if (s.op == op && s.cls == cls && s.obj == obj)
                ++n;
        return n;
    }
    // Lets the link deliver what is queued and runs the GUI work it posted.
    void Settle(int devId)
    {
        ASSERT_TRUE(Link(devId).WaitIdle(5000));
        pump.RunPending();
    }

    TestGuiPump pump;
    CDispatchBase dispatcher;
    VornHost host;
    ScriptUi ui;
    ScriptedLink* nextLink = nullptr;
    std::map<int, VornDevice> devices;
};
