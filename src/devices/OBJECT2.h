#pragma once
// The copy table of one device type: for every DSP block of every channel,
// the parameter objects that make it up. Each handler family builds its table
// in its constructor and hands it to its block copier (CP2); the program-wide
// block clipboard reads a source device through it and finds each target
// object of a paste in it.
//
// Log lines of the copy table, the blocks and the clipboard are gated by the
// block log level (g_DebugLevel, the manufacturer settings' "Debug Level"),
// not by the application's level.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// Sections of a device's signal path.
enum ObjectSection : int {
    S_UNDEF = 0,
    S_IN = 1,
    S_OUT = 2,
    S_BUS = 3,
};

// Block (effect) types.
enum BlockType : int {
    E_UNUSED = 0, // in a type list: every type
    E_GAIN = 1,
    E_MUTE = 2,
    E_DELAY = 3,
    E_PHASE = 4,
    E_IIR = 5,
    E_FIR = 6,
    E_XOVER = 7,
    E_RMSLIM = 8,
    E_PEAKLIM = 9,
    E_OUTSUM = 10,
    E_SPEAKER = 11,
    E_DYNEQ = 12,
    E_BEAM = 13, // may be registered, is never copied
    E_MICGAIN = 14,
    E_48V = 15,
    E_NAME = 16,
    E_BUS = 17,
    E_COMP = 18,
    E_MODE = 19, // the mode selector
};

// Copy-mode bits: which channels and sections a copy or paste takes. Other
// bits are carried along and not examined.
enum CopyModeBits : int {
    CM_ALL_CHANNELS = 0x01,
    CM_INPUTS = 0x10,
    CM_OUTPUTS = 0x20,
    CM_BUSES = 0x40,
};

// Names for log lines and text forms; out-of-table numbers get a numbered
// placeholder instead of reading past the table.
std::string EffectName(int effect);
std::string SectionName(int section);

// One table entry.
struct OBJREC {
    int id = 0;  // class number (low half of the object key)
    int sid = 0; // object number (high half)
    int Effect = 0;
    int Section = 0;
    int Channel = 0;
    int No = 0;
    int Band = 0;
    int Parameter = 0; // selects the block field

    uint32_t Key() const { return static_cast<uint32_t>(id & 0xFFFF) | (static_cast<uint32_t>(sid & 0xFFFF) << 16); }
    // Section 4 bits, channel 8, parameter 8, band 8, No 4; each modulo its width.
    uint32_t Packed() const;
    // "Obj(id,sid)", the entry's short form in log lines.
    std::string Short() const;
};

class OBJECT2 {
public:
    // One base object of AddTable2 with its own stride word.
    struct Triple {
        int id = 0;
        int sid = 0;
        uint32_t strides = 0;
    };

    // Channel counts of the sections; 0 until the handler sets them.
    int inputs = 0;
    int outputs = 0;
    int buses = 0;

    OBJECT2() = default;
    OBJECT2(const OBJECT2&) = default;
    OBJECT2& operator=(const OBJECT2&) = default;
    OBJECT2(OBJECT2&&) = default;
    OBJECT2& operator=(OBJECT2&&) = default;
    virtual ~OBJECT2() = default;

    int Channels(int section) const;

    // 0, or -1 (and a log line) when an entry with the same object key and
    // packed word is already there; the table is then unchanged.
    int Add(int effect, int id, int sid, int section, int channel, int parameter, int band, int no);
    // Stride word, bytes from the lowest: id step per channel, sid step per
    // channel, id step per band, sid step per band. The registrations return
    // the number of entries refused as duplicates.
    int AddPerChannel(int effect, int id, int sid, int section, uint32_t strides, int no);
    int AddTable(int effect, int id, int section, const std::vector<int>& sids, uint32_t strides, int bands, int no);
    int AddTable2(int effect, int section, const std::vector<Triple>& triples, int bands, int no);

    // Positions of the entries equal in all six fields, in table order.
    std::vector<int> FindObjects(int effect, int section, int channel, int parameter, int band, int no) const;
    // Fills `out` with the entries a copy of `mode`, `types` and `channel`
    // takes; returns 0.
    int MakeTemplateTable(OBJECT2& out, int mode, const std::vector<int>& types, int channel) const;

    virtual std::string ToString() const;

    const std::vector<OBJREC>& Entries() const { return entries_; }
    int GetCount() const { return static_cast<int>(entries_.size()); }
    // Entries of one block type of one channel, in table order.
    std::vector<OBJREC> Block(int effect, int section, int channel) const;

private:
    std::unordered_set<uint64_t> index_;
    std::vector<OBJREC> entries_;
};

// A type list matches when, scanning from its start, an element is 0 or the
// type; an empty list matches nothing.
bool TypeListMatches(const std::vector<int>& types, int effect);

// The copy tables of the device types, one read-only table per handler family
// and channel layout, shared by every handler of that family: a thousand
// devices of one type would otherwise each hold a copy of the same table.
class SharedObjectTable {
public:
    // The table of `family` with the layout (a, b), built by `build` when no
    // handler holds it yet. Safe from any thread; `build` runs under the
    // cache's lock and must not ask for another table.
    static std::shared_ptr<const OBJECT2> Get(const std::string& family, int a, int b,
                                              const std::function<void(OBJECT2&)>& build);
};

// The handler's block copier: holds the copy table of its device type. Blocks
// copied through a copier refer to it by a weak handle (Owner()), so a copier
// that goes with its device can never be reached through the clipboard.
class CP2 {
public:
    CP2();
    ~CP2();
    CP2(const CP2&) = delete;
    CP2& operator=(const CP2&) = delete;

    // Replaces the copier's table by a copy of `table`.
    void SetObjectTable(const OBJECT2& table) { table_ = std::make_shared<const OBJECT2>(table); }
    // Replaces the copier's table by a table it shares (see SharedObjectTable).
    void SetObjectTable(std::shared_ptr<const OBJECT2> table);
    const OBJECT2& Table() const { return *table_; }
    // Whether both copiers hold one table rather than copies.
    bool SharesTable(const CP2& other) const { return table_ == other.table_; }

    // The one entry that matches, or null (with a log line) for none or several.
    const OBJREC* GetObjectByIdx(int effect, int section, int channel, int parameter, int band, int no) const;

    // A handle that expires when the copier goes.
    std::weak_ptr<CP2*> Handle() const { return self_; }

    // Live copiers.
    static int Instances();
    // Called from each copier's destructor with the copier and the number of
    // copiers left, so the clipboard can drop the blocks copied through it.
    using ReleaseHook = void (*)(const CP2* going, int remaining);
    static void SetReleaseHook(ReleaseHook hook);

private:
    // Never null: an empty table until the handler sets its own.
    std::shared_ptr<const OBJECT2> table_;
    std::shared_ptr<CP2*> self_;
};
