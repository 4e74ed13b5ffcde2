#pragma once
// The program's own objects in a device's list, named once: classes from
// 60001 to 61020 are never sent to a device, and the objects of the first of
// them carry a device's name, presets, address and state between the handler,
// the controls, the device view and the stored system.

#include "model/ObjectKey.h"

#include <cstdint>

namespace InternalObject {

// The class of the objects below.
inline constexpr uint16_t CLASS = 60001;
// The internal classes: a change of one of them never reaches a device.
inline constexpr uint16_t FIRST_CLASS = CLASS;
inline constexpr uint16_t LAST_CLASS = 61020;

// Objects of CLASS.
// A copy of the device's name, which the device view and the renamer follow.
inline constexpr uint16_t NAME_COPY = 15;
// The preset the device runs (an offline device's: the one its stored system ran).
inline constexpr uint16_t PRESET = 20;
// The preset a rename or a name update refers to.
inline constexpr uint16_t PRESET_CHOSEN = 21;
// The name typed for that preset.
inline constexpr uint16_t PRESET_NAME = 22;
// The name of the preset the device runs, as shown.
inline constexpr uint16_t PRESET_SHOWN = 28;
// Commands: store the parameters, load the chosen preset, rename it.
inline constexpr uint16_t STORE_PARAMETERS = 30;
inline constexpr uint16_t LOAD_PRESET = 40;
inline constexpr uint16_t RENAME_PRESET = 41;
// Whether the device is online (0 or 1).
inline constexpr uint16_t ONLINE = 43;
// The connection's address as text.
inline constexpr uint16_t ADDRESS = 45;
// The signal between a line-array unit and the extra unit that follows it.
inline constexpr uint16_t COMPANION = 60;
// The listening area the beam view follows.
inline constexpr uint16_t BEAM_AREA = 80;
// The preset and speaker lists shown as tables.
inline constexpr uint16_t PRESET_LIST = 100;
inline constexpr uint16_t SPEAKER_LIST = 110;
// Commands of each of the eight presets: load preset n, rename preset n
// (n from 1, at the first object plus n - 1).
inline constexpr uint16_t LOAD_PRESET_1 = 120;
inline constexpr uint16_t RENAME_PRESET_1 = 140;
inline constexpr int PRESET_COMMANDS = 8;

constexpr bool IsInternalClass(int cls)
{
    return cls >= FIRST_CLASS && cls <= LAST_CLASS;
}

// The key of an object of CLASS.
constexpr uint32_t Key(uint16_t obj)
{
    return ObjectKey::Make(CLASS, obj);
}

} // namespace InternalObject
