#include "model/CDispatchObject0.h"

#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <algorithm>

bool SubscriberLife::Enter()
{
    std::lock_guard<std::mutex> g(lock_);
    if (!alive_)
        return false;
    inCall_.push_back(std::this_thread::get_id());
    return true;
}

void SubscriberLife::Leave()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = std::find(inCall_.begin(), inCall_.end(), std::this_thread::get_id());
        if (it != inCall_.end())
            inCall_.erase(it);
    }
    idle_.notify_all();
}

void SubscriberLife::Stop()
{
    std::unique_lock<std::mutex> g(lock_);
    alive_ = false;
    const auto self = std::this_thread::get_id();
    idle_.wait(g, [&] { return std::all_of(inCall_.begin(), inCall_.end(), [&](auto id) { return id == self; }); });
}

bool SubscriberLife::IsAlive() const
{
    std::lock_guard<std::mutex> g(lock_);
    return alive_;
}

CDispatchObject0::CDispatchObject0() : life_(std::make_shared<SubscriberLife>()) {}

CDispatchObject0::~CDispatchObject0()
{
    life_->Stop();
    if (IsAttached())
        UnregisterAll();
}

CDispatchBase* CDispatchObject0::GetDispatcher() const
{
    auto anchor = dispatcher_.lock();
    return anchor ? anchor->dispatcher : nullptr;
}

int CDispatchObject0::SetDispatcher(CDispatchBase* dispatcher)
{
    if (IsAttached())
        UnregisterAll();
    dispatcher_.reset();
    if (dispatcher) {
        dispatcher_ = dispatcher->anchor_;
        RegisterAll();
    }
    return 0;
}

int CDispatchObject0::Subscribe(uint32_t devId, uint16_t id, uint16_t sid)
{
    subscriptions.push_back({id, sid, devId});
    CDispatchBase* d = GetDispatcher();
    // Kept in the record either way: a later SetDispatcher registers it.
    if (!d)
        return -1;
    d->Register(devId, subscriptions.back().Key(), this);
    registered_ = true;
    return 0;
}

int CDispatchObject0::AddSubscription(uint32_t devId, uint16_t id, uint16_t sid)
{
    subscriptions.push_back({id, sid, devId});
    return 0;
}

int CDispatchObject0::AddSubscription(uint32_t devId, uint32_t key)
{
    return AddSubscription(devId, ObjectKey::Id(key), ObjectKey::Sid(key));
}

int CDispatchObject0::Unsubscribe(uint32_t devId, uint16_t id, uint16_t sid)
{
    const uint32_t key = ObjectKey::Make(id, sid);
    auto it = std::find_if(subscriptions.begin(), subscriptions.end(),
                           [&](const DispatchSubscription& s) { return s.devId == devId && s.Key() == key; });
    if (it == subscriptions.end())
        return 0;
    if (CDispatchBase* d = GetDispatcher())
        d->Unregister(devId, key, this);
    subscriptions.erase(it);
    return 0;
}

int CDispatchObject0::RegisterAll()
{
    if (subscriptions.empty())
        return 0;
    CDispatchBase* d = GetDispatcher();
    if (!d)
        return -1;
    for (const auto& s : subscriptions)
        d->Register(s.devId, s.Key(), this);
    registered_ = true;
    return 0;
}

int CDispatchObject0::UnregisterAll()
{
    if (subscriptions.empty())
        return 0;
    CDispatchBase* d = GetDispatcher();
    if (!d)
        return -1;
    // Every destructor of a control's class chain unregisters as a last
    // resort; the sets are searched only by the first of them.
    if (!registered_)
        return 0;
    for (auto it = subscriptions.rbegin(); it != subscriptions.rend(); ++it)
        d->Unregister(it->devId, it->Key(), this);
    registered_ = false;
    return 0;
}

int CDispatchObject0::SetDeviceId(uint32_t devId)
{
    const bool attached = IsAttached();
    if (attached)
        UnregisterAll();
    for (auto& s : subscriptions)
        s.devId = devId;
    if (attached)
        RegisterAll();
    return 0;
}

std::string CDispatchObject0::Dump() const
{
    std::string out = "CDispatchObject0: \nhas subscribed: \n";
    for (const auto& s : subscriptions)
        out += "Dev: " + std::to_string(s.devId) + " " + ObjectKey::ToText(s.Key()) + "\n";
    return out;
}
