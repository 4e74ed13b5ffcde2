#pragma once
// Groups of the running program made as the device view asks for them.

#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "app/ViewEditorCallbacks.h"
#include "devices/DUID.h"
#include "guiobjects/CIIRDiagramObj.h"
#include "system/NewBar_Group.h"
#include "system/ui/GroupTabBar.h"

#include <QAbstractButton>
#include <QDockWidget>

#include <string>
#include <vector>

namespace program {

// A group made through the group management, the way the device view asks
// for one: an add entry for a one-channel group, then channel 0 of each
// device joins. The group's id, or -1; uid, when given, receives the group's uid.
inline int MakeGroup(Orvilla3& w, const std::string& name, const std::vector<int>& devices, DUID* uidOut = nullptr)
{
    const ViewEditorCallbacks* cb = w.GetViewEditorCallbacks();
    if (!cb || !cb->WhenAddEntry || !cb->WhenGroupCommand)
        return -1;
    DUID uid;
    DUID::Make(&uid, "G1CH");
    if (uidOut)
        *uidOut = uid;
    NewBar_Group entry;
    entry.text = "Group1CH";
    entry.typeId = 1103;
    entry.name = name;
    for (int i = 0; i < 4; ++i)
        entry.uid[static_cast<std::size_t>(i)] = uid.Word(i);
    cb->WhenAddEntry(entry);
    if (entry.devId <= 0)
        return -1;
    _GroupInfoGui record;
    record.TypeName = "Group1CH";
    record.Name = entry.name;
    record.uid = uid;
    for (int d : devices) {
        _GROUP_COMMAND_PARAM p;
        p.id = d;
        p.info = record;
        p.channel = 0;
        p.result = 77;
        cb->WhenGroupCommand(0, p);
        EXPECT_EQ(p.result, 0) << "device " << d << " did not join " << name;
    }
    return entry.devId;
}

// A group's screen with its equaliser showing the bands its members carry.
struct GroupEqualiser {
    CFactory* screen = nullptr;
    CIIRDiagramObj* eq = nullptr;
};

// Opens the group's tab in the group pane and clicks "show bands" on its
// screen, as a user does, until the equaliser shows. Call through
// ASSERT_NO_FATAL_FAILURE.
inline void OpenGroupEqualiser(Orvilla3& w, int group, GroupEqualiser& out)
{
    auto* tabs = w.Dock().FindPane("GroupManager")->findChild<GroupTabBar*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(tabs->TabIndex(group));
    out.screen = w.FindDeviceView(group);
    out.eq = dynamic_cast<CIIRDiagramObj*>(Control(out.screen, "group EQ"));
    ASSERT_NE(out.eq, nullptr);
    auto* show = qobject_cast<QAbstractButton*>(Control(out.screen, "show bands")->GetCtrl());
    ASSERT_NE(show, nullptr);
    show->click();
    ASSERT_TRUE(WaitUntil([&] { return out.eq->isVisible(); }));
}

} // namespace program
