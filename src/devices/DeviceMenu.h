#pragma once
// A device menu as data: entries, separators and submenus with their icon
// numbers, enabled states and actions. The tile decides what the menu holds
// without a toolkit menu, so the rules can be checked headless; the Qt menu is
// built from it only when it is shown. Handlers add their own entries through
// the same type.

#include <functional>
#include <string>
#include <vector>

class DeviceMenu {
public:
    enum Kind { ITEM, SEPARATOR, SUBMENU };
    struct Entry {
        Kind kind = ITEM;
        std::string text;
        int icon = -1; // index into the main image list; -1: none
        bool enabled = true;
        std::function<void()> action;          // ITEM
        std::function<void(DeviceMenu&)> fill; // SUBMENU: fills it when it is built
    };

    // Texts pass through the program's text lookup.
    Entry& Add(const std::string& text, int icon, std::function<void()> action);
    Entry& Sub(const std::string& text, int icon, std::function<void(DeviceMenu&)> fill);
    void Separator();

    const std::vector<Entry>& Entries() const { return entries_; }
    // The entry with this text (first of them), null when absent.
    const Entry* Find(const std::string& text) const;
    // Texts of the entries in order; separators as "-".
    std::vector<std::string> Texts() const;

private:
    std::vector<Entry> entries_;
};
