#pragma once
// One IIR filter of a loudspeaker element in a GLL configuration.

#include "devices/BaseGLC.h"

#include <array>
#include <string>

// Type texts by filter type code; codes that share a text differ in shape or
// order (see the filter block).
extern const std::array<const char*, 15> GlcTypeNames;

class IIRFilter : public BaseFilterType {
public:
    IIRFilter() : BaseFilterType(1, 5) {}

    // Each setter sets the frequency and the type and leaves bypass and names.
    void SetPeak(int frequency, float gain, float q);
    void SetHighPass(int frequency);
    void SetLowPass(int frequency);
    void SetHighShelf(int frequency, float gain);
    void SetLowShelf(int frequency, float gain);
    void SetHighShelfQ(int frequency, float gain, float q);

    void GlcWriteFilter(std::string& out) override;

    std::string firstName; // both written on the "Filter" line
    std::string secondName;
    int type = 0;         // 0..14, see GlcTypeNames
    int frequency = 1000; // Hz
    float gain = 0.0f;    // dB
    float q = 0.707f;
    bool bypass = false;
    float overallGain = 0.0f;  // written as "Gain"
    float overallDelay = 0.0f; // written as "Delay"
    // Kept with the record but not written.
    int reserved = 0;
    int setState = 2;

private:
    void Set(int type, int frequency, float gain, float q);
};
