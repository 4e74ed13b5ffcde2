// The devices' answers as the handlers of every family take them: values
// (integers, floats, texts), errors and acknowledgements arrive on a
// transport thread for a handler of each family, then the GUI thread runs
// what they posted and every handler's live-data tick publishes them.
//
// Input: records of [handler][kind][object][count][payload]; the object is
// an index into the handler's own object list (so most answers hit objects
// the device has) or, with the top bit of the kind, a raw class and object.
#include "FuzzSeeds.h"
#include "QtFuzz.h"

#include "devices/DeviceLink.h"
#include "foundation/IOCPPool.h"
#include "model/ObjectXml.h"
#include "system/DeviceSystem.h"

#include <QCoreApplication>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The device's side: answers are delivered by the fuzzer, requests go nowhere.
class FuzzLink : public DeviceLink {
public:
    void Bind(Callbacks c) override
    {
        std::lock_guard<std::mutex> g(lock);
        cb = std::move(c);
    }
    int GetState() const override { return CONNECTED; }
    int Connect(int, const std::string&, int) override { return 0; }
    int Read(int, int, bool) override { return 0; }
    int WriteInts(int, int, const std::vector<int>&, bool) override { return 0; }
    int WriteFloats(int, int, const std::vector<float>&, bool) override { return 0; }
    int WriteString(int, int, const std::vector<char>&, bool) override { return 0; }
    int Stop(bool) override { return 0; }
    int Reconnect() override { return 0; }
    void MoveTo(const std::string&) override {}
    int Flush() override { return 0; }
    std::string Host() const override { return {}; }
    void Kill() override
    {
        std::lock_guard<std::mutex> g(lock);
        cb = {};
    }
    Callbacks Get()
    {
        std::lock_guard<std::mutex> g(lock);
        return cb;
    }
    std::mutex lock;
    Callbacks cb;
};

class FuzzSystem : public DeviceSystem {
public:
    std::vector<FuzzLink*> made;
    std::unique_ptr<DeviceLink> CreateLink() override
    {
        auto l = std::make_unique<FuzzLink>();
        made.push_back(l.get());
        return l;
    }
};

// One type of each handler family of the installation.
constexpr int kTypes[] = {99, 106, 112, 114, 120, 125};

struct World {
    IOCPPool pool{1};
    FuzzSystem sys;
    struct Device {
        int id;
        FuzzLink* link;
        std::vector<std::uint32_t> keys;
    };
    std::vector<Device> devices;
    World()
    {
        sys.SetIOCPPool(&pool);
        std::ifstream in(std::string(VELTANO_DATA_DIR) + "/Veltano_NoDante.xml", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        DeviceObjectMap lists;
        ParseObjectListFile(lists, s.str(), 0xFFFFFFFFu, nullptr, true);
        for (int type : kTypes) {
            const ObjectList* l = lists.Find(static_cast<std::uint32_t>(type));
            if (!l)
                continue;
            {
                auto lock = sys.GetDispatcher().Lock();
                sys.GetDispatcher().templates.Add(static_cast<std::uint32_t>(type), std::make_unique<ObjectList>(*l));
            }
            DeviceInfo info;
            info.Type = type;
            info.UserName = "F" + std::to_string(type);
            info.Con.SetEthernet({127, 0, 2, type});
            const std::size_t before = sys.made.size();
            if (sys.GUI_AddDevice(info, false) != 0 || sys.made.size() == before)
                continue;
            Device d{info.DevId, sys.made.back(), {}};
            for (int i = 0; i < l->GetCount(); ++i)
                d.keys.push_back(l->GetKey(i));
            devices.push_back(std::move(d));
        }
    }
};

World* world = nullptr;

// The transport's thread: the answers of one input, delivered in order.
class Transport {
public:
    Transport() : thread_([this] { Run(); }) {}
    void Deliver(std::vector<std::function<void()>> work)
    {
        if (work.empty())
            return;
        {
            std::lock_guard<std::mutex> g(lock_);
            work_ = std::move(work);
            done_ = false;
        }
        wake_.notify_all();
        // The GUI thread keeps serving while the answers arrive.
        for (;;) {
            {
                std::lock_guard<std::mutex> g(lock_);
                if (done_)
                    return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }

private:
    void Run()
    {
        for (;;) {
            std::vector<std::function<void()>> work;
            {
                std::unique_lock<std::mutex> g(lock_);
                wake_.wait(g, [&] { return !work_.empty(); });
                work.swap(work_);
            }
            for (auto& w : work)
                w();
            std::lock_guard<std::mutex> g(lock_);
            done_ = true;
        }
    }
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::function<void()>> work_;
    bool done_ = true;
    std::thread thread_;
};

Transport* transport = nullptr;

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    world = new World;
    transport = new Transport;
    std::vector<std::string> seeds;
    for (std::size_t h = 0; h < world->devices.size(); ++h) {
        std::string s;
        for (int kind = 0; kind < 5; ++kind)
            for (int index : {0, 7, 40, 200}) {
                s += Bytes({static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(kind),
                            static_cast<std::uint8_t>(index), 0, 2});
                s += Bytes({1, 0, 0, 0, 0, 0, 0x80, 0x3f});
            }
        seeds.push_back(s);
    }
    WriteSeedsIfAsked("handler", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (world->devices.empty())
        return 0;
    std::vector<std::function<void()>> work;
    std::size_t at = 0;
    while (at + 5 <= size && work.size() < 256) {
        const World::Device& d = world->devices[data[at] % world->devices.size()];
        const int kind = data[at + 1];
        const std::uint16_t ref = U16(data + at + 2);
        std::size_t n = std::min<std::size_t>(data[at + 4], 64);
        at += 5;
        int cls = 0, obj = 0;
        if (kind & 0x80 || d.keys.empty()) {
            cls = ref;
            obj = at < size ? data[at++] : 0;
        } else {
            const std::uint32_t key = d.keys[ref % d.keys.size()];
            cls = static_cast<int>(key & 0xFFFF);
            obj = static_cast<int>(key >> 16);
        }
        const std::size_t width = (kind & 7) == 2 ? 1 : 4;
        n = std::min(n, (size - at) / width);
        const std::uint8_t* p = data + at;
        at += n * width;
        DeviceLink::Callbacks cb = d.link->Get();
        switch (kind & 7) {
        case 0: {
            std::vector<int> v(n);
            if (n > 0)
                std::memcpy(v.data(), p, n * 4);
            if (cb.i32)
                work.push_back([cb, cls, obj, v] { cb.i32(cls, obj, v); });
            break;
        }
        case 1: {
            std::vector<float> v(n);
            if (n > 0)
                std::memcpy(v.data(), p, n * 4);
            if (cb.floats)
                work.push_back([cb, cls, obj, v] { cb.floats(cls, obj, v); });
            break;
        }
        case 2: {
            std::vector<char> v(p, p + n);
            if (cb.chars)
                work.push_back([cb, cls, obj, v] { cb.chars(cls, obj, v); });
            break;
        }
        case 3:
            if (cb.error)
                work.push_back([cb, cls, obj, n] { cb.error(cls, obj, static_cast<int>(n)); });
            break;
        default:
            if (cb.ack)
                work.push_back([cb, cls, obj] { cb.ack(cls, obj); });
            break;
        }
    }
    transport->Deliver(std::move(work));
    RunFuzzEvents();
    for (const World::Device& d : world->devices)
        if (CDeviceHandler* h = world->sys.FindDevice(d.id))
            h->PopulateLiveData();
    RunFuzzEvents();
    return 0;
}
