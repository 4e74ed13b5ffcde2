#include "guiobjects/DiagramObjectPull.h"

#include "controls/BandDiagram.h"
#include "controls/CDiagram.h"
#include "controls/engine/HsvToRgb.h"
#include "guiobjects/ValueType.h"

#include <climits>
#include <cmath>
#include <typeinfo>

void PullDiagramValues(CDispatchObject0& owner, CDispatchObject<int>& ints, CDispatchObject<float>& floats,
                       CDispatchObject<char>& chars)
{
    CDispatchBase* d = owner.GetDispatcher();
    if (!d)
        return;
    // OnDispatch may change the diagram but never the subscriptions; a copy all the same.
    const auto subs = owner.GetSubscriptions();
    for (int pass = 0; pass < 3; ++pass) {
        for (const DispatchSubscription& s : subs) {
            std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, s.Key());
            if (!o)
                continue;
            if (pass == 0 && typeid(*o) == typeid(ObjectT<int>))
                ints.OnDispatch(s.devId, static_cast<ObjectT<int>&>(*o), DIAGRAM_PULL_FLAGS);
            else if (pass == 1 && typeid(*o) == typeid(ObjectT<float>))
                floats.OnDispatch(s.devId, static_cast<ObjectT<float>&>(*o), DIAGRAM_PULL_FLAGS);
            else if (pass == 2 && typeid(*o) == typeid(ObjectT<char>))
                chars.OnDispatch(s.devId, static_cast<ObjectT<char>&>(*o), DIAGRAM_PULL_FLAGS);
        }
    }
}

void BandColours(int band, QColor& colour, QColor& second)
{
    const RgbColor c = HsvToRgb(static_cast<float>((band % 10) * 36), 1.0f, 1.0f);
    colour = QColor(c.red, c.green, c.blue);
    second = QColor(static_cast<int>(c.red * 0.5), static_cast<int>(c.green * 0.5), static_cast<int>(c.blue * 0.5));
}

std::optional<int> ScanBandNumber(const std::string& text)
{
    const auto n = ScanInt(text);
    if (!n || *n < INT_MIN || *n > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*n);
}

bool BandHandleValue(BandDiagram& diagram, int band, int code, int& sid, int& value)
{
    switch (code) {
    case 2:
        value = static_cast<int>(std::trunc(diagram.GetFreq(band)));
        sid = band + 1;
        return true;
    case 3:
        value = static_cast<int>(std::trunc(static_cast<double>(diagram.GetGain(band)) * 10.0));
        sid = band + 2;
        return true;
    case 4:
        value = static_cast<int>(std::trunc(static_cast<double>(diagram.GetQ(band)) * 1000.0));
        sid = band + 3;
        return true;
    default:
        return false;
    }
}

void SetDiagramTitle(CDiagram& diagram, const std::string& text)
{
    diagram.title = QString::fromStdString(text);
    diagram.InvalidateCache();
    diagram.update();
}
