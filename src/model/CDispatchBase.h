#pragma once
// The store of every device's parameter objects and the publish-and-subscribe
// hub through which every value change travels.
//
// One change reaches, in this order: the subscribers of the object (in
// registration order, the sender skipped), the device-wide subscribers of its
// device (handler, group), then the broadcast subscribers (main window).
//
// Threads: transport threads store received values while the GUI thread
// registers, reads and publishes. One lock guards the live lists, their
// values and every subscription table; a change is stored and the subscribers
// to call are collected under it, and they are called after it is released,
// from that snapshot, with a copy of the object as it was stored. A
// subscriber may therefore call back into the dispatcher from OnDispatch.

#include "model/CDispatchObject0.h"
#include "model/DeviceObjectMap.h"
#include "model/DispatchFlags.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "model/OrderedMap.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

template <class T> class CDispatchObject;

// What a control's error display lists for one subscribed object. The
// dispatcher only keeps the list.
struct DispatchError {
    int id = 0;
    std::string text;
};

// The subscribers of one object, one device or the broadcast, in registration order.
class SubscriberSet {
public:
    struct Entry {
        CDispatchObject0* subscriber = nullptr;
        std::shared_ptr<SubscriberLife> life;
        // The subscriber's receivers by element type, looked up once when it
        // registers (null: it takes no changes of that type), so that a
        // notification needs no run-time type test.
        CDispatchObject<char>* asChar = nullptr;
        CDispatchObject<int>* asInt = nullptr;
        CDispatchObject<float>* asFloat = nullptr;

        template <class T> CDispatchObject<T>* Receiver() const;
    };

    int GetCount() const { return static_cast<int>(entries.size()); }
    // Live subscribers, in order.
    std::vector<CDispatchObject0*> GetSubscribers() const;

    std::vector<Entry> entries;
    std::vector<DispatchError> errors;
};

template <> inline CDispatchObject<char>* SubscriberSet::Entry::Receiver<char>() const
{
    return asChar;
}
template <> inline CDispatchObject<int>* SubscriberSet::Entry::Receiver<int>() const
{
    return asInt;
}
template <> inline CDispatchObject<float>* SubscriberSet::Entry::Receiver<float>() const
{
    return asFloat;
}

// The subscriptions of one device: a set per object key and the device-wide set.
struct DeviceSubscriptions {
    OrderedMap<uint32_t, SubscriberSet> objects;
    SubscriberSet deviceWide;
};

// The subscribers to call for one change, taken under the lock.
struct DispatchSnapshot {
    std::vector<SubscriberSet::Entry> objectSet;
    bool hasRecord = false;
    std::vector<SubscriberSet::Entry> deviceWide;
    std::vector<SubscriberSet::Entry> broadcast;
};

// Ties subscribers to a dispatcher that may die before them.
struct DispatchAnchor {
    CDispatchBase* dispatcher = nullptr;
};

class CDispatchBase {
public:
    CDispatchBase();
    CDispatchBase(const CDispatchBase&) = delete;
    CDispatchBase& operator=(const CDispatchBase&) = delete;
    virtual ~CDispatchBase();

    // Object-list templates by device type id. Guarded by the dispatcher's
    // lock (Lock()) while other threads may touch them.
    DeviceObjectMap templates;

    // The one lock of the lists, values and subscriptions, for callers that
    // walk a list or the templates. Never call into the dispatcher while holding it.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(lock_); }

    // --- store ---------------------------------------------------------
    ObjectList* AddDevice(uint32_t devId);
    void SetObjectList(uint32_t devId, std::unique_ptr<ObjectList> list);
    // The first list under the id, or null. The pointer stays valid until the
    // list is removed; read its values through the lock or CopyObject/GetValues.
    ObjectList* GetObjectList(uint32_t devId);
    void RemoveObjectList(uint32_t devId);
    int RemoveDeviceSubscriptions(uint32_t devId);
    uint32_t FindDeviceByUid(int uid);
    int GetObjectMaxCount(uint32_t devId, uint32_t key);
    // A copy of the stored object, or null.
    std::unique_ptr<ObjectO> CopyObject(uint32_t devId, uint32_t key);
    // A copy of the device's whole list taken under the lock, or null.
    std::unique_ptr<ObjectList> CopyObjectList(uint32_t devId);
    // The stored elements of an ObjectT<T>; false when there is none of that type.
    template <class T> bool GetValues(uint32_t devId, uint32_t key, std::vector<T>& out);

    SubscriberSet* GetObjectSubscribers(uint32_t devId, uint32_t key);
    std::vector<DispatchError>* GetObjectErrors(uint32_t devId, uint32_t key);
    // The live object subscribers of (devId, key) that are a C, in set order.
    template <class C> bool GetSubscribersOf(uint32_t devId, uint32_t key, std::vector<C*>& out);

    virtual std::string Dump();

    // --- subscriptions -----------------------------------------------------
    // Device DISPATCH_ALL_DEVICES with key ObjectKey::WILDCARD: the broadcast
    // set; any other device with the wild card key: its device-wide set;
    // otherwise the object set of (devId, key). A subscriber is held once.
    int Register(uint32_t devId, uint32_t key, CDispatchObject0* subscriber);
    // 0, or -1 when device record, key or subscriber is not there.
    int Unregister(uint32_t devId, uint32_t key, CDispatchObject0* subscriber);

    // --- values ----------------------------------------------------------
    // Stores and notifies. Returns the result of Notify (0, or -1 for a
    // device without subscription record); 0 for key 0.
    template <class T>
    int SetValue(uint32_t devId, const uint32_t* key, const std::vector<T>& values, uint32_t flags,
                 CDispatchObject0* sender);
    int SetValueAt(uint32_t devId, const uint32_t* key, char element, int index, uint32_t flags,
                   CDispatchObject0* sender);
    int SetValueAt(uint32_t devId, const uint32_t* key, int element, int index, uint32_t flags,
                   CDispatchObject0* sender);
    int SetValueAt(uint32_t devId, const uint32_t* key, float element, int index, uint32_t flags,
                   CDispatchObject0* sender);
    // Republishes a stored object; modes 0-3 reset it first (min, max, def,
    // init), mode 4 keeps it. False for an unknown object or when the
    // readable (mode 4) or writeable rule refuses it.
    bool PublishObject(uint32_t devId, const uint32_t* key, int mode, uint32_t flags, CDispatchObject0* sender);
    bool PublishIntObject(uint32_t devId, const uint32_t* key, int mode, uint32_t flags, CDispatchObject0* sender);

    // Notification of an object the caller holds: the set's subscribers
    // (unless DF_SKIP_OBJECT), then, without DF_OBJECT_ONLY, the device-wide
    // and broadcast subscribers. -1 when the device has no subscription record.
    template <class T>
    int Notify(const SubscriberSet* set, uint32_t devId, ObjectT<T>& object, uint32_t flags,
               CDispatchObject0* sender);
    template <class T>
    int NotifyList(const SubscriberSet* set, uint32_t devId, ObjectT<T>& object, uint32_t flags,
                   CDispatchObject0* sender);

private:
    // apply(object) changes a stored object or its copy; fill(temporary)
    // gives the temporary object of a key outside the model its elements.
    template <class T, class Apply, class Fill>
    int Store(uint32_t devId, uint32_t key, uint32_t flags, CDispatchObject0* sender, const Apply& apply,
              const Fill& fill);
    template <class T> int PublishTyped(uint32_t devId, uint32_t key, int mode, uint32_t flags, CDispatchObject0* sender);
    // With the lock held: checks the object may be published, applies the
    // mode, collects its subscribers and copies it; null when refused.
    template <class T>
    std::unique_ptr<ObjectT<T>> PreparePublish(ObjectT<T>& o, uint32_t devId, uint32_t key, int mode, uint32_t flags,
                                               DispatchSnapshot& snap);
    // Under the lock.
    void Collect(uint32_t devId, uint32_t key, uint32_t flags, DispatchSnapshot& snap);
    template <class T>
    static int Deliver(const DispatchSnapshot& snap, uint32_t devId, ObjectT<T>& object, uint32_t flags,
                       CDispatchObject0* sender);
    template <class T>
    static void CallList(const std::vector<SubscriberSet::Entry>& list, uint32_t devId, ObjectT<T>& object,
                         uint32_t flags, CDispatchObject0* sender);

    // The object set of (devId, key) in the device's record, or null. Under the lock.
    SubscriberSet* FindSet(uint32_t devId, uint32_t key);
    // The set a subscription of (devId, key) belongs in; created when `create`. Under the lock.
    SubscriberSet* ResolveSet(uint32_t devId, uint32_t key, bool create);

    std::mutex lock_;
    DeviceObjectMap lists_;
    OrderedMap<uint32_t, DeviceSubscriptions> subscriptions_;
    SubscriberSet broadcast_;
    std::shared_ptr<DispatchAnchor> anchor_;

    friend class CDispatchObject0;
};

template <class C> bool CDispatchBase::GetSubscribersOf(uint32_t devId, uint32_t key, std::vector<C*>& out)
{
    out.clear();
    std::lock_guard<std::mutex> g(lock_);
    if (SubscriberSet* s = FindSet(devId, key)) {
        for (const auto& e : s->entries)
            if (e.life->IsAlive())
                if (C* c = dynamic_cast<C*>(e.subscriber))
                    out.push_back(c);
    }
    return !out.empty();
}
