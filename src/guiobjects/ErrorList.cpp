#include "guiobjects/ErrorList.h"

#include "guiobjects/CBase.h"
#include "model/ObjectKey.h"

#include <algorithm>

std::vector<DispatchError> GetErrorList(CDispatchBase& dispatcher, uint32_t devId, uint32_t key)
{
    // The record's address stays put while the device's subscriptions live;
    // its entries are copied under the lock the writers take.
    std::vector<DispatchError>* entries = dispatcher.GetObjectErrors(devId, key);
    if (!entries)
        return {};
    auto g = dispatcher.Lock();
    return *entries;
}

void RemoveErrorEntries(CDispatchBase& dispatcher, uint32_t devId, uint32_t key, size_t count)
{
    std::vector<DispatchError>* entries = dispatcher.GetObjectErrors(devId, key);
    if (!entries)
        return;
    auto g = dispatcher.Lock();
    entries->erase(entries->begin(), entries->begin() + static_cast<std::ptrdiff_t>(std::min(count, entries->size())));
}

std::string ErrorIdMessage(int errorId)
{
    switch (errorId) {
    case 0:
        return {};
    case 2:
        return "Other error, see info";
    case 3:
        return "Value is smaller than minimum";
    case 4:
        return "Value is bigger than maximum";
    default:
        return "Unknown error ID";
    }
}

std::vector<ErrorRow> CollectErrorRows(const CBase& object)
{
    std::vector<ErrorRow> rows;
    CDispatchBase* d = object.GetDispatcher();
    if (!d)
        return rows;
    const auto& subs = object.GetSubscriptions();
    for (size_t i = 0; i < subs.size(); ++i) {
        const auto& s = subs[i];
        for (const auto& e : GetErrorList(*d, s.devId, s.Key()))
            rows.push_back({"Dev: " + std::to_string(s.devId) + " " + ObjectKey::ToText(s.Key()) + " - " + e.text,
                            ErrorIdMessage(e.id), s.devId, s.Key(), i});
    }
    return rows;
}
