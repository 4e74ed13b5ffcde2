#pragma once
// A plain area of a screen: its children keep the positions their
// descriptions give. It shows no value and subscribes to nothing beyond its
// own record.

#include "guiobjects/CBaseT.h"

#include <QWidget>

class CGroup : public CBaseT<QWidget> {
public:
    // Containers hold nothing that a refresh could change.
    bool Refresh() override { return true; }
    CGroup* Clone() override;
    std::string GetTypeName() const override { return "GROUP"; }
};
