#include "model/ObjectKey.h"

std::string ObjectKey::ToText(uint32_t key)
{
    return "Obj [" + std::to_string(Id(key)) + "/" + std::to_string(Sid(key)) + "]($" + std::to_string(key) + ")";
}
