#pragma once
// The command-line options of a device's connection scenario:
// --refuse, --accept-delay MS, --error-on CLS,OBJ (repeatable), --hold CLS,OBJ=MS.

#include "dspemu/EmuDevice.h"

#include <string>

namespace dspemu {

// option: the option's name; value: its argument (unused by --refuse).
// 1: taken (value used unless --refuse); 0: not a scenario option; -1: a bad
// value, error says why.
int ParseScenarioOption(const std::string& option, const std::string* value, ConnectionScenario& s, std::string& error);
// Whether the option takes a value.
bool ScenarioOptionHasValue(const std::string& option);

} // namespace dspemu
