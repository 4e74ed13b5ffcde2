#include "guiobjects/CInit.h"

int CParamMap::Find(const std::string& name) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == name)
            return static_cast<int>(i);
    return -1;
}

std::string CParamMap::Get(const std::string& name, const std::string& fallback) const
{
    const int i = Find(name);
    return i < 0 ? fallback : entries_[static_cast<size_t>(i)].second;
}

std::vector<std::string> CParamMap::GetAll(const std::string& name) const
{
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.first == name)
            out.push_back(e.second);
    return out;
}
