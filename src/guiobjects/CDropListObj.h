#pragma once
// One integer device parameter shown as a choice among labelled entries. A
// choice writes the entry's key as the whole value or into a bit field of it
// (`bitpos`, `bitlen`), keeping the other bits the device holds; a value from
// the device selects the entry of its key (of its field's bits).
//
// Entries come from "AddVal", from the device handler (HandlerDropList:
// preset and speaker names) and from the parameter itself (flags word 1
// clears the list, 2 appends the values as an entry).
//
// A drop list bound to class 14, object 29 selects the second beam: its value
// switches the "EDIT" objects that carry its handle between writable (on) and
// read-only (off) on every device screen.

#include "devices/CDeviceHandler.h"
#include "guiobjects/CControlObj.h"
#include "guiobjects/FocusableDropList.h"
#include "model/DispatchFlags.h"

#include <cstdint>
#include <string>

// The parameter of a second-beam selector.
constexpr uint16_t SECOND_BEAM_CLASS = 14;
constexpr uint16_t SECOND_BEAM_OBJECT = 29;

class CDropListObj : public CControlObj<FocusableDropList, int>,
                     public CDispatchObject<float>,
                     public CDispatchObject<char>,
                     public HandlerDropList {
public:
    CDropListObj();
    // Silenced before its own members and bases go (see CControlObj).
    ~CDropListObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CDropListObj* Clone() override;
    std::string GetTypeName() const override { return "DROPLIST"; }

    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    // Other element types are not shown by a drop list.
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    void ClearValues() override;
    // A read-only list stays enabled and shows its value but opens no list.
    void SetReadOnly(bool ro) override;
    int GetValue() override { return value; }
    // Shows v and writes it (into the field) to element elem.
    void SetValue(int v) override;
    int GetMax() override { return value; }
    void SetMax(int) override {}
    int GetMin() override { return value; }
    void SetMin(int) override {}
    void AddValue(int key, const std::string& label) override;
    // The list's text follows the screen's zoom as its box does: at the
    // designed size in a box scaled down, its top and bottom were cut off.
    void SetZoom(float factor) override;

    // Selects the entry at position i without writing.
    void SelectIndex(int i);
    // Selects the entry with key v without writing; a value without entry
    // selects nothing and shows its number.
    void ShowValue(int v);

    // HandlerDropList: the device handler refills the list.
    int GetData() const override { return value; }
    void ClearList() override { ClearValues(); }
    void AddEntry(int key, const std::string& text) override { AddValue(key, text); }
    void SetData(int v, bool keep) override;

    int GetCount() const { return count(); }
    int GetKey(int i) const;
    std::string GetEntryLabel(int i) const;
    // Position of the entry with the key, -1 when none has it.
    int FindKey(int key) const;
    // The lowest `bitlen` bits set.
    uint32_t FieldMask() const;
    // The value with the field at `bitpos` replaced by the key's low bits.
    uint32_t MergeField(uint32_t old, int key) const;

    int bitpos = 0;
    int bitlen = 32;
    int secondBeamHandle = 0;

protected:
    bool IsSecondBeam() const;
    // Writes raw into element elem of the first subscription's data object
    // with the drop list's flags word. True when it went to the dispatcher.
    bool WriteElement(int raw);

    int value = 0;

private:
    int baseFontHeight = 1;
    float zoom = 1.0f;
};

extern template class CBaseT<FocusableDropList>;
extern template class CControlObj<FocusableDropList, int>;
