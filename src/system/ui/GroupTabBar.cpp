#include "system/ui/GroupTabBar.h"

namespace {
// Names come from files and devices: shown as plain text, never as mnemonics.
QString Label(const std::string& text)
{
    return QString::fromStdString(text).replace('&', "&&");
}
} // namespace

GroupTabBar::GroupTabBar(QWidget* parent) : QTabBar(parent)
{
    setObjectName("GroupView");
    connect(this, &QTabBar::currentChanged, this, &GroupTabBar::OnCurrentChanged);
}

int GroupTabBar::TabKey(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    return tabData(index).toInt();
}

int GroupTabBar::TabIndex(int key) const
{
    for (int i = 0; i < count(); ++i)
        if (tabData(i).toInt() == key)
            return i;
    return -1;
}

void GroupTabBar::InitGroupTabs()
{
    if (TabIndex(0) >= 0)
        return;
    AddGroupTab(0, " ");
    // Key 0 is "no group" for the system; a blank tab the user could pick
    // would only take room from the groups' own.
    setTabVisible(TabIndex(0), false);
}

void GroupTabBar::AddGroupTab(int key, const std::string& label)
{
    if (TabIndex(key) >= 0) {
        SetGroupTabLabel(key, label);
        return;
    }
    systemChange_ = true;
    const int i = addTab(Label(label));
    setTabData(i, key);
    systemChange_ = false;
}

void GroupTabBar::SetGroupTabLabel(int key, const std::string& label)
{
    const int i = TabIndex(key);
    if (i >= 0)
        setTabText(i, Label(label));
}

void GroupTabBar::RemoveGroupTab(int key)
{
    const int i = TabIndex(key);
    if (i < 0)
        return;
    systemChange_ = true;
    removeTab(i);
    systemChange_ = false;
}

int GroupTabBar::GetCurrentGroupTab() const
{
    return TabKey(currentIndex());
}

void GroupTabBar::SetCurrentGroupTab(int key)
{
    const int i = TabIndex(key);
    if (i < 0)
        return;
    systemChange_ = true;
    setCurrentIndex(i);
    systemChange_ = false;
}

void GroupTabBar::OnCurrentChanged(int index)
{
    if (!systemChange_ && index >= 0)
        emit groupSelected(TabKey(index));
}
