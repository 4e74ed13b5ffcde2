#pragma once
// Common head of every record of a GLL configuration tree.
//
// The writer indents each line by the record's current level; a parent sets a
// child's base level to its own current level before it writes the child, so
// a record written twice gives the same text.

#include <string>

class BaseGLC {
public:
    virtual ~BaseGLC() = default;

    int level;     // nesting level while the record is written
    int baseLevel; // level at which the record starts

protected:
    BaseGLC(int level, int baseLevel) : level(level), baseLevel(baseLevel) {}
};

// A filter of a loudspeaker element; each kind writes its own block.
class BaseFilterType : public BaseGLC {
public:
    // Appends the filter's block at its base level.
    virtual void GlcWriteFilter(std::string& out) = 0;

protected:
    using BaseGLC::BaseGLC;
};
