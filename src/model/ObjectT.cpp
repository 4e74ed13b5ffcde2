#include "model/ObjectT.h"

#include "model/ValueFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// Elements compare as numbers of their type; char elements as signed bytes
// whatever the platform's char signedness.
inline int AsNumber(char v)
{
    return static_cast<signed char>(v);
}
inline int AsNumber(int v)
{
    return v;
}
inline float AsNumber(float v)
{
    return v;
}

std::string ValueText(char v)
{
    return std::string(1, v);
}
std::string ValueText(int v)
{
    return std::to_string(v);
}
std::string ValueText(float v)
{
    return FloatToText(v);
}

std::string ClassName(const std::type_info& t)
{
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : t.name();
    std::free(d);
    return out;
}

} // namespace

template <class T> DescRef<ObjectDesc> ObjectT<T>::DefaultDesc()
{
    static const Desc* d = [] {
        auto* p = new Desc(ObjectDefaults<T>::min, ObjectDefaults<T>::max);
        p->MakeStatic();
        return p;
    }();
    return DescRef<ObjectDesc>(d);
}

template <class T> const char* ObjectT<T>::TypeName() const
{
    if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, int>)
        return "int";
    else
        return "float";
}

template <class T> bool ObjectT<T>::Differs(const ObjectO& other) const
{
    if (ObjectO::Differs(other))
        return true;
    const auto& o = static_cast<const ObjectT&>(other);
    if (o.data.size() != data.size())
        return true;
    for (size_t i = 0; i < data.size(); ++i)
        if (AsNumber(data[i]) != AsNumber(o.data[i]))
            return true;
    return false;
}

template <class T> bool ObjectT<T>::SetAt(T value, int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    data[static_cast<size_t>(index)] = value;
    return true;
}

template <class T> bool ObjectT<T>::Set(const std::vector<T>& values, bool fill)
{
    const size_t n = values.size(), c = data.size();
    if (n == c) {
        std::copy(values.begin(), values.end(), data.begin());
        return true;
    }
    const int32_t maxcount = this->maxcount();
    if (maxcount < 0) {
        if (!fill)
            return false;
        const size_t k = std::min(n, c);
        std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), data.begin());
        std::fill(data.begin() + static_cast<std::ptrdiff_t>(k), data.end(), def());
        return true;
    }
    if (n > static_cast<size_t>(maxcount))
        return false;
    data = values;
    return true;
}

template <class T> bool ObjectT<T>::CopyValues(const ObjectO& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    return Set(static_cast<const ObjectT&>(other).data, false);
}

template <class T> bool ObjectT<T>::SetMode(int mode)
{
    T v;
    switch (mode) {
    case OM_MIN:
        v = min();
        break;
    case OM_MAX:
        v = max();
        break;
    case OM_INIT:
        v = init();
        break;
    case OM_KEEP:
        return true;
    default:
        v = def();
        break;
    }
    std::fill(data.begin(), data.end(), v);
    return true;
}

template <class T> bool ObjectT<T>::SetMax(T value)
{
    if (!SameValue(D().max, value))
        MutableD().max = value;
    return std::none_of(data.begin(), data.end(), [&](T e) { return AsNumber(e) > AsNumber(value); });
}

template <class T> bool ObjectT<T>::SetMin(T value)
{
    if (!SameValue(D().min, value))
        MutableD().min = value;
    return std::none_of(data.begin(), data.end(), [&](T e) { return AsNumber(e) < AsNumber(value); });
}

template <class T> std::string ObjectT<T>::DumpShort() const
{
    std::string out = ObjectO::DumpShort();
    if (data.size() == 1)
        out += "Value=" + ValueText(data[0]) + "\n";
    else
        out += "Count=" + std::to_string(data.size()) + "\n";
    return out;
}

template <class T> std::string ObjectT<T>::Dump() const
{
    std::string out = ObjectO::Dump();
    out += "+++ typeid: " + ClassName(typeid(*this)) + "\n";
    out += "min " + ValueText(min()) + "\n";
    out += "max " + ValueText(max()) + "\n";
    out += "def " + ValueText(def()) + "\n";
    out += "init " + ValueText(init()) + "\n";
    out += "maxdatacount " + std::to_string(maxcount()) + "\n";
    out += "data[] = " + std::to_string(data.size()) + "\n";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % 10 == 0)
            out += "\n [" + std::to_string(i) + "]=";
        out += ValueText(data[i]);
        out += ',';
    }
    out += '\n';
    return out;
}

template class ObjectT<char>;
template class ObjectT<int>;
template class ObjectT<float>;
