#include "devices/OBJECT2.h"

#include "foundation/Log.h"

#include <string>

namespace {

int StrideByte(uint32_t strides, int n)
{
    return static_cast<int>((strides >> (8 * n)) & 0xFF);
}

} // namespace

int OBJECT2::Channels(int section) const
{
    switch (section) {
    case S_IN:
        return inputs;
    case S_OUT:
        return outputs;
    case S_BUS:
        return buses;
    default:
        return 0;
    }
}

int OBJECT2::Add(int type, int cls, int obj, int section, int channel, int index, int band, int flags)
{
    for (const Entry& e : entries_)
        if (e.cls == cls && e.obj == obj && e.section == section && e.channel == channel && e.index == index &&
            e.band == band && e.flags == flags) {
            LogAt(LOG_WARNING, "OBJECT2::Add: ERROR Obj(" + std::to_string(cls) + "," + std::to_string(obj) + ")");
            return -1;
        }
    entries_.push_back(Entry{cls, obj, type, section, channel, index, band, flags});
    return 0;
}

int OBJECT2::AddPerChannel(int type, int cls, int obj, int section, uint32_t strides, int flags)
{
    const int s0 = StrideByte(strides, 0), s1 = StrideByte(strides, 1);
    int added = 0;
    for (int i = 0; i < Channels(section); ++i)
        if (Add(type, cls + i * s0, obj + i * s1, section, i, 0, 0, flags) == 0)
            ++added;
    return added;
}

int OBJECT2::AddTable(int type, int cls, int section, const std::vector<int>& objects, uint32_t strides, int bands,
                      int flags)
{
    const int s0 = StrideByte(strides, 0), s1 = StrideByte(strides, 1);
    const int s2 = StrideByte(strides, 2), s3 = StrideByte(strides, 3);
    int added = 0;
    for (int ch = 0; ch < Channels(section); ++ch)
        for (int j = 0; j < bands; ++j)
            for (int k = 0; k < static_cast<int>(objects.size()); ++k)
                if (Add(type, cls + s0 * ch + s2 * j, objects[static_cast<size_t>(k)] + s1 * ch + s3 * j, section, ch,
                        k, j, flags) == 0)
                    ++added;
    return added;
}

int OBJECT2::AddTable2(int type, int section, const std::vector<Triple>& triples, int bands, int flags)
{
    int added = 0;
    for (int ch = 0; ch < Channels(section); ++ch)
        for (int j = 0; j < bands; ++j)
            for (int k = 0; k < static_cast<int>(triples.size()); ++k) {
                const Triple& t = triples[static_cast<size_t>(k)];
                const int s0 = StrideByte(t.strides, 0), s1 = StrideByte(t.strides, 1);
                const int s2 = StrideByte(t.strides, 2), s3 = StrideByte(t.strides, 3);
                if (Add(type, t.cls + s0 * ch + s2 * j, t.obj + s1 * ch + s3 * j, section, ch, k, j, flags) == 0)
                    ++added;
            }
    return added;
}

std::vector<OBJECT2::Entry> OBJECT2::Block(int type, int section, int channel) const
{
    std::vector<Entry> out;
    for (const Entry& e : entries_)
        if (e.type == type && e.section == section && e.channel == channel)
            out.push_back(e);
    return out;
}
