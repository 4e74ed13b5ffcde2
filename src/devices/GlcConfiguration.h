#pragma once
// Root of a GLL configuration: the line-array export of the line-array
// handlers, written as text by GlcWriteHeader.

#include "devices/BaseGLC.h"
#include "devices/GlcBoxType.h"

#include <memory>
#include <string>
#include <vector>

class GlcConfiguration : public BaseGLC {
public:
    GlcConfiguration() : BaseGLC(1, 0) {}

    GlcBoxType* AddBoxType();

    // Written unchanged: a caller that replaces it supplies the whole line
    // with its quotes.
    std::string usedSystem = "\"Used System\", \"not set\", \"not set\", \"LA\", 0.00, \"not set\"";
    bool pinpointUsed = false;
    int pinpoint = 0;
    float angle = 0.0f;
    std::vector<std::unique_ptr<GlcBoxType>> boxTypes;
};
