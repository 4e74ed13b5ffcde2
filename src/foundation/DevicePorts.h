#pragma once
// The two discovery ports of an installation, fixed at start-up from its
// manufacturer id: the first (the '#' dialect) is 3000 plus the id, the second
// (the '*' dialect) is 3001 when the first is 3000, else 3000. A negative
// (unset) id counts as 0. Devices of a
// maker listen on that maker's port, so both ends must compute them alike.

void GetPortsFromManufacturerId(int id, int& devPort, int& clientPort);
