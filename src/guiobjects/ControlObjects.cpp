#include "guiobjects/ControlObjects.h"

#include "guiobjects/CAnalogMeterObj.h"
#include "guiobjects/CArrayCtrlObj.h"
#include "guiobjects/CBarGraphObj.h"
#include "guiobjects/CBeamStearing2Obj.h"
#include "guiobjects/CButtonObj.h"
#include "guiobjects/CButtonOptionObj.h"
#include "guiobjects/CDelay2Obj.h"
#include "guiobjects/CDelayObj.h"
#include "guiobjects/CDropListObj.h"
#include "guiobjects/CEditHexObj.h"
#include "guiobjects/CEditObj.h"
#include "guiobjects/CEditTextObj.h"
#include "guiobjects/CFIRDiagramObj.h"
#include "guiobjects/CFirViewerObj.h"
#include "guiobjects/CGroup.h"
#include "guiobjects/CGroupScroller.h"
#include "guiobjects/CIIRDiagramObj.h"
#include "guiobjects/CImageObj.h"
#include "guiobjects/CLabelObj.h"
#include "guiobjects/CLimExpDiagramObj.h"
#include "guiobjects/CMeterBridgeObj.h"
#include "guiobjects/CMeterObj.h"
#include "guiobjects/CMonoBitmapObj.h"
#include "guiobjects/CMux2to2Obj.h"
#include "guiobjects/CNStateButtonObj.h"
#include "guiobjects/CPresetObj.h"
#include "guiobjects/CSliderObjs.h"
#include "guiobjects/CSplit.h"
#include "guiobjects/CStaticMeterObj.h"
#include "guiobjects/CTabControlObj.h"
#include "guiobjects/CTextObjs.h"
#include "guiobjects/CTimeDiagramObj.h"
#include "guiobjects/CTransparentButtonObj.h"
#include "guiobjects/CValueTableCtrlOb.h"
#include "guiobjects/CXOVDiagramObj.h"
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
    case OT_IIRDIAGRAM:
        // Its band parameters are integers whatever the description's value type.
        return new CIIRDiagramObj;
    // One class for every value type: the diagram reads its own data objects.
    case OT_FIRDIAGRAM:
        return new CFIRDiagramObj;
    case OT_XOVDIAGRAM:
        return new CXOVDiagramObj;
    case OT_LIMEXPDIAGRAM:
        return new CLimExpDiagramObj;
    case OT_FIRVIEWER:
        return new CFirViewerObj;
    case OT_BUTTON:
        return new CButtonObj<T>;
    case OT_MUX2TO2:
        return new CMux2to2Obj<T>;
    case OT_ARRAYCTRL:
        return new CArrayCtrlObj<T>;
    // Containers and the lists show no value of their own type: one class
    // for every value type.
    case OT_GROUP:
        return new CGroup;
    case OT_GROUPSCROLLER:
        return new CGroupScroller;
    case OT_SPLIT:
        return new CSplit;
    case OT_DROPLIST:
        return new CDropListObj;
    case OT_PRESET:
        return new CPresetObj;
    case OT_SLIDER:
        return new CSliderObj<T>;
    case OT_SLIDER2:
        return new CSlider2Obj<T>;
    case OT_ANALOGMETER:
        return new CAnalogMeterObj<T>;
    case OT_METER:
        return new CMeterObj<T>;
    case OT_BARGRAPH:
        return new CBarGraphObj<T>;
    case OT_DEVICEMETER:
        return new CMeterBridgeObj<T>;
    case OT_EDIT:
        return new CEditObj<T>;
    case OT_DELAY:
        return new CDelayObj<T>;
    // Integers only: one class for every value type.
    case OT_DELAY2:
        return new CDelay2Obj;
    case OT_EDITTEXT:
        // One class for every value type: it shows the characters of a text.
        return new CEditTextObj;
    // Only integer data objects reach them: one class for every value type.
    case OT_EDITHEX:
        return new CEditHexObj;
    case OT_MONOBITMAP:
        return new CMonoBitmapObj;
    case OT_IMAGE:
        return new CImageObj;
    case OT_BEAMV2:
        return new CBeamStearing2Obj;
    case OT_NSTATEBUTTON:
        return new CNStateButtonObj<T>;
    case OT_TRANSBUTTON:
        return new CTransparentButtonObj<T>;
    case OT_TAB:
        return new CTabControlObj<T>;
    case OT_STATIC:
        return new CStaticObj<T>;
    case OT_TEXT:
        return new CTextObj<T>;
    case OT_VALUETABLE:
        return new CValueTableCtrlOb<T>;
    case OT_TIMEDIAGRAM:
        return new CTimeDiagramObj<T>;
    case OT_UIPMETER:
        return new CUIPMeterObj<T>;
    case OT_STATICMETER:
        return new CStaticMeterObj<T>;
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
    case OT_IIRDIAGRAM:
    case OT_FIRDIAGRAM:
    case OT_XOVDIAGRAM:
    case OT_LIMEXPDIAGRAM:
    case OT_FIRVIEWER:
    case OT_BUTTON:
    case OT_MUX2TO2:
    case OT_ARRAYCTRL:
    case OT_GROUP:
    case OT_GROUPSCROLLER:
    case OT_SPLIT:
    case OT_DROPLIST:
    case OT_PRESET:
    case OT_SLIDER:
    case OT_SLIDER2:
    case OT_ANALOGMETER:
    case OT_METER:
    case OT_BARGRAPH:
    case OT_DEVICEMETER:
    case OT_EDIT:
    case OT_DELAY:
    case OT_DELAY2:
    case OT_EDITTEXT:
    case OT_EDITHEX:
    case OT_MONOBITMAP:
    case OT_IMAGE:
    case OT_BEAMV2:
    case OT_NSTATEBUTTON:
    case OT_TRANSBUTTON:
    case OT_TAB:
    case OT_STATIC:
    case OT_TEXT:
    case OT_VALUETABLE:
    case OT_TIMEDIAGRAM:
    case OT_UIPMETER:
    case OT_STATICMETER:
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
