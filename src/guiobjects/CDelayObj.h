#pragma once
// A delay parameter of a device: the device holds whole samples at its sample
// rate, the user reads and types metres or feet of sound travel, milliseconds
// or samples. A unit list beside the number ("m", "ft", "ms") switches the
// unit: the number, its limits and the spin step follow, the device's value
// stays as it is.
//
// The object follows the device's sample rate (data object 10/10, within 999
// of 48, 96 or 192 kHz): it reads it before it shows any value, and every
// later change of it re-expresses the number, the limits and the step. The
// step ("SetIncDec") counts in milliseconds, whatever "Unit" or "HideUnit"
// select, until the user picks a unit in the list; from then on it counts in
// the unit picked, so one description's step is the same time on every
// delay whatever unit each shows.
//
// Placement of the list: a strip of 40 pixels at the right of a field less
// than 40 pixels high, a strip 20 high at the bottom of a higher one; with
// "HideUnit" no list, and the unit name follows the number instead.
// GUI thread only.

#include "guiobjects/CEditObj.h"

#include <QComboBox>

#include <functional>
#include <type_traits>

// Hears the device's sample rate for a delay whose own values are not
// integers (the rate object always is); a delay of integers hears it through
// its own receiver.
class DelayRateReceiver : public CDispatchObject<int> {
public:
    explicit DelayRateReceiver(CDispatchObject0* owner) : CDispatchObject<int>(owner) {}
    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override
    {
        (void)devId;
        (void)flags;
        if (OnRate)
            OnRate(object);
    }
    std::function<void(const ObjectT<int>&)> OnRate;
};
struct NoRateReceiver {
    explicit NoRateReceiver(CDispatchObject0*) {}
};
template <class T>
using DelayRateBase = std::conditional_t<std::is_same_v<ElementOf<T>, int>, NoRateReceiver, DelayRateReceiver>;

// Where the unit list stands in the field.
enum UnitListPlace : int {
    UNITLIST_RIGHT = 0,
    UNITLIST_BOTTOM = 3,
    UNITLIST_NONE = 4,
};

template <class T> class CDelayObj : public CEditObj<T>, public DelayRateBase<T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    // The device's sample-rate data object.
    static constexpr uint16_t RATE_ID = 10, RATE_SID = 10;
    // Width of the list at the right, height of the list at the bottom, and
    // the field height from which it goes to the bottom.
    static constexpr int LIST_WIDTH = 40, LIST_HEIGHT = 20, BOTTOM_FROM = 40;

    CDelayObj();
    ~CDelayObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CDelayObj* Clone() override;
    std::string GetTypeName() const override { return "DELAY"; }
    // Takes the device's sample rate first, then pulls the values.
    bool Refresh() override;

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    T GetMax() override { return maxSamples; }
    void SetMax(T v) override;
    T GetMin() override { return minSamples; }
    void SetMin(T v) override;

    // Samples in a unit, and a number in a unit as samples (truncated toward
    // zero for the whole-number types).
    double SamplesToUnit(T samples, int u) const;
    T UnitToSamples(double value, int u) const;

    void OnCommit() override;
    // The user picked a unit in the list.
    void OnUnitChange();

    int GetUnit() const { return unit; }
    double GetSampleRate() const { return sampleRate; }
    int GetListPlace() const { return listPlace; }
    QComboBox& GetUnitList() { return unitList; }

    // Re-lays the list, the spin buttons and the text area.
    void LayoutUnitList();

protected:
    CDelayObj(bool fixedUnit);
    void BeforeRefresh(const CInit& record) override;
    void ApplyUnit(const std::string& text) override;
    double ToField(T v) const override;
    T FromField(double d) const override;
    void resizeEvent(QResizeEvent* e) override;

    // Takes a rate value of the device; true when the rate changed.
    bool TakeRate(const ObjectT<int>& rateObject);
    // Step, limits and number in the present unit and rate.
    void Reexpress();
    // The rate object of the first subscription's device; true when the rate changed.
    bool ReadRate();

    QComboBox unitList;
    int listPlace = UNITLIST_NONE;
    int unit = 2;
    T minSamples{};
    T maxSamples{};
    float stepInUnit = 0.0f;
    // The unit stepInUnit counts in: the unit before the description chose
    // one, then the unit the user picked.
    int stepUnit = 2;
    double sampleRate = 96000.0;
    // The unit is settled by the description alone, and no list is shown.
    bool fixedUnit_ = false;
};

extern template class CDelayObj<char>;
extern template class CDelayObj<int>;
extern template class CDelayObj<float>;
extern template class CDelayObj<spec_dataobj::gain>;
extern template class CDelayObj<spec_dataobj::quali>;
extern template class CDelayObj<spec_dataobj::temp>;
extern template class CDelayObj<spec_dataobj::voltage>;
