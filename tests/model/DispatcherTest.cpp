#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t DEV = 7;
constexpr uint32_t KEY = ObjectKey::Make(3, 10);
constexpr uint32_t OTHER_KEY = ObjectKey::Make(3, 11);

struct Call {
    std::string who;
    uint32_t devId;
    uint32_t flags;
    std::vector<int> ints;
};

// A subscriber of all three element types that writes what it hears into a shared log.
class Recorder : public CDispatchObject0,
                 public CDispatchObject<int>,
                 public CDispatchObject<float>,
                 public CDispatchObject<char> {
public:
    Recorder(std::string name, std::vector<Call>& log)
        : CDispatchObject<int>(this), CDispatchObject<float>(this), CDispatchObject<char>(this), name_(std::move(name)),
          log_(log)
    {
    }
    ~Recorder() override { StopDispatch(); }

    void OnDispatch(uint32_t devId, ObjectT<int>& o, uint32_t flags) override
    {
        log_.push_back({name_, devId, flags, o.data});
    }
    void OnDispatch(uint32_t devId, ObjectT<float>& o, uint32_t flags) override
    {
        log_.push_back({name_ + ":float", devId, flags, {static_cast<int>(o.data.at(0))}});
    }
    void OnDispatch(uint32_t devId, ObjectT<char>& o, uint32_t flags) override
    {
        log_.push_back({name_ + ":char", devId, flags, {o.data.at(0)}});
    }

private:
    std::string name_;
    std::vector<Call>& log_;
};

// Hears only int objects.
class IntOnly : public CDispatchObject0, public CDispatchObject<int> {
public:
    explicit IntOnly(int& count) : CDispatchObject<int>(this), count_(count) {}
    void OnDispatch(uint32_t, ObjectT<int>&, uint32_t) override { ++count_; }

private:
    int& count_;
};

std::vector<std::string> Who(const std::vector<Call>& log)
{
    std::vector<std::string> w;
    for (const auto& c : log)
        w.push_back(c.who);
    return w;
}

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ObjectList* list = d.AddDevice(DEV);
        auto o = std::make_unique<ObjectT<int>>(3, 10);
        o->flags = OF_READABLE | OF_WRITEABLE;
        o->data = {1, 2};
        o->SetMin(-100);
        o->SetMax(100);
        o->SetDef(5);
        o->SetInit(9);
        list->AddObject(KEY, std::move(o));
    }

    std::unique_ptr<Recorder> Sub(const std::string& name, uint32_t devId, uint32_t key)
    {
        auto r = std::make_unique<Recorder>(name, log);
        r->SetDispatcher(&d);
        r->Subscribe(devId, ObjectKey::Id(key), ObjectKey::Sid(key));
        return r;
    }

    std::vector<int> Stored()
    {
        std::vector<int> v;
        EXPECT_TRUE(d.GetValues<int>(DEV, KEY, v));
        return v;
    }

    void SetFlags(uint8_t flags) { d.GetObjectList(DEV)->FindT<int>(KEY)->flags = flags; }

    CDispatchBase d;
    std::vector<Call> log;
};

} // namespace

TEST_F(DispatcherTest, OneChangeReachesObjectThenDeviceThenBroadcastSubscribersSenderSkipped)
{
    auto main = Sub("main", DISPATCH_ALL_DEVICES, ObjectKey::WILDCARD);
    auto handler = Sub("handler", DEV, ObjectKey::WILDCARD);
    auto a = Sub("a", DEV, KEY);
    auto b = Sub("b", DEV, KEY);
    auto c = Sub("c", DEV, KEY);
    auto elsewhere = Sub("other-key", DEV, OTHER_KEY);
    auto otherDev = Sub("other-dev", DEV + 1, ObjectKey::WILDCARD);

    uint32_t key = KEY;
    EXPECT_EQ(d.SetValue<int>(DEV, &key, {7, 8}, DF_RECEIVED, b.get()), 0);

    EXPECT_EQ(Who(log), (std::vector<std::string>{"a", "c", "handler", "main"}));
    for (const auto& call : log) {
        EXPECT_EQ(call.devId, DEV);
        EXPECT_EQ(call.flags, 0x800u) << "bits the dispatcher does not own pass through";
        EXPECT_EQ(call.ints, (std::vector<int>{7, 8}));
    }
    EXPECT_EQ(Stored(), (std::vector<int>{7, 8}));
}

TEST_F(DispatcherTest, DispatchFlagsChooseWhichSetsAreCalled)
{
    auto main = Sub("main", DISPATCH_ALL_DEVICES, ObjectKey::WILDCARD);
    auto handler = Sub("handler", DEV, ObjectKey::WILDCARD);
    auto ctrl = Sub("ctrl", DEV, KEY);
    auto sender = Sub("sender", DEV, KEY);
    sender->Subscribe(DEV, 0xFFFF, 0xFFFF); // also device-wide: called once per set with bit 18

    struct Case {
        uint32_t flags;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"ctrl", "handler", "main"}},
        {DF_OBJECT_ONLY, {"ctrl"}},
        {DF_ONLY_SENDER, {"sender", "sender"}},
        {DF_SKIP_OBJECT, {"handler", "main"}},
        {DF_SKIP_OBJECT | DF_OBJECT_ONLY, {}},
        {DF_ONLY_SENDER | DF_OBJECT_ONLY, {"sender"}},
    };
    for (const auto& c : cases) {
        log.clear();
        uint32_t key = KEY;
        d.SetValue<int>(DEV, &key, {4, 4}, c.flags, sender.get());
        EXPECT_EQ(Who(log), c.expected) << "flags 0x" << std::hex << c.flags;
    }
}

TEST_F(DispatcherTest, StoreRulesAndWhatTheSubscribersSee)
{
    struct Case {
        const char* what;
        uint8_t objectFlags;
        uint32_t dispatchFlags;
        std::vector<int> values;
        std::vector<int> model;
        std::vector<int> seen;
    } cases[] = {
        {"writeable: stored", OF_WRITEABLE, 0, {3, 4}, {3, 4}, {3, 4}},
        {"not writeable: model kept, request seen", OF_READABLE, 0, {3, 4}, {1, 2}, {3, 4}},
        {"not writeable, forced: stored", OF_READABLE, DF_FORCE, {3, 4}, {3, 4}, {3, 4}},
        {"do not store: model kept, request seen", OF_WRITEABLE, DF_NO_STORE, {3, 4}, {1, 2}, {3, 4}},
        {"wrong count: Set fails, stored values seen", OF_WRITEABLE, 0, {3}, {1, 2}, {1, 2}},
        {"wrong count with fill: rest takes the default", OF_WRITEABLE, DF_FILL, {3}, {3, 5}, {3, 5}},
        {"fill on a copy", OF_READABLE, DF_FILL, {3}, {1, 2}, {3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetFlags(c.objectFlags);
        uint32_t key = KEY;
        d.SetValue<int>(DEV, &key, {1, 2}, DF_FORCE, nullptr);
        auto ctrl = Sub("ctrl", DEV, KEY);
        log.clear();
        EXPECT_EQ(d.SetValue<int>(DEV, &key, c.values, c.dispatchFlags, nullptr), 0);
        EXPECT_EQ(Stored(), c.model);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].ints, c.seen);
        EXPECT_EQ(log[0].flags & DF_NOT_IN_MODEL, 0u);
    }
}

TEST_F(DispatcherTest, KeysOutsideTheModelReachSubscribersAsTemporaryObjects)
{
    auto handler = Sub("handler", DEV, ObjectKey::WILDCARD);
    auto unknown = Sub("unknown", DEV, OTHER_KEY);
    auto ctrl = Sub("ctrl", DEV, KEY);
    uint32_t other = OTHER_KEY, key = KEY;

    d.SetValue<int>(DEV, &other, {42, 43, 44}, 0, nullptr);
    ASSERT_EQ(Who(log), (std::vector<std::string>{"unknown", "handler"}));
    EXPECT_EQ(log[0].ints, (std::vector<int>{42, 43, 44}));
    EXPECT_TRUE(log[0].flags & DF_NOT_IN_MODEL);

    // A float for an int object is not stored: a temporary float object.
    log.clear();
    d.SetValue<float>(DEV, &key, {6.0f}, 0, nullptr);
    ASSERT_EQ(Who(log), (std::vector<std::string>{"ctrl:float", "handler:float"}));
    EXPECT_TRUE(log[0].flags & DF_NOT_IN_MODEL);
    EXPECT_EQ(Stored(), (std::vector<int>{1, 2}));

    // Key 0 reaches nobody.
    log.clear();
    uint32_t none = 0;
    EXPECT_EQ(d.SetValue<int>(DEV, &none, {1}, 0, nullptr), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(DispatcherTest, DeviceWithoutSubscriptionRecordGivesMinusOneAndNoBroadcast)
{
    auto main = Sub("main", DISPATCH_ALL_DEVICES, ObjectKey::WILDCARD);
    uint32_t key = KEY;
    EXPECT_EQ(d.SetValue<int>(DEV, &key, {5, 5}, 0, nullptr), -1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Stored(), (std::vector<int>{5, 5})) << "the value is stored all the same";
    // Only object subscribers asked for: no record needed.
    EXPECT_EQ(d.SetValue<int>(DEV, &key, {6, 6}, DF_OBJECT_ONLY, nullptr), 0);

    auto handler = Sub("handler", DEV, ObjectKey::WILDCARD);
    EXPECT_EQ(d.SetValue<int>(DEV, &key, {5, 5}, 0, nullptr), 0);
    EXPECT_EQ(Who(log), (std::vector<std::string>{"handler", "main"}));

    log.clear();
    EXPECT_EQ(d.RemoveDeviceSubscriptions(DEV), 0);
    EXPECT_EQ(d.RemoveDeviceSubscriptions(DEV), -1);
    EXPECT_EQ(d.SetValue<int>(DEV, &key, {5, 5}, 0, nullptr), -1);
    EXPECT_TRUE(log.empty());
}

TEST_F(DispatcherTest, OnlyReceiversOfTheObjectsElementTypeAreCalled)
{
    int ints = 0;
    IntOnly intOnly(ints);
    intOnly.SetDispatcher(&d);
    intOnly.Subscribe(DEV, 0xFFFF, 0xFFFF);
    auto all = Sub("all", DEV, ObjectKey::WILDCARD);
    uint32_t key = KEY;

    d.SetValue<float>(DEV, &key, {1.0f}, 0, nullptr);
    d.SetValue<char>(DEV, &key, {'x'}, 0, nullptr);
    EXPECT_EQ(ints, 0);
    d.SetValue<int>(DEV, &key, {1, 1}, 0, nullptr);
    EXPECT_EQ(ints, 1);
    EXPECT_EQ(Who(log), (std::vector<std::string>{"all:float", "all:char", "all"}));
}

TEST_F(DispatcherTest, RegistrationIsOncePerSetAndUnregisteringKeepsTheOrder)
{
    auto a = Sub("a", DEV, KEY);
    auto b = Sub("b", DEV, KEY);
    auto c = Sub("c", DEV, KEY);
    EXPECT_EQ(d.Register(DEV, KEY, a.get()), 0);
    EXPECT_EQ(d.GetObjectSubscribers(DEV, KEY)->GetCount(), 3);

    EXPECT_EQ(d.Unregister(DEV, KEY, b.get()), 0);
    EXPECT_EQ(d.Unregister(DEV, KEY, b.get()), -1);
    EXPECT_EQ(d.Unregister(DEV, OTHER_KEY, a.get()), -1);
    EXPECT_EQ(d.Unregister(DEV + 5, KEY, a.get()), -1);

    uint32_t key = KEY;
    d.SetValue<int>(DEV, &key, {0, 0}, DF_OBJECT_ONLY, nullptr);
    EXPECT_EQ(Who(log), (std::vector<std::string>{"a", "c"}));

    std::vector<Recorder*> found;
    EXPECT_TRUE(d.GetSubscribersOf<Recorder>(DEV, KEY, found));
    EXPECT_EQ(found, (std::vector<Recorder*>{a.get(), c.get()}));
    std::vector<IntOnly*> none;
    EXPECT_FALSE(d.GetSubscribersOf<IntOnly>(DEV, KEY, none));
}

TEST_F(DispatcherTest, PublishObjectModesAndTheReadableWriteableRule)
{
    struct Case {
        const char* what;
        uint8_t objectFlags;
        int mode;
        uint32_t flags;
        bool published;
        std::vector<int> model;
    } cases[] = {
        {"keep, readable", OF_READABLE, OM_KEEP, 0, true, {1, 2}},
        {"keep, not readable", OF_WRITEABLE, OM_KEEP, 0, false, {1, 2}},
        {"keep, not readable, forced", OF_WRITEABLE, OM_KEEP, DF_FORCE, true, {1, 2}},
        {"min", OF_WRITEABLE, OM_MIN, 0, true, {-100, -100}},
        {"max", OF_WRITEABLE, OM_MAX, 0, true, {100, 100}},
        {"default", OF_WRITEABLE, OM_DEF, 0, true, {5, 5}},
        {"init", OF_WRITEABLE, OM_INIT, 0, true, {9, 9}},
        {"default, not writeable", OF_READABLE, OM_DEF, 0, false, {1, 2}},
        {"default, not writeable, forced", OF_READABLE, OM_DEF, DF_FORCE, true, {5, 5}},
    };
    auto handler = Sub("handler", DEV, ObjectKey::WILDCARD);
    auto ctrl = Sub("ctrl", DEV, KEY);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t key = KEY;
        d.SetValue<int>(DEV, &key, {1, 2}, DF_FORCE, nullptr);
        SetFlags(c.objectFlags);
        log.clear();
        EXPECT_EQ(d.PublishObject(DEV, &key, c.mode, c.flags, handler.get()), c.published);
        EXPECT_EQ(Stored(), c.model);
        if (c.published) {
            ASSERT_EQ(Who(log), (std::vector<std::string>{"ctrl"}));
            EXPECT_EQ(log[0].ints, c.model);
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
    uint32_t unknown = OTHER_KEY, key = KEY;
    EXPECT_FALSE(d.PublishObject(DEV, &unknown, OM_KEEP, 0, nullptr));
    EXPECT_FALSE(d.PublishObject(DEV + 1, &key, OM_KEEP, 0, nullptr));

    auto f = std::make_unique<ObjectT<float>>(4, 1);
    f->flags = OF_READABLE;
    uint32_t fkey = f->GetKey();
    d.GetObjectList(DEV)->AddObject(fkey, std::move(f));
    EXPECT_FALSE(d.PublishIntObject(DEV, &fkey, OM_KEEP, 0, nullptr));
    EXPECT_TRUE(d.PublishObject(DEV, &fkey, OM_KEEP, 0, nullptr));
}

TEST_F(DispatcherTest, SetValueAtStoresOneElementAndLeavesTheModelAloneOutOfRange)
{
    auto ctrl = Sub("ctrl", DEV, KEY);
    auto unknown = Sub("unknown", DEV, OTHER_KEY);
    uint32_t key = KEY, other = OTHER_KEY;
    struct Case {
        int index;
        std::vector<int> model;
    } cases[] = {{1, {1, 30}}, {2, {1, 2}}, {-1, {1, 2}}, {0, {30, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        d.SetValue<int>(DEV, &key, {1, 2}, 0, nullptr);
        log.clear();
        d.SetValueAt(DEV, &key, 30, c.index, 0, nullptr);
        EXPECT_EQ(Stored(), c.model);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].ints, c.model);
    }
    log.clear();
    d.SetValueAt(DEV, &other, 77, 5, 0, nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].ints, (std::vector<int>{77})) << "a temporary object holds only the element";
    EXPECT_TRUE(log[0].flags & DF_NOT_IN_MODEL);
}

TEST_F(DispatcherTest, SubscriberLifecycle)
{
    uint32_t key = KEY;
    auto r = std::make_unique<Recorder>("r", log);
    r->AddSubscription(DEV, KEY);
    r->AddSubscription(DEV, 0xFFFFFFFFu);
    EXPECT_EQ(r->RegisterAll(), -1) << "not attached";
    d.SetValue<int>(DEV, &key, {1, 1}, 0, nullptr);
    EXPECT_TRUE(log.empty());

    r->SetDispatcher(&d);
    d.SetValue<int>(DEV, &key, {1, 1}, 0, nullptr);
    EXPECT_EQ(log.size(), 2u);

    // Moved to another device: the old one is silent.
    r->SetDeviceId(DEV + 1);
    log.clear();
    d.SetValue<int>(DEV, &key, {1, 1}, 0, nullptr);
    EXPECT_TRUE(log.empty());
    d.SetValue<int>(DEV + 1, &key, {1, 1}, 0, nullptr);
    EXPECT_EQ(log.size(), 2u);

    EXPECT_EQ(r->Unsubscribe(DEV + 1, 3, 10), 0);
    EXPECT_EQ(r->Unsubscribe(DEV + 1, 3, 10), 0);
    EXPECT_EQ(r->GetSubscriptions().size(), 1u);

    // Destruction unregisters.
    r.reset();
    EXPECT_EQ(d.GetObjectSubscribers(DEV + 1, KEY)->GetCount(), 0);
    log.clear();
    d.SetValue<int>(DEV + 1, &key, {1, 1}, 0, nullptr);
    EXPECT_TRUE(log.empty());

    // A subscriber that outlives its dispatcher is detached and dies quietly.
    auto late = std::make_unique<Recorder>("late", log);
    {
        CDispatchBase shortLived;
        late->SetDispatcher(&shortLived);
        late->Subscribe(DEV, 3, 10);
        EXPECT_TRUE(late->IsAttached());
    }
    EXPECT_FALSE(late->IsAttached());
    EXPECT_EQ(late->Subscribe(DEV, 3, 11), -1);
    late.reset();
}

namespace {
// Writes a second object from inside its notification: the dispatcher holds no lock while it calls.
class Chainer : public CDispatchObject0, public CDispatchObject<int> {
public:
    Chainer() : CDispatchObject<int>(this) {}
    void OnDispatch(uint32_t devId, ObjectT<int>& o, uint32_t) override
    {
        if (o.GetKey() != KEY)
            return;
        uint32_t other = OTHER_KEY;
        GetDispatcher()->SetValue<int>(devId, &other, {o.data[0] * 2}, 0, this);
        seenMax = GetDispatcher()->GetObjectMaxCount(devId, KEY);
        Unsubscribe(devId, 3, 10);
    }
    int seenMax = 0;
};
} // namespace

TEST_F(DispatcherTest, SubscribersMayCallTheDispatcherFromTheirNotification)
{
    Chainer chain;
    chain.SetDispatcher(&d);
    chain.Subscribe(DEV, 3, 10);
    auto watcher = Sub("watcher", DEV, OTHER_KEY);
    uint32_t key = KEY;
    d.SetValue<int>(DEV, &key, {21, 0}, 0, nullptr);
    ASSERT_EQ(Who(log), (std::vector<std::string>{"watcher"}));
    EXPECT_EQ(log[0].ints, (std::vector<int>{42}));
    EXPECT_EQ(chain.seenMax, -1);
    EXPECT_TRUE(chain.GetSubscriptions().empty());
}

TEST_F(DispatcherTest, StoreQueriesAndDumps)
{
    d.GetObjectList(DEV)->uid = 1234;
    d.GetObjectList(DEV)->FindT<int>(KEY)->SetMaxCount(16);
    EXPECT_EQ(d.FindDeviceByUid(1234), DEV);
    EXPECT_EQ(d.FindDeviceByUid(99), 0u);
    EXPECT_EQ(d.GetObjectMaxCount(DEV, KEY), 16);
    EXPECT_EQ(d.GetObjectMaxCount(DEV, OTHER_KEY), -1);
    EXPECT_EQ(d.GetObjectMaxCount(DEV + 1, KEY), -1);
    EXPECT_EQ(d.GetObjectErrors(DEV, KEY), nullptr);

    auto main = Sub("main", DISPATCH_ALL_DEVICES, ObjectKey::WILDCARD);
    auto a = Sub("a", DEV, KEY);
    auto b = Sub("b", DEV, KEY);
    auto h = Sub("h", DEV, ObjectKey::WILDCARD);
    ASSERT_NE(d.GetObjectErrors(DEV, KEY), nullptr);
    EXPECT_EQ(d.Dump(), "Broadcast: 1 members\n\n"
                        "Device Broadcasts: 1 devices\n\n"
                        "Device Id: 7, \t\t1 members\n"
                        "Device / Obj tables:\n"
                        "---Device Id: 7, objectcount: 1\n"
                        "Obj [3/10]($655363), \t\t2 members\n");
    EXPECT_EQ(a->Dump(), "CDispatchObject0: \nhas subscribed: \nDev: 7 Obj [3/10]($655363)\n");

    d.SetObjectList(DEV, std::make_unique<ObjectList>());
    EXPECT_EQ(d.GetObjectList(DEV)->uid, 1234) << "the first list under an id is the one found";
    d.RemoveObjectList(DEV);
    EXPECT_EQ(d.GetObjectList(DEV), nullptr);
}
