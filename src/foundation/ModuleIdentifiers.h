#pragma once
// The texts of a DSP module's identifier (the key it reports in (1,5)) as the
// flashing tool and the configuration tool show it: the number, a blank and a
// name. Both tools show one module; they must call its identifier the same.

#include <string>

// 0 "0 Test", 1 the maker's own identifier, 2 "2 BOOTLOADER", 11 and up the
// OEM customers, -1 "-----------" (nothing reported).
std::string ModuleIdentifierText(int key);
