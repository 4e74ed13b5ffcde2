#pragma once
// The subscriber base: the dispatcher it is attached to and the list of the
// objects it follows.
//
// Subscribers are created, subscribed and destroyed on one thread (the GUI
// thread for controls and handlers); the dispatcher may call them from
// transport threads at the same time. A subscriber that can be called from
// another thread while it dies calls StopDispatch() first thing in its own
// destructor: it waits for calls in flight and lets no new one start, before
// any member of the derived class is gone. The base destructor does the same
// as a last resort, which is enough for subscribers only called on their own
// thread.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDispatchBase;
struct DispatchAnchor;

// Device id that stands for every device (the broadcast wild card).
constexpr uint32_t DISPATCH_ALL_DEVICES = 0xFFFFFFFFu;

struct DispatchSubscription {
    uint16_t id = 0;
    uint16_t sid = 0;
    uint32_t devId = 0;

    uint32_t Key() const { return static_cast<uint32_t>(id) | (static_cast<uint32_t>(sid) << 16); }
};

// Liveness of one subscriber, shared with the subscriber sets that hold it so
// that a notification in flight never reaches a destroyed subscriber.
class SubscriberLife {
public:
    // False once the subscriber is stopping; otherwise the call is counted
    // until Leave.
    bool Enter();
    void Leave();
    // No new call starts; waits until the calls of other threads have ended.
    // Calls on the stopping thread itself (a subscriber that dies inside a
    // notification) are not waited for.
    void Stop();
    bool IsAlive() const;

private:
    mutable std::mutex lock_;
    std::condition_variable idle_;
    bool alive_ = true;
    std::vector<std::thread::id> inCall_;
};

class CDispatchObject0 {
public:
    CDispatchObject0();
    CDispatchObject0(const CDispatchObject0&) = delete;
    CDispatchObject0& operator=(const CDispatchObject0&) = delete;
    // Stops notifications, then unregisters every subscription.
    virtual ~CDispatchObject0();

    // Unregisters everything from the old dispatcher, attaches to the new one
    // (null detaches) and registers every recorded subscription there. 0.
    virtual int SetDispatcher(CDispatchBase* dispatcher);
    // The hash key of this subscriber; by default its address.
    virtual uintptr_t GetKey() const { return reinterpret_cast<uintptr_t>(this); }
    // "CDispatchObject0: \n", "has subscribed: \n", one "Dev: <id> <key text>" per subscription.
    virtual std::string Dump() const;

    // The attached dispatcher, or null (also once the dispatcher is gone).
    CDispatchBase* GetDispatcher() const;
    bool IsAttached() const { return GetDispatcher() != nullptr; }

    // Records the subscription and registers it at once; the subscriber must be attached.
    int Subscribe(uint32_t devId, uint16_t id, uint16_t sid);
    // Records the subscription only; SetDispatcher or RegisterAll registers it.
    int AddSubscription(uint32_t devId, uint16_t id, uint16_t sid);
    int AddSubscription(uint32_t devId, uint32_t key);
    // Unregisters and forgets the first recorded subscription of (devId, key); 0 also when there is none.
    int Unsubscribe(uint32_t devId, uint16_t id, uint16_t sid);
    // 0, or -1 when not attached while subscriptions exist.
    int RegisterAll();
    // Last first; the record stays. 0, or -1 when not attached while subscriptions exist.
    int UnregisterAll();
    // Moves every subscription to another device (a screen re-targeted to another device).
    int SetDeviceId(uint32_t devId);

    const std::vector<DispatchSubscription>& GetSubscriptions() const { return subscriptions; }

    // Lets no new notification start and waits for those in flight on other
    // threads. The subscriber hears nothing afterwards.
    void StopDispatch() { life_->Stop(); }

protected:
    std::vector<DispatchSubscription> subscriptions;

private:
    friend class CDispatchBase;

    std::weak_ptr<DispatchAnchor> dispatcher_;
    std::shared_ptr<SubscriberLife> life_;
    // Whether the record may have entries in the dispatcher's sets: false
    // after UnregisterAll until something registers again.
    bool registered_ = false;
};
