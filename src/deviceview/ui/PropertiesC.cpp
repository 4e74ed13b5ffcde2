#include "deviceview/ui/PropertiesC.h"

void PropertiesC::AddEntry(int kind, int flags)
{
    for (PropertyEntry& e : entries) {
        if (e.kind == kind) {
            e.flags = flags;
            return;
        }
    }
    entries.push_back({kind, flags});
}

const PropertyEntry* PropertiesC::FindEntry(int kind) const
{
    for (const PropertyEntry& e : entries)
        if (e.kind == kind)
            return &e;
    return nullptr;
}
