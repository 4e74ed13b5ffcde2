#include "devices/GlcBoxType.h"

GlcInput* GlcBoxType::AddInput()
{
    inputs.push_back(std::make_unique<GlcInput>());
    return inputs.back().get();
}
