// The "Speaker Changed" window lists the devices the device system reports
// changed and opens the speaker manager of a row's device.

#include "../system/SystemFixture.h"
#include "TestGuiPump.h"
#include "model/DispatchFlags.h"
#include "system/ui/DeviceSpeakerChangedC.h"

#include "HeadingChecks.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class SpeakerSystem : public TestSystem {
public:
    std::vector<std::pair<int, int>> opened;
    void SpeakerManagerFill(int devId, int channel) override { opened.emplace_back(devId, channel); }
};

// Changes a speaker parameter of output 0 as the user would.
bool ChangeSpeakerParameter(DeviceSystem& sys, int devId)
{
    CDispatchBase& d = sys.GetDispatcher();
    const ObjectList* list = d.GetObjectList(static_cast<uint32_t>(devId));
    if (!list)
        return false;
    for (int i = 0; i < list->GetCount(); ++i) {
        const ObjectO& o = (*list)[i];
        if ((o.GetFlagWord() & 0x400) && o.ch == 0 && o.IsWriteable() && dynamic_cast<const ObjectT<int>*>(&o)) {
            const uint32_t key = list->GetKey(i);
            std::vector<int> v;
            d.GetValues<int>(static_cast<uint32_t>(devId), key, v);
            v.at(0) += 1;
            d.SetValue<int>(static_cast<uint32_t>(devId), &key, v, 0, nullptr);
            return true;
        }
    }
    return false;
}

} // namespace

TEST(SpeakerChanged, ListsTheChangedDevicesAndOpensTheirSpeakerManager)
{
    TestGuiPump pump;
    IOCPPool pool{1};
    SpeakerSystem sys;
    sys.SetIOCPPool(&pool);
    {
        auto lock = sys.GetDispatcher().Lock();
        sys.GetDispatcher().templates.Add(114, std::make_unique<ObjectList>(*TemplateLists().Find(114)));
    }
    std::vector<int> ids;
    for (int last : {21, 22, 23}) {
        DeviceInfo info;
        info.Type = 114;
        info.DevName = "Vorn24-SP";
        info.UserName = "Unit" + std::to_string(last);
        info.Con.SetEthernet({127, 0, 0, last});
        ASSERT_EQ(sys.GUI_AddDevice(info, false), 0);
        ids.push_back(info.DevId);
    }
    ASSERT_TRUE(ChangeSpeakerParameter(sys, ids[2]));
    ASSERT_TRUE(ChangeSpeakerParameter(sys, ids[0]));
    const std::vector<int> changed = sys.GetSpeakerChangedDevices();
    ASSERT_EQ(changed, (std::vector<int>{ids[0], ids[2]}));

    // An id that left the system meanwhile gets no row.
    std::vector<int> shown = changed;
    shown.insert(shown.begin() + 1, 999999);
    DeviceSpeakerChangedC window(sys, shown);
    EXPECT_EQ(window.windowTitle(), "Speaker Changed");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    QTableWidget& grid = window.DeviceGrid();
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.horizontalHeaderItem(4)->text(), "Spk Manager");
    EXPECT_TRUE(HeadingsShowWhole(*grid.horizontalHeader()));
    EXPECT_EQ(grid.item(0, 0)->text(), "0");
    EXPECT_EQ(grid.item(1, 0)->text(), "1");
    EXPECT_EQ(grid.item(1, 1)->text(), "Vorn24-SP");
    EXPECT_EQ(grid.item(1, 2)->text(), "Unit23");
    EXPECT_EQ(grid.item(1, 3)->text(), "127.0.0.23");

    window.show();
    auto* open = qobject_cast<QPushButton*>(grid.cellWidget(1, 4));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Open");
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(sys.opened, (std::vector<std::pair<int, int>>{{ids[2], -1}}));
    QTest::mouseClick(&window.CloseButton(), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    sys.DeleteAllDevices();
}
