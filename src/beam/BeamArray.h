#pragma once
// One line array of the beam-steering engine: its acoustic parameters and the
// per-element results that the engine derives from them.
//
// Lengths are metres, angles radians, delays seconds, gains linear. The
// position fields (angle, posX, posY, refX, refY) and the phases and centred
// gains only serve the sound-field view; the device handlers use the element
// delays and shading gains.

#include <numbers>
#include <vector>

struct BeamArray {
    float angle = 0.0f;                                        // rotation about (refX, refY), view only
    float tilt = 0.0f;                                         // steering angle; the sign picks the delayed end
    float spread = 30.0f / 180.0f * std::numbers::pi_v<float>; // spreading angle
    float length = 0.8f;                                       // metres
    float posY = 10.0f;                                        // height of the lower end, metres
    float midpoint = 50.0f;                                    // shading centre, percent of the length
    float posX = 0.0f;                                         // metres
    float arcRadius = 0.0f;                                    // radius of the arc of the spreading delays
    float invArcRadius = 0.0f;
    std::vector<float> gains;        // shading per element, centred on `midpoint`, 0.03..1
    std::vector<float> gainsCentred; // shading per element, centred on the middle of the array
    std::vector<float> steerDelays;  // seconds
    std::vector<float> arcDelays;    // seconds
    std::vector<float> phases;       // phase of the arc delay at `frequency`, radians
    float refX = 0.0f;
    float refY = 0.0f;
    int elementCount = 8;
    float spacing = 0.1f; // length / elementCount
    bool enabled = true;
    float frequency = 1500.0f; // Hz, a whole number
    int levelDb10 = 0;         // tenths of a dB added to every element gain
    float levelFactor = 1.0f;  // the same level as a linear factor
    float speedOfSound = 333.0f;
};
