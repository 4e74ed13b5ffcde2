#pragma once
// One n-state button over a pair of device parameters (sid and sid + 1 of one
// id), each holding two flags (bits 0 and 8). Every state of the button is a
// row of a fixed table of eight (first, second) combinations of shown whole
// numbers: a click sends the two values of the row it shows in the
// parameters' own form (scaled for tagged types, low byte for bytes), and
// received values are looked up in the table to show the state that the
// device holds.

#include "controls/NStateButton.h"
#include "guiobjects/CControlObj.h"

#include <array>
#include <cstdint>
#include <optional>

// The rows of the table as (first + 65536 x second).
constexpr std::array<uint32_t, 8> MUX2TO2_STATES = {
    0x00000000u, 0x01000001u, 0x00010100u, 0x01000100u, 0x00010001u, 0x01010101u, 0x01000101u, 0x01010001u,
};

template <class T> class CMux2to2Obj : public CControlObj<My2NStateButton, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CMux2to2Obj();
    ~CMux2to2Obj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CMux2to2Obj* Clone() override
    {
        auto* o = new CMux2to2Obj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "MUX2TO2"; }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    // The element's name is not shown.
    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    // Read-only: the button cannot be stepped by the user and nothing is sent.
    void SetReadOnly(bool ro) override
    {
        CObjectBase0::SetReadOnly(ro);
        button->SetEditable(!ro);
    }
    T GetValue() override;
    // Sends the row of state number v (its whole display value).
    void SetValue(T v) override { SendState(VT::Whole(v)); }
    // No range of its own: stepping cannot move it.
    T GetMax() override { return GetValue(); }
    void SetMax(T) override {}
    T GetMin() override { return GetValue(); }
    void SetMin(T) override {}
    // A state of the button: key = the value's whole number, meant as a row;
    // an empty label shows the value's text.
    void AddValue(T v, const std::string& label) override
    {
        std::string text = label;
        if (text.empty())
            AppendValueText<T>(text, VT::Raw(v));
        button->AddStateLabel(QVariant(static_cast<int>(VT::Whole(v))), QString::fromStdString(text));
    }

    // Two one-element writes, first parameter first. False when nothing was sent.
    bool SendState(int64_t state);

    My2NStateButton* button = nullptr;

private:
    // Element 0 of the subscription's data object as stored now, as a shown
    // whole number.
    std::optional<int> Stored(size_t sub);
    static int WholeOf(U raw);
    // The state a pair of shown whole numbers stands for; empty when none.
    std::optional<int> StateOf(int first, int second);
    void ShowStored();
};

extern template class CMux2to2Obj<char>;
extern template class CMux2to2Obj<int>;
extern template class CMux2to2Obj<float>;
extern template class CMux2to2Obj<spec_dataobj::gain>;
extern template class CMux2to2Obj<spec_dataobj::quali>;
extern template class CMux2to2Obj<spec_dataobj::temp>;
extern template class CMux2to2Obj<spec_dataobj::voltage>;
extern template class CBaseT<My2NStateButton>;
VELTANO_CONTROL_INSTANCES(extern, My2NStateButton)
