#pragma once
// A segmented LED bar bound to element elem of a device parameter, or, with
// "bit_elem", an on/off lamp of one bit of it (1 when set, -1 when clear).
// Segments come from "AddVal" texts (lower, upper, lit colour, dark colour
// and an optional label, comma-separated) or from one of four built-in sets
// named by "DefaultSetting". Bounds are written in the units the user reads
// (dB for a gain parameter) and are never scaled. The bar takes no input.

#include "controls/CBar.h"
#include "guiobjects/CControlObj.h"

#include <optional>
#include <string>
#include <vector>

using BarSegment = CBar::Element;

// One segment; an invalid colour stands for none.
BarSegment MakeBarSegment(float lo, float hi, QColor lit, QColor dark, QString label = {});
// The segment an "AddVal" label text describes, or none when it holds fewer
// than four non-empty comma-separated pieces or a bound without a number.
std::optional<BarSegment> ParseBarSegment(const std::string& text);
// The built-in set of that exact name ("medium", "dynamic", "dynamic2",
// "dynamic3"), top segment first; none for any other text.
std::optional<std::vector<BarSegment>> BuiltInBarSet(const std::string& name);

template <class T> class CBarGraphObj : public CControlObj<CBar, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CBarGraphObj()
    {
        bar = this;
        // It only shows a level: the keyboard passes it by.
        this->setFocusPolicy(Qt::NoFocus);
    }
    // Silenced before its own members and bases go (see CControlObj).
    ~CBarGraphObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CBarGraphObj* Clone() override
    {
        auto* o = new CBarGraphObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    // "BARLED" builds this class too; it names itself one way.
    std::string GetTypeName() const override { return "BARGRAPH"; }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return 0;
    }
    // The segments' bounds take the place of a range, and nothing is read from the user.
    void SetReadOnly(bool ro) override { (void)ro; }
    T GetValue() override { return T{}; }
    // Shows the value, then writes it to element elem.
    void SetValue(T v) override
    {
        Show(v);
        this->SendAt(VT::Raw(v));
    }
    T GetMax() override { return T{}; }
    void SetMax(T) override {}
    T GetMin() override { return T{}; }
    void SetMin(T) override {}
    // The label text of an "AddVal" pair becomes one segment; the value is not used.
    void AddValue(T value, const std::string& label) override
    {
        (void)value;
        if (auto s = ParseBarSegment(label))
            segments.push_back(std::move(*s));
    }

    // What the bar shows for v: the shown value, or 1/-1 for the chosen bit.
    double ShownFor(T v) const;

    int bit_elem = -1;
    CBar* bar = nullptr;
    std::vector<BarSegment> segments;

private:
    void Show(T v)
    {
        bar->SetData(ShownFor(v));
        bar->update();
    }
};

extern template class CBarGraphObj<char>;
extern template class CBarGraphObj<int>;
extern template class CBarGraphObj<float>;
extern template class CBarGraphObj<spec_dataobj::gain>;
extern template class CBarGraphObj<spec_dataobj::quali>;
extern template class CBarGraphObj<spec_dataobj::temp>;
extern template class CBarGraphObj<spec_dataobj::voltage>;
extern template class CBaseT<CBar>;
VELTANO_CONTROL_INSTANCES(extern, CBar)
