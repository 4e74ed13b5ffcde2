#pragma once
// One screen: a container control that owns a tree of GUI objects built from
// a GUI description, the steps of the description reader that build it, the
// writer of the description, and the binding of a template screen's copy to a
// device.
//
// GUI thread only. Invariant: every object the reader creates for a screen or
// a copy puts into it is in the screen's objects list exactly once and lies
// inside the screen's control tree; the screen owns and deletes them.

#include "guiobjects/CBaseT.h"
#include "guiobjects/ObjectCreators.h"
#include "model/listinfo.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

// Objects of a screen in creation order, keyed by their full GetKey. The
// list is the one owner of each object: its control is deleted by it, last
// added first, never by the Qt parent (a deleted child leaves its parent's
// list, so the parent finds nothing left to delete).
using FactoryObjects = std::vector<std::pair<uintptr_t, std::unique_ptr<CBase>>>;

// Flags of the reader.
enum GuiParseFlags : int {
    GUI_PARSE_TEMPLATE = 0x1,    // build templates: no Init, no subscription
    GUI_PARSE_CIPHERED = 0x1000, // the text came from an enciphered file
};

// What the reader carries through one document: the description text for its
// error lines and the four values a `window` element may leave out.
class GuiBudget;

struct GuiReadContext {
    std::string desc;
    int window[4] = {0, 0, 0, 0}; // x, w, y, h of the last `window` element that had them
    // What the document may still make; none: unbounded (a text the program
    // wrote itself).
    GuiBudget* budget = nullptr;
};

// Result codes of the screen steps.
enum GuiResult : int {
    GUI_NO_OBJECTLIST = -3,
    GUI_NOOBJ_MISSING = -5,
    GUI_NOOBJ_GAIN_TEMP = -6,
    GUI_NOOBJ_QUALI_VOLTAGE = -7,
    GUI_NOOBJ_INT = -8,
    GUI_NOOBJ_FLOAT = -9,
    GUI_NOOBJ_CHAR = -10,
    GUI_NOOBJ_OTHER = -11, // also a failed member of a controlgroup
    GUI_NO_SOURCE = -16,
    GUI_CONTROL_FAILED = -18,
    GUI_BUDGET_REFUSED = -20, // the document asks for more than its budget
    GUI_SCREEN_CONTROL_FAILED = -100,
};

class CFactory : public CBaseT<QWidget>, public listinfo {
public:
    CFactory();
    // Deletes every object first.
    ~CFactory() override;

    // The device type id of the head (-1 until read).
    uintptr_t GetKey() const override;
    int GetType() const { return type; }
    bool Init(uint32_t deviceId, const CInit& record) override;
    void Clear() override;
    bool Refresh() override;
    // A new screen on this screen's dispatcher holding clones of this
    // screen's tree; the head is not copied.
    CFactory* Clone() override;
    std::string GetTypeName() const override { return "FACTORY"; }
    // The whole description document of the screen.
    std::string ToXml() override;
    // The screen's `guilist` element.
    std::string WriteXML0();

    // Scales every object from its recorded position words by the absolute
    // scale (so zooms never compound) and tells it that scale. rectFactor,
    // the change against the previous scale, is implied by it.
    virtual void Zoom(float rectFactor, float zoom);
    // SetSecondBeamIndex / EnableForBeam on every "EDIT" object.
    virtual void BroadcastSecondBeamIndex(int index);
    virtual void BroadcastEnableForBeam(int index, bool enable);

    // Takes the source's dispatcher when it has none, then clones the
    // source's tree into this screen. The head and designMode stay.
    CFactory& CopyFrom(const CFactory& source);
    // Clones the objects below source into dest, registering them in
    // objects; a plain control is looked through, its objects going to the
    // nearest copied ancestor. 0; -16 without source or dest.
    static int CloneChildren(FactoryObjects& objects, CBase* dest, const QWidget* source);
    // Every object below the screen moves its subscriptions to the device and
    // pulls its values afresh.
    int RetargetDevice(uint32_t deviceId);

    // Reader steps (a `guilist` element, a `control` element, its children).
    int ParseXML0(const pugi::xml_node& guilist, uint32_t deviceId, int flags, GuiReadContext& ctx);
    int ParseXMLObject0(const pugi::xml_node& control, CBase* parent, uint32_t deviceId, int flags, GuiReadContext& ctx,
                        int depth = 0);
    int ParseXMLControl(CBase* object, const pugi::xml_node& control, uint32_t deviceId, int flags, GuiReadContext& ctx,
                        int depth = 0);

    const FactoryObjects& GetObjects() const { return objects; }
    float GetZoomScale() const { return zoomScale_; }
    // The registry the reader takes its creators from (the process's by default).
    void SetCreators(ObjectCreatorRegistry* registry) { creators_ = registry; }

    bool designMode = false;
    bool ciphered = false;
    std::string file; // the file the screen was read from
    FactoryObjects objects;

private:
    // Removes an object that failed while being read, with the objects
    // already built below it, and deletes them.
    void DropObject(CBase* object);

    ObjectCreatorRegistry* creators_;
    float zoomScale_ = 1.0f;
};

// Every object below ctrl, depth first in child order, moves to the device
// and refreshes. 0; -1 without a control.
int RetargetObjects(uint32_t deviceId, QWidget* ctrl);

// A value scaled for a zoom: truncated toward zero after a relative tolerance,
// so 0.29 x 100 gives 29 and 1.5 then 1/1.5 gives the value back.
int ScaleTruncated(int value, double scale);
