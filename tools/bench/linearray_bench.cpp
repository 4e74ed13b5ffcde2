// Prints how long a line-array controller takes to recompute both of its
// arrays after one changed value, with 64 elements each: the engine run, the
// 256 result stores and their routing onto the leader's and six followers'
// outputs and links. The handler does this inside one 100 ms tick, so the
// figure is set against that budget.
//
// Usage: linearray_bench [data-folder]   (default: $VELTANO_HOME or ./data)

#include "NullHandlerHost.h"
#include "devices/LineArrayHost.h"
#include "devices/VORN3FARSKDeviceHandler.h"
#include "foundation/ManualGuiPump.h"
#include "model/CDispatchBase.h"
#include "model/DeviceObjectMap.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"
#include "model/ObjectXml.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace linearray_bench {

namespace {

// A connected link that only counts what it is asked to send.
class CountingLink : public DeviceLink {
public:
    CountingLink(std::atomic<long>& writes, std::atomic<bool>& up) : writes_(writes), up_(up) {}
    void Bind(Callbacks) override {}
    int GetState() const override { return up_ ? CONNECTED : IDLE; }
    int Connect(int, const std::string&, int) override { return 0; }
    int Read(int, int, bool) override { return 0; }
    int WriteInts(int, int, const std::vector<int>&, bool) override { return ++writes_, 0; }
    int WriteFloats(int, int, const std::vector<float>&, bool) override { return ++writes_, 0; }
    int WriteString(int, int, const std::vector<char>&, bool) override { return ++writes_, 0; }
    int Stop(bool) override { return 0; }
    int Reconnect() override { return 0; }
    void MoveTo(const std::string&) override {}
    int Flush() override { return 0; }
    std::string Host() const override { return {}; }
    void Kill() override {}

private:
    std::atomic<long>& writes_;
    std::atomic<bool>& up_;
};

class BenchHost : public NullHandlerHost, public LineArrayHost {
public:
    std::atomic<long> writes{0};
    std::atomic<bool> up{true};
    std::map<int, CDeviceHandler*> devices;

    std::unique_ptr<DeviceLink> CreateLink() override { return std::make_unique<CountingLink>(writes, up); }

    CDeviceHandler* FindDeviceByAddress(const std::string& text) override
    {
        for (auto& [id, h] : devices)
            if (h->GetInfo().Con.GetText() == text)
                return h;
        return nullptr;
    }
    CDeviceHandler* FindDevice(int devId) override
    {
        auto it = devices.find(devId);
        return it == devices.end() ? nullptr : it->second;
    }
    void GUI_RemoveDevice(int, bool) override {}
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

uint32_t Key(int cls, int obj)
{
    return ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj));
}

} // namespace

int Main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kElements = 64;
    constexpr int kFollowers = 6;
    constexpr int kRounds = 200;
    constexpr double kBudgetMs = 100.0;

    const char* home = std::getenv("VELTANO_HOME");
    const std::string data = argc > 1 ? argv[1] : (home ? home : "data");
    DeviceObjectMap lists;
    ObjectList virt;
    if (ParseObjectListFile(lists, ReadFile(data + "/Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true) != 0 ||
        ParseObjectList(virt, ReadFile(data + "/virtobj.xml"), 0xFFFFFFFFu, true) != 0 || !lists.Find(99)) {
        std::fprintf(stderr, "cannot read the object lists in %s\n", data.c_str());
        return 2;
    }

    ManualGuiPump pump;
    CDispatchBase dispatcher;
    BenchHost host;
    std::vector<std::unique_ptr<VORN3FARSKDeviceHandler>> units;
    for (int i = 0; i <= kFollowers; ++i) {
        const int id = 100 + i;
        auto list = std::make_unique<ObjectList>(*lists.Find(99));
        for (int k = 0; k < virt.GetCount(); ++k)
            list->AddObject(virt.GetKey(k), virt[k].Clone());
        dispatcher.SetObjectList(static_cast<uint32_t>(id), std::move(list));
        DeviceInfo info;
        info.DevId = id;
        info.Type = 99;
        info.DevName = "Drevo-8D";
        info.Con.SetEthernet({127, 0, 0, 1 + i});
        info.ChainPos = i == 0 ? 1 : i + 1;
        info.Followers = i == 0 ? kFollowers : 0;
        auto h = std::make_unique<VORN3FARSKDeviceHandler>(info, &dispatcher, &host);
        h->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        h->SetLineArrayHost(&host);
        host.devices[id] = h.get();
        units.push_back(std::move(h));
    }
    VORN3FARSKDeviceHandler& leader = *units[0];
    const uint32_t dev = 100;
    auto set = [&](int cls, int obj, int v) {
        const uint32_t k = Key(cls, obj);
        dispatcher.SetValue<int>(dev, &k, std::vector<int>{v}, DF_FORCE | DF_STORE_ONLY | DF_NO_LINK, nullptr);
    };
    auto setF = [&](int cls, int obj, float v) {
        const uint32_t k = Key(cls, obj);
        dispatcher.SetValue<float>(dev, &k, std::vector<float>{v}, DF_FORCE | DF_STORE_ONLY | DF_NO_LINK, nullptr);
    };
    set(15, 21, kElements);
    set(14, 16, kElements);
    set(14, 26, kElements);
    set(14, 29, 1);
    setF(14, 17, kElements * 0.1f);
    setF(14, 27, kElements * 0.1f);
    leader.FindLinkedDevice();

    double totalMs = 0.0, worstMs = 0.0;
    host.writes = 0;
    for (int r = 0; r < kRounds; ++r) {
        // The value a user turns: the spreading of the first array.
        const uint32_t k = Key(14, 13);
        const float spread = static_cast<float>(5 + r % 60);
        const auto t0 = Clock::now();
        dispatcher.SetValue<float>(dev, &k, std::vector<float>{spread}, 0, nullptr);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
    }
    const double meanMs = totalMs / kRounds;
    std::printf("line-array recomputation, 2 arrays x %d elements over a leader and %d followers, %d rounds\n",
                kElements, kFollowers, kRounds);
    std::printf("  device writes per round %ld\n", host.writes.load() / kRounds);
    std::printf("  mean  %.3f ms  (%.2f %% of the %.0f ms tick)\n", meanMs, 100.0 * meanMs / kBudgetMs, kBudgetMs);
    std::printf("  worst %.3f ms  (%.2f %% of the %.0f ms tick)\n", worstMs, 100.0 * worstMs / kBudgetMs, kBudgetMs);
    std::printf("  %s\n", worstMs < kBudgetMs ? "within budget" : "OVER BUDGET");
    host.up = false;
    units.clear();
    return worstMs < kBudgetMs ? 0 : 1;
}

} // namespace linearray_bench
