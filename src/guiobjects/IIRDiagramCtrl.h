#pragma once
// The IIR diagram as the diagram objects hold it: default-constructible, with
// 256 grid points until an object's Init asks for another count.

#include "controls/IIRDiagram.h"

class IIRDiagramCtrl : public IIRDiagram {
public:
    IIRDiagramCtrl() : IIRDiagram(256) {}
};
