#include "devices/DeviceMenu.h"

#include "foundation/Translate.h"

DeviceMenu::Entry& DeviceMenu::Add(const std::string& text, int icon, std::function<void()> action)
{
    Entry e;
    e.text = Tr(text);
    e.icon = icon;
    e.action = std::move(action);
    entries_.push_back(std::move(e));
    return entries_.back();
}

DeviceMenu::Entry& DeviceMenu::Sub(const std::string& text, int icon, std::function<void(DeviceMenu&)> fill)
{
    Entry e;
    e.kind = SUBMENU;
    e.text = Tr(text);
    e.icon = icon;
    e.fill = std::move(fill);
    entries_.push_back(std::move(e));
    return entries_.back();
}

void DeviceMenu::Separator()
{
    Entry e;
    e.kind = SEPARATOR;
    entries_.push_back(std::move(e));
}

const DeviceMenu::Entry* DeviceMenu::Find(const std::string& text) const
{
    for (const Entry& e : entries_)
        if (e.kind != SEPARATOR && e.text == text)
            return &e;
    return nullptr;
}

std::vector<std::string> DeviceMenu::Texts() const
{
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        out.push_back(e.kind == SEPARATOR ? "-" : e.text);
    return out;
}
