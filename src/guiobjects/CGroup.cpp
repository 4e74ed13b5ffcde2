#include "guiobjects/CGroup.h"

CGroup* CGroup::Clone()
{
    auto* o = new CGroup;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}
