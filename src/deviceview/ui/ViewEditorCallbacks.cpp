#include "deviceview/ui/ViewEditorCallbacks.h"

int ViewEditorCallbacks::BoundCount() const
{
    const bool bound[] = {
        bool(WhenAcceptDevice), bool(WhenAcceptGroup), bool(WhenRemoveDevices), bool(WhenSelectDevice),
        bool(WhenSelectGroup),  bool(WhenShowManager), bool(WhenRebuild),       bool(WhenAddEntry),
        bool(WhenGroupValue),   bool(WhenLoadGui),     bool(WhenCheckGrouping), bool(WhenGroupCommand),
        bool(WhenOpenMerger),   bool(WhenCommand),
    };
    int n = 0;
    for (bool b : bound)
        n += b ? 1 : 0;
    return n;
}
