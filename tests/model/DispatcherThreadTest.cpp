// Transport threads store received values while the GUI thread subscribes,
// reads, publishes and destroys subscribers. Run under ThreadSanitizer and
// AddressSanitizer by the sanitizer script; here it checks that no update is
// lost or torn and that no subscriber is called after it died.

#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/ObjectKey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kThreadDev = 11;
constexpr int KEYS = 8;
constexpr int WRITERS = 3;
constexpr int STORES_PER_WRITER = 1500;

uint32_t KeyOf(int i)
{
    return ObjectKey::Make(2, static_cast<uint16_t>(i + 1));
}

// Every store writes the same number into both elements: a subscriber or a
// reader that sees them differ saw a torn object.
class Counter : public CDispatchObject0, public CDispatchObject<int> {
public:
    explicit Counter(std::atomic<int>& torn) : CDispatchObject<int>(this), torn_(torn) {}
    ~Counter() override
    {
        StopDispatch();
        alive_ = 0;
    }
    void OnDispatch(uint32_t, ObjectT<int>& o, uint32_t) override
    {
        if (alive_ != 0x600D)
            dead_calls.fetch_add(1);
        if (o.data.size() != 2 || o.data[0] != o.data[1])
            torn_.fetch_add(1);
        calls.fetch_add(1);
        std::this_thread::yield();
    }

    std::atomic<int> calls{0};
    static inline std::atomic<int> dead_calls{0};

private:
    std::atomic<int>& torn_;
    volatile int alive_ = 0x600D;
};

} // namespace

TEST(DispatcherThreads, TransportStoresWhileGuiSubscribesReadsAndPublishes)
{
    CDispatchBase d;
    ObjectList* list = d.AddDevice(kThreadDev);
    for (int i = 0; i < KEYS; ++i) {
        auto o = std::make_unique<ObjectT<int>>(2, static_cast<uint16_t>(i + 1));
        o->flags = OF_READABLE | OF_WRITEABLE;
        o->data = {0, 0};
        list->AddObject(KeyOf(i), std::move(o));
    }
    std::atomic<int> torn{0};
    Counter handler(torn);
    handler.SetDispatcher(&d);
    handler.Subscribe(kThreadDev, 0xFFFF, 0xFFFF);

    std::atomic<int> running{WRITERS};
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 1; n <= STORES_PER_WRITER; ++n) {
                uint32_t key = KeyOf((n + w) % KEYS);
                const int v = w * 100000 + n;
                // As a handler stores what the device reports: device-wide and broadcast subscribers only.
                d.SetValue<int>(kThreadDev, &key, {v, v}, DF_SKIP_OBJECT | DF_RECEIVED, nullptr);
            }
            running.fetch_sub(1);
        });
    }

    int rounds = 0, guiHeard = 0;
    while (running.load() > 0 || rounds < 50) {
        const uint32_t key = KeyOf(rounds % KEYS);
        uint32_t k = key;
        auto ctrl = std::make_unique<Counter>(torn);
        ctrl->SetDispatcher(&d);
        ctrl->Subscribe(kThreadDev, ObjectKey::Id(key), ObjectKey::Sid(key));
        // Device-wide as well, so that transport threads call it while it dies.
        ctrl->Subscribe(kThreadDev, 0xFFFF, 0xFFFF);
        EXPECT_TRUE(d.PublishObject(kThreadDev, &k, OM_KEEP, DF_FORCE, nullptr));
        std::vector<int> v;
        ASSERT_TRUE(d.GetValues<int>(kThreadDev, key, v));
        if (v[0] != v[1])
            torn.fetch_add(1);
        guiHeard += ctrl->calls.load();
        ctrl.reset();
        ++rounds;
    }
    for (auto& t : writers)
        t.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(Counter::dead_calls.load(), 0);
    EXPECT_GE(guiHeard, rounds) << "each round's own publish reaches its control";
    // The handler heard every store and every publish of the GUI thread.
    EXPECT_EQ(handler.calls.load(), WRITERS * STORES_PER_WRITER + rounds);
    // The last value each writer stored under a key is a value the model may
    // hold; every key holds some writer's value, untorn.
    for (int i = 0; i < KEYS; ++i) {
        std::vector<int> v;
        ASSERT_TRUE(d.GetValues<int>(kThreadDev, KeyOf(i), v));
        EXPECT_EQ(v[0], v[1]);
        EXPECT_GT(v[0], 0);
    }
}
