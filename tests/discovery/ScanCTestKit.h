#pragma once
// Emulated devices that answer every identity object the identification scan
// reads, for the scan and the scan-and-connect engine tests.

#include "dspemu/Emulator.h"
#include "LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

inline void DefineInts(dspemu::EmuDevice& d, int cls, int obj, const std::vector<int>& values)
{
    d.Objects().Define({cls, obj, 0x18, int(values.size()), {}});
    d.Objects().SetInts(cls, obj, values);
}

// The built-in device plus the objects it lacks: (1,13), the MAC words (6,6),
// the unit numbers (15,1)/(15,2) and (9,220)/(9,221).
inline void MakeIdentifiable(dspemu::EmuDevice& d, int serial = 100234)
{
    DefineInts(d, 1, 13, {0});
    DefineInts(d, 6, 6, {0x0012A4B5, int(0xC6D70000u)});
    DefineInts(d, 15, 1, {1});
    DefineInts(d, 15, 2, {0});
    DefineInts(d, 9, 220, {5});
    DefineInts(d, 9, 221, {6});
    d.Objects().SetInts(1, 3, {serial});
}

// A loopback TCP port nothing listens on right now (the system's choice),
// used by every emulated address as a scan looks at one port on all of them.
inline int FreeTcpPort()
{
    return KernelChosenLoopbackPort(SOCK_STREAM);
}
