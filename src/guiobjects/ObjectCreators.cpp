#include "guiobjects/ObjectCreators.h"

#include "guiobjects/CBase.h"

void ObjectCreatorRegistry::Register(int typeId, ValueClass vc, ObjectCreator creator)
{
    std::lock_guard<std::mutex> g(lock_);
    creators_[{typeId, vc}] = std::move(creator);
}

void ObjectCreatorRegistry::RegisterAll(int typeId, const ObjectCreator& creator)
{
    for (int vc = 0; vc < VALUE_CLASS_COUNT; ++vc)
        Register(typeId, static_cast<ValueClass>(vc), creator);
}

void ObjectCreatorRegistry::Unregister(int typeId)
{
    std::lock_guard<std::mutex> g(lock_);
    for (int vc = 0; vc < VALUE_CLASS_COUNT; ++vc)
        creators_.erase({typeId, vc});
}

CBase* ObjectCreatorRegistry::Create(int typeId, ValueClass vc) const
{
    ObjectCreator creator;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = creators_.find({typeId, vc});
        if (it == creators_.end() || !it->second)
            return nullptr;
        creator = it->second;
    }
    // Outside the lock: a constructor may look at the registry itself.
    return creator();
}

bool ObjectCreatorRegistry::Has(int typeId, ValueClass vc) const
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = creators_.find({typeId, vc});
    return it != creators_.end() && it->second;
}

ObjectCreatorRegistry& ObjectCreatorRegistry::Global()
{
    static ObjectCreatorRegistry registry;
    return registry;
}
