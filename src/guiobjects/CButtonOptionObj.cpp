#include "guiobjects/CButtonOptionObj.h"

#include "guiobjects/FontScale.h"
#include "guiobjects/ImageCache.h"

#include <algorithm>

template <class T> CButtonOptionObj<T>::CButtonOptionObj()
{
    option = this;
    // clicked, not toggled: only a user gesture writes, never a value shown.
    QObject::connect(option, &QAbstractButton::clicked, option, [this](bool on) { OnToggle(on); });
}

template <class T> bool CButtonOptionObj<T>::IsOnFor(T v) const
{
    if (bit_elem < 0)
        return SameRaw(v, onValue);
    return (RawBits(v) >> bit_elem) & 1u;
}

template <class T> void CButtonOptionObj<T>::OnToggle(bool on)
{
    if (bit_elem < 0) {
        SetValue(on ? onValue : offValue);
        return;
    }
    const uint32_t mask = 1u << bit_elem;
    const uint32_t bits = on ? (RawBits(value) | mask) : (RawBits(value) & ~mask);
    SetValue(FromRawBits<T>(bits));
}

template <class T> void CButtonOptionObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    U element{};
    if (!this->ElementAt(object, element))
        return;
    value = VT::FromRaw(element);
    Show();
}

template <class T> bool CButtonOptionObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    if (auto b = ReadIntParam(r, "bit_elem")) {
        if (*b >= VT::bits) {
            LogParamIgnored(r, "bit_elem",
                            std::to_string(*b) + " lies outside the value's " + std::to_string(VT::bits) +
                                " bits: the option compares the whole value");
            bit_elem = -1;
        } else {
            bit_elem = *b;
        }
    }
    if (auto v = ReadValueParam<T>(r, "SetValue"))
        onValue = *v;
    if (auto v = ReadValueParam<T>(r, "SetValue2"))
        offValue = *v;
    QImage images[2];
    const char* const names[2] = {"Imagepath", "Imagepath2"};
    for (int k = 0; k < 2; ++k) {
        const int i = r.params.Find(names[k]);
        if (i < 0)
            continue;
        // A description may name only pictures inside the installation.
        if (!IsSafeInstalledName(r.params[i])) {
            LogParamIgnored(r, names[k], "names a path outside the installation: no image");
            continue;
        }
        images[k] = GetInstalledImage(r.params[i]);
        if (images[k].isNull())
            LogParamIgnored(r, names[k], "names no readable picture: no image");
    }
    if (const int i = r.params.Find("SetLabel"); i >= 0)
        option->Caption().setText(QString::fromStdString(r.params[i]));
    option->SetImages(images[0], images[1]);
    if (auto size = ReadIntParam(r, "Fontsize"); size && *size >= 1 && *size <= 199) {
        QFont f = option->Caption().font();
        f.setPixelSize(*size);
        option->Caption().setFont(f);
        captionPixels = *size;
    }
    // The first refresh ran before "elem" and the on value were known: pull
    // the value again for the element the option stands for.
    value = T{};
    this->RefreshAll();
    Show();
    return true;
}

template <class T> void CButtonOptionObj<T>::SetZoom(float factor)
{
    zoom = factor;
    if (captionPixels <= 0)
        captionPixels = UnzoomedPixelSize(option->Caption().font());
    QFont f = option->Caption().font();
    f.setPixelSize(ZoomedPixelSize(captionPixels, factor));
    option->Caption().setFont(f);
}

template class CButtonOptionObj<char>;
template class CButtonOptionObj<int>;
template class CButtonOptionObj<float>;
template class CButtonOptionObj<spec_dataobj::gain>;
template class CButtonOptionObj<spec_dataobj::quali>;
template class CButtonOptionObj<spec_dataobj::temp>;
template class CButtonOptionObj<spec_dataobj::voltage>;
template class CBaseT<ButtonOption>;
VELTANO_CONTROL_INSTANCES(, ButtonOption)
