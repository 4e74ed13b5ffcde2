#pragma once
// The error entries that the dispatcher keeps with the subscription record of
// a device's object, read and cleared under the dispatcher's lock (device
// handlers add entries from transport threads).

#include "model/CDispatchBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CBase;

// A copy of the entries of (devId, key); empty when there are none.
std::vector<DispatchError> GetErrorList(CDispatchBase& dispatcher, uint32_t devId, uint32_t key);
// Removes the first count entries of (devId, key) (those a window listed;
// entries added since stay).
void RemoveErrorEntries(CDispatchBase& dispatcher, uint32_t devId, uint32_t key, size_t count);

// The Message column for an error id: 0 empty, 2 "Other error, see info",
// 3 "Value is smaller than minimum", 4 "Value is bigger than maximum", any
// other "Unknown error ID".
std::string ErrorIdMessage(int errorId);

struct ErrorRow {
    std::string errid;
    std::string message;
    uint32_t devId = 0;
    uint32_t key = 0;
    size_t subscription = 0; // index in the object's subscriptions
};

// One row per error entry of each of the object's subscriptions, in order.
std::vector<ErrorRow> CollectErrorRows(const CBase& object);
