#pragma once
// The parameter objects whose values are lengths. The installed object lists
// give their limits and defaults in metres; with the length unit in feet they
// are converted as they are read.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class IdRelationTable {
public:
    // True when (id, sid) is a length object.
    static bool Contains(uint16_t id, uint16_t sid);
    // The table: object id with its sub-numbers, ascending by id.
    static const std::vector<std::pair<uint16_t, std::set<uint16_t>>>& Entries();
};
