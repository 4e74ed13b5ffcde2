#pragma once
// A device parameter shown as one line of text: every element of the data
// object, a byte string as its characters, numbers one after another, each in
// its value type's form. The label shows the element's name after Init, until
// the first value arrives; it has no action of its own.

#include "guiobjects/CControlObj.h"
#include "guiobjects/FontScale.h"

#include <QLabel>

#include <algorithm>

template <class T> class CLabelObj : public CControlObj<QLabel, T> {
public:
    using U = ElementOf<T>;

    CLabelObj()
    {
        label = this;
        // Device and description texts are never read as markup.
        label->setTextFormat(Qt::PlainText);
        // A label has no action of its own, so it takes no focus either; a
        // label that could take focus would also carry a text document of
        // its own, several kB for every label of a screen.
        label->setFocusPolicy(Qt::NoFocus);
        fontSize = UnzoomedPixelSize(label->font());
    }
    // Silenced before its own members and bases go (see CControlObj).
    ~CLabelObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override
    {
        this->InitCommon(deviceId, record);
        return true;
    }
    // A new label of the same value type, initialised from this one's record.
    CLabelObj* Clone() override
    {
        auto* o = new CLabelObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "LABEL"; }
    // The font's height from its unzoomed size, so zooms never compound.
    void SetZoom(float factor) override
    {
        if (factor == zoom)
            return;
        zoom = factor;
        QFont f = label->font();
        f.setPixelSize(ZoomedPixelSize(fontSize, factor));
        label->setFont(f);
    }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        label->setText(QString::fromStdString(text));
        return 0;
    }
    T GetValue() override { return T{}; }
    // Shows the one value and writes it to element elem.
    void SetValue(T value) override;
    T GetMax() override { return T{}; }
    void SetMax(T) override {}
    T GetMin() override { return T{}; }
    void SetMin(T) override {}

    QLabel* label = nullptr;
    float zoom = 1.0f;
    int fontSize = 13; // pixel height at zoom 1
};

extern template class CLabelObj<char>;
extern template class CLabelObj<int>;
extern template class CLabelObj<float>;
extern template class CLabelObj<spec_dataobj::gain>;
extern template class CLabelObj<spec_dataobj::quali>;
extern template class CLabelObj<spec_dataobj::temp>;
extern template class CLabelObj<spec_dataobj::voltage>;
