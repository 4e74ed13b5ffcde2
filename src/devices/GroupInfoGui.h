#pragma once
// The group record that travels with a group: between the device view's group
// objects, the group table and the device system's membership operations.
//
// Mode bits: 0-3 channel count; 4 mute, 5 gain, 6 delay, 7 EQ grouped;
// 8-10 kept as they come; 11-14 number of biquads; 15-31 zero.

#include "devices/DUID.h"

#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
}

// A channel's state towards one group.
enum _GROUPSTATE : int {
    GROUPSTATE_CANNOT_JOIN = 0,
    GROUPSTATE_CAN_JOIN = 1,
    GROUPSTATE_MEMBER = 2,
};

struct _GroupInfoGui {
    std::string TypeName;
    std::string Name;
    bool Enable = true;
    std::uint32_t Mode = 0x2871; // 1 channel; mute, gain, delay grouped; EQ not; 5 biquads
    DUID uid;                    // first word -1: not valid
    int TypeId = 1103;
    int Reserved = -1; // carried along by copies; no code of the view reads it

    static constexpr std::uint32_t MODE_COUNT = 0x000F;
    static constexpr std::uint32_t MODE_MUTE = 0x0010;
    static constexpr std::uint32_t MODE_GAIN = 0x0020;
    static constexpr std::uint32_t MODE_DELAY = 0x0040;
    static constexpr std::uint32_t MODE_EQ = 0x0080;
    static constexpr int MODE_BIQUAD_SHIFT = 11;
    static constexpr std::uint32_t MODE_BIQUADS = 0x7800;

    int ChannelCount() const { return static_cast<int>(Mode & MODE_COUNT); }
    int BiquadCount() const { return static_cast<int>((Mode & MODE_BIQUADS) >> MODE_BIQUAD_SHIFT); }

    // "Count=n Mute=b Gain=b Delay=b EQ=b".
    static std::string ModeText(std::uint32_t mode);
    std::string ModeText() const { return ModeText(Mode); }

    // Six elements joined by line feeds: TypeName, Name, Enable, Mode, uid, TypeId.
    // Enable, Mode and TypeId carry their number as an attribute of the same
    // name beside the readable text, so that a round trip keeps them (the
    // mode text alone cannot hold the biquad bits).
    std::string ToXml() const;

    // Reads one child element of the group object's element into the record.
    // Enable, Mode and TypeId take the attribute of their name and, in files
    // written before it was there, the element text. Unknown elements and
    // unreadable values change nothing. Returns 0.
    int ParseXML(const pugi::xml_node& element);
};

// The process-wide record from which new groups take their settings.
_GroupInfoGui GetGroupTemplate();
void SetGroupTemplate(const _GroupInfoGui& record);
// The editor's starting template: "4CH Grp", not enabled, mode bits 0-14 = 0x74
// (four channels; mute, gain and delay grouped; no EQ; 0 biquads).
void InitGroupTemplate();
