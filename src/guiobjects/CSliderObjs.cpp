#include "guiobjects/CSliderObjs.h"

#include "guiobjects/CFactory.h"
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
void CSlider2Obj<T>::SetPair(QImage (&pair)[2], QImage (&design)[2], const QImage& first, const QImage& second,
                             int (CSliderCtrl::*set)(const QImage*, const QImage*))
{
    // Without a first picture the control keeps the pair it has, so the
    // pictures it points at stay untouched.
    if (first.isNull())
        return;
    design[0] = first;
    design[1] = second;
    ApplyPair(pair, design, set);
}

template <class T>
void CSlider2Obj<T>::ApplyPair(QImage (&pair)[2], const QImage (&design)[2],
                               int (CSliderCtrl::*set)(const QImage*, const QImage*))
{
    if (design[0].isNull())
        return;
    for (int k = 0; k < 2; ++k)
        pair[k] =
            zoom == 1.0f || design[k].isNull()
                ? design[k]
                : design[k].scaled(ScaleTruncated(design[k].width(), zoom), ScaleTruncated(design[k].height(), zoom),
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Called through a local: GCC's null check of a member-pointer call on a
    // member read through `this` wrongly reports `this` as null.
    CSliderCtrl* s = this->slider;
    (s->*set)(&pair[0], design[1].isNull() ? nullptr : &pair[1]);
}

template <class T> void CSlider2Obj<T>::SetZoom(float factor)
{
    if (factor <= 0.0f || factor == zoom)
        return;
    zoom = factor;
    ApplyPair(thumb, designThumb, &CSliderCtrl::SetButtonImages);
    ApplyPair(back, designBack, &CSliderCtrl::SetBackImages);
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
            SetPair(thumb, designThumb, defThumb[0], defThumb[1], &CSliderCtrl::SetButtonImages);
            SetPair(back, designBack, img, img, &CSliderCtrl::SetBackImages);
        }
    } else if (r.params.Has("ImageB1")) {
        SetPair(back, designBack, Param(r, "ImageB1"), Param(r, "ImageB2"), &CSliderCtrl::SetBackImages);
    } else {
        SetPair(back, designBack, defBack[0], defBack[1], &CSliderCtrl::SetBackImages);
    }
    if (r.params.Has("ImageK1"))
        SetPair(thumb, designThumb, Param(r, "ImageK1"), Param(r, "ImageK2"), &CSliderCtrl::SetButtonImages);
    else
        SetPair(thumb, designThumb, defThumb[0], defThumb[1], &CSliderCtrl::SetButtonImages);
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
template class CBaseT<CSliderCtrl>;
VELTANO_CONTROL_INSTANCES(, CSliderCtrl)
template class CBaseT<CSlider>;
VELTANO_CONTROL_INSTANCES(, CSlider)
VELTANO_VALUE_INSTANCES(, CSliderObjBase, CSliderCtrl)
VELTANO_VALUE_INSTANCES(, CSliderObjBase, CSlider)
