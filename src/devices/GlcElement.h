#pragma once
// One loudspeaker box of a GLL configuration: its gain, delay and filters.

#include "devices/BaseGLC.h"
#include "devices/IIRFilter.h"

#include <memory>
#include <string>
#include <vector>

class GlcElement : public BaseGLC {
public:
    GlcElement() : BaseGLC(1, 4) {}

    IIRFilter* AddFilter();
    void SetGain(float db) { gain = db; }
    void SetDelay(double seconds) { delay = static_cast<float>(seconds * 1000.0); }

    int number = 0;
    std::string name; // the number is written when empty
    bool bypass = false;
    bool invertPolarity = false;
    float gain = 0.0f;  // dB
    float delay = 0.0f; // milliseconds
    std::vector<std::unique_ptr<IIRFilter>> filters;
};
