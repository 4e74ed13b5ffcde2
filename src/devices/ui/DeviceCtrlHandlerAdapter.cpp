#include "devices/ui/DeviceCtrlHandlerAdapter.h"

void DeviceCtrlHandlerAdapter::AddEntries(DeviceMenu& bar, const std::vector<HandlerMenuEntry>& entries)
{
    for (const HandlerMenuEntry& e : entries) {
        if (e.separator) {
            bar.Separator();
        } else if (!e.submenu.empty()) {
            // The submenu's entries are copied: the menu may be built after
            // the handler's list is gone.
            std::vector<HandlerMenuEntry> sub = e.submenu;
            bar.Sub(e.text, e.icon, [sub](DeviceMenu& inner) { AddEntries(inner, sub); }).enabled = e.enabled;
        } else {
            bar.Add(e.text, e.icon, e.action).enabled = e.enabled;
        }
    }
}
