#include "guiobjects/CButtonObj.h"

#include "foundation/SharedRoutines.h"
#include "guiobjects/FontScale.h"

#include "guiobjects/ImageCache.h"
#include "guiobjects/NumberedImages.h"
#include "guiobjects/ParseColor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

QColor ButtonColorFromText(const std::string& text)
{
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 0);
    if (v > INT32_MAX)
        v = INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    const uint32_t rgb = static_cast<uint32_t>(static_cast<int32_t>(v));
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

template <class T> CButtonObj<T>::CButtonObj()
{
    button = this;
    fontSize = UnzoomedPixelSize(button->font());
    // clicked: a press released over the button, or its keyboard push.
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { OnPress(); });
}

template <class T> void CButtonObj<T>::OnPress()
{
    if (this->IncDec) {
        this->StepUp();
        return;
    }
    if (hasPrePress)
        SetValue(prePress);
    if (!valueList.empty()) {
        value = valueList.front();
        SendList();
        return;
    }
    SetValue(pressValue);
}

template <class T> void CButtonObj<T>::SendList()
{
    const auto& subs = this->GetSubscriptions();
    CDispatchBase* d = this->GetDispatcher();
    if (subs.empty() || !d || this->IsReadOnly())
        return;
    const DispatchSubscription s = subs.front();
    const uint32_t key = s.Key();
    if (std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, key); o && !o->IsWriteable()) {
        LogAt(LOG_INFO,
              "CButtonObj::OnPress: " + DescribeElement(this->init) + " data object is not writeable: nothing sent");
        return;
    }
    std::vector<U> raw;
    raw.reserve(valueList.size());
    for (const T& v : valueList)
        raw.push_back(VT::Raw(v));
    d->SetValue<U>(s.devId, &key, raw, 0, static_cast<CDispatchObject0*>(static_cast<CBase*>(this)));
}

template <class T> void CButtonObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    U element{};
    if (!this->ElementAt(object, element))
        return;
    value = VT::FromRaw(element);
}

template <class T> void CButtonObj<T>::ApplyFont()
{
    QFont f = button->font();
    f.setPixelSize(std::max(1, static_cast<int>(static_cast<float>(fontSize) * zoom)));
    button->setFont(f);
}

template <class T> void CButtonObj<T>::SetZoom(float factor)
{
    if (factor == zoom)
        return;
    zoom = factor;
    ApplyFont();
}

template <class T> bool CButtonObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    const CParamMap& p = r.params;

    if (const int i = p.Find("SetValue"); i >= 0) {
        const std::vector<std::string> parts = SplitNonEmpty(p[i], ',');
        if (parts.size() <= 1) {
            if (auto v = ReadValueParam<T>(r, "SetValue"))
                pressValue = *v;
        } else {
            std::vector<T> list;
            for (const std::string& part : parts) {
                const auto v = ScanValue<T>(part);
                if (!v) {
                    // One unreadable part would shift every later value
                    // into the wrong element: the list is not used at all.
                    LogParamIgnored(r, "SetValue", "part '" + part + "' holds no number: the list is not used");
                    list.clear();
                    break;
                }
                list.push_back(*v);
            }
            valueList.insert(valueList.end(), list.begin(), list.end());
        }
    }
    if (auto v = ReadValueParam<T>(r, "SetValue2")) {
        prePress = *v;
        hasPrePress = true;
    }

    // A second Init starts from the standard looks.
    for (ButtonLook& l : style.look)
        l = ButtonLook();
    for (QColor& c : style.color)
        c = QColor();
    style.textColor = QColor();
    if (const int i = p.Find("Imagepath"); i >= 0) {
        const QImage img = GetInstalledImage(p[i]);
        if (!img.isNull()) {
            button->SetImage(img);
            button->setText(QString());
        } else {
            LogParamIgnored(r, "Imagepath", "names no readable picture: the caption stays");
            button->setText(QString::fromStdString(r.name));
        }
    }
    static const char* const colors[FocusableButtonStyle::COUNT] = {"color1", "color2", "color3", "color4"};
    for (int k = 0; k < FocusableButtonStyle::COUNT; ++k)
        if (const int i = p.Find(colors[k]); i >= 0)
            style.color[k] = ButtonColorFromText(p[i]);
    if (const int i = p.Find("Stylepath"); i >= 0) {
        std::string path;
        QPoint hot1, hot2;
        if (ParseImageSetSpec(p[i], path, hot1, hot2))
            LoadNumberedImages(path, style.look, hot1, hot2);
    }
    if (auto size = ReadIntParam(r, "Fontsize")) {
        if (*size >= 1 && *size <= 199)
            fontSize = *size;
        else
            LogParamIgnored(r, "Fontsize", std::to_string(*size) + " lies outside 1..199");
        ApplyFont();
    }
    if (const int i = p.Find("Color"); i >= 0)
        style.textColor = ParseColor(p[i], Qt::black);
    button->SetStyle(&style);
    return true;
}

template class CButtonObj<char>;
template class CButtonObj<int>;
template class CButtonObj<float>;
template class CButtonObj<spec_dataobj::gain>;
template class CButtonObj<spec_dataobj::quali>;
template class CButtonObj<spec_dataobj::temp>;
template class CButtonObj<spec_dataobj::voltage>;
template class CBaseT<FocusableButton>;
VELTANO_CONTROL_INSTANCES(, FocusableButton)
