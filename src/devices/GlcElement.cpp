#include "devices/GlcElement.h"

IIRFilter* GlcElement::AddFilter()
{
    filters.push_back(std::make_unique<IIRFilter>());
    return filters.back().get();
}
