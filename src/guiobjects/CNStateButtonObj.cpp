#include "guiobjects/CNStateButtonObj.h"

#include "guiobjects/CButtonObj.h"
#include "guiobjects/GuiXml.h"
#include "guiobjects/ImageCache.h"
#include "guiobjects/NumberedImages.h"

#include <QPainter>
#include <QStyleOptionButton>

#include <optional>

int NStateFaceButton::LookIndex() const
{
    if (!isEnabled())
        return FocusableButtonStyle::DISABLED;
    if (isDown())
        return FocusableButtonStyle::PRESSED;
    if (underMouse())
        return FocusableButtonStyle::HOT;
    return FocusableButtonStyle::NORMAL;
}

void NStateFaceButton::paintEvent(QPaintEvent* e)
{
    const int s = LookIndex();
    const bool ownFace = style_ && (!style_->look[s].IsEmpty() || style_->color[s].isValid());
    if (!ownFace) {
        MyNStateButton::paintEvent(e);
        return;
    }
    QPainter p(this);
    if (!style_->look[s].IsEmpty())
        style_->look[s].Paint(p, rect());
    else
        p.fillRect(rect(), style_->color[s]);
    // The state's picture; its label is a child and paints itself.
    if (!icon().isNull()) {
        const QPixmap pm = icon().pixmap(iconSize());
        p.drawPixmap((width() - pm.width()) / 2, (height() - pm.height()) / 2, pm);
    }
}

namespace {

// Pairs "value/text/" of a parameter; a last pair without its closing "/" is dropped.
std::vector<std::pair<std::string, std::string>> SplitPairs(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    for (;;) {
        const size_t p = text.find('/', pos);
        if (p == std::string::npos)
            break;
        const size_t q = text.find('/', p + 1);
        if (q == std::string::npos)
            break;
        out.emplace_back(text.substr(pos, p - pos), text.substr(p + 1, q - p - 1));
        pos = q + 1;
    }
    return out;
}

} // namespace

template <class T> CNStateButtonObj<T>::CNStateButtonObj()
{
    button = this;
    button->WhenAction = [this] { OnAction(); };
}

template <class T> T CNStateButtonObj<T>::GetValue()
{
    const QVariant v = button->GetData();
    if (!v.isValid())
        return T{};
    return VT::FromShown(v.toDouble());
}

template <class T> void CNStateButtonObj<T>::OnAction()
{
    const QVariant v = button->GetData();
    // No state shown (no states at all): nothing stands for a value.
    if (!v.isValid())
        return;
    SetValue(VT::FromShown(v.toDouble()));
}

template <class T> void CNStateButtonObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    U element{};
    if (!this->ElementAt(object, element))
        return;
    // A value that no state holds leaves the state shown.
    button->SetData(StateKey(VT::FromRaw(element)));
}

template <class T> bool CNStateButtonObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    // A second Init (a clone) must not pile states onto the first ones.
    button->ClearStates();
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    const CParamMap& p = r.params;

    // Each Init starts from the standard face, so the result depends on the record alone.
    buttonStyle = FocusableButtonStyle();

    struct State {
        T value;
        QVariant key;
        QString label;
        QImage image;
    };
    std::vector<State> states;
    if (const int i = p.Find("AddVal"); i >= 0) {
        for (const auto& [valueText, label] : SplitPairs(p[i])) {
            const std::optional<T> v = ScanValue<T>(valueText);
            if (!v) {
                LogParamIgnored(r, "AddVal",
                                "pair \"" + GuiXml::EscapeText(valueText + "/" + label) + "/\" holds no number: ignored");
                continue;
            }
            states.push_back({*v, StateKey(*v), QString::fromStdString(label), QImage()});
        }
    }
    if (const int i = p.Find("Imagepath"); i >= 0) {
        for (const auto& [valueText, path] : SplitPairs(p[i])) {
            const std::optional<T> v = ScanValue<T>(valueText);
            if (!v)
                continue;
            const QImage img = GetInstalledImage(path);
            if (img.isNull())
                continue;
            const QVariant key = StateKey(*v);
            for (State& s : states)
                if (s.key == key) {
                    s.image = img;
                    break;
                }
        }
    }
    for (const State& s : states)
        button->AddState(s.key, s.label, s.image);

    static const char* const colors[FocusableButtonStyle::COUNT] = {"color1", "color2", "color3", "color4"};
    for (int k = 0; k < FocusableButtonStyle::COUNT; ++k)
        if (const int i = p.Find(colors[k]); i >= 0)
            buttonStyle.color[k] = ButtonColorFromText(p[i]);
    if (const int i = p.Find("Stylepath"); i >= 0) {
        std::string path;
        QPoint hot1, hot2;
        if (ParseImageSetSpec(p[i], path, hot1, hot2))
            LoadNumberedImages(path, buttonStyle.look, hot1, hot2);
    }
    button->SetStyle(&buttonStyle);
    // The value pulled above found no states yet: show it now that they exist.
    this->RefreshAll();
    return true;
}

template class CNStateButtonObj<char>;
template class CNStateButtonObj<int>;
template class CNStateButtonObj<float>;
template class CNStateButtonObj<spec_dataobj::gain>;
template class CNStateButtonObj<spec_dataobj::quali>;
template class CNStateButtonObj<spec_dataobj::temp>;
template class CNStateButtonObj<spec_dataobj::voltage>;
template class CBaseT<NStateFaceButton>;
VELTANO_CONTROL_INSTANCES(, NStateFaceButton)
