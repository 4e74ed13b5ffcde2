#pragma once
// DSP block records: the value set of one processing block of one channel
// (a gain, one IIR band, a crossover filter, a limiter, a FIR filter, a
// channel name ...) while it sits in the block clipboard. A block is filled
// from the source device's parameter objects and pasted into a channel of a
// target device, both through the dispatcher's model, never straight to a
// device: the target's handler sends what the model receives. Every object
// address comes from the copy table of the copier the block was copied
// through, held by a weak handle so a removed device's table is never read.
//
// Values stay in the device's own units; blocks do not convert them.
// Used on the GUI thread only.

#include "devices/OBJECT2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDispatchBase;

class EFFECTC {
public:
    std::weak_ptr<CP2*> Owner;
    int Effect = 0;
    int Channel = 0;
    int Section = S_IN;
    int Band = 0;

    EFFECTC() = default;
    virtual ~EFFECTC() = default;

    virtual void CopyHeader(const EFFECTC& other);
    // Writes the block into `channel` of the target device; always 0.
    virtual int Paste(CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types, int channel);
    virtual std::string Dump() const;
    // Takes one table entry of the source device; 0 or the reader's negative result.
    virtual int ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& entry);

    // On the clipboard's base block: makes a block for the type, appends it to
    // the clipboard and returns it, or null (and a log line) for a type that
    // has no block.
    EFFECTC* AddEffect(int effect, int section, int channel, int band);

    // The copier the block was copied through, or null once it has gone.
    CP2* OwnerCP2() const;

    // Readers: 0; -1 no object list for the device; -2 another value type or
    // no element; -3 no such object. The out value changes only on success.
    static int GetDBVal_INT(CDispatchBase& d, uint32_t devId, int id, int sid, int& out);
    static int GetDBVal_FLOAT(CDispatchBase& d, uint32_t devId, int id, int sid, float& out);
    static int GetDBVal_FLOAT(CDispatchBase& d, uint32_t devId, int id, int sid, std::vector<float>& out);
    static int GetDBVal_CHAR(CDispatchBase& d, uint32_t devId, int id, int sid, std::vector<char>& out);
    // One-element writes, flags 0 and no sender; the dispatcher's result.
    static int SetDBVal_INT(CDispatchBase& d, uint32_t devId, int id, int sid, int value);
    static int SetDBVal_FLOAT(CDispatchBase& d, uint32_t devId, int id, int sid, float value);

protected:
    // The owner's entry for (Effect, Section, channel, parameter, band, 0), or null.
    const OBJREC* Target(int channel, int parameter, int band) const;
    // The owner's single entry at parameter 0, band 0; logs `who` and writes
    // nothing unless exactly one matches.
    const OBJREC* SingleTarget(int channel, const std::string& who) const;
};

// Blocks of one int field that every entry of the block fills.
class EFFECT_VALUE : public EFFECTC {
public:
    int Value = 0;
    int ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& entry) override;
    int Paste(CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types, int channel) override;
    std::string Dump() const override;

protected:
    EFFECT_VALUE(const char* className, const char* label, bool single, bool banded)
        : className_(className), label_(label), single_(single), banded_(banded)
    {
    }

private:
    const char* className_;
    const char* label_;
    bool single_; // one lookup that must match exactly once (gain, speaker)
    bool banded_; // the dump shows the band
};

class EFFECT_GAIN : public EFFECT_VALUE {
public:
    EFFECT_GAIN() : EFFECT_VALUE("EFFECT_GAIN", "Value", true, false) {}
};
class EFFECT_SPEAKER : public EFFECT_VALUE {
public:
    EFFECT_SPEAKER() : EFFECT_VALUE("EFFECT_SPEAKER", "Speaker", true, false) {}
    void CopyHeader(const EFFECTC& other) override;
};
class EFFECT_MUTE : public EFFECT_VALUE {
public:
    EFFECT_MUTE() : EFFECT_VALUE("EFFECT_MUTE", "Mute", false, true) {}
};
class EFFECT_DELAY : public EFFECT_VALUE {
public:
    EFFECT_DELAY() : EFFECT_VALUE("EFFECT_DELAY", "Delay", false, true) {}
};
class EFFECT_PHASE : public EFFECT_VALUE {
public:
    EFFECT_PHASE() : EFFECT_VALUE("EFFECT_PHASE", "Phase", false, true) {}
};
class EFFECT_MODE : public EFFECT_VALUE {
public:
    EFFECT_MODE() : EFFECT_VALUE("EFFECT_MODE", "Value", false, true) {}
};

// Blocks whose int fields are fed by the parameter numbers 0 .. n-1 in order.
class EFFECT_FIELDS : public EFFECTC {
public:
    int ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& entry) override;
    int Paste(CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types, int channel) override;

protected:
    struct Field {
        const char* label;
        int* value;
    };
    explicit EFFECT_FIELDS(const char* className) : className_(className) {}
    virtual std::vector<Field> Fields() = 0;
    const char* className_;
};

class EFFECT_IIR : public EFFECT_FIELDS {
public:
    int Mode = 0, Freq = 1000, Gain = 0, Quality = 1000;
    EFFECT_IIR() : EFFECT_FIELDS("EFFECT_IIR") {}
    std::string Dump() const override;

protected:
    std::vector<Field> Fields() override;
};

class EFFECT_XOVER : public EFFECT_FIELDS {
public:
    int Mode = 0, Freq = 1000;
    EFFECT_XOVER() : EFFECT_FIELDS("EFFECT_XOVER") {}
    std::string Dump() const override;

protected:
    std::vector<Field> Fields() override;
};

class EFFECT_RMSLIM : public EFFECT_FIELDS {
public:
    int ThresholdDBU = 500, Attack = 0, Release = 1000, Hold = 1000;
    EFFECT_RMSLIM() : EFFECT_FIELDS("EFFECT_RMSLIM") {}
    std::string Dump() const override;

protected:
    explicit EFFECT_RMSLIM(const char* className) : EFFECT_FIELDS(className) {}
    std::vector<Field> Fields() override;
};

class EFFECT_PEAKLIM : public EFFECT_RMSLIM {
public:
    EFFECT_PEAKLIM() : EFFECT_RMSLIM("EFFECT_PEAKLIM") {}
};

class EFFECT_DYNEQ : public EFFECT_FIELDS {
public:
    int Mode = 1, Threshold = 0, Attack = 100, Release = 100, Slope = 100;
    int LimiterMode = 1, LimiterFreq = 1000, LimiterGuete = 1000;
    std::array<int, 2> FilterMode{0, 0}, FilterFreq{20000, 20}, FilterGain{0, 0}, FilterGuete{1000, 1000};
    EFFECT_DYNEQ() : EFFECT_FIELDS("EFFECT_DYNEQ") {}
    std::string Dump() const override;

protected:
    std::vector<Field> Fields() override;
};

class EFFECT_COMP : public EFFECTC {
public:
    std::array<int, 2> ThresholdDB10{0, 0};
    std::array<float, 2> Slope{1.0f, 1.0f};
    int Attack = 10, Release = 100;
    float Tav = 0.001f;
    bool Enable = true;
    int ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& entry) override;
    int Paste(CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types, int channel) override;
    std::string Dump() const override;
};

class EFFECT_FIR : public EFFECTC {
public:
    std::vector<float> Koeffs;
    std::vector<char> Name;
    int ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& entry) override;
    int Paste(CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types, int channel) override;
    std::string Dump() const override;
};

class EFFECT_NAME : public EFFECTC {
public:
    std::vector<char> Name;
    void CopyHeader(const EFFECTC& other) override;
    int ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& entry) override;
    int Paste(CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types, int channel) override;
    std::string Dump() const override;
};

class EFFECT_OUTSUM : public EFFECTC {
public:
    std::vector<char> Sum;
    int ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& entry) override;
    int Paste(CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types, int channel) override;
    std::string Dump() const override;
};

// One per-channel bit of a switch mask (48 V phantom power). The block is
// stored as a mute block of band 15, so its paste finds the mask entry.
class EFFECT_BITMASK : public EFFECTC {
public:
    bool On = false;
    int ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& entry) override;
    // Sets or clears the target channel's bit; the other bits stay as read.
    int Paste(CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types, int channel) override;
    std::string Dump() const override;
};
