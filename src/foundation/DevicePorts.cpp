#include "foundation/DevicePorts.h"

DevicePorts DevicePortsFromManufacturerId(int manufacturerId)
{
    DevicePorts p;
    // 65535 - 3000: beyond it 3000 + id is no port at all (and would overflow an int near INT_MAX).
    if (manufacturerId > 0 && manufacturerId <= 65535 - 3000)
        p.first = 3000 + manufacturerId;
    p.second = p.first == 3000 ? 3001 : 3000;
    return p;
}
