#include "devices/GlcInput.h"

GlcElement* GlcInput::AddElement()
{
    elements.push_back(std::make_unique<GlcElement>());
    return elements.back().get();
}
