// The windows of one device opened from the main window: the edit dialog, the
// information window and the object-list editor, on virtual devices and
// against an emulated device on loopback.

#include "app/EditObjectListC.h"
#include "devices/DeviceWindowRules.h"
#include "devices/ui/DeviceInfoC.h"
#include "devices/ui/VirtualDeviceC.h"
#include "system/NewBar_Group.h"

#include "DeviceWindowShots.h"
#include "SystemOpsFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace {

const char* const kBadName = "Please check name. Only 'a..z','A..Z','0..9','_','-' are allowed. max size is 16";
const char* const kUsedName = "Name already used or empty. Please choose another name";

void ChooseKind(VirtualDeviceC& d, int key)
{
    d.ConType->setCurrentIndex(d.ConType->findData(key));
}

class Orvilla3DeviceDlgsTest : public SystemOpsTest {
protected:
    CDeviceHandler& Device(int id) { return *main.System().FindDevice(id); }
    // Runs the edit dialog of the device with `user` on the window, then OK (or Cancel).
    void Edit(int id, const std::function<void(VirtualDeviceC&)>& user, bool ok = true)
    {
        main.onDialog = [&](QDialog& d) {
            auto* v = dynamic_cast<VirtualDeviceC*>(&d);
            EXPECT_NE(v, nullptr);
            if (v)
                user(*v);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        };
        main.VirtualDeviceDlg(id, 0);
    }
    int dialogs = 0;
};

} // namespace

TEST_F(Orvilla3DeviceDlgsTest, EditDialogShowsAndStoresTheConnectionForms)
{
    const int id = AddShown("Amp1");
    ASSERT_GT(id, 0);
    ConnString con;
    con.SetEthernet({192, 168, 1, 10});
    Device(id).SetConnection(con);
    Device(id).SetSerial(114001);
    Edit(id, [](VirtualDeviceC& d) {
        EXPECT_EQ(d.serial->text(), "114001");
        EXPECT_EQ(d.address->text(), "192.168.1.10");
        EXPECT_TRUE(d.PORT->isHidden());
        EXPECT_EQ(d.devname->text(), "Amp1");
        EXPECT_TRUE(d.ConType->isEnabled()) << "a virtual device offline";
        SaveDeviceWindowShot(d, "edit_dialog_virtual_ethernet.png");
        ChooseKind(d, CONTYPE_COM);
        EXPECT_FALSE(d.PORT->isHidden());
        EXPECT_EQ(d.address->text(), "1");
        d.PORT->setCurrentIndex(d.PORT->findData(3));
        d.address->setText("12");
    });
    const ConnString& now = Device(id).GetInfo().Con;
    EXPECT_EQ(now.GetText(), "COM:3_12");
    EXPECT_EQ(now.kind, ConnString::SERIAL);
    EXPECT_EQ(now.word2, 3u);
    EXPECT_EQ(now.ip, 12u);
    // Reopened, the serial form shows what was stored; choosing Ethernet then
    // offers the default address.
    Edit(
        id,
        [](VirtualDeviceC& d) {
            EXPECT_EQ(d.ConType->currentData().toInt(), CONTYPE_COM);
            EXPECT_EQ(d.PORT->currentData().toInt(), 3);
            EXPECT_EQ(d.address->text(), "12");
            ChooseKind(d, CONTYPE_ETHERNET);
            EXPECT_EQ(d.address->text(), "192.168.1.0");
            EXPECT_TRUE(d.PORT->isHidden());
        },
        false);
    EXPECT_EQ(Device(id).GetInfo().Con.GetText(), "COM:3_12") << "cancel changes nothing";

    // An unset connection shows "----" and no kind.
    Device(id).SetConnection(ConnString());
    Edit(
        id,
        [](VirtualDeviceC& d) {
            EXPECT_EQ(d.address->text(), "----");
            EXPECT_EQ(d.ConType->currentIndex(), -1);
            EXPECT_TRUE(d.PORT->isHidden());
        },
        false);
}

TEST_F(Orvilla3DeviceDlgsTest, EditDialogRefusalsChangeNothing)
{
    const int id = AddShown("Amp1");
    ASSERT_GT(AddShown("Amp2"), 0);
    Device(id).SetSerial(500);
    ConnString con;
    con.SetEthernet({10, 0, 0, 5});
    Device(id).SetConnection(con);
    struct Case {
        const char *name, *address, *message;
    } cases[] = {
        {"bad name!", "10.0.0.6", kBadName},
        {"", "10.0.0.6", kBadName},
        {"Amp2", "10.0.0.6", kUsedName},
        {"Amp9", "10.0.0", kBadAddressMessage},
        {"Amp9", "10.0.0.256", kBadAddressMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.address);
        prompts.shown.clear();
        Edit(id, [&](VirtualDeviceC& d) {
            d.devname->setText(c.name);
            d.address->setText(c.address);
            d.serial->setText("77");
        });
        EXPECT_EQ(prompts.shown, std::vector<std::string>{c.message});
        EXPECT_EQ(Device(id).GetInfo().UserName, "Amp1");
        EXPECT_EQ(Device(id).GetInfo().Serial, 500);
        EXPECT_EQ(Device(id).GetInfo().Con.GetText(), "ETHER:10.0.0.5");
    }
    // The checked name (cut to 16) is what the record keeps.
    prompts.shown.clear();
    Edit(id, [](VirtualDeviceC& d) {
        d.devname->setText("ABCDEFGHIJKLMNOPQR");
        d.serial->setText("77");
    });
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(Device(id).GetInfo().UserName, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Device(id).GetInfo().Serial, 77);
}

TEST_F(Orvilla3DeviceDlgsTest, UnknownDeviceShowsNoWindow)
{
    int shown = 0;
    main.onDialog = [&](QDialog&) {
        ++shown;
        return int(QDialog::Accepted);
    };
    main.VirtualDeviceDlg(9999, 0);
    main.ShowInfoDlg(9999);
    EXPECT_EQ(shown, 0);
}

TEST_F(Orvilla3DeviceDlgsTest, InformationWindowShowsTheRecordAndTheAssociatedDevices)
{
    const int id = AddShown("Amp1");
    const int other = AddShown("Amp2");
    ConnString con;
    con.SetEthernet({127, 0, 0, 9});
    Device(other).SetConnection(con);
    Device(id).SetAuxList({other, 123456, id});
    Device(id).SetSerial(INT_MIN);
    std::map<std::string, QString> fields;
    std::vector<std::pair<int, QString>> entries;
    bool inSys = false, physical = true;
    main.onDialog = [&](QDialog& d) {
        auto& info = dynamic_cast<DeviceInfoC&>(d);
        for (QLineEdit* e : d.findChildren<QLineEdit*>())
            fields[e->objectName().toStdString()] = e->text();
        for (int i = 0; i < info.hierarchi->count(); ++i)
            entries.emplace_back(info.hierarchi->itemData(i).toInt(), info.hierarchi->itemText(i));
        inSys = info.ISINSYSTEM->isChecked();
        physical = info.ISREAL->isChecked();
        return int(QDialog::Accepted);
    };
    main.ShowInfoDlg(id);
    EXPECT_EQ(fields["username"], "Amp1");
    EXPECT_EQ(fields["devid"], QString::number(id));
    EXPECT_EQ(fields["type"], "114");
    EXPECT_EQ(fields["serial"], "");
    EXPECT_EQ(entries, (std::vector<std::pair<int, QString>>{{0, "Amp2: ETHER:127.0.0.9"}, {2, "Amp1: Con not set"}}));
    EXPECT_FALSE(physical) << "a virtual device";
    EXPECT_EQ(inSys, Device(id).HasViewControl());
}

TEST_F(Orvilla3DeviceDlgsTest, ObjectListEditorShowsTheListAndTheSelectorOnlyRefills)
{
    const int a = AddShown("Amp1");
    const int b = AddShown("Amp2");
    ASSERT_GT(b, 0);
    CDispatchBase& dispatcher = main.System().GetDispatcher();
    // b holds no list at all: its table is empty.
    dispatcher.RemoveObjectList(static_cast<std::uint32_t>(b));
    const std::unique_ptr<ObjectList> list = dispatcher.CopyObjectList(static_cast<std::uint32_t>(a));
    ASSERT_TRUE(list && list->GetCount() > 0);

    int runs = 0;
    std::vector<int> rowCounts;
    main.onDialog = [&](QDialog& d) {
        ++runs;
        auto& w = dynamic_cast<EditObjectListC&>(d);
        EXPECT_EQ(d.windowTitle(), "EditObjectlistLayout");
        EXPECT_EQ(d.size(), QSize(1120, 564));
        EXPECT_EQ(w.table->columnCount(), OLC_COUNT);
        EXPECT_EQ(w.table->horizontalHeaderItem(OLC_LIBUPDATE)->text(), "LibUpdate Preset0");
        EXPECT_EQ(w.table->verticalHeader()->defaultSectionSize(), 20);
        EXPECT_EQ(w.device->count(), 2);
        EXPECT_EQ(w.device->itemText(0).toStdString(), "Amp1: devid=" + std::to_string(a) + "; Con=Con not set");
        EXPECT_EQ(w.SelectedDevice(), a);
        rowCounts.push_back(w.table->rowCount());
        EXPECT_EQ(w.CellText(0, OLC_OBJECT), ObjectKeyText((*list)[0]));
        w.device->setCurrentIndex(w.device->findData(b));
        rowCounts.push_back(w.table->rowCount());
        w.device->setCurrentIndex(w.device->findData(a));
        rowCounts.push_back(w.table->rowCount());
        return int(QDialog::Accepted);
    };
    main.EditObjectsDlg(a, 0);
    EXPECT_EQ(runs, 1) << "choosing a device runs no second window";
    EXPECT_EQ(rowCounts, (std::vector<int>{list->GetCount(), 0, list->GetCount()}));
}

TEST_F(Orvilla3DeviceDlgsTest, ValueEditsGoToTheChosenDeviceAndBadNumbersAreRefused)
{
    const int a = AddShown("Amp1");
    const int b = AddShown("Amp2");
    CDispatchBase& dispatcher = main.System().GetDispatcher();
    const std::unique_ptr<ObjectList> list = dispatcher.CopyObjectList(static_cast<std::uint32_t>(b));
    ASSERT_TRUE(list);
    // A writeable integer object that takes any count of elements.
    int row = -1;
    for (int i = 0; i < list->GetCount() && row < 0; ++i) {
        const ObjectO& o = (*list)[i];
        if (dynamic_cast<const ObjectT<int>*>(&o) && o.IsWriteable() && !o.IsFixedSize())
            row = i;
    }
    ASSERT_GE(row, 0);
    const std::uint32_t key = (*list)[row].GetKey();
    std::vector<int> before;
    ASSERT_TRUE(dispatcher.GetValues<int>(static_cast<std::uint32_t>(a), key, before));

    bool refusedMarked = false;
    main.onDialog = [&](QDialog& d) {
        auto& w = dynamic_cast<EditObjectListC&>(d);
        w.device->setCurrentIndex(w.device->findData(b));
        w.table->item(row, OLC_VALUE)->setText("8,x,9");
        refusedMarked = w.IsMarkedRefused(row);
        w.table->item(row, OLC_VALUE)->setText("8,,9");
        EXPECT_FALSE(w.IsMarkedRefused(row)) << "a sent value clears the mark";
        return int(QDialog::Accepted);
    };
    main.EditObjectsDlg(a, 0);
    EXPECT_TRUE(refusedMarked);
    std::vector<int> onB, onA;
    ASSERT_TRUE(dispatcher.GetValues<int>(static_cast<std::uint32_t>(b), key, onB));
    ASSERT_TRUE(dispatcher.GetValues<int>(static_cast<std::uint32_t>(a), key, onA));
    EXPECT_EQ(onB, (std::vector<int>{8, 9}));
    EXPECT_EQ(onA, before) << "the device first opened is left alone";
}

TEST(NewBarGroupTest, DefaultsAndCopyOfEveryField)
{
    const NewBar_Group empty;
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.typeId, 0);
    EXPECT_EQ(empty.uid, (std::array<int, 5>{-1, 0, 0, 0, 0}));
    EXPECT_TRUE(empty.values.empty());
    EXPECT_EQ(empty.devId, -1);
    EXPECT_EQ(empty.typeName, "");
    EXPECT_EQ(empty.name, "");

    NewBar_Group e;
    e.text = "Group";
    e.typeId = 114;
    e.uid = {1, 2, 3, 4, 5};
    e.values = {7, 8};
    e.devId = 42;
    e.typeName = "Vorn24-SP";
    e.name = "Amp";
    NewBar_Group copy;
    copy = e;
    EXPECT_EQ(copy.text, e.text);
    EXPECT_EQ(copy.typeId, e.typeId);
    EXPECT_EQ(copy.uid, e.uid);
    EXPECT_EQ(copy.values, e.values);
    EXPECT_EQ(copy.devId, e.devId);
    EXPECT_EQ(copy.typeName, e.typeName);
    EXPECT_EQ(copy.name, e.name);
    const DeviceInfo info = MakeDeviceInfo(e);
    EXPECT_EQ(info.Type, 114);
    EXPECT_EQ(info.DevId, 42);
    EXPECT_EQ(info.DevName, "Vorn24-SP");
    EXPECT_EQ(info.UserName, "Amp");
}
