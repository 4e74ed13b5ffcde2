#pragma once
// The group list of the group pane over a Qt tab bar: a tab with key 0 and
// the label " ", then one tab per group, keyed by the group id and labelled
// with the group's name. A tab the user selects is announced with
// groupSelected; tabs brought forward by the system are not. GUI thread only.

#include "system/DeviceSystemServices.h"

#include <QTabBar>

class GroupTabBar : public QTabBar, public GroupTabs {
    Q_OBJECT
public:
    explicit GroupTabBar(QWidget* parent = nullptr);

    // The key of a tab, -1 for a bad index; the index of a key, -1 when none.
    int TabKey(int index) const;
    int TabIndex(int key) const;

    // GroupTabs
    void InitGroupTabs() override;
    void AddGroupTab(int key, const std::string& label) override;
    void SetGroupTabLabel(int key, const std::string& label) override;
    void RemoveGroupTab(int key) override;
    int GetCurrentGroupTab() const override;
    void SetCurrentGroupTab(int key) override;

signals:
    void groupSelected(int key);

private:
    void OnCurrentChanged(int index);
    bool systemChange_ = false;
};
