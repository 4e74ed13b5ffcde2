#pragma once
// Hue, saturation and value to an RGB colour: the diagram owners give every
// band or curve its own colour from a hue. Pure function, any thread.

struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RgbColor&) const = default;
};

// hue in degrees (0 up to 360), saturation and value from 0 to 1, computed in
// floats. Saturation 0 or hue -1 gives the grey of the value; a hue outside
// 0..<360 gives the saturation as every component. Components are truncated
// and cut to their low 8 bits.
RgbColor HsvToRgb(float hue, float saturation, float value);
