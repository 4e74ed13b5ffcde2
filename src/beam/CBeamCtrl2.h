#pragma once
// Beam-steering engine: turns the acoustic parameters of a few line arrays
// into per-element delays and shading gains.
//
// The line-array device handlers own one instance each and write its results
// into their devices; the beam-steering view draws from one. No toolkit here:
// the view hooks in through the two virtual notifications below.
//
// Results always follow the parameters: every setter marks its array stale and
// the next result getter (or `GetArray`) recomputes it, so a caller never reads
// values of an older configuration, whether or not it called `Compute`.
//
// Return codes: 0 done, -1 array index out of range (nothing changes), -2 a
// refused argument. An instance belongs to one owner and is not locked.

#include "beam/BeamArray.h"

#include <functional>
#include <memory>
#include <vector>

class CBeamCtrl2 {
public:
    // Element counts below this give no per-element results (empty lists).
    static constexpr int MinElementCount = 4;

    CBeamCtrl2() = default;
    virtual ~CBeamCtrl2();
    CBeamCtrl2(const CBeamCtrl2&) = delete;
    CBeamCtrl2& operator=(const CBeamCtrl2&) = delete;

    // Creates n arrays with the defaults, once; later calls return -1.
    int SetArrayCount(int n);
    int GetArrayCount() const { return static_cast<int>(arrays.size()); }

    int SetEnabled(int i, bool on);
    int IsEnabled(int i) const; // 0 or 1
    int SetLevel(int i, int tenthsDb);
    int GetLevel(int i) const;
    int SetAngle(int i, float degrees);
    int SetTilt(int i, float degrees);
    int SetSpread(int i, float degrees);
    int SetLength(int i, float metres);
    int SetMidpoint(int i, int v); // -100..100 maps onto 0..100 % of the length
    int SetFrequency(int i, float hz);
    int SetRefPoint(int i, float x, float y);
    int SetPositionX(int i, float length); // in the global unit of length
    int SetPositionY(int i, float length);
    int SetElementCount(int i, int n);

    // The names under which the line-array handlers know the level and the
    // on/off flag of an array.
    int SetShading(int i, int tenthsDb) { return SetLevel(i, tenthsDb); }
    int SetCbt(int i, bool on) { return SetEnabled(i, on); }
    int GetCbt(int i) const { return IsEnabled(i); }

    // Computes array i now; -1 when its element count is 0 or less.
    int Compute(int i);
    // Computes every array and tells the view (OnUpdated).
    void Update();

    // One delay in samples at fs per element; all 0 while the array is off.
    int GetDelay_Samples(int i, std::vector<int>& out, int fs);
    // One gain in tenths of a dB per element, not below -1200; all -1200 while
    // the array is off.
    int GetGains(int i, std::vector<int>& out);

    // The array with up-to-date results, for the view; null for a bad index.
    const BeamArray* GetArray(int i);

    // Where the position setters learn whether lengths arrive in feet; unset
    // means metres.
    void SetFeetUnitQuery(std::function<bool()> isFeet) { feetUnit = std::move(isFeet); }

    static double RoundViaInt(double x);
    static double FeetToMeters(double feet) { return feet * 0.3048; }

protected:
    // A parameter that the view's cursor readouts depend on has changed.
    virtual void RefreshCursors() {}
    // Update() has recomputed every array.
    virtual void OnUpdated() {}

private:
    struct Slot {
        BeamArray a;
        bool stale = true;
    };

    Slot* Find(int i);
    const Slot* Find(int i) const;
    void Resize(BeamArray& a);
    int ComputeSlot(Slot& s);
    void EnsureComputed(Slot& s);
    float ToMetres(float length) const;

    std::vector<std::unique_ptr<Slot>> arrays;
    std::function<bool()> feetUnit;
};
