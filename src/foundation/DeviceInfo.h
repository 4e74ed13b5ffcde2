#pragma once
// The identity card of one device outside its parameter model: names, maker,
// serial number, date, versions, mode, connection, device type and the id in
// the system. Discovery and the identification scan fill it; handlers keep one
// each; dialogs, the system file, the merge and the firmware updater read it.
// A plain value: copies own their strings and MAC bytes.
//
// Members named as the handler's dump labels them; the (class, object) entry of
// the device protocol that the identification scan stores is given for each.

#include "foundation/ConnString.h"

#include <string>

class DeviceInfo {
public:
    DeviceInfo() = default;
    DeviceInfo(const DeviceInfo& other) { *this = other; }
    virtual ~DeviceInfo() = default;
    virtual DeviceInfo& operator=(const DeviceInfo& other);

    std::string Name;     // module name (9, 2), 16 characters
    std::string UserName; // device name (9, 8): the device's name in the system
    std::string DevName;  // model text (9, 7): names the default libraries and picture
    std::string LibName;  // library name (9, 9) without its trailing number
    int LibNumber = 0;    // the one- or two-digit number that ended (9, 9)
    std::string TypeName; // (9, 6) without its trailing number
    int TypeNumber = 0;   // the number that ended (9, 6)
    int Kennung = 0;      // manufacturer id (1, 5)
    int Serial = -1;      // serial number (1, 3); -1: none
    int Date = 0;         // day bits 24-31, month 16-23, year 0-15
    int HwVersion = 0;    // bits 16-31 of (1, 12)
    int SwVersion = 0;    // bits 0-15 of (1, 12)
    int Mode = 0;         // (1, 6)
    ConnString Con;       // how the device is reached
    int Type = 0;         // device type id: handler class and GUI description
    int DevId = -1;       // id in the system; -1 until the device is added
    int Extra1 = 0;       // carried and copied; their users give them meaning
    int Extra2 = 0;
    int Errors = 0;    // the third further integer, shown as Errors in the dump
    int ChainPos = 0;  // (15, 1): 0 single unit, 1 first of a chain, 2.. followers
    int Followers = 0; // (15, 2): units that follow the first of a chain
    int Value1_23 = 0; // (1, 23)
    int Value1_24 = 0; // (1, 24)

    // The date word from its parts.
    static int MakeDate(int day, int month, int year) { return (day << 24) | (month << 16) | (year & 0xffff); }
};
