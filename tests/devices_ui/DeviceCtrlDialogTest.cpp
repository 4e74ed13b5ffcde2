#include "TileFakes.h"
#include "devices/DeviceWindowRules.h"
#include "devices/ui/DeviceCtrl.h"
#include "devices/ui/DeviceInfoC.h"
#include "devices/ui/VirtualDeviceC.h"
#include "foundation/Log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <climits>

namespace {

const char* const kBadName = "Please check name. Only 'a..z','A..Z','0..9','_','-' are allowed. max size is 16";
const char* const kUsedName = "Name already used or empty. Please choose another name";

struct EditDialog : ::testing::Test {
    FakeHandler handler;
    FakeMain main;
    FakePrompts prompts;
    DeviceCtrl tile{&main, &handler, &prompts};
    std::vector<std::string> logLines;

    EditDialog()
    {
        SetLogSink([this](std::string_view line) { logLines.emplace_back(line); });
    }
    ~EditDialog() override { SetLogSink(nullptr); }

    // Runs the dialog; `user` plays the user on the shown window, then OK.
    void Run(const std::function<void(VirtualDeviceC&)>& user, bool ok = true)
    {
        prompts.onDialog = [&](QDialog& d) {
            auto* v = dynamic_cast<VirtualDeviceC*>(&d);
            EXPECT_NE(v, nullptr);
            if (v)
                user(*v);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        };
        tile.EditDialog();
    }
    static void ChooseKind(VirtualDeviceC& d, int key) { d.ConType->setCurrentIndex(d.ConType->findData(key)); }
};

} // namespace

TEST_F(EditDialog, OfferedControlsFollowRealAndOnlineStateAndTheConnectionKind)
{
    handler.flags = DeviceCtrlHandler::FLAG_ONLINE;
    handler.info.Con.SetEthernet({10, 0, 0, 7});
    Run(
        [](VirtualDeviceC& d) {
            EXPECT_EQ(d.windowTitle(), "Edit");
            EXPECT_EQ(d.ConType->count(), 3);
            EXPECT_EQ(d.ConType->itemText(0), "----");
            EXPECT_EQ(d.PORT->count(), 30);
            EXPECT_EQ(d.PORT->itemText(29), "30");
            EXPECT_EQ(d.devname->text(), "Stage-Left");
            EXPECT_EQ(d.devtypename->text(), "Vorn24");
            EXPECT_EQ(d.serial->text(), "100234");
            EXPECT_EQ(d.ConType->currentData().toInt(), 1);
            EXPECT_EQ(d.address->text(), "10.0.0.7");
            EXPECT_TRUE(d.PORT->isHidden());
            EXPECT_TRUE(d.devname->isEnabled());
            for (QWidget* w : {(QWidget*)d.ConType, (QWidget*)d.devtypename, (QWidget*)d.serial, (QWidget*)d.address,
                               (QWidget*)d.PORT})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            // An online device keeps its connection: no connection-kind rule.
            ChooseKind(d, 0);
            EXPECT_EQ(d.address->text(), "10.0.0.7");
        },
        false);
    EXPECT_EQ(prompts.dialogs, 1);
    EXPECT_EQ(handler.info.Con.GetText(), "ETHER:10.0.0.7") << "cancel changes nothing";

    // A serial connection shows its port and address word.
    handler.flags = DeviceCtrlHandler::FLAG_VIRTUAL;
    handler.info.Con.Com(7, 3);
    handler.info.Con.ip = std::uint32_t(-5);
    Run(
        [](VirtualDeviceC& d) {
            EXPECT_EQ(d.ConType->currentData().toInt(), 0);
            EXPECT_EQ(d.PORT->currentData().toInt(), 7);
            EXPECT_EQ(d.address->text(), "-5");
            EXPECT_FALSE(d.PORT->isHidden());
            EXPECT_TRUE(d.ConType->isEnabled());
        },
        false);
}

TEST_F(EditDialog, ConnectionKindRuleAndComConnectionOfAnOfflineVirtualDevice)
{
    Run([](VirtualDeviceC& d) {
        EXPECT_EQ(d.address->text(), "----");
        EXPECT_TRUE(d.PORT->isHidden());
        ChooseKind(d, 1);
        EXPECT_EQ(d.address->text(), "192.168.1.0");
        EXPECT_TRUE(d.PORT->isHidden());
        ChooseKind(d, -1);
        EXPECT_EQ(d.address->text(), "");
        ChooseKind(d, 0);
        EXPECT_FALSE(d.PORT->isHidden());
        EXPECT_EQ(d.address->text(), "1");
        d.PORT->setCurrentIndex(d.PORT->findData(3));
    });
    EXPECT_EQ(handler.info.Con.GetText(), "COM:3_1");
    EXPECT_EQ(handler.info.Con.kind, ConnString::SERIAL);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(EditDialog, NamesAreCheckedCutAndKeptAsTheDeviceGetsThem)
{
    struct Case {
        const char* typed;
        bool nameFree;
        const char* message; // nullptr: accepted
        const char* stored;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRS", true, nullptr, "ABCDEFGHIJKLMNOP"},
        {"Bass_Left-2", true, nullptr, "Bass_Left-2"},
        {"bad!name", true, kBadName, "Stage-Left"},
        {"", true, kBadName, "Stage-Left"},
        {"Taken", false, kUsedName, "Stage-Left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        handler.info.UserName = "Stage-Left";
        handler.info.Serial = 100234;
        handler.calls.clear();
        prompts.messages.clear();
        main.nameFree = c.nameFree;
        Run([&](VirtualDeviceC& d) {
            d.devname->setText(c.typed);
            d.serial->setText("77");
        });
        EXPECT_EQ(handler.info.UserName, c.stored);
        if (c.message) {
            EXPECT_EQ(prompts.messages, std::vector<std::string>{c.message});
            EXPECT_TRUE(handler.calls.empty());
            EXPECT_EQ(handler.info.Serial, 100234) << "a refused name ends the dialog without a change";
        } else {
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_EQ(handler.calls, std::vector<std::string>{std::string("init ") + c.stored + " send"});
            EXPECT_EQ(tile.NameLabel().text(), c.stored);
            EXPECT_EQ(handler.info.Serial, 77);
        }
    }
    // An unchanged name is not sent again.
    handler.calls.clear();
    Run([](VirtualDeviceC&) {});
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(EditDialog, BadAddressIsRefusedWithAMessageAndChangesNothing)
{
    handler.info.Con.SetEthernet({10, 1, 2, 3});
    for (const char* typed : {"192.168.1", "192.168.1.256", "10.0.0.x", ""}) {
        SCOPED_TRACE(typed);
        prompts.messages.clear();
        Run([&](VirtualDeviceC& d) {
            ChooseKind(d, 1);
            d.address->setText(typed);
            d.devname->setText("NewName");
            d.serial->setText("5");
        });
        EXPECT_EQ(handler.info.Con.GetText(), "ETHER:10.1.2.3");
        EXPECT_EQ(prompts.messages, std::vector<std::string>{kBadAddressMessage});
        EXPECT_EQ(handler.info.UserName, "Stage-Left");
        EXPECT_EQ(handler.info.Serial, 100234);
        EXPECT_TRUE(handler.calls.empty()) << "nothing reaches the device";
    }
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "ConnString::Ethernet: Cant Parse IP"), logLines.end());

    // An empty serial field keeps the serial number.
    Run([](VirtualDeviceC& d) {
        d.address->setText("192.168.1.44");
        d.serial->clear();
    });
    EXPECT_EQ(handler.info.Con.GetIP(), "192.168.1.44");
    EXPECT_EQ(handler.info.Serial, 100234);
}

TEST_F(EditDialog, OkWithABadAddressKeepsTheWindowOpenUntilTheAddressIsMended)
{
    handler.info.Con.SetEthernet({10, 1, 2, 3});
    std::vector<bool> visibleAfterOk;
    prompts.onDialog = [&](QDialog& d) {
        auto& v = dynamic_cast<VirtualDeviceC&>(d);
        d.show();
        v.address->setText("10.1.2");
        v.ok->click();
        visibleAfterOk.push_back(d.isVisible());
        v.address->setText("10.1.2.9");
        v.ok->click();
        visibleAfterOk.push_back(d.isVisible());
        return d.result();
    };
    tile.EditDialog();
    EXPECT_EQ(visibleAfterOk, (std::vector<bool>{true, false}));
    EXPECT_EQ(prompts.messages, std::vector<std::string>{kBadAddressMessage});
    EXPECT_EQ(handler.info.Con.GetText(), "ETHER:10.1.2.9");
}

TEST_F(EditDialog, InformationWindowShowsTheRecordInItsFormats)
{
    handler.flags = DeviceCtrlHandler::FLAG_ONLINE;
    handler.viewControl = true;
    handler.info.Name = "DSP-CORE-2";
    handler.info.LibName = "FACTORY";
    handler.info.Kennung = 7;
    handler.info.Date = DeviceInfo::MakeDate(12, 3, 2024);
    handler.info.HwVersion = 2;
    handler.info.SwVersion = 5;
    handler.info.Con.SetEthernet({192, 168, 1, 20});
    // 5 names no device: skipped, the others keep their positions as keys.
    handler.items = {41, 5, 77};
    main.find = [](int id, std::string& name, std::string& con) {
        if (id == 5)
            return false;
        name = id == 41 ? "Stage-Left" : "Sub";
        con = "ETHER:192.168.1." + std::to_string(id);
        return true;
    };
    std::map<std::string, QString> shown;
    prompts.onDialog = [&](QDialog& d) {
        auto* info = dynamic_cast<DeviceInfoC*>(&d);
        EXPECT_NE(info, nullptr);
        if (!info)
            return 0;
        EXPECT_EQ(d.windowTitle(), "ShowInfo");
        EXPECT_EQ(d.size(), QSize(508, 388));
        for (QLineEdit* e : d.findChildren<QLineEdit*>())
            shown[e->objectName().toStdString()] = e->text();
        QStringList captions;
        for (QLabel* l : d.findChildren<QLabel*>())
            captions << l->text();
        for (const char* c : {"Device Info", "Manu. Name", "UserName", "HWVersion", "Act Group Level", "devid"})
            EXPECT_TRUE(captions.contains(c)) << c;
        EXPECT_TRUE(info->ISINSYSTEM->isChecked());
        EXPECT_TRUE(info->ISREAL->isChecked());
        EXPECT_EQ(info->hierarchi->count(), 2);
        EXPECT_EQ(info->hierarchi->itemText(1), "Sub: ETHER:192.168.1.77");
        EXPECT_EQ(info->hierarchi->itemData(1).toInt(), 2);
        return int(QDialog::Accepted);
    };
    tile.ShowInfoCB();
    const std::map<std::string, QString> want = {
        {"username", "Stage-Left"},
        {"devtypename", "Vorn24"},
        {"zyrname", "DSP-CORE-2"},
        {"libname", "FACTORY"},
        {"kennung", "7"},
        {"serial", "100234"},
        {"date", "12.3.2024"},
        {"swversion", "2.5"},
        {"type", "112"},
        {"devid", "41"},
        {"conname", "ETHER:192.168.1.20"},
        {"address", QString::number(std::int32_t((192u << 24) | (168u << 16) | (1u << 8) | 20u))},
        {"spklib", ""},
        {"errors", ""},
    };
    for (const auto& [name, text] : want)
        EXPECT_EQ(shown[name], text) << name;
    // Hardware version: low half first.
    handler.info.HwVersion = 1 | (2 << 16);
    tile.ShowInfoCB();
    EXPECT_EQ(shown["hwversion"], "1.2");
    // Null numbers are shown empty.
    handler.info.Serial = INT_MIN;
    handler.info.Con = ConnString();
    handler.info.Con.ip = std::uint32_t(INT_MIN);
    tile.ShowInfoCB();
    EXPECT_EQ(shown["serial"], "");
    EXPECT_EQ(shown["address"], "");
    EXPECT_EQ(handler.info.UserName, "Stage-Left") << "nothing is written back";
}
