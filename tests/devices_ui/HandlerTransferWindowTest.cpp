// A library transfer of the handler under the application's own GUI thread,
// local loop and progress window: the window is modal while the transfer
// runs, and the GUI thread goes on serving its timers meanwhile.

#include "../devices/HandlerFilesFixture.h"
#include "TestEvents.h"
#include "devices/ui/QtGuiLocalLoop.h"
#include "foundation/ui/ProgressWindow.h"
#include "foundation/ui/QtGuiThread.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class WindowUi : public ScriptUi {
public:
    explicit WindowUi(std::shared_ptr<ProgressWindow> w) : window(std::move(w)), real(window) {}
    const ProgressReporter& Progress() const override { return real; }
    std::shared_ptr<ProgressWindow> window;
    ProgressReporter real;
};

TEST(HandlerTransferWindow, ModalProgressWhileTheGuiThreadKeepsServingItsEvents)
{
    constexpr int DEV = 5;
    QtGuiThread gui;
    InstallQtGuiLocalLoop();
    auto window = std::make_shared<ProgressWindow>();
    WindowUi ui(window);
    CDispatchBase dispatcher;
    auto list = std::make_unique<ObjectList>();
    list->AddObject(K(20, 1), MakeObject<int>(20, 1, {1}, OF_READABLE | OF_WRITEABLE | OF_PRESET));
    list->AddObject(K(5, 10), MakeObject<int>(5, 10, {2}));
    dispatcher.SetObjectList(DEV, std::move(list));
    ScriptedLink link;
    link.fenceDelayMs = 20; // every slot waits for the device a while
    RecordingHost host;
    host.makeLink = [&] { return std::make_unique<LinkProxy>(&link); };
    DeviceInfo info;
    info.DevId = DEV;
    info.DevName = "DSP-44";
    {
        LibFamily handler(info, &dispatcher, &host);
        handler.SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        handler.presets = 4;
        handler.SetUi(&ui);
        ui.devices[DEV] = &handler;
        link.GoOnline();
        ASSERT_TRUE(WaitUntil([&] { return link.Idle() && handler.IsConnected(); }));

        int ticks = 0, ticksWhileModal = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (handler.IsTransferRunning() && window->Dialog()->isVisible() &&
                window->Dialog()->windowModality() == Qt::ApplicationModal)
                ++ticksWhileModal;
        });
        timer.start(10);
        DeviceObjectMap lib;
        EXPECT_EQ(handler.ReadPresetLibraryFromDevice(lib), 0);
        timer.stop();
        EXPECT_EQ(lib.GetCount(), 5);
        // Ten fences of 20 ms at least: the 10 ms timer must have run during
        // the read, with the modal window up.
        EXPECT_GE(ticksWhileModal, 3) << ticks;
        // The close comes after every report of the read.
        EXPECT_TRUE(WaitUntil([&] { return !window->Dialog()->isVisible(); }));
        EXPECT_EQ(window->Dialog()->labelText(), "Loading Initial Preset");
    }
    SetGuiLocalLoop(nullptr);
}

} // namespace
