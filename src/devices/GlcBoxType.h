#pragma once
// The loudspeaker box type of a line array in a GLL configuration.

#include "devices/BaseGLC.h"
#include "devices/GlcInput.h"

#include <memory>
#include <string>
#include <vector>

class GlcBoxType : public BaseGLC {
public:
    GlcBoxType() : BaseGLC(1, 0) {}

    GlcInput* AddInput();

    std::string name;
    float connectingAngle = 0.0f;
    float gain = 0.0f;
    std::vector<std::unique_ptr<GlcInput>> inputs;
};
