#pragma once
// The static object ("STATIC") and the text object ("TEXT"): every element of
// the data object as one line of text, in the ink, font and alignment of the
// description. The static object is a label and cuts a byte string at its
// first zero; the text object paints its whole text itself over a dark blue
// ground (none when "Transparent") and may hold children at their positions.

#include "guiobjects/CControlObj.h"

#include <QFont>
#include <QLabel>

// The font parameters both objects read: "Fontname", "Fontsize" (used when
// 1..199; any other value keeps the stored size, which still becomes the
// font's height) and "Fontmode" pieces "Bold", "Italic", "Underline"
// (exact, case included; empty pieces dropped). "Transparent" sets
// *transparent when given.
void ReadTextFontParams(const CInit& record, QFont& font, int& fontSize, bool* transparent);

// The ground of a text object without "Transparent".
inline const QColor TEXTOBJ_GROUND(0, 0, 96);

template <class T> class CStaticObj : public CControlObj<QLabel, T> {
public:
    using U = ElementOf<T>;

    CStaticObj();
    ~CStaticObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CStaticObj* Clone() override
    {
        auto* o = new CStaticObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "STATIC"; }
    void SetZoom(float factor) override;

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;
    int SetLabel(const std::string& text) override
    {
        this->setText(QString::fromStdString(text));
        return 0;
    }
    T GetValue() override { return T{}; }
    void SetValue(T value) override;
    T GetMax() override { return T{}; }
    void SetMax(T) override {}
    T GetMin() override { return T{}; }
    void SetMin(T) override {}

    QColor ink{255, 255, 255};
    QFont textFont;
    int fontSize = 13;
    float zoom = 1.0f;

private:
    void ApplyInk();
};

template <class T> class CTextObj : public CControlObj<QWidget, T> {
public:
    using U = ElementOf<T>;

    CTextObj();
    ~CTextObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CTextObj* Clone() override
    {
        auto* o = new CTextObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "TEXT"; }
    void SetZoom(float factor) override;

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;
    int SetLabel(const std::string& label) override
    {
        text = QString::fromStdString(label);
        this->update();
        return 0;
    }
    T GetValue() override { return T{}; }
    void SetValue(T value) override;
    T GetMax() override { return T{}; }
    void SetMax(T) override {}
    T GetMin() override { return T{}; }
    void SetMin(T) override {}

    // The whole text received, zero characters included.
    QString text;
    QColor ink{255, 255, 255};
    QFont textFont;
    int fontSize = 13;
    bool transparent = false;
    float zoom = 1.0f;

protected:
    void paintEvent(QPaintEvent* e) override;
};

#define VELTANO_TEXT_OBJS_EXTERN(T)                                                                                    \
    extern template class CStaticObj<T>;                                                                               \
    extern template class CTextObj<T>;
VELTANO_TEXT_OBJS_EXTERN(char)
VELTANO_TEXT_OBJS_EXTERN(int)
VELTANO_TEXT_OBJS_EXTERN(float)
VELTANO_TEXT_OBJS_EXTERN(spec_dataobj::gain)
VELTANO_TEXT_OBJS_EXTERN(spec_dataobj::quali)
VELTANO_TEXT_OBJS_EXTERN(spec_dataobj::temp)
VELTANO_TEXT_OBJS_EXTERN(spec_dataobj::voltage)
#undef VELTANO_TEXT_OBJS_EXTERN
