#pragma once
// What the diagram objects over a band diagram have in common: the control
// they stand on, the three value receivers, the shown bands, the title as the
// object's text, the lock of the diagram, and the frame of Init and Refresh.
// Derived is the object class itself (its ParamChangeCB becomes the diagram's
// listener), Ctrl the control it is made as, Diagram the diagram class it
// shows it as.
//
// GUI thread only. Derived calls StopDispatch first thing in its own
// destructor: a value landing after that would reach members already gone.

#include "guiobjects/CBaseT.h"
#include "guiobjects/CObjectBase.h"
#include "guiobjects/DiagramObjectPull.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/ObjectList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

template <class Derived, class Ctrl, class Diagram>
class CBandDiagramObjT : public CBaseT<Ctrl>,
                         public CDispatchObject<int>,
                         public CDispatchObject<float>,
                         public CDispatchObject<char>,
                         public CObjectBase0 {
public:
    ~CBandDiagramObjT() override { control->SetListener(nullptr); }

    // An integer value goes to Derived::TakeInt(key, value), whose answer
    // becomes LastDispatchResult; an empty one is -1 at once.
    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override
    {
        (void)devId;
        (void)flags;
        lastResult_ = -1;
        if (object.data.empty())
            return;
        lastResult_ = static_cast<Derived*>(this)->TakeInt(object.GetKey(), object.data.front());
    }
    // Value types a diagram does not show are taken and dropped.
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override
    {
        (void)devId;
        (void)object;
        (void)flags;
    }
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override
    {
        (void)devId;
        (void)object;
        (void)flags;
    }
    // The result of the last change a derived class reports (0 applied).
    int LastDispatchResult() const { return lastResult_; }

    const char* GetText() override { return DiagramTitleText(*control, titleText_); }
    int SetLabel(const std::string& text) override
    {
        SetDiagramTitle(*control, text);
        return 0;
    }
    void SetReadOnly(bool ro) override
    {
        CObjectBase0::SetReadOnly(ro);
        control->SetEditable(!ro);
    }
    bool IsReadOnly() const override { return !this->IsEditable(); }

    const std::vector<int>& Bands() const { return bands; }
    Diagram* Control() { return control; }

protected:
    CBandDiagramObjT(const char* title, const char* xcaption, const char* ycaption, bool logX)
        : CBaseT<Ctrl>(), CDispatchObject<int>(Self(this)), CDispatchObject<float>(Self(this)),
          CDispatchObject<char>(Self(this)), control(this)
    {
        control->SetListener([this](int id, int code, uint32_t button) {
            static_cast<Derived*>(this)->ParamChangeCB(id, code, button);
        });
        control->title = title;
        control->xcaption = xcaption;
        control->ycaption = ycaption;
        control->DiagramAxes::SetLogX(logX);
        control->DiagramAxes::SetLogY(false);
    }

    // The object's one dispatch identity, whichever value type a call goes by.
    // Static: the dispatch bases take it before the object is whole, when no
    // member function may be called on it yet.
    static CDispatchObject0* Self(CBandDiagramObjT* self)
    {
        return static_cast<CDispatchObject0*>(static_cast<CBase*>(self));
    }

    // A new object of the class made a copy of this one; null where the copy fails.
    static Derived* CopyOf(const Derived& from)
    {
        auto* o = new Derived;
        if (o->CopyFrom(from) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }

    // The start of every Init: no graph, no band and no subscription left of
    // a former one (a second Init starts afresh instead of doubling them),
    // then the record taken.
    void StartInit(uint32_t deviceId, const CInit& record)
    {
        control->ClearGraphs(false);
        bands.clear();
        if (this->IsAttached())
            this->UnregisterAll();
        this->subscriptions.clear();
        CBase::Init(deviceId, record);
    }

    // The end of every Init: the element's own parameters applied (see
    // ApplyBandDiagramParams), the diagram's grid of `points`, and every
    // value pulled.
    bool FinishInit(float lowStep, bool xToo, int points)
    {
        control->autorecompute = true;
        auto* self = static_cast<Derived*>(this);
        ApplyBandDiagramParams(
            this->init, *control, Derived::MAX_BAND, lowStep, xToo, [self](int b) { return self->AddBand(b); },
            [self](bool ro) { self->SetReadOnly(ro); });
        control->SetPointCount(points);
        self->Refresh();
        return true;
    }

    // A copy of the object list of the first subscription's device; null
    // without subscription or dispatcher.
    std::unique_ptr<ObjectList> CopyOwnList()
    {
        CDispatchBase* d = this->GetDispatcher();
        if (this->subscriptions.empty() || !d)
            return nullptr;
        return d->CopyObjectList(this->subscriptions.front().devId);
    }

    // A band the diagram shows from now on; the limits and values are taken afresh.
    bool ShowBand(int id)
    {
        bands.push_back(id);
        static_cast<Derived*>(this)->Refresh();
        return true;
    }

    // Band diagrams: band b's parameters subscribed (SubscribeFilterBand) and
    // its filter shown, made by add(colour, second colour, first sub-id).
    // False without subscription or when the band is shown already.
    template <class AddFilter> bool ShowFilterBand(int band, AddFilter add)
    {
        const int s = SubscribeFilterBand(*static_cast<CBase*>(this), this->init.id, bands, band);
        if (s < 0)
            return false;
        QColor colour, second;
        BandColours(band, colour, second);
        return ShowBand(add(colour, second, s));
    }

    // Band diagrams: the handle limits that the shown bands' data objects
    // allow (BandRangesFromList, from the given start values) set on the
    // diagram. False without subscription or object list.
    bool LimitBandsByDevice(float flo, float fhi, float glo, float ghi, float qlo, float qhi)
    {
        std::unique_ptr<ObjectList> list = CopyOwnList();
        if (!list)
            return false;
        float lo[3] = {flo, glo, qlo};
        float hi[3] = {fhi, ghi, qhi};
        BandRangesFromList(*list, this->init.id, bands, lo, hi);
        SetBandLimits(*control, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
        return true;
    }

    // Every subscribed value pulled afresh into its receiver.
    void PullValues() { PullDiagramValues(*this, *this, *this, *this); }

    std::vector<int> bands;
    Diagram* control;
    std::string titleText_;
    int lastResult_ = 0;
};
