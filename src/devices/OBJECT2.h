#pragma once
// The copy table of one device type: for every DSP block of every channel,
// the objects that make it up. The copy and paste of blocks (the program-wide
// block clipboard) finds a block's objects here; each handler family builds
// its table in its constructor and hands it to its block copier (CP2).

#include <cstdint>
#include <vector>

// Sections of a device's signal path.
enum ObjectSection : int {
    S_IN = 4112,
    S_OUT = 4128,
    S_BUS = 4144,
};

// Block types. The numbers are those the block commands of the tile and the
// screens select by.
enum BlockType : int {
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
    E_DYNEQ = 11,
    // The element gains of a line array's beam (the line-array families).
    E_BEAM = 12,
};

class OBJECT2 {
public:
    struct Entry {
        int cls = 0;
        int obj = 0;
        int type = 0;
        int section = 0;
        int channel = 0;
        int index = 0;
        int band = 0;
        int flags = 0;
    };
    // One base object of AddTable2 with its own strides.
    struct Triple {
        int cls = 0;
        int obj = 0;
        uint32_t strides = 0;
    };

    // Channel counts of the sections; 0 until the handler sets them.
    int inputs = 0;
    int outputs = 0;
    int buses = 0;

    int Channels(int section) const;

    // 0, or -1 (and a log line) when the same entry is already there.
    int Add(int type, int cls, int obj, int section, int channel, int index, int band, int flags);
    // strides: lowest byte class step per channel, second byte object step per channel.
    int AddPerChannel(int type, int cls, int obj, int section, uint32_t strides, int flags);
    // strides, bytes from the lowest: class step per channel, object step per
    // channel, class step per band, object step per band.
    int AddTable(int type, int cls, int section, const std::vector<int>& objects, uint32_t strides, int bands,
                 int flags);
    int AddTable2(int type, int section, const std::vector<Triple>& triples, int bands, int flags);

    const std::vector<Entry>& Entries() const { return entries_; }
    int GetCount() const { return static_cast<int>(entries_.size()); }
    // Entries of one block of one channel, in table order.
    std::vector<Entry> Block(int type, int section, int channel) const;

private:
    std::vector<Entry> entries_;
};

// The handler's block copier: holds the copy table of the device type.
class CP2 {
public:
    // Replaces the table with a copy of `table` and returns the copier's table.
    const OBJECT2& GetObjectTable(const OBJECT2& table)
    {
        table_ = table;
        return table_;
    }
    const OBJECT2& Table() const { return table_; }

private:
    OBJECT2 table_;
};
