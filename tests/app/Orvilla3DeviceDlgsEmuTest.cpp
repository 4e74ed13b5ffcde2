// The device windows of the main window against an emulated two-input module
// on loopback: what the device receives from the edit dialog and the
// object-list editor.

#include "app/EditObjectListC.h"
#include "devices/ui/VirtualDeviceC.h"
#include "foundation/ASPPacket.h"

#include "DeviceWindowShots.h"
#include "EmuModulesFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {

bool IsWrite(const dspemu::RecordedEntry& e, int cls, int obj)
{
    return e.Command() == ASP_CMD_WRITE && e.cls == cls && e.obj == obj;
}

class Orvilla3DeviceDlgsEmuTest : public EmuLinksTest {
protected:
    // An emulated device found, added and online; its id, or -1.
    int Connect() { return ConnectOne(&device); }
    bool WaitForWrite(int cls, int obj)
    {
        return device->Record().WaitFor(
            [&](const std::vector<dspemu::RecordedEntry>& all) {
                for (const auto& e : all)
                    if (IsWrite(e, cls, obj))
                        return true;
                return false;
            },
            TestWaitInt(kTestWait));
    }
    bool HasWrite(int cls, int obj)
    {
        for (const auto& e : device->Record().Snapshot())
            if (IsWrite(e, cls, obj))
                return true;
        return false;
    }
    // The picture shows the rows from the first preset object on, where the marks begin.
    static void ShowMarkedRows(EditObjectListC& w)
    {
        if (!std::getenv("VELTANO_SHOTS"))
            return;
        for (int r = 0; r < w.table->rowCount(); ++r)
            if (w.CellText(r, OLC_PRESET) == "X") {
                w.table->show();
                w.table->scrollToItem(w.table->item(r, OLC_INDEX), QAbstractItemView::PositionAtTop);
                w.table->setCurrentCell(r, OLC_VALUE);
                break;
            }
        SaveDeviceWindowShot(w, "object_list_editor_emulated_module.png");
    }
    // Types text into the "Value" cell of the object's row in the editor of devId.
    void EditValue(int devId, std::uint32_t key, const std::string& text)
    {
        main.onDialog = [&](QDialog& d) {
            auto& w = dynamic_cast<EditObjectListC&>(d);
            for (int r = 0; r < w.table->rowCount(); ++r) {
                std::uint32_t k = 0;
                if (ParseObjectKey(w.CellText(r, OLC_OBJECT), k) && k == key) {
                    ShowMarkedRows(w);
                    w.table->setCurrentCell(r, OLC_VALUE);
                    w.table->item(r, OLC_VALUE)->setText(QString::fromStdString(text));
                    return int(QDialog::Accepted);
                }
            }
            ADD_FAILURE() << "no row for the key " << key;
            return int(QDialog::Accepted);
        };
        main.EditObjectsDlg(devId, 0);
    }

    dspemu::EmuDevice* device = nullptr;
};

} // namespace

TEST_F(Orvilla3DeviceDlgsEmuTest, RenamingWritesTheNameObjectAndAnOnlineDeviceOffersOnlyTheName)
{
    const int id = Connect();
    ASSERT_GT(id, 0);
    device->Record().Clear();
    bool onlyName = false;
    main.onDialog = [&](QDialog& d) {
        auto& v = dynamic_cast<VirtualDeviceC&>(d);
        onlyName = v.devname->isEnabled() && !v.serial->isEnabled() && !v.address->isEnabled() &&
                   !v.ConType->isEnabled() && !v.PORT->isEnabled();
        v.devname->setText("FrontFill");
        return int(QDialog::Accepted);
    };
    main.VirtualDeviceDlg(id, 0);
    EXPECT_TRUE(onlyName);
    ASSERT_TRUE(WaitForWrite(9, 8));
    EXPECT_EQ(main.System().FindDevice(id)->GetInfo().UserName, "FrontFill");
    const auto name = device->Objects().Get(9, 8);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name->bytes.data()), 9), "FrontFill");

    // The own name again sends nothing: a later write arrives alone.
    device->Record().Clear();
    main.onDialog = [](QDialog&) { return int(QDialog::Accepted); };
    main.VirtualDeviceDlg(id, 0);
    const std::unique_ptr<ObjectList> list = main.System().GetDispatcher().CopyObjectList(std::uint32_t(id));
    ASSERT_TRUE(list);
    EditValue(id, ObjectKey::Make(9, 8), "Marker");
    ASSERT_TRUE(WaitForWrite(9, 8));
    int nameWrites = 0;
    for (const auto& e : device->Record().Snapshot())
        nameWrites += IsWrite(e, 9, 8);
    EXPECT_EQ(nameWrites, 1);
}

TEST_F(Orvilla3DeviceDlgsEmuTest, IntegerAndTextEditsReachTheDevice)
{
    const int id = Connect();
    ASSERT_GT(id, 0);
    CDispatchBase& dispatcher = main.System().GetDispatcher();
    const std::unique_ptr<ObjectList> list = dispatcher.CopyObjectList(std::uint32_t(id));
    ASSERT_TRUE(list);
    // A writeable one-element integer object of the device whose value can change.
    const ObjectT<int>* target = nullptr;
    for (int i = 0; i < list->GetCount() && !target; ++i) {
        auto* o = dynamic_cast<const ObjectT<int>*>(&(*list)[i]);
        if (o && o->IsWriteable() && !o->IsVirtual() && o->GetCount() == 1 && o->max() > o->min() && o->id != 9)
            target = o;
    }
    ASSERT_NE(target, nullptr);
    const int value = target->data[0] == target->max() ? target->min() : target->max();
    device->Record().Clear();
    EditValue(id, target->GetKey(), std::to_string(value) + ",");
    ASSERT_TRUE(WaitForWrite(target->id, target->sid));
    EXPECT_EQ(device->Objects().GetInts(target->id, target->sid), std::vector<std::int32_t>{value});

    // A refused value reaches nobody.
    device->Record().Clear();
    EditValue(id, target->GetKey(), "1,oops");
    std::vector<int> stored;
    ASSERT_TRUE(dispatcher.GetValues<int>(std::uint32_t(id), target->GetKey(), stored));
    EXPECT_EQ(stored, std::vector<int>{value});

    // A text object takes fewer characters than it holds, padded.
    const ObjectT<char>* name = list->FindT<char>(ObjectKey::Make(9, 8));
    ASSERT_NE(name, nullptr);
    EditValue(id, name->GetKey(), "Zed");
    ASSERT_TRUE(WaitForWrite(9, 8));
    std::vector<char> chars;
    ASSERT_TRUE(dispatcher.GetValues<char>(std::uint32_t(id), name->GetKey(), chars));
    EXPECT_EQ(chars.size(), name->data.size()) << "the fixed size stays";
    EXPECT_EQ(CharsToString(chars), "Zed");
    EXPECT_FALSE(HasWrite(target->id, target->sid)) << "the refused integer was not sent";
}
