#pragma once
// A main window whose FIR operations record their calls, set up like the
// system-operations fixture (templates of types 112 and 114, group types,
// recording editor and prompts, the Qt event loop as the GUI thread), with
// emulated devices on loopback when a test asks for them.

#include "EmuModules.h"
#include "LookupHandlerUi.h"
#include "ScanLinks.h"
#include "SystemOpsFixture.h"
#include "WindowTemplates.h"
#include "devices/HandlerUi.h"
#include "foundation/ProgressReporter.h"

class CommandsMain : public OpsMain {
public:
    using OpsMain::OpsMain;
    using Orvilla3::devicePanes;
    using Orvilla3::guiTemplates;
    using Orvilla3::monitorList;

    int LoadFirFilter(int devId, bool bank, int n) override
    {
        fir.push_back("load " + std::to_string(devId) + " " + std::to_string(bank) + " " + std::to_string(n));
        firOffGui = firOffGui || !IsGuiThread();
        return 0;
    }
    int BypassFir(int devId, bool bank, int n) override
    {
        fir.push_back("bypass " + std::to_string(devId) + " " + std::to_string(bank) + " " + std::to_string(n));
        firOffGui = firOffGui || !IsGuiThread();
        return 0;
    }
    std::vector<std::string> fir;
    bool firOffGui = false;
};

class MainCommandsTest : public ::testing::Test {
protected:
    static constexpr int kMaker = emumodules::kMaker;
    static constexpr int kType = emumodules::kType;

    MainCommandsTest() : home("maincommands"), main(prompts)
    {
        editor.main = &main;
        oldMaker = g_ManufacturerName;
        g_ManufacturerName = "Veltano";
        oldLevel = LogLevel.load();
        LogLevel = LOG_DEBUG;
        main.System().SetManufacturerName(g_ManufacturerName);
        AttachTestWindow(main, login, editor, answers);
        main.SystemOps().SetPauses(BriefSystemOpPauses());
        main.transportPool.SetThreadCount(2);
        main.System().SetScanLinkProvider(&scan);
        handlerUi.sys = &main.System();
        main.System().SetHandlerUi(&handlerUi);
        main.System().SetManufacturerId(kMaker);
        for (int type : {112, 114})
            EXPECT_TRUE(AddInstalledTemplate(main.System(), type)) << type;
        AddInstalledGroupTemplates(main.System());
        PRODUCTNAME product;
        product.ProductName = "Vorn24-SP";
        product.Type = kType;
        product.Enable = true;
        main.productNames.Add(product);
        main.System().DeviceInit();
        main.System().GroupInit();
    }
    ~MainCommandsTest() override
    {
        EXPECT_TRUE(WaitUntil([this] { return main.GetWorker().Unfinished() == 0; }, kTestWaitLong))
            << "the window's jobs did not end";
        main.GetWorker().Finish();
        main.System().ClearGroups();
        emumodules::CloseAll(main.System(), scan, emu);
        g_LoginDlg = nullptr;
        g_ManufacturerName = oldMaker;
        LogLevel = oldLevel;
    }
    void TearDown() override { g_MainWindow = nullptr; }

    // The dock panes, the monitor list and the every-value subscription,
    // with the start-up load of the (empty) installation served.
    void OpenWindow()
    {
        main.DockInit();
        ASSERT_TRUE(WaitUntil([this] { return main.GetWorker().Unfinished() == 0; }, kTestWaitLong));
    }
    // A virtual device shown in the device view; its id or -1.
    int AddShown(const std::string& name, int type = kType) { return editor.AddShown(name, type, "Vorn24-SP"); }
    int AddGroup(const std::string& name) { return editor.AddGroup(name); }

    dspemu::EmuDevice* Emulate(const std::string& address) { return emumodules::Emulate(emu, address); }
    // Found by a scan and added (not shown in the view); its id once online, or -1.
    // serial: the number the identification scan would have read (the
    // scan stand-in reads none).
    int Connect(dspemu::EmuDevice& d, int serial = -1)
    {
        DeviceInfo info;
        info.Serial = serial;
        return emumodules::Connect(main.System(), main.transportPool, scan, d, info);
    }

    std::string oldMaker;
    int oldLevel = 0;
    ProgramDirScope home;
    QtGuiThread gui;
    PasswordDlg2C login;
    RecordingPrompts prompts;
    AnsweredSystemPrompts answers;
    RecordingEditor editor;
    ScanLinks scan;
    dspemu::Emulator emu;
    // (The program's main window does not hand its handlers a dialog host yet.)
    LookupHandlerUi handlerUi;
    CommandsMain main;
};
