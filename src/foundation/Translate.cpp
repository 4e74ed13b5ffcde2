#include "foundation/Translate.h"

std::string Tr(std::string_view text)
{
    return std::string(text);
}
