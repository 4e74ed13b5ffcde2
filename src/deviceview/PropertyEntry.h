#pragma once
// One property row an object of the device view offers: the property kind
// and when it is offered. The flags, not the rows' titles, decide what a
// selection of several objects shows.

struct PropertyEntry {
    int kind = 0;
    int flags = 0;

    static constexpr int ALONE = 4;   // offered when the object is selected alone
    static constexpr int SEVERAL = 8; // offered when several objects are selected

    bool operator==(const PropertyEntry&) const = default;
};
