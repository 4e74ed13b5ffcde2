#include "guiobjects/CObjectBase.h"

#include <cmath>
#include <type_traits>

template <class T> T CObjectBase<T>::Stepped(T v, bool up)
{
    if constexpr (std::is_same_v<T, float>) {
        const double s = static_cast<double>(step);
        double n = IsFactor ? (up ? double(v) * s : double(v) / s) : (up ? double(v) + s : double(v) - s);
        n = static_cast<float>(n);
        const double lo = GetMin(), hi = GetMax();
        if (lo > hi)
            return static_cast<float>(hi);
        if (std::isnan(n) || n < lo)
            n = lo;
        if (n > hi)
            n = hi;
        return static_cast<float>(n);
    } else {
        // Whole numbers: the raw value and its bounds in 64 bits.
        const int64_t raw = std::is_same_v<T, char> ? VT::Whole(v) : static_cast<int64_t>(VT::Raw(v));
        int64_t n;
        bool nan = false;
        if (IsFactor) {
            const double s = static_cast<double>(step);
            const double r = up ? double(raw) * s : double(raw) / s;
            nan = std::isnan(r);
            n = SaturateInt64(r);
        } else if constexpr (VT::scale > 1) {
            const int64_t s = TruncScaled(static_cast<double>(step), VT::scale);
            n = up ? raw + s : raw - s;
        } else {
            const double r = up ? double(raw) + double(step) : double(raw) - double(step);
            n = SaturateInt64(r);
        }
        auto whole = [](T x) -> int64_t {
            return std::is_same_v<T, char> ? VT::Whole(x) : static_cast<int64_t>(VT::Raw(x));
        };
        const int64_t lo = whole(GetMin()), hi = whole(GetMax());
        if (lo > hi)
            return GetMax();
        if (nan || n < lo)
            n = lo;
        if (n > hi)
            n = hi;
        if constexpr (std::is_same_v<T, char>)
            return VT::FromWhole(n);
        else
            return VT::FromRaw(static_cast<int>(n));
    }
}

template class CObjectBase<char>;
template class CObjectBase<int>;
template class CObjectBase<float>;
template class CObjectBase<spec_dataobj::gain>;
template class CObjectBase<spec_dataobj::quali>;
template class CObjectBase<spec_dataobj::temp>;
template class CObjectBase<spec_dataobj::voltage>;
