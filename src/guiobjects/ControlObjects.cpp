#include "guiobjects/ControlObjects.h"

#include "guiobjects/CButtonOptionObj.h"
#include "guiobjects/CEditTextObj.h"
#include "guiobjects/CLabelObj.h"
#include "guiobjects/ObjectTypeMap.h"

template <class T> CBase* CreateObject(int typeId)
{
    if (typeId < 1 || typeId > 44)
        return nullptr;
    // No keyword gives 39; it has always built the object of 40.
    if (typeId == 39)
        typeId = 40;
    switch (typeId) {
    case OT_BUTTONOPTION:
        return new CButtonOptionObj<T>;
    case OT_LABEL:
        return new CLabelObj<T>;
    case OT_EDITTEXT:
        // One class for every value type: it shows the characters of a text.
        return new CEditTextObj;
    default:
        return nullptr;
    }
}

template CBase* CreateObject<char>(int);
template CBase* CreateObject<int>(int);
template CBase* CreateObject<float>(int);
template CBase* CreateObject<spec_dataobj::gain>(int);
template CBase* CreateObject<spec_dataobj::quali>(int);
template CBase* CreateObject<spec_dataobj::temp>(int);
template CBase* CreateObject<spec_dataobj::voltage>(int);

CBase* CreateControlObject(int typeId, ValueClass vc)
{
    switch (vc) {
    case VC_CHAR:
        return CreateObject<char>(typeId);
    case VC_FLOAT:
        return CreateObject<float>(typeId);
    case VC_GAIN:
        return CreateObject<spec_dataobj::gain>(typeId);
    case VC_QUALI:
        return CreateObject<spec_dataobj::quali>(typeId);
    case VC_TEMP:
        return CreateObject<spec_dataobj::temp>(typeId);
    case VC_VOLTAGE:
        return CreateObject<spec_dataobj::voltage>(typeId);
    case VC_INT:
    default:
        return CreateObject<int>(typeId);
    }
}

bool HasControlClass(int typeId)
{
    switch (typeId == 39 ? 40 : typeId) {
    case OT_BUTTONOPTION:
    case OT_LABEL:
    case OT_EDITTEXT:
        return true;
    default:
        return false;
    }
}

void RegisterControlObjects(ObjectCreatorRegistry& registry)
{
    for (int id = 1; id <= 44; ++id) {
        if (!HasControlClass(id))
            continue;
        for (int vc = 0; vc < VALUE_CLASS_COUNT; ++vc)
            registry.Register(id, static_cast<ValueClass>(vc),
                              [id, vc] { return CreateControlObject(id, static_cast<ValueClass>(vc)); });
    }
}
