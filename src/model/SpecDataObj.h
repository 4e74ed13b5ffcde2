#pragma once
// The tagged integer value types. Each is an int of a fixed scale that the
// control objects take as a template argument; in the model such a value is
// an ObjectT<int> element of the matching `dtype`.

#include "model/ObjectO.h"
#include "model/ObjectT.h"
#include "model/ValueFormat.h"

#include <cstdint>
#include <string>

namespace spec_dataobj {

// Tenths of a dB.
struct gain {
    int value = 0;
    static constexpr int scale = 10;
    static constexpr uint16_t dtype = DT_GAIN;
    static constexpr const char* name = "gain";
};
// Thousandths.
struct quali {
    int value = 0;
    static constexpr int scale = 1000;
    static constexpr uint16_t dtype = DT_QUALI;
    static constexpr const char* name = "quali";
};
// Tenths of a degree.
struct temp {
    int value = 0;
    static constexpr int scale = 10;
    static constexpr uint16_t dtype = DT_TEMP;
    static constexpr const char* name = "temp";
};
// Hundredths of a volt.
struct voltage {
    int value = 0;
    static constexpr int scale = 100;
    static constexpr uint16_t dtype = DT_VOLTAGE;
    static constexpr const char* name = "voltage";
};

} // namespace spec_dataobj

// What a value type of the control objects is in the model: the element type
// of its ObjectT, its `dtype` and its scale.
template <class V> struct ObjectValueTraits {
    using Element = V;
    static constexpr uint16_t dtype = DT_PLAIN;
    static constexpr int scale = 1;
};
template <class V>
requires requires
{
    V::scale;
}
struct ObjectValueTraits<V> {
    using Element = int;
    static constexpr uint16_t dtype = V::dtype;
    static constexpr int scale = V::scale;
};

template <class V> using ObjectFor = ObjectT<typename ObjectValueTraits<V>::Element>;

// Text of a tagged value as the dumps, the XML and the controls show it.
inline std::string FormatTagged(uint16_t dtype, int raw)
{
    switch (dtype) {
    case DT_GAIN:
    case DT_TEMP:
        return FormatTenths(raw);
    case DT_QUALI:
        return FormatThousandths(raw);
    case DT_VOLTAGE:
        return FormatHundredths(raw);
    default:
        return std::to_string(raw);
    }
}

// Scale of a `dtype` of ObjectT<int> (1 for plain objects).
constexpr int DtypeScale(uint16_t dtype)
{
    switch (dtype) {
    case DT_GAIN:
    case DT_TEMP:
        return 10;
    case DT_QUALI:
        return 1000;
    case DT_VOLTAGE:
        return 100;
    default:
        return 1;
    }
}
