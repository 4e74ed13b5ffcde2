#pragma once
// The initialisation record of one GUI object: what the description reader
// found for it, copied into every clone so that the clone's own Init rebuilds
// the object exactly as the reader built the original.

#include "guiobjects/LogPos.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The parameters of an object in document order. A name may occur several
// times (repeated "AddVal" entries); names are case-sensitive and a name
// without a value counts by its presence.
class CParamMap {
public:
    void Add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }
    bool Has(const std::string& name) const { return Find(name) >= 0; }
    // Index of the first entry with the name, -1 when there is none.
    int Find(const std::string& name) const;
    // The value of the first entry with the name, or fallback.
    std::string Get(const std::string& name, const std::string& fallback = {}) const;
    // Every value of the name, in document order.
    std::vector<std::string> GetAll(const std::string& name) const;

    int GetCount() const { return static_cast<int>(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }
    const std::string& GetKey(int i) const { return entries_[static_cast<size_t>(i)].first; }
    const std::string& operator[](int i) const { return entries_[static_cast<size_t>(i)].second; }
    void Clear() { entries_.clear(); }

    bool operator==(const CParamMap&) const = default;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

struct CInit {
    uint16_t id = 0;  // class number of the parameter object shown
    uint16_t sid = 0; // object number; key = id + sid * 65536
    int type = 0;     // object type id
    std::string name;
    uint32_t x = LOGPOS_DEFAULT;
    uint32_t y = LOGPOS_DEFAULT;
    int key = 0;
    bool hasChildren = false;
    int reserved = 0;
    CParamMap params;

    CInit() = default;
    CInit(int type_, uint32_t x_, uint32_t y_, std::string name_, uint16_t id_, uint16_t sid_)
        : id(id_), sid(sid_), type(type_), name(std::move(name_)), x(x_), y(y_)
    {
    }

    uint32_t ObjectKey() const { return static_cast<uint32_t>(id) | (static_cast<uint32_t>(sid) << 16); }

    bool operator==(const CInit&) const = default;
};
