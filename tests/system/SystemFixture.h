#pragma once
// A device system with the installed object lists as its templates, the
// manual pump as the GUI thread, and fakes of the program around it that hold
// what a test sets and record what the system asks of them.

#include "InstalledTemplates.h"
#include "devices/CDeviceHandler.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"
#include "model/ObjectKey.h"
#include "model/ObjectXml.h"
#include "model/ValueRegistry.h"
#include "system/DeviceSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct FakeAccess : AccessLevels {
    bool debug = false, manufacturer = false;
    bool IsDebugMode() const override { return debug; }
    bool IsManufacturerMode() const override { return manufacturer; }
    bool IsDebugAndManufacturer() const override { return debug && manufacturer; }
};

struct FakeProducts : ProductTable {
    std::map<std::string, ProductEntry> products;
    bool FindProduct(const std::string& name, ProductEntry& out) const override
    {
        auto it = products.find(name);
        if (it == products.end())
            return false;
        out = it->second;
        return true;
    }
};

struct FakeScreens : ScreenMap {
    ValueRegistry* registry = nullptr;
    bool hasTemplates = false;
    // (devId, which) as built, with the current serial seen while building.
    std::vector<std::pair<int, int>> built;
    std::vector<std::uint32_t> serialsSeen;
    std::vector<std::pair<int, double>> zooms;
    std::vector<int> removed;
    bool BuildScreen(int devId, int which, const std::string&, int) override
    {
        built.emplace_back(devId, which);
        if (registry)
            serialsSeen.push_back(registry->GetCurrentSerial());
        return hasTemplates;
    }
    void ZoomScreen(int devId, double scale) override { zooms.emplace_back(devId, scale); }
    void RemoveScreens(int devId) override { removed.push_back(devId); }
};

// A tile that remembers whether it is shown selected.
struct FakeTile : DeviceTile {
    int devId = 0;
    bool selected = false;
    int refreshes = 0;
    void Refresh() override { ++refreshes; }
    void SetSelected(bool on) override { selected = on; }
    void RunAction(const std::string&) override {}
};

struct FakePanes : DevicePanes {
    struct Node {
        int devId;
        FakeTile* tile;
        std::filesystem::path icon;
        std::function<void()> click;
    };
    std::vector<std::pair<int, std::string>> pages;
    int current = -1;
    int setCurrentCalls = 0;
    std::vector<int> meters;
    std::vector<Node> nodes;
    std::vector<int> shownPanes;
    std::vector<std::pair<int, bool>> linkMarks;
    std::map<int, FakeTile*> tiles;
    // Off: the panes make no tile (a device whose menu runs through the system).
    bool makeTiles = true;
    bool detached = false;

    int PageIndex(int key) const
    {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i].first == key)
                return static_cast<int>(i);
        return -1;
    }
    bool HasNode(int devId) const
    {
        return std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) { return n.devId == devId; });
    }

    void InitDeviceTabs() override
    {
        pages.emplace_back(0, " ");
        current = 0;
    }
    void AddDevicePage(int devId, const std::string& title) override
    {
        pages.emplace_back(devId, title);
        if (current < 0)
            current = devId;
    }
    void SetDevicePageTitle(int devId, const std::string& title) override
    {
        const int i = PageIndex(devId);
        if (i >= 0)
            pages[static_cast<size_t>(i)].second = title;
    }
    void RemoveDevicePage(int devId) override
    {
        const int i = PageIndex(devId);
        if (i >= 0)
            pages.erase(pages.begin() + i);
    }
    int GetCurrentPage() const override { return current; }
    void SetCurrentPage(int devId) override
    {
        ++setCurrentCalls;
        if (PageIndex(devId) >= 0)
            current = devId;
    }
    void AddMeterColumn(int devId) override { meters.push_back(devId); }
    void RemoveMeterColumn(int devId) override
    {
        meters.erase(std::remove(meters.begin(), meters.end(), devId), meters.end());
    }
    std::unique_ptr<DeviceTile> CreateTile(CDeviceHandler& handler) override
    {
        if (!makeTiles)
            return nullptr;
        auto t = std::make_unique<FakeTile>();
        t->devId = handler.GetDevId();
        tiles[t->devId] = t.get();
        return t;
    }
    void AddTreeNode(int devId, DeviceTile& tile, const std::filesystem::path& icon,
                     std::function<void()> click) override
    {
        nodes.push_back({devId, static_cast<FakeTile*>(&tile), icon, std::move(click)});
    }
    void RemoveTreeNode(int devId) override
    {
        nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.devId == devId; }),
                    nodes.end());
    }
    int FindTreeRow(int devId) const override
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].devId == devId)
                return static_cast<int>(i);
        return -1;
    }
    bool IsTreeRowValid(int row) const override { return row >= 0 && row < static_cast<int>(nodes.size()); }
    void SetTreeRowHighlight(int, bool) override {}
    void SetLinkMark(int devId, bool on) override { linkMarks.emplace_back(devId, on); }
    void ShowPane(int pane) override { shownPanes.push_back(pane); }
    void DetachSystem() override { detached = true; }
};

struct FakeViewItems : DeviceViewItems {
    std::set<int> items;
    std::vector<std::vector<int>> updates;
    int FindByDevId(int devId) const override { return items.count(devId) ? 0 : -1; }
    std::vector<int> GetGuiParams(int) const override { return {}; }
    void UpdateFromMap(const std::vector<int>& ids) override { updates.push_back(ids); }
    void RemoveDevId(int devId) override { items.erase(devId); }
};

// Log lines written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        oldLevel_ = LogLevel.load();
        LogLevel = LOG_DEBUG;
        SetLogSink([this](std::string_view line) {
            std::lock_guard<std::mutex> g(lock_);
            lines_.emplace_back(line);
        });
    }
    ~LogCapture()
    {
        SetLogSink(nullptr);
        LogLevel = oldLevel_;
    }
    bool Has(const std::string& text) const
    {
        std::lock_guard<std::mutex> g(lock_);
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l == text; });
    }
    int Count(const std::string& text) const
    {
        std::lock_guard<std::mutex> g(lock_);
        return static_cast<int>(std::count(lines_.begin(), lines_.end(), text));
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    int oldLevel_ = 0;
};

// The system with its protected operations open to the tests.
class TestSystem : public DeviceSystem {
public:
    using DeviceSystem::DeleteAllDevices;
    bool namesExhausted = false;
    bool MakeUniqueName(std::string& name) const override
    {
        return namesExhausted ? false : DeviceSystem::MakeUniqueName(name);
    }
};

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screens.registry = &registry;
        sys.SetIOCPPool(&pool);
        sys.SetValueRegistry(&registry);
        sys.SetAccessLevels(&access);
        sys.SetProductTable(&products);
        sys.SetScreenMap(&screens);
        sys.SetPanes(&panes);
        sys.SetViewItems(&viewItems);
        for (int type : {99, 106, 112, 114, 118, 120, 121, 125, 126})
            AddTemplate(type, type);
        sys.DeviceInit();
    }
    void TearDown() override { sys.DeleteAllDevices(); }

    // The installed list of `from` as the template of `type`.
    void AddTemplate(int type, int from)
    {
        const ObjectList* list = TemplateLists().Find(static_cast<std::uint32_t>(from));
        ASSERT_NE(list, nullptr) << from;
        auto lock = sys.GetDispatcher().Lock();
        sys.GetDispatcher().templates.Add(static_cast<std::uint32_t>(type), std::make_unique<ObjectList>(*list));
    }

    // A virtual device of a type; its id, or -1.
    int AddVirtual(int type, const std::string& name = "")
    {
        DeviceInfo info;
        info.Type = type;
        info.UserName = name;
        return sys.GUI_AddDevice(info, true) == 0 ? info.DevId : -1;
    }
    // A real device at 127.0.0.<last> added without a link; its id, or -1.
    int AddReal(int type, int last, const std::string& name = "", int chainPos = 0)
    {
        DeviceInfo info;
        info.Type = type;
        info.UserName = name;
        info.ChainPos = chainPos;
        info.Con.SetEthernet({127, 0, 0, last});
        return sys.GUI_AddDevice(info, false) == 0 ? info.DevId : -1;
    }

    int IntOf(int devId, int cls, int obj)
    {
        std::vector<int> v;
        if (!sys.GetDispatcher().GetValues<int>(static_cast<std::uint32_t>(devId),
                                                ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj)),
                                                v) ||
            v.empty())
            return INT_MIN;
        return v[0];
    }

    TestGuiPump pump;
    IOCPPool pool{2};
    ValueRegistry registry;
    FakeAccess access;
    FakeProducts products;
    FakeScreens screens;
    FakePanes panes;
    FakeViewItems viewItems;
    TestSystem sys;
};
