#include "guiobjects/CLabelObj.h"

#include <type_traits>

namespace {

// Plain text always: texts come from devices and descriptions.
template <class T> QString LabelText(const std::vector<ElementOf<T>>& elements)
{
    std::string text;
    for (const auto& e : elements) {
        // A byte string ends at its first zero byte.
        if constexpr (std::is_same_v<T, char>)
            if (e == '\0')
                break;
        AppendValueText<T>(text, e);
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

template <class T> void CLabelObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    label->setText(LabelText<T>(object.data));
}

template <class T> void CLabelObj<T>::SetValue(T value)
{
    const U raw = ValueTraits<T>::Raw(value);
    label->setText(LabelText<T>({raw}));
    this->SendAt(raw);
}

template class CLabelObj<char>;
template class CLabelObj<int>;
template class CLabelObj<float>;
template class CLabelObj<spec_dataobj::gain>;
template class CLabelObj<spec_dataobj::quali>;
template class CLabelObj<spec_dataobj::temp>;
template class CLabelObj<spec_dataobj::voltage>;
