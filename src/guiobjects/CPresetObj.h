#pragma once
// The presets stored in a device as a drop list: one entry per used slot k
// (1 to 99), labelled k|name|family|amplifier type, following the device's
// active preset; a choice writes the slot into the object's own parameter.
// A click opens the list and writes nothing: loading a preset again throws
// away what the user changed since, so it takes choosing the entry.
//
// The object reads the slot table (5,15) and the active slot (5,11) when it
// is refreshed and again 200 ms after the device reports a store (5,12) or a
// deletion (5,13); the slot table asks the device for the names of the used
// slots only. The time callback goes with the object.

#include "guiobjects/CDropListObj.h"

#include <cstdint>
#include <string>
#include <vector>

class CPresetObj : public CDropListObj {
public:
    static constexpr int SLOTS = 99;
    static constexpr uint16_t LIB_CLASS = 5, CURRENT = 10, ACTIVE = 11, STORED = 12, DELETED = 13, SLOT_TABLE = 15;
    static constexpr uint16_t NAME_CLASS = 9, PRESET_NAME = 9, FAMILY_NAME = 399, AMPTYPE_NAME = 499;
    // The device asks this long after a store before it is read again.
    static constexpr int REREAD_DELAY_MS = 200;

    CPresetObj();
    ~CPresetObj() override;

    bool Init(uint32_t deviceId, const CInit& record) override;
    void Clear() override {}
    bool Refresh() override;
    CPresetObj* Clone() override;
    std::string GetTypeName() const override { return "PRESET"; }

    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;

    // Asks the device for the slot table and then for the active slot.
    void ReadSlots();
    // The entries 1 to n - 1 (at most 99) of a slot table of n bytes.
    void RebuildList();
    // The label of slot k (1 to 99).
    std::string SlotLabel(int k) const;

    std::vector<std::string> presetNames;
    std::vector<std::string> familyNames;
    std::vector<std::string> ampTypeNames;
    std::vector<uint8_t> slotUsed;

private:
    // The name of a class-9 object: from data when given, else asked from
    // the device (used slots) or "[empty]" (unused ones).
    void UpdateName(uint32_t devId, uint16_t sid, const ObjectT<char>* data);
    uint32_t DeviceId() const;

    bool inInit_ = false;
};
