#include "guiobjects/CSplit.h"

#include "guiobjects/ObjectParams.h"

#include <QResizeEvent>

#include <algorithm>

CSplit::CSplit()
{
    // A splitter makes every child widget a pane, the error mark too; a
    // container shows no value and so never an error mark.
    markInside_ = false;
    setChildrenCollapsible(false);
    QObject::connect(this, &QSplitter::splitterMoved, this, [this](int, int) {
        if (!applying)
            TakePositionsFromSizes();
    });
}

int CSplit::AddChild(CBase* child, int unused)
{
    (void)unused;
    if (!child)
        return 0;
    QWidget* c = child->GetCtrl();
    if (!c || c == this)
        return 0;
    addWidget(c);
    // Copies and the writer walk the children in their list order, which a
    // splitter's own stacking changes: keep it the order of the panes.
    c->raise();
    c->show();
    ApplyPositions();
    return 0;
}

bool CSplit::Init(uint32_t deviceId, const CInit& record)
{
    CBase::Init(deviceId, record);
    positions.clear();
    const CParamMap& p = init.params;
    // "Horizontal" wins; "Vertical" is not looked at then.
    const char* key = p.Has("Horizontal") ? "Horizontal" : p.Has("Vertical") ? "Vertical" : nullptr;
    if (!key)
        return true;
    setOrientation(p.Has("Horizontal") ? Qt::Horizontal : Qt::Vertical);
    const std::string text = p.Get(key);
    size_t at = 0;
    int i = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        at = comma + 1;
        if (part.empty())
            continue;
        const auto n = ScanInt(part);
        if (!n)
            LogParamIgnored(init, key, "position \"" + part + "\" is no number: the even division stays");
        SetPos(n ? static_cast<int>(std::clamp<int64_t>(*n, 0, POS_UNITS)) : -1, i);
        ++i;
    }
    ApplyPositions();
    return true;
}

int CSplit::GetPos(int i) const
{
    return i >= 0 && i < static_cast<int>(positions.size()) ? positions[static_cast<size_t>(i)] : -1;
}

void CSplit::SetPos(int pos, int i)
{
    if (i < 0 || i > 1000)
        return;
    if (static_cast<int>(positions.size()) <= i)
        positions.resize(static_cast<size_t>(i) + 1, -1);
    positions[static_cast<size_t>(i)] = pos;
}

void CSplit::ApplyPositions()
{
    const int n = count();
    if (n < 2 || positions.empty())
        return;
    const int extent = orientation() == Qt::Horizontal ? width() : height();
    const int total = extent - handleWidth() * (n - 1);
    if (total <= 0)
        return;
    QList<int> sizes;
    int last = 0;
    for (int i = 0; i < n - 1; ++i) {
        const int pos = GetPos(i);
        int edge = pos >= 0 ? static_cast<int>(static_cast<int64_t>(pos) * total / POS_UNITS) : (i + 1) * total / n;
        edge = std::clamp(edge, last, total);
        sizes.append(edge - last);
        last = edge;
    }
    sizes.append(total - last);
    applying = true;
    setSizes(sizes);
    applying = false;
}

void CSplit::TakePositionsFromSizes()
{
    const QList<int> s = sizes();
    int total = 0;
    for (int v : s)
        total += v;
    if (total <= 0)
        return;
    int edge = 0;
    for (int i = 0; i + 1 < s.size(); ++i) {
        edge += s[i];
        SetPos(static_cast<int>(static_cast<int64_t>(edge) * POS_UNITS / total), i);
    }
}

void CSplit::resizeEvent(QResizeEvent* e)
{
    QSplitter::resizeEvent(e);
    ApplyPositions();
}

CSplit* CSplit::Clone()
{
    auto* o = new CSplit;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}
