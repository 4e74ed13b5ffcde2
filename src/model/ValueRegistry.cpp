#include "model/ValueRegistry.h"

ValueRegistry& ValueRegistry::Get()
{
    static ValueRegistry instance;
    return instance;
}

void ValueRegistry::Insert(uint32_t serial, uint16_t cls, uint16_t object, std::vector<uint32_t> values)
{
    std::lock_guard<std::mutex> g(lock_);
    auto& list = records_[serial];
    for (ValueRecord& r : list) {
        if (r.cls == cls && r.object == object) {
            r.values = std::move(values);
            return;
        }
    }
    ValueRecord r;
    r.cls = cls;
    r.object = object;
    r.values = std::move(values);
    list.push_back(std::move(r));
}

std::vector<uint32_t> ValueRegistry::Find(uint32_t serial, uint16_t cls, uint16_t object) const
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = records_.find(serial);
    if (it == records_.end())
        return {};
    for (const ValueRecord& r : it->second)
        if (r.cls == cls && r.object == object)
            return r.values;
    return {};
}

std::vector<ValueRecord> ValueRegistry::GetRecords(uint32_t serial) const
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = records_.find(serial);
    return it == records_.end() ? std::vector<ValueRecord>{} : it->second;
}
