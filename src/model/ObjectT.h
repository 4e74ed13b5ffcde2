#pragma once
// The typed parameter object: limits, default and initial value, elements.
//
// Instantiated for `char` (byte arrays and texts), `int` and `float`. The
// tagged integer types (gain, quali, temp, voltage) are ObjectT<int> objects
// told apart by `dtype` only (see model/SpecDataObj.h).

#include "model/ElementVector.h"
#include "model/ObjectDesc.h"
#include "model/ObjectO.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

template <class T> struct ObjectDefaults;
template <> struct ObjectDefaults<char> {
    static constexpr char min = 0, max = 127;
};
template <> struct ObjectDefaults<int> {
    static constexpr int min = 0, max = 0x7FFFFFFF;
};
template <> struct ObjectDefaults<float> {
    static constexpr float min = 0.0f, max = 1.0f;
};

template <class T> class ObjectT : public ObjectO {
    static_assert(std::is_same_v<T, char> || std::is_same_v<T, int> || std::is_same_v<T, float>,
                  "parameter objects hold char, int or float elements");

public:
    using value_type = T;
    using Desc = ObjectDescT<T>;

    // The device's own elements.
    ElementVector<T> data{T(0)};

    ObjectT() : ObjectO(DefaultDesc()) {}
    ObjectT(uint16_t id_, uint16_t sid_) : ObjectO(id_, sid_, DefaultDesc()) {}
    ObjectT(const ObjectT&) = default;
    // The source keeps a default description: counting the moved one up and
    // down again would cost more than the move.
    ObjectT(ObjectT&& other) noexcept : ObjectO(other, DefaultDesc()), data(std::move(other.data)) {}
    // The deep-copy form; every element is copied by value, the description shared.
    ObjectT(const ObjectT& other, int) : ObjectT(other) {}
    ObjectT& operator=(const ObjectT&) = default;
    ObjectT& operator=(ObjectT&&) = default;

    T min() const { return D().min; }
    T max() const { return D().max; }
    T def() const { return D().def; }
    T init() const { return D().init; }
    // Setting what the description already holds leaves it shared: every
    // device of a type sets the same limits, and a copy per device for no
    // change would undo the sharing.
    void SetDef(T v)
    {
        if (!SameValue(D().def, v))
            MutableD().def = v;
    }
    void SetInit(T v)
    {
        if (!SameValue(D().init, v))
            MutableD().init = v;
    }
    // Sets min and max at once.
    void SetRange(T lo, T hi)
    {
        if (SameValue(D().min, lo) && SameValue(D().max, hi))
            return;
        Desc& d = MutableD();
        d.min = lo;
        d.max = hi;
    }

    ObjectO* CopyTo(void* where) const override { return new (where) ObjectT(*this); }
    ObjectO* MoveTo(void* where) noexcept override { return new (where) ObjectT(std::move(*this)); }
    std::unique_ptr<ObjectO> Clone() const override { return std::make_unique<ObjectT>(*this); }
    bool Differs(const ObjectO& other) const override;
    const char* TypeName() const override;

    using ObjectO::Set;
    using ObjectO::SetAt;
    bool SetAt(T value, int index) override;
    bool Set(const std::vector<T>& values, bool fill) override;
    bool CopyValues(const ObjectO& other) override;
    bool SetMode(int mode) override;
    int GetCount() const override { return static_cast<int>(data.size()); }

    int ReadXml(const pugi::xml_node& element, ObjectXmlReader& reader) override;
    // What ReadXml does, over any node type offering the calls of a DOM node
    // that the reader uses (the one-pass reader of object lists has its own);
    // the attributes come from `attrs`.
    template <class X> int ReadXmlFrom(const X& element, const X& attrs, ObjectXmlReader& reader);
    // What each child of an `object` element does to the object, one call per
    // child: the readers above and the object-list reader's reader of the
    // written form share it (defined beside them).
    class XmlFill;
    std::string WriteXml(bool full, bool relative) const override;

    std::string Dump() const override;
    std::string DumpShort() const override;

    // Set `max`; true when no element lies above it. Elements stay as they are.
    bool SetMax(T value);
    // Set `min`; true when no element lies below it. Elements stay as they are.
    bool SetMin(T value);

    // The element at i, or `def` when there is none.
    T Get(int i = 0) const { return i >= 0 && i < GetCount() ? data[static_cast<size_t>(i)] : def(); }

private:
    // Equal in every bit, not as numbers: -0.0 and 0.0 are written differently.
    static bool SameValue(T a, T b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
    static DescRef<ObjectDesc> DefaultDesc();
    const Desc& D() const { return static_cast<const Desc&>(*desc_); }
    Desc& MutableD() { return static_cast<Desc&>(*desc_.Mutable()); }
};

extern template class ObjectT<char>;
extern template class ObjectT<int>;
extern template class ObjectT<float>;
