#pragma once
// A text parameter of a device (a name) in a one-line edit field. The field
// shows the data object's characters up to the first zero byte; when the user
// has edited it and it loses the focus (Enter hands the focus on), the text's
// bytes, without a terminating zero, become the data object's value and the
// device handler sends them.
//
// A field that was not edited since it last showed a model value sends
// nothing when it loses the focus: clicking through a screen must not write
// back a name that the device changed meanwhile.
//
// Font, colours and edge pictures come from the description ("Color",
// "Fontname", "Fontsize", "Fontmode", "PaperCol", "DisabledCol", "FocusCol",
// "InvalidCol", "EdgeStylepath"). GUI thread only.

#include "controls/MyEditString.h"
#include "guiobjects/CControlObj.h"

class CEditTextObj : public CControlObj<MyEditString, char> {
public:
    CEditTextObj();
    // Silenced before its own members and bases go (see CControlObj).
    ~CEditTextObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    // A new text edit object initialised from this one's record.
    CEditTextObj* Clone() override
    {
        auto* o = new CEditTextObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "EDITTEXT"; }
    // The font's height from its unzoomed height, so zooms never compound.
    void SetZoom(float factor) override;

    // Shows the characters up to the first zero byte; no error mark.
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;

    // Read-only: no focus, mouse input passes through, not editable.
    void SetReadOnly(bool ro) override;

    const char* GetText() override { return nullptr; }
    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    char GetValue() override { return 0; }
    void SetValue(char value) override { (void)value; }
    char GetMax() override { return 0; }
    void SetMax(char value) override { (void)value; }
    char GetMin() override { return 0; }
    void SetMin(char value) override { (void)value; }

    // The field lost the focus: writes the text when the user changed it
    // from the one last shown.
    // True when the text went to the dispatcher.
    bool SendText();

    MyEditString* edit = nullptr;
    float zoom = 1.0f;
    int baseFontHeight = 13; // pixel height at zoom 1
    EditFieldStyle style;

private:
    void ShowText(const std::vector<char>& bytes);
    Qt::FocusPolicy writablePolicy_ = Qt::ClickFocus;
    QString shownText_;
};

extern template class CBaseT<MyEditString>;
extern template class CControlObj<MyEditString, char>;
