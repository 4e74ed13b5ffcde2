#include "dspemu/ScenarioOptions.h"

#include <cstdio>

namespace dspemu {

namespace {

bool Number(const std::string& text, int& out)
{
    char tail = 0;
    return std::sscanf(text.c_str(), "%d%c", &out, &tail) == 1 && out >= 0;
}

bool Pair(const std::string& text, int& cls, int& obj)
{
    const auto comma = text.find(',');
    return comma != std::string::npos && Number(text.substr(0, comma), cls) && Number(text.substr(comma + 1), obj) &&
           cls <= 0xFFFF && obj <= 0xFFFF;
}

} // namespace

bool ScenarioOptionHasValue(const std::string& option)
{
    return option == "--accept-delay" || option == "--error-on" || option == "--hold";
}

int ParseScenarioOption(const std::string& option, const std::string* value, ConnectionScenario& s, std::string& error)
{
    if (option == "--refuse") {
        s.refuse = true;
        return 1;
    }
    if (!ScenarioOptionHasValue(option))
        return 0;
    if (!value) {
        error = option + " needs a value";
        return -1;
    }
    int cls = 0, obj = 0, ms = 0;
    if (option == "--accept-delay") {
        if (!Number(*value, ms)) {
            error = "--accept-delay takes milliseconds: " + *value;
            return -1;
        }
        s.acceptDelayMs = ms;
        return 1;
    }
    if (option == "--error-on") {
        if (!Pair(*value, cls, obj)) {
            error = "--error-on takes CLS,OBJ: " + *value;
            return -1;
        }
        s.errorOn.emplace_back(cls, obj);
        return 1;
    }
    const auto eq = value->find('=');
    if (eq == std::string::npos || !Pair(value->substr(0, eq), cls, obj) || !Number(value->substr(eq + 1), ms)) {
        error = "--hold takes CLS,OBJ=MS: " + *value;
        return -1;
    }
    s.holdCls = cls;
    s.holdObj = obj;
    s.holdMs = ms;
    return 1;
}

} // namespace dspemu
