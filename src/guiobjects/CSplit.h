#pragma once
// A splitter of a screen: each child becomes the next pane, side by side
// ("Horizontal") or one above the other ("Vertical"). The split positions are
// kept in relative units of 0 to 10000 of the whole width or height, so the
// panes keep their proportions when the screen is resized or zoomed; a drag
// of a handle moves the kept position with it.

#include "guiobjects/CBaseT.h"

#include <QSplitter>

#include <vector>

class CSplit : public CBaseT<QSplitter> {
public:
    static constexpr int POS_UNITS = 10000;

    CSplit();

    // The child's control becomes the next pane.
    int AddChild(CBase* child, int unused) override;
    bool Init(uint32_t deviceId, const CInit& record) override;
    bool Refresh() override { return true; }
    CSplit* Clone() override;
    std::string GetTypeName() const override { return "SPLIT"; }

    // Position of divider i in relative units; -1 where the splitter's even
    // division holds.
    int GetPos(int i) const;
    void SetPos(int pos, int i);
    // Sizes the panes by the kept positions.
    void ApplyPositions();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void TakePositionsFromSizes();

    std::vector<int> positions;
    bool applying = false;
};
