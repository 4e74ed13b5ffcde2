#pragma once
// A scrolling area of a screen: the children lie on the scroller's inner pane.
// Without "PaneSize" the pane follows the view and nothing ever scrolls; with
// it the pane has that design size and the view scrolls over it.
//
// Zoom scales the pane from its design size by the absolute factor the screen
// passes, so a row of zooms ends where a single zoom to the last factor would:
// scaling the current pane instead would compound every step.

#include "controls/AutoScrollerZYR.h"
#include "guiobjects/CBaseT.h"

#include <QSize>

class CGroupScroller : public CBaseT<AutoScrollerZYR> {
public:
    CGroupScroller();

    // The child's control goes onto the pane.
    int AddChild(CBase* child, int unused) override;
    void SetZoom(float factor) override;
    bool Init(uint32_t deviceId, const CInit& record) override;
    bool Refresh() override { return true; }
    CGroupScroller* Clone() override;
    std::string GetTypeName() const override { return "GROUPSCROLLER"; }

    // Puts a control onto the pane. 0.
    virtual int AddToPane(QWidget* ctrl);

    // The pane size the description gives (empty while the view fills).
    QSize GetDesignPane() const { return designPane; }

    float zoom = 1.0f;
    bool fillView = true;

private:
    QSize designPane;
};
