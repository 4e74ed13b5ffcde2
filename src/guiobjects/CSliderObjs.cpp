#include "guiobjects/CSliderObjs.h"

#include "guiobjects/ImageCache.h"

template <class T> QImage CSlider2Obj<T>::Param(const CInit& r, const char* name)
{
    const int i = r.params.Find(name);
    if (i < 0)
        return {};
    // A description may name only pictures inside the installation.
    QImage img = GetInstalledImage(r.params[i]);
    if (img.isNull())
        LogParamIgnored(r, name, "names no readable picture inside the installation: no image");
    return img;
}

template <class T>
void CSlider2Obj<T>::SetPair(QImage (&pair)[2], const QImage& first, const QImage& second,
                             int (CSliderCtrl::*set)(const QImage*, const QImage*))
{
    // Without a first picture the control keeps the pair it has, so the
    // pictures it points at stay untouched.
    if (first.isNull())
        return;
    pair[0] = first;
    pair[1] = second;
    // Called through a local: GCC's null check of a member-pointer call on a
    // member read through `this` wrongly reports `this` as null.
    CSliderCtrl* s = this->slider;
    (s->*set)(&pair[0], second.isNull() ? nullptr : &pair[1]);
}

template <class T> bool CSlider2Obj<T>::Init(uint32_t deviceId, const CInit& record)
{
    CSliderCtrl* s = this->slider;
    s->SetData(50);
    s->SetRange(0, 100);
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    const QImage defThumb[2] = {FindCachedImage(SLIDER_THUMB_IMAGE), FindCachedImage(SLIDER_THUMB2_IMAGE)};
    const QImage defBack[2] = {FindCachedImage(SLIDER_BACK_IMAGE), FindCachedImage(SLIDER_BACK2_IMAGE)};
    if (r.params.Has("Imagepath")) {
        const QImage img = Param(r, "Imagepath");
        if (!img.isNull()) {
            SetPair(thumb, defThumb[0], defThumb[1], &CSliderCtrl::SetButtonImages);
            SetPair(back, img, img, &CSliderCtrl::SetBackImages);
        }
    } else if (r.params.Has("ImageB1")) {
        SetPair(back, Param(r, "ImageB1"), Param(r, "ImageB2"), &CSliderCtrl::SetBackImages);
    } else {
        SetPair(back, defBack[0], defBack[1], &CSliderCtrl::SetBackImages);
    }
    if (r.params.Has("ImageK1"))
        SetPair(thumb, Param(r, "ImageK1"), Param(r, "ImageK2"), &CSliderCtrl::SetButtonImages);
    else
        SetPair(thumb, defThumb[0], defThumb[1], &CSliderCtrl::SetButtonImages);
    return true;
}

template <class T> bool CSliderObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    CSlider* s = this->slider;
    s->ClearMarks();
    s->AddMark(0, QColor(128, 0, 0));
    s->AddMark(100, QColor(0, 0, 128));
    s->AddMark(50, QColor(0, 128, 0));
    s->SetData(50);
    s->SetRange(0, 100);
    s->SetStep(2, false);
    this->InitCommon(deviceId, record);
    return true;
}

template class CSlider2Obj<char>;
template class CSlider2Obj<int>;
template class CSlider2Obj<float>;
template class CSlider2Obj<spec_dataobj::gain>;
template class CSlider2Obj<spec_dataobj::quali>;
template class CSlider2Obj<spec_dataobj::temp>;
template class CSlider2Obj<spec_dataobj::voltage>;
template class CSliderObj<char>;
template class CSliderObj<int>;
template class CSliderObj<float>;
template class CSliderObj<spec_dataobj::gain>;
template class CSliderObj<spec_dataobj::quali>;
template class CSliderObj<spec_dataobj::temp>;
template class CSliderObj<spec_dataobj::voltage>;
