#pragma once
// The GUI-object part of every element of a screen built from a GUI
// description: its initialisation record, its subscriptions to device
// parameters and the operations through which the screen reader, the writer
// and the binding of screens to devices work with any object without knowing
// its class.
//
// Objects are created, changed and destroyed on the GUI thread. An object is
// created unbound (no dispatcher, no subscription), gets its record and a
// dispatcher, and is initialised by the reader or by CopyFrom when a template
// is copied; destroying it unregisters every subscription before its control
// goes.

#include "guiobjects/CInit.h"
#include "model/CDispatchObject0.h"

#include <cstdint>
#include <string>

class QWidget;
namespace pugi {
class xml_node;
}

class CBase : public CDispatchObject0 {
public:
    CBase();
    // Unregisters every subscription first.
    ~CBase() override;

    // GUI objects alive in the process (leak and double-delete checks).
    static int LiveCount();

    // Adds the child's control to this object's control. 0.
    virtual int AddChild(CBase* child, int unused) = 0;
    // Places the control by the record's x and y words and returns it.
    virtual QWidget* GetCtrl() = 0;
    // Text, button and edit classes scale their font by the absolute factor.
    virtual void SetZoom(float factor) { (void)factor; }
    virtual int GetSecondBeamMode() { return 0; }
    virtual void SetSecondBeamMode(int mode) { (void)mode; }
    virtual void SetSecondBeamIndex(int index) { (void)index; }
    virtual void EnableForBeam(int index, bool enable)
    {
        (void)index;
        (void)enable;
    }
    // Classes call CBase::Init first, then read their parameters from the
    // record and show the current values.
    virtual bool Init(uint32_t deviceId, const CInit& record);
    virtual void Clear() {}
    // Pulls the values of the subscribed parameters afresh and shows them.
    virtual bool Refresh() { return false; }
    // A new object of the same class made a copy of this one with CopyFrom;
    // null when that fails.
    virtual CBase* Clone() = 0;
    // The class's type keyword, as written into a description.
    virtual std::string GetTypeName() const { return "base"; }
    // The object's `control` element with its subtree, followed by a line break.
    virtual std::string ToXml();
    // The modal error list of the object's subscriptions.
    virtual void ShowErrors();

    // Reads the children of a `param` element into the record: `key` sets the
    // key, every other child adds (name, text) in order. 0; -1 when the
    // element holds more parameters or text than a description may.
    int ReadParams(const pugi::xml_node& param);
    // The `control` elements of every object below ctrl, in child order; a
    // plain control in between is looked through.
    static std::string ChildrenToXml(const QWidget* ctrl);

    // Makes this fresh object a copy of source: design flag, dispatcher, then
    // the class's own Init with the source's record for the device of the
    // source's first subscription (0 when it has none), then registration of
    // everything Init recorded. 0.
    int CopyFrom(const CBase& source);

    const CInit& GetInit() const { return init; }
    bool IsDesign() const { return design; }
    void SetDesign(bool on) { design = on; }

    CInit init;
    bool design = false;
};
