#pragma once
// Line-array units on scripted links, each with the installed object list of
// its device type, and a main window that finds them by address and records
// what it is asked to remove.

#include "HandlerFilesFixture.h"
#include "TestGuiPump.h"
#include "VornFixture.h"
#include "devices/LineArrayHost.h"
#include "devices/PELKA_TRUXDeviceHandler.h"
#include "devices/VORN3FARSKDeviceHandler.h"
#include "model/DeviceObjectMap.h"

#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class ChainHost : public LineArrayHost {
public:
    std::map<int, CDeviceHandler*> devices;
    std::vector<std::string> lookups;
    std::vector<std::pair<int, bool>> linkMarks;

    CDeviceHandler* FindDeviceByAddress(const std::string& text) override
    {
        lookups.push_back(text);
        for (auto& [id, h] : devices)
            if (h->IsRealDevice() && h->GetInfo().Con.GetText() == text)
                return h;
        return nullptr;
    }
    CDeviceHandler* FindDevice(int devId) override
    {
        auto it = devices.find(devId);
        return it == devices.end() ? nullptr : it->second;
    }
    void SetLinkMark(int devId, bool on) override { linkMarks.emplace_back(devId, on); }
};

// The main window's settings and device removal as the line-array handlers use them.
class LineArrayHostRecorder : public RecordingHost {
public:
    std::vector<std::pair<int, bool>> removed;
    // The view objects handed from one device id to another, in order.
    std::vector<std::pair<int, int>> viewHandovers;
    int maxRetries = 3;
    int GetMaxRetries() const override { return maxRetries; }
    void GUI_RemoveDevice(int devId, bool keep) override { removed.emplace_back(devId, keep); }
    void ChangeDevId(int oldId, int newId) override { viewHandovers.emplace_back(oldId, newId); }
};

// A drop list of one object: keeps the entries it is given.
class TestDropList : public CDispatchObject0, public CDispatchObject<int>, public HandlerDropList {
public:
    TestDropList() : CDispatchObject<int>(this) {}
    ~TestDropList() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<int>&, uint32_t) override {}
    int GetData() const override { return data; }
    void ClearList() override
    {
        entries.clear();
        ++fills;
    }
    void AddEntry(int key, const std::string& text) override { entries.emplace_back(key, text); }
    void SetData(int value, bool) override { data = value; }
    std::vector<std::pair<int, std::string>> entries;
    int fills = 0;
    int data = 0;
};

template <class H> struct Unit {
    std::unique_ptr<ScriptedLink> link;
    std::unique_ptr<H> h;
    int id = 0;
};

class LineArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        ui.folder = dir;
    }
    void TearDown() override
    {
        // Links are idle when the handlers go, as the program disconnects first.
        for (auto& u : vorn)
            if (u.link)
                u.link->state = DeviceLink::IDLE;
        for (auto& u : trux)
            if (u.link)
                u.link->state = DeviceLink::IDLE;
        for (auto& u : vorn)
            u.h.reset();
        for (auto& u : trux)
            u.h.reset();
        SetGuiLocalLoop(nullptr);
    }

    template <class H>
    Unit<H> MakeUnit(int id, int type, const std::string& model, std::vector<int> ip, int chainPos, int followers)
    {
        Unit<H> u;
        u.id = id;
        u.link = std::make_unique<ScriptedLink>();
        ScriptedLink* l = u.link.get();
        host.makeLink = [l] { return std::make_unique<LinkProxy>(l); };
        dispatcher.SetObjectList(static_cast<uint32_t>(id), DeviceList(type));
        DeviceInfo info;
        info.DevId = id;
        info.Type = type;
        info.DevName = model;
        info.Con.SetEthernet(ip);
        info.ChainPos = chainPos;
        info.Followers = followers;
        u.h = std::make_unique<H>(info, &dispatcher, &host);
        u.h->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        u.h->SetLineArrayHost(&chain);
        u.h->SetUi(&ui);
        chain.devices[id] = u.h.get();
        ui.devices[id] = u.h.get();
        return u;
    }

    // A controller at 127.0.0.(1 + index).
    VORN3FARSKDeviceHandler& AddVorn(int chainPos, int followers, const std::string& model = "Drevo-8D",
                                     int lastOctet = -1)
    {
        const int index = static_cast<int>(vorn.size());
        const int id = 100 + index;
        vorn.push_back(MakeUnit<VORN3FARSKDeviceHandler>(id, model == "Drevo-4D" ? 106 : 99, model,
                                                         {127, 0, 0, lastOctet < 0 ? 1 + index : lastOctet}, chainPos,
                                                         followers));
        return *vorn.back().h;
    }
    PELKA_TRUXDeviceHandler& AddTrux(const std::string& model = "Trux8.0", int chainPos = 0, int followers = 0)
    {
        const int index = static_cast<int>(trux.size());
        trux.push_back(
            MakeUnit<PELKA_TRUXDeviceHandler>(200 + index, 125, model, {127, 0, 1, 1 + index}, chainPos, followers));
        return *trux.back().h;
    }

    // Connected without the connection change: the tests drive the states.
    static void Online(ScriptedLink& l) { l.state = DeviceLink::CONNECTED; }

    int IntOf(int devId, int cls, int obj, int otherwise = INT_MIN)
    {
        std::vector<int> v;
        if (!dispatcher.GetValues<int>(static_cast<uint32_t>(devId), K(cls, obj), v) || v.empty())
            return otherwise;
        return v[0];
    }
    std::vector<char> CharsOf(int devId, int cls, int obj)
    {
        std::vector<char> v;
        dispatcher.GetValues<char>(static_cast<uint32_t>(devId), K(cls, obj), v);
        return v;
    }
    // User changes, as a control makes them.
    void UserInt(int devId, int cls, int obj, int v)
    {
        const uint32_t k = K(cls, obj);
        dispatcher.SetValue<int>(static_cast<uint32_t>(devId), &k, std::vector<int>{v}, 0, nullptr);
    }
    void UserFloat(int devId, int cls, int obj, float v)
    {
        const uint32_t k = K(cls, obj);
        dispatcher.SetValue<float>(static_cast<uint32_t>(devId), &k, std::vector<float>{v}, 0, nullptr);
    }
    // Stored without reaching any handler.
    void Preset(int devId, int cls, int obj, int v)
    {
        const uint32_t k = K(cls, obj);
        dispatcher.SetValue<int>(static_cast<uint32_t>(devId), &k, std::vector<int>{v},
                                 DF_FORCE | DF_STORE_ONLY | DF_NO_LINK, nullptr);
    }
    void PresetFloat(int devId, int cls, int obj, float v)
    {
        const uint32_t k = K(cls, obj);
        dispatcher.SetValue<float>(static_cast<uint32_t>(devId), &k, std::vector<float>{v},
                                   DF_FORCE | DF_STORE_ONLY | DF_NO_LINK, nullptr);
    }

    // Integer writes a link carried to (cls, obj), in order.
    static std::vector<std::vector<int>> WritesTo(ScriptedLink& l, int cls, int obj)
    {
        std::vector<std::vector<int>> out;
        for (auto& s : l.Writes())
            if (s.op == "ints" && s.cls == cls && s.obj == obj)
                out.push_back(s.ints);
        return out;
    }
    static int WriteCount(ScriptedLink& l, int cls)
    {
        int n = 0;
        for (auto& s : l.Writes())
            n += s.cls == cls ? 1 : 0;
        return n;
    }

    std::filesystem::path dir = FreshTestDir("linearray");
    TestGuiPump pump;
    CDispatchBase dispatcher;
    LineArrayHostRecorder host;
    ChainHost chain;
    ScriptUi ui;
    std::vector<Unit<VORN3FARSKDeviceHandler>> vorn;
    std::vector<Unit<PELKA_TRUXDeviceHandler>> trux;
};
