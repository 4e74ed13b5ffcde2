#pragma once
// The parametric filter bands of one device channel as response curves in a
// frequency diagram, with the summed response in red. Band b is bound to four
// integer parameters of the object's own class: type (object 4b+10),
// frequency in Hz (4b+11), gain in tenths of a dB (4b+12) and Q in
// thousandths (4b+13). A device value moves the curve without telling the
// listener, so a received change is never written back; a drag writes the
// changed parameter with DF_OBJECT_ONLY while the button is held (the model
// and the other controls follow, the device does not) and once with flags 0
// at the release, which is the one value that reaches the device.
//
// The bands come from the description ("Band", "VBand") or from the device
// system at run time; every band needs a subscription, so a template screen
// shows none until a copy of it is bound to a device.
//
// GUI thread only: dispatcher notifications and the diagram's listener both
// run there.

#include "guiobjects/IIRDiagramCtrl.h"
#include "guiobjects/CBaseT.h"
#include "guiobjects/CObjectBase.h"
#include "model/CDispatchObject.h"
#include "system/GroupHandlerHost.h"

#include <QColor>

#include <cstdint>
#include <string>
#include <vector>


class CIIRDiagramObj : public CBaseT<IIRDiagramCtrl>,
                       public CDispatchObject<int>,
                       public CDispatchObject<float>,
                       public CDispatchObject<char>,
                       public CObjectBase0 {
public:
    // One band shown: its number, the diagram's id of its filter (4b+10 unless
    // the diagram had to choose another) and whether its handle may be dragged.
    struct Band {
        int band = 0;
        int id = -1;
        bool draggable = true;
    };

    // Descriptions name bands 0 to 29.
    static constexpr int MaxDescribedBand = 29;
    // The band's filter id; the first of its four object numbers.
    static int FilterId(int band) { return 4 * band + 10; }
    // The band's colour and the half shade of its handles.
    static QColor BandColor(int band);
    static QColor HandleColor(int band);

    CIIRDiagramObj();
    // Silenced before its own members and bases go; the diagram's own
    // destruction must not reach the listener.
    ~CIIRDiagramObj() override;

    // CBase
    bool Init(uint32_t deviceId, const CInit& record) override;
    bool Refresh() override;
    CIIRDiagramObj* Clone() override;
    std::string GetTypeName() const override { return "IIRDIAGRAM"; }
    using IIRDiagram::GetTypeName;
    QWidget* GetCtrl() override;

    // Receivers: only integer band parameters change the diagram.
    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;

    // CObjectBase0: the title is the object's text.
    const char* GetText() override;
    int SetLabel(const std::string& text) override;
    void ClearValues() override {}
    void SetReadOnly(bool ro) override;
    bool IsReadOnly() const override { return !IsEditable(); }

    // Shows band b, subscribed to its four objects on the device of the first
    // subscription. False without a subscription, for a band already shown or
    // for a band number whose objects cannot exist (below 0, or no curve).
    bool AddBand(int band, bool draggable);
    // b >= 0: removes band b (false when it is not shown); b < 0: every band,
    // the last added first (true).
    bool RemoveBand(int band);
    bool HasBand(int band) const;
    const std::vector<Band>& GetBands() const { return bands; }

    // The diagram's listener: a band changed by the user (codes 1 type, 2
    // frequency, 3 gain, 4 Q; flags nonzero while the button still drags).
    void ParamChangeCB(int id, int code, uint32_t flags);

    // The view as the group code sees it (switches bands on and off).
    GroupBandDiagram& GroupBands() { return groupBands; }

protected:
    // The grid rule is decided on the real width, whenever it changes.
    void resizeEvent(QResizeEvent* event) override;
    // A narrow diagram keeps only the ticks on powers of ten.
    void AxesChanged() override;

private:
    class GroupBandsView : public GroupBandDiagram {
    public:
        explicit GroupBandsView(CIIRDiagramObj& o) : owner(o) {}
        bool HasBand(int band) const override { return owner.HasBand(band); }
        void AddBand(int band, int mode) override { owner.AddBand(band, mode != 0); }
        void RemoveBand(int band) override { owner.RemoveBand(band); }

    private:
        CIIRDiagramObj& owner;
    };

    const Band* FindBand(int band) const;
    const Band* FindId(int id) const;
    bool HasSubscription() const { return !subscriptions.empty(); }
    // Handle limits, each followed by the diagram re-applying its types; the
    // last one recomputes. Then the visible range that follows them.
    void ApplyLimits(float minf, float maxf, float ming, float maxg, float minq, float maxq);
    // Below 100 pixels only powers of ten carry grid lines and labels.
    void ApplyNarrowRule();
    // Writes one value of a band to the device of the first subscription.
    void Write(int objectNumber, int value, bool dragging);
    // The value clamped to the data object's range, or to [lo, hi] when the
    // device has no such integer object.
    int ClampToObject(int objectNumber, int value, int lo, int hi);

    std::vector<Band> bands;
    std::vector<float> wideSteps;
    bool narrow = false;
    std::string titleText;
    GroupBandsView groupBands{*this};
};
