#include "model/FuncCodeTable.h"

const FuncCodeTable& FuncCodeTable::Get()
{
    static const FuncCodeTable table;
    return table;
}

FuncCodeTable::FuncCodeTable()
{
    // Order matters: a code with two names is written with the first one.
    static const std::pair<const char*, uint32_t> codes[] = {
        {"none", 0},        {"gain", 1},        {"mute", 2},       {"delay", 3},       {"phase", 4},
        {"sum", 5},         {"mux", 6},         {"level", 7},      {"gainv", 8},       {"iir", 16},
        {"iirmode", 17},    {"iirfreq", 18},    {"iirgain", 19},   {"iirquali", 20},   {"iirbyp", 21},
        {"xov", 24},        {"xovmode", 25},    {"xovfreq", 26},   {"xovgain", 27},    {"xovquali", 28},
        {"lim", 32},        {"limthres", 33},   {"limatt", 34},    {"limrel", 35},     {"limhol", 36},
        {"limclip", 37},    {"agc", 40},        {"agcthres", 41},  {"agcatt", 42},     {"agcrel", 43},
        {"agchol", 44},     {"agcclip", 45},    {"siggen", 96},    {"siggenmode", 97}, {"siggengain", 98},
        {"siggenfreq", 99}, {"siggenmux", 100}, {"fir", 48},       {"firelm", 49},     {"firmode", 49},
        {"firfreq", 50},    {"firgain", 51},    {"firquali", 52},  {"firbyp", 53},     {"grpname", 128},
        {"grpgain", 129},   {"grpmute", 130},   {"grpdelay", 131}, {"grpbyp", 132},    {"grpnameiir", 138},
    };
    entries_.reserve(std::size(codes));
    for (const auto& [name, code] : codes)
        entries_.emplace_back(name, code << 16);
}

int64_t FuncCodeTable::FindName(std::string_view name) const
{
    // Lengths first: every object of a list names its function, and most
    // names differ in length from most others.
    for (const auto& e : entries_)
        if (e.first.size() == name.size() && e.first == name)
            return e.second;
    return -1;
}

std::string FuncCodeTable::NameOf(uint8_t code) const
{
    const uint32_t shifted = static_cast<uint32_t>(code) << 16;
    for (const auto& e : entries_)
        if (e.second == shifted)
            return e.first;
    return {};
}
