#pragma once
// The creators through which the object classes plug into the screen reader.
//
// The reader picks a value class by the data object a control names (an int
// object by its sub-type, a float or a char object) and asks for the creator
// registered under (type id, value class). A class template registers one
// creator per value class, a single-class object one for all of them. A
// creator only constructs: the screen registers the object, reads its record,
// attaches and adds it.

#include <functional>
#include <map>
#include <mutex>
#include <utility>

class CBase;

enum ValueClass : int {
    VC_INT = 0,     // plain int, and every data object of no other class
    VC_GAIN = 1,    // int, tenths of a dB
    VC_QUALI = 2,   // int, thousandths
    VC_TEMP = 3,    // int, tenths of a degree
    VC_VOLTAGE = 4, // int, hundredths of a volt
    VC_FLOAT = 5,
    VC_CHAR = 6,
};
constexpr int VALUE_CLASS_COUNT = 7;

using ObjectCreator = std::function<CBase*()>;

class ObjectCreatorRegistry {
public:
    // Replaces a creator registered under the same pair.
    void Register(int typeId, ValueClass vc, ObjectCreator creator);
    // The same creator for every value class (single-class objects).
    void RegisterAll(int typeId, const ObjectCreator& creator);
    void Unregister(int typeId);
    // A new object, or null when nothing is registered for the pair.
    CBase* Create(int typeId, ValueClass vc) const;
    bool Has(int typeId, ValueClass vc) const;

    // The registry of the process: object classes register here at start-up.
    static ObjectCreatorRegistry& Global();

private:
    mutable std::mutex lock_;
    std::map<std::pair<int, int>, ObjectCreator> creators_;
};
