#include "model/IdRelationTable.h"

const std::vector<std::pair<uint16_t, std::set<uint16_t>>>& IdRelationTable::Entries()
{
    static const std::vector<std::pair<uint16_t, std::set<uint16_t>>> table = {
        {14, {100, 101}},
        {15, {12, 13, 30, 35}},
    };
    return table;
}

bool IdRelationTable::Contains(uint16_t id, uint16_t sid)
{
    for (const auto& [i, sids] : Entries())
        if (i == id)
            return sids.count(sid) != 0;
    return false;
}
