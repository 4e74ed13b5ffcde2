#include "guiobjects/CTextObjs.h"

#include "guiobjects/FontScale.h"

#include "guiobjects/ParseColor.h"

#include <QFontInfo>
#include <QPainter>

#include <algorithm>
#include <type_traits>

void ReadTextFontParams(const CInit& record, QFont& font, int& fontSize, bool* transparent)
{
    const CParamMap& p = record.params;
    if (const int i = p.Find("Fontname"); i >= 0 && !p[i].empty())
        font.setFamily(QString::fromStdString(p[i]));
    if (const int i = p.Find("Fontsize"); i >= 0) {
        const std::optional<int64_t> n = ScanInt(p[i]);
        if (n && *n >= 1 && *n <= 199)
            fontSize = static_cast<int>(*n);
        else
            LogParamIgnored(record, "Fontsize", "'" + p[i] + "' is no size in 1..199: the size stays");
        font.setPixelSize(fontSize);
    }
    if (const int i = p.Find("Fontmode"); i >= 0) {
        const std::string& text = p[i];
        size_t at = 0;
        while (at <= text.size()) {
            const size_t comma = text.find(',', at);
            const std::string piece = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            // Compared exactly: " Italic" is no style.
            if (piece == "Bold")
                font.setBold(true);
            else if (piece == "Italic")
                font.setItalic(true);
            else if (piece == "Underline")
                font.setUnderline(true);
            else if (piece == "Transparent" && transparent)
                *transparent = true;
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
    }
}

namespace {

// Every element's text one after another; a byte string as its characters.
template <class T> QString JoinedText(const std::vector<ElementOf<T>>& elements, bool cutAtZero)
{
    std::string text;
    for (const auto& e : elements) {
        if constexpr (std::is_same_v<T, char>)
            if (cutAtZero && e == '\0')
                break;
        if constexpr (std::is_same_v<T, char>)
            text.push_back(e);
        else
            AppendValueText<T>(text, e);
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

template <class T> CStaticObj<T>::CStaticObj()
{
    // Device and description texts are never read as markup.
    this->setTextFormat(Qt::PlainText);
    this->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    this->setAutoFillBackground(false);
    this->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    this->setFocusPolicy(Qt::NoFocus);
    textFont = this->font();
    fontSize = UnzoomedPixelSize(textFont);
    ApplyInk();
}

template <class T> void CStaticObj<T>::ApplyInk()
{
    // The ink also when disabled: a read-only static keeps its colour.
    QPalette pal = this->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, ink);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, ink);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, ink);
    this->setPalette(pal);
}

template <class T> bool CStaticObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    const CParamMap& p = r.params;
    if (const int i = p.Find("Color"); i >= 0)
        ink = ParseColor(p[i], ink);
    ApplyInk();
    ReadTextFontParams(r, textFont, fontSize, nullptr);
    if (const int i = p.Find("Align"); i >= 0) {
        if (p[i] == "ALIGN_LEFT")
            this->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        else if (p[i] == "ALIGN_RIGHT")
            this->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (p[i] == "ALIGN_CENTER")
            this->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        else
            LogParamIgnored(r, "Align", "'" + p[i] + "' is no alignment: it stays");
    }
    this->setFont(textFont);
    return true;
}

template <class T> void CStaticObj<T>::SetZoom(float factor)
{
    zoom = factor;
    QFont f = textFont;
    f.setPixelSize(ZoomedPixelSize(fontSize, factor));
    this->setFont(f);
}

template <class T> void CStaticObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    this->setText(JoinedText<T>(object.data, true));
}

template <class T> void CStaticObj<T>::SetValue(T value)
{
    const U raw = ValueTraits<T>::Raw(value);
    this->setText(JoinedText<T>({raw}, true));
    this->SendAt(raw);
}

template <class T> CTextObj<T>::CTextObj()
{
    textFont = this->font();
    fontSize = UnzoomedPixelSize(textFont);
}

template <class T> bool CTextObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    if (const int i = r.params.Find("Color"); i >= 0)
        ink = ParseColor(r.params[i], ink);
    ReadTextFontParams(r, textFont, fontSize, &transparent);
    this->update();
    return true;
}

template <class T> void CTextObj<T>::SetZoom(float factor)
{
    zoom = factor;
    textFont.setPixelSize(ZoomedPixelSize(fontSize, factor));
    this->update();
}

template <class T> void CTextObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    text = JoinedText<T>(object.data, false);
    this->update();
}

template <class T> void CTextObj<T>::SetValue(T value)
{
    const U raw = ValueTraits<T>::Raw(value);
    text = JoinedText<T>({raw}, false);
    this->update();
    this->SendAt(raw);
}

template <class T> void CTextObj<T>::paintEvent(QPaintEvent* e)
{
    (void)e;
    QPainter p(this);
    if (!transparent)
        p.fillRect(this->rect(), TEXTOBJ_GROUND);
    p.setFont(textFont);
    p.setPen(ink);
    // One line from the top left; a zero character draws as nothing.
    QString shown = text;
    shown.replace(QChar(0), QString());
    p.drawText(QRect(0, 0, this->width(), this->height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

#define VELTANO_TEXT_OBJS(T)                                                                                           \
    template class CStaticObj<T>;                                                                                      \
    template class CTextObj<T>;
VELTANO_TEXT_OBJS(char)
VELTANO_TEXT_OBJS(int)
VELTANO_TEXT_OBJS(float)
VELTANO_TEXT_OBJS(spec_dataobj::gain)
VELTANO_TEXT_OBJS(spec_dataobj::quali)
VELTANO_TEXT_OBJS(spec_dataobj::temp)
VELTANO_TEXT_OBJS(spec_dataobj::voltage)
#undef VELTANO_TEXT_OBJS
