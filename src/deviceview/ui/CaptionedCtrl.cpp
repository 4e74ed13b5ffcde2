#include "deviceview/ui/CaptionedCtrl.h"

#include "deviceview/ui/DParentCtrl.h"

#include <algorithm>

CaptionedCtrl::CaptionedCtrl(int id, QWidget* parent) : DCtrl(id, parent)
{
    caption = new BeschriftungCtrl;
    caption->MakeCaption();
    caption->SetFollower(true);
}

CaptionedCtrl::~CaptionedCtrl()
{
    delete caption.data();
}

void CaptionedCtrl::OnAdded()
{
    if (!caption)
        return;
    caption->logicalRect = LogicalRect{logicalRect.left, logicalRect.left + CaptionWidth,
                                       logicalRect.top - CaptionHeight, logicalRect.top};
    if (DParentCtrl* canvas = Canvas(); canvas && caption->parentWidget() != canvas)
        canvas->Add(*caption);
    caption->UpdateRect();
    caption->setVisible(showCaption);
    Updated();
}

void CaptionedCtrl::Updated()
{
    if (caption)
        caption->SetPos(QPointF(logicalRect.left, logicalRect.top - caption->logicalRect.Height()));
}

LogicalRect CaptionedCtrl::Extent() const
{
    if (!caption || !showCaption)
        return logicalRect;
    const LogicalRect& c = caption->logicalRect;
    return LogicalRect{std::min(logicalRect.left, c.left), std::max(logicalRect.right, c.right),
                       std::min(logicalRect.top, c.top), std::max(logicalRect.bottom, c.bottom)};
}

void CaptionedCtrl::SetName(const QString& text)
{
    name = text;
    if (caption)
        caption->SetName(text);
    setToolTip(text);
    update();
    Updated();
}

void CaptionedCtrl::SetShowName(bool on)
{
    showCaption = on;
    if (caption && caption->parentWidget())
        caption->setVisible(on);
}

void CaptionedCtrl::CopyCaptionFrom(const CaptionedCtrl& src)
{
    if (caption && src.caption)
        *caption = *src.caption;
    showCaption = src.showCaption;
}
