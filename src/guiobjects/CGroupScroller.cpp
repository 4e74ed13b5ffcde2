#include "guiobjects/CGroupScroller.h"

#include "guiobjects/CFactory.h"
#include "guiobjects/ObjectParams.h"

CGroupScroller::CGroupScroller()
{
    // A filling view: no bars, the pane always covers the view.
    EnableScroll(false);
}

int CGroupScroller::AddChild(CBase* child, int unused)
{
    (void)unused;
    if (!child)
        return 0;
    QWidget* c = child->GetCtrl();
    if (!c || c == this)
        return 0;
    return AddToPane(c);
}

int CGroupScroller::AddToPane(QWidget* ctrl)
{
    if (!ctrl)
        return 0;
    ctrl->setParent(&pane);
    ctrl->show();
    return 0;
}

bool CGroupScroller::Init(uint32_t deviceId, const CInit& record)
{
    const int i = record.params.Find("PaneSize");
    if (i >= 0 && !record.params[i].empty()) {
        if (ApplyPaneSize(record.params[i])) {
            fillView = false;
            designPane = pane.size();
            // The screen may have zoomed before the record was read again.
            if (zoom != 1.0f)
                SetPaneSize(QSize(ScaleTruncated(designPane.width(), zoom), ScaleTruncated(designPane.height(), zoom)));
        } else {
            LogParamIgnored(record, "PaneSize",
                            "needs a width and a height (\"" + record.params[i] + "\"): the pane fills the view");
        }
    }
    return CBase::Init(deviceId, record);
}

void CGroupScroller::SetZoom(float factor)
{
    if (factor == zoom)
        return;
    zoom = factor;
    // A filling pane follows the view, whatever the zoom.
    if (fillView)
        return;
    SetPaneSize(QSize(ScaleTruncated(designPane.width(), factor), ScaleTruncated(designPane.height(), factor)));
}

CGroupScroller* CGroupScroller::Clone()
{
    auto* o = new CGroupScroller;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}
