#include "model/CDispatchBase.h"

#include "model/CDispatchObject.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <iterator>

namespace {

// Counts a call into a subscriber so that its destruction waits for it.
class CallGuard {
public:
    explicit CallGuard(SubscriberLife& life) : life_(life), entered_(life.Enter()) {}
    ~CallGuard()
    {
        if (entered_)
            life_.Leave();
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
    bool Entered() const { return entered_; }

private:
    SubscriberLife& life_;
    bool entered_;
};

bool SameMember(const SubscriberSet::Entry& e, const CDispatchObject0* s, const std::shared_ptr<SubscriberLife>& life)
{
    return e.subscriber == s && e.life == life;
}

} // namespace

std::vector<CDispatchObject0*> SubscriberSet::GetSubscribers() const
{
    std::vector<CDispatchObject0*> out;
    for (const auto& e : entries)
        if (e.subscriber && e.life->IsAlive())
            out.push_back(e.subscriber);
    return out;
}

CDispatchBase::CDispatchBase() : anchor_(std::make_shared<DispatchAnchor>())
{
    anchor_->dispatcher = this;
}

CDispatchBase::~CDispatchBase()
{
    // Subscribers that outlive the dispatcher find themselves detached.
    anchor_->dispatcher = nullptr;
}

// --- store -------------------------------------------------------------------

ObjectList* CDispatchBase::AddDevice(uint32_t devId)
{
    std::lock_guard<std::mutex> g(lock_);
    return &lists_.Add(devId);
}

void CDispatchBase::SetObjectList(uint32_t devId, std::unique_ptr<ObjectList> list)
{
    if (!list)
        return;
    std::lock_guard<std::mutex> g(lock_);
    lists_.Add(devId, std::move(list));
}

ObjectList* CDispatchBase::GetObjectList(uint32_t devId)
{
    std::lock_guard<std::mutex> g(lock_);
    return lists_.Find(devId);
}

void CDispatchBase::RemoveObjectList(uint32_t devId)
{
    std::lock_guard<std::mutex> g(lock_);
    lists_.RemoveKey(devId);
}

int CDispatchBase::RemoveDeviceSubscriptions(uint32_t devId)
{
    std::lock_guard<std::mutex> g(lock_);
    return subscriptions_.RemoveKey(devId) > 0 ? 0 : -1;
}

uint32_t CDispatchBase::FindDeviceByUid(int uid)
{
    std::lock_guard<std::mutex> g(lock_);
    for (int i = 0; i < lists_.GetCount(); ++i)
        if (lists_[i].uid == uid)
            return lists_.GetKey(i);
    return 0;
}

int CDispatchBase::GetObjectMaxCount(uint32_t devId, uint32_t key)
{
    std::lock_guard<std::mutex> g(lock_);
    const ObjectList* l = lists_.Find(devId);
    const ObjectO* o = l ? l->Find(key) : nullptr;
    return o ? o->maxcount() : -1;
}

std::unique_ptr<ObjectO> CDispatchBase::CopyObject(uint32_t devId, uint32_t key)
{
    std::lock_guard<std::mutex> g(lock_);
    const ObjectList* l = lists_.Find(devId);
    const ObjectO* o = l ? l->Find(key) : nullptr;
    return o ? o->Clone() : nullptr;
}

std::unique_ptr<ObjectList> CDispatchBase::CopyObjectList(uint32_t devId)
{
    std::lock_guard<std::mutex> g(lock_);
    const ObjectList* l = lists_.Find(devId);
    return l ? std::make_unique<ObjectList>(*l) : nullptr;
}

template <class T> bool CDispatchBase::GetValues(uint32_t devId, uint32_t key, std::vector<T>& out)
{
    std::lock_guard<std::mutex> g(lock_);
    ObjectList* l = lists_.Find(devId);
    const ObjectT<T>* o = l ? l->FindT<T>(key) : nullptr;
    if (!o)
        return false;
    out = o->data;
    return true;
}

SubscriberSet* CDispatchBase::FindSet(uint32_t devId, uint32_t key)
{
    DeviceSubscriptions* rec = subscriptions_.FindPtr(devId);
    return rec ? rec->objects.FindPtr(key) : nullptr;
}

SubscriberSet* CDispatchBase::ResolveSet(uint32_t devId, uint32_t key, bool create)
{
    if (devId == DISPATCH_ALL_DEVICES && key == ObjectKey::WILDCARD)
        return &broadcast_;
    DeviceSubscriptions* rec = subscriptions_.FindPtr(devId);
    if (!rec) {
        if (!create)
            return nullptr;
        rec = &subscriptions_.Add(devId, std::make_unique<DeviceSubscriptions>());
    }
    if (key == ObjectKey::WILDCARD)
        return &rec->deviceWide;
    SubscriberSet* set = rec->objects.FindPtr(key);
    if (!set && create)
        set = &rec->objects.Add(key, std::make_unique<SubscriberSet>());
    return set;
}

SubscriberSet* CDispatchBase::GetObjectSubscribers(uint32_t devId, uint32_t key)
{
    std::lock_guard<std::mutex> g(lock_);
    return FindSet(devId, key);
}

std::vector<DispatchError>* CDispatchBase::GetObjectErrors(uint32_t devId, uint32_t key)
{
    std::lock_guard<std::mutex> g(lock_);
    SubscriberSet* s = FindSet(devId, key);
    return s ? &s->errors : nullptr;
}

std::string CDispatchBase::Dump()
{
    std::lock_guard<std::mutex> g(lock_);
    std::string out = "Broadcast: " + std::to_string(broadcast_.GetCount()) + " members\n\n";
    out += "Device Broadcasts: " + std::to_string(subscriptions_.GetCount()) + " devices\n\n";
    for (int i = 0; i < subscriptions_.GetCount(); ++i)
        out += "Device Id: " + std::to_string(subscriptions_.GetKey(i)) + ", \t\t" +
               std::to_string(subscriptions_[i].deviceWide.GetCount()) + " members\n";
    out += "Device / Obj tables:\n";
    for (int i = 0; i < subscriptions_.GetCount(); ++i) {
        const auto& objects = subscriptions_[i].objects;
        out += "---Device Id: " + std::to_string(subscriptions_.GetKey(i)) +
               ", objectcount: " + std::to_string(objects.GetCount()) + "\n";
        for (int k = 0; k < objects.GetCount(); ++k)
            out += ObjectKey::ToText(objects.GetKey(k)) + ", \t\t" + std::to_string(objects[k].GetCount()) +
                   " members\n";
    }
    return out;
}

// --- subscriptions -------------------------------------------------------

int CDispatchBase::Register(uint32_t devId, uint32_t key, CDispatchObject0* subscriber)
{
    if (!subscriber)
        return -1;
    std::lock_guard<std::mutex> g(lock_);
    SubscriberSet* set = ResolveSet(devId, key, true);
    auto& entries = set->entries;
    // A dead entry left by a subscriber registered without its record may
    // carry the address of this one; it must not count as membership.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const SubscriberSet::Entry& e) {
                                     return e.subscriber == subscriber && e.life != subscriber->life_;
                                 }),
                  entries.end());
    for (const auto& e : entries)
        if (SameMember(e, subscriber, subscriber->life_))
            return 0;
    // Subscribers register once they are built, so the casts see every
    // receiver base of the whole object.
    entries.push_back({subscriber, subscriber->life_, dynamic_cast<CDispatchObject<char>*>(subscriber),
                       dynamic_cast<CDispatchObject<int>*>(subscriber),
                       dynamic_cast<CDispatchObject<float>*>(subscriber)});
    return 0;
}

int CDispatchBase::Unregister(uint32_t devId, uint32_t key, CDispatchObject0* subscriber)
{
    std::lock_guard<std::mutex> g(lock_);
    SubscriberSet* set = ResolveSet(devId, key, false);
    if (!set || !subscriber)
        return -1;
    auto& entries = set->entries;
    // Newest first: a screen is cleared last object first, so the one going
    // is at the end of its set however many others follow the parameter.
    auto it = std::find_if(entries.rbegin(), entries.rend(),
                           [&](const SubscriberSet::Entry& e) { return SameMember(e, subscriber, subscriber->life_); });
    if (it == entries.rend())
        return -1;
    entries.erase(std::next(it).base());
    return 0;
}

// --- values ------------------------------------------------------------------

void CDispatchBase::Collect(uint32_t devId, uint32_t key, uint32_t flags, DispatchSnapshot& snap)
{
    // The device's record is looked up once for its object set and its
    // device-wide set: every received value passes here.
    const DeviceSubscriptions* rec = subscriptions_.FindPtr(devId);
    if (!rec)
        return;
    if (!(flags & DF_SKIP_OBJECT))
        if (const SubscriberSet* s = rec->objects.FindPtr(key))
            snap.objectSet = s->entries;
    if (flags & DF_OBJECT_ONLY)
        return;
    snap.hasRecord = true;
    snap.deviceWide = rec->deviceWide.entries;
    snap.broadcast = broadcast_.entries;
}

template <class T>
void CDispatchBase::CallList(const std::vector<SubscriberSet::Entry>& list, uint32_t devId, ObjectT<T>& object,
                             uint32_t flags, CDispatchObject0* sender)
{
    const bool onlySender = flags & DF_ONLY_SENDER;
    for (const auto& e : list) {
        if (!e.subscriber)
            continue;
        if ((e.subscriber == sender) != onlySender)
            continue;
        CallGuard guard(*e.life);
        if (!guard.Entered())
            continue;
        // Only receivers of the object's element type hear of it.
        if (CDispatchObject<T>* receiver = e.Receiver<T>())
            receiver->OnDispatch(devId, object, flags);
    }
}

template <class T>
int CDispatchBase::Deliver(const DispatchSnapshot& snap, uint32_t devId, ObjectT<T>& object, uint32_t flags,
                           CDispatchObject0* sender)
{
    if (!(flags & DF_SKIP_OBJECT))
        CallList(snap.objectSet, devId, object, flags, sender);
    if (flags & DF_OBJECT_ONLY)
        return 0;
    if (!snap.hasRecord)
        return -1;
    CallList(snap.deviceWide, devId, object, flags, sender);
    CallList(snap.broadcast, devId, object, flags, sender);
    return 0;
}

template <class T, class Apply, class Fill>
int CDispatchBase::Store(uint32_t devId, uint32_t key, uint32_t flags, CDispatchObject0* sender, const Apply& apply,
                         const Fill& fill)
{
    if (key == 0)
        return 0;
    DispatchSnapshot snap;
    std::unique_ptr<ObjectT<T>> copy;
    {
        std::lock_guard<std::mutex> g(lock_);
        ObjectList* list = lists_.Find(devId);
        ObjectT<T>* stored = list ? list->FindT<T>(key) : nullptr;
        bool changed = false;
        if (stored && !(flags & DF_NO_STORE) && (stored->IsWriteable() || (flags & DF_FORCE)))
            changed = apply(*stored);
        if (!stored)
            flags |= DF_NOT_IN_MODEL;
        Collect(devId, key, flags, snap);
        // Nobody to tell: the copy is not worth making.
        if (snap.objectSet.empty() && snap.deviceWide.empty() && snap.broadcast.empty())
            return (flags & DF_OBJECT_ONLY) || snap.hasRecord ? 0 : -1;
        if (stored) {
            // The subscribers see the object as stored, or, when it may not
            // or could not be stored, a copy with the request applied.
            copy = std::make_unique<ObjectT<T>>(*stored);
            if (!changed)
                apply(*copy);
        }
    }
    if (!copy) {
        copy = std::make_unique<ObjectT<T>>();
        copy->SetKey(key);
        fill(*copy);
    }
    return Deliver(snap, devId, *copy, flags, sender);
}

template <class T>
int CDispatchBase::SetValue(uint32_t devId, const uint32_t* key, const std::vector<T>& values, uint32_t flags,
                            CDispatchObject0* sender)
{
    if (!key)
        return 0;
    const bool fill = flags & DF_FILL;
    return Store<T>(
        devId, *key, flags, sender, [&](ObjectT<T>& o) { return o.Set(values, fill); },
        [&](ObjectT<T>& o) { o.data = values; });
}

namespace {
template <class T> auto SetAtFn(T element, int index)
{
    return [=](ObjectT<T>& o) { return o.SetAt(element, index); };
}
template <class T> auto OneElementFn(T element)
{
    // A key outside the model gets exactly the element; its index has no meaning there.
    return [=](ObjectT<T>& o) { o.data.assign(1, element); };
}
} // namespace

int CDispatchBase::SetValueAt(uint32_t devId, const uint32_t* key, char element, int index, uint32_t flags,
                              CDispatchObject0* sender)
{
    return key ? Store<char>(devId, *key, flags, sender, SetAtFn(element, index), OneElementFn(element)) : 0;
}

int CDispatchBase::SetValueAt(uint32_t devId, const uint32_t* key, int element, int index, uint32_t flags,
                              CDispatchObject0* sender)
{
    return key ? Store<int>(devId, *key, flags, sender, SetAtFn(element, index), OneElementFn(element)) : 0;
}

int CDispatchBase::SetValueAt(uint32_t devId, const uint32_t* key, float element, int index, uint32_t flags,
                              CDispatchObject0* sender)
{
    return key ? Store<float>(devId, *key, flags, sender, SetAtFn(element, index), OneElementFn(element)) : 0;
}

template <class T>
std::unique_ptr<ObjectT<T>> CDispatchBase::PreparePublish(ObjectT<T>& o, uint32_t devId, uint32_t key, int mode,
                                                          uint32_t flags, DispatchSnapshot& snap)
{
    if (mode == OM_KEEP) {
        if (!o.IsReadable() && !(flags & DF_FORCE))
            return nullptr;
    } else {
        if (!o.IsWriteable() && !(flags & DF_FORCE))
            return nullptr;
        o.SetMode(mode);
    }
    Collect(devId, key, flags, snap);
    return std::make_unique<ObjectT<T>>(o);
}

template <class T>
int CDispatchBase::PublishTyped(uint32_t devId, uint32_t key, int mode, uint32_t flags, CDispatchObject0* sender)
{
    if (key == 0)
        return 0;
    DispatchSnapshot snap;
    std::unique_ptr<ObjectT<T>> copy;
    {
        std::lock_guard<std::mutex> g(lock_);
        ObjectList* list = lists_.Find(devId);
        ObjectT<T>* o = list ? list->FindT<T>(key) : nullptr;
        if (!o)
            return -1;
        copy = PreparePublish(*o, devId, key, mode, flags, snap);
        if (!copy)
            return -1;
    }
    return Deliver(snap, devId, *copy, flags, sender);
}

bool CDispatchBase::PublishObject(uint32_t devId, const uint32_t* key, int mode, uint32_t flags,
                                  CDispatchObject0* sender)
{
    if (!key)
        return false;
    // One lookup under one lock: the live-data tick publishes every changed
    // object of every device this way.
    DispatchSnapshot snap;
    std::unique_ptr<ObjectT<int>> asInt;
    std::unique_ptr<ObjectT<float>> asFloat;
    std::unique_ptr<ObjectT<char>> asChar;
    {
        std::lock_guard<std::mutex> g(lock_);
        ObjectList* list = lists_.Find(devId);
        ObjectO* o = list ? list->Find(*key) : nullptr;
        if (*key == 0) // an object under the null key is known but never published
            return dynamic_cast<ObjectT<int>*>(o) || dynamic_cast<ObjectT<float>*>(o) ||
                   dynamic_cast<ObjectT<char>*>(o);
        if (auto* i = dynamic_cast<ObjectT<int>*>(o))
            asInt = PreparePublish(*i, devId, *key, mode, flags, snap);
        else if (auto* f = dynamic_cast<ObjectT<float>*>(o))
            asFloat = PreparePublish(*f, devId, *key, mode, flags, snap);
        else if (auto* c = dynamic_cast<ObjectT<char>*>(o))
            asChar = PreparePublish(*c, devId, *key, mode, flags, snap);
    }
    if (asInt)
        return Deliver(snap, devId, *asInt, flags, sender) >= 0;
    if (asFloat)
        return Deliver(snap, devId, *asFloat, flags, sender) >= 0;
    if (asChar)
        return Deliver(snap, devId, *asChar, flags, sender) >= 0;
    return false;
}

bool CDispatchBase::PublishIntObject(uint32_t devId, const uint32_t* key, int mode, uint32_t flags,
                                     CDispatchObject0* sender)
{
    if (!key)
        return false;
    {
        std::lock_guard<std::mutex> g(lock_);
        ObjectList* list = lists_.Find(devId);
        if (!list || !list->FindT<int>(*key))
            return false;
    }
    return PublishTyped<int>(devId, *key, mode, flags, sender) >= 0;
}

template <class T>
int CDispatchBase::Notify(const SubscriberSet* set, uint32_t devId, ObjectT<T>& object, uint32_t flags,
                          CDispatchObject0* sender)
{
    DispatchSnapshot snap;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (set && !(flags & DF_SKIP_OBJECT))
            snap.objectSet = set->entries;
        if (!(flags & DF_OBJECT_ONLY)) {
            if (const DeviceSubscriptions* rec = subscriptions_.FindPtr(devId)) {
                snap.hasRecord = true;
                snap.deviceWide = rec->deviceWide.entries;
                snap.broadcast = broadcast_.entries;
            }
        }
    }
    return Deliver(snap, devId, object, flags, sender);
}

template <class T>
int CDispatchBase::NotifyList(const SubscriberSet* set, uint32_t devId, ObjectT<T>& object, uint32_t flags,
                              CDispatchObject0* sender)
{
    if (!set)
        return 0;
    std::vector<SubscriberSet::Entry> entries;
    {
        std::lock_guard<std::mutex> g(lock_);
        entries = set->entries;
    }
    CallList(entries, devId, object, flags, sender);
    return 0;
}

#define VELTANO_DISPATCH_INSTANTIATE(T)                                                                              \
    template bool CDispatchBase::GetValues<T>(uint32_t, uint32_t, std::vector<T>&);                                  \
    template int CDispatchBase::SetValue<T>(uint32_t, const uint32_t*, const std::vector<T>&, uint32_t,              \
                                            CDispatchObject0*);                                                      \
    template int CDispatchBase::Notify<T>(const SubscriberSet*, uint32_t, ObjectT<T>&, uint32_t, CDispatchObject0*); \
    template int CDispatchBase::NotifyList<T>(const SubscriberSet*, uint32_t, ObjectT<T>&, uint32_t,                 \
                                              CDispatchObject0*);

VELTANO_DISPATCH_INSTANTIATE(char)
VELTANO_DISPATCH_INSTANTIATE(int)
VELTANO_DISPATCH_INSTANTIATE(float)

#undef VELTANO_DISPATCH_INSTANTIATE

// --- typed receiver ------------------------------------------------------

template <class T>
int CDispatchObject<T>::SendValue(uint32_t devId, uint32_t key, const std::vector<T>& values, uint32_t flags,
                                  bool senderIsSelf)
{
    CDispatchBase* d = owner ? owner->GetDispatcher() : nullptr;
    if (!d)
        return -1;
    return d->SetValue<T>(devId, &key, values, flags, senderIsSelf ? owner : nullptr);
}

template class CDispatchObject<char>;
template class CDispatchObject<int>;
template class CDispatchObject<float>;
