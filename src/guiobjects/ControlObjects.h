#pragma once
// Creation of the control objects by type id, one creator per value type, and
// their registration with the screen reader's creators.
//
// The table answers ids 1 to 44; 0, 20, 21, 31 to 33 and every id outside
// name no class, 39 builds what 40 builds. A class that is not part of the
// program yet answers null like an id without class.

#include "guiobjects/ObjectCreators.h"

class CBase;

// A new unbound object of the id's class for the value type T, or null.
template <class T> CBase* CreateObject(int typeId);
// The same, with the value type chosen by the reader's value class.
CBase* CreateControlObject(int typeId, ValueClass vc);
// True when the id builds an object (for some value type).
bool HasControlClass(int typeId);
// Registers a creator for every id and value class that builds an object.
void RegisterControlObjects(ObjectCreatorRegistry& registry = ObjectCreatorRegistry::Global());
