#include "foundation/ModuleIdentifiers.h"

std::string ModuleIdentifierText(int key)
{
    switch (key) {
    case -1:
        return "-----------";
    case 0:
        return "0 Test";
    case 1:
        return "1 Veltano";
    case 2:
        return "2 BOOTLOADER";
    default:
        // Customers are counted from 1 at key 11.
        return std::to_string(key) + " OEM " + std::to_string(key - 10);
    }
}
