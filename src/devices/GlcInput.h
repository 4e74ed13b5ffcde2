#pragma once
// The input of a box type in a GLL configuration; it holds the elements.

#include "devices/BaseGLC.h"
#include "devices/GlcElement.h"

#include <memory>
#include <string>
#include <vector>

class GlcInput : public BaseGLC {
public:
    GlcInput() : BaseGLC(1, 3) {}

    GlcElement* AddElement();

    std::string name; // not written
    std::vector<std::unique_ptr<GlcElement>> elements;
};
