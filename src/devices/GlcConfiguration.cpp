#include "devices/GlcConfiguration.h"

GlcBoxType* GlcConfiguration::AddBoxType()
{
    boxTypes.push_back(std::make_unique<GlcBoxType>());
    return boxTypes.back().get();
}
