#include "foundation/DevicePorts.h"

void GetPortsFromManufacturerId(int id, int& devPort, int& clientPort)
{
    // An unset (negative) id stands for no manufacturer: the base ports.
    devPort = 3000 + (id < 0 ? 0 : id);
    clientPort = devPort == 3000 ? 3001 : 3000;
}
