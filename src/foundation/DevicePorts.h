#pragma once
// The two UDP discovery ports of an installation, derived from its
// manufacturer id. Devices of a manufacturer answer discovery on the port
// 3000 + id; the second port lets the program also hear the devices that use
// the common port 3000. The main window's set-up and the discovery threads
// both take their ports from here, so they never disagree.

struct DevicePorts {
    int first = 3000;
    int second = 3001;
};

// first = 3000 + manufacturerId, never below 3000 (ids 0 and below give 3000);
// second = 3001 when first is 3000, else 3000. Ids so large that the port
// would leave the 16-bit range are treated like id 0.
DevicePorts DevicePortsFromManufacturerId(int manufacturerId);
