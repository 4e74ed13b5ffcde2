#pragma once
// Names of the DSP functions an object belongs to, as the object-list files
// write them. Codes are stored shifted into bits 16-23 so that a reader can OR
// them straight into the flag word; `fn` holds the plain code.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FuncCodeTable {
public:
    // The table in its fixed order (name, code << 16). Built once, immutable,
    // safe to use from any thread.
    static const FuncCodeTable& Get();

    int GetCount() const { return static_cast<int>(entries_.size()); }
    const std::string& GetName(int i) const { return entries_[static_cast<size_t>(i)].first; }
    uint32_t GetShifted(int i) const { return entries_[static_cast<size_t>(i)].second; }

    // The shifted code of a name; -1 when the table has no such name.
    int64_t FindName(std::string_view name) const;
    // The first name in table order with this plain code; empty when none.
    std::string NameOf(uint8_t code) const;

private:
    FuncCodeTable();
    std::vector<std::pair<std::string, uint32_t>> entries_;
};
