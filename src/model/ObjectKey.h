#pragma once
// The key of a parameter object: `id` (protocol class number) in the low half,
// `sid` (protocol object number) in the high half. Key 0 means "no object";
// 0xFFFFFFFF is the wild card of a subscription.

#include <cstdint>
#include <string>

namespace ObjectKey {

constexpr uint32_t NONE = 0;
constexpr uint32_t WILDCARD = 0xFFFFFFFFu;
// Object numbers from here on are the program's own signals, never sent to a device.
constexpr uint16_t INTERNAL_FIRST = 60000;

constexpr uint32_t Make(uint16_t id, uint16_t sid)
{
    return static_cast<uint32_t>(id) | (static_cast<uint32_t>(sid) << 16);
}
// The same from the int class and object numbers of the handlers' tables.
constexpr uint32_t Key(int id, int sid)
{
    return Make(static_cast<uint16_t>(id), static_cast<uint16_t>(sid));
}
constexpr uint16_t Id(uint32_t key)
{
    return static_cast<uint16_t>(key & 0xFFFFu);
}
constexpr uint16_t Sid(uint32_t key)
{
    return static_cast<uint16_t>(key >> 16);
}

// "Obj [id/sid]($key)", all unsigned decimals.
std::string ToText(uint32_t key);

} // namespace ObjectKey
