// Opening and closing the speaker manager for a device with 72 speakers and 4
// outputs (window built, both grids filled, per-row controls created, shown,
// closed and deleted), beside filling the same two grids with text cells only,
// without per-row controls. Prints its figures; asserts nothing.

#include "BenchUtil.h"
#include "app/MainSpeakers.h"
#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/Log.h"
#include "foundation/ui/QtGuiThread.h"
#include "library/ui/SpeakerManagerC.h"
#include "model/ObjectXml.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace speakermanager_bench {

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ms;
constexpr int kType = 114;
constexpr int kRuns = 50;

struct QuietPrompts : AppPrompts {
    void Information(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
};

// The window is shown, painted once and closed through its "Close".
class BenchWindows : public SpeakerPrompts {
public:
    void SpeakerMessage(const std::string&, const std::string&) override {}
    bool SpeakerAskOk(const std::string&, const std::string&) override { return false; }
    void RunSpeakerWindow(QDialog& d) override
    {
        d.show();
        QCoreApplication::processEvents();
        if (auto* w = dynamic_cast<SpeakerManagerC*>(&d))
            w->close->click();
    }
};

// The same grids with text cells only.
void FillPlain(QTableWidget& out, QTableWidget& speakers, int outputs, int count)
{
    out.setColumnCount(10);
    out.setRowCount(outputs);
    for (int r = 0; r < outputs; ++r)
        for (int c = 0; c < 10; ++c)
            out.setItem(r, c, new QTableWidgetItem(QString("%1: Speaker %2").arg(r).arg(c)));
    speakers.setColumnCount(2);
    speakers.setRowCount(count);
    for (int k = 0; k < count; ++k) {
        speakers.setItem(k, 0, new QTableWidgetItem(QString::number(k + 1)));
        speakers.setItem(k, 1, new QTableWidgetItem(QString("%1: Speaker").arg(k + 25)));
    }
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtGuiThread gui;
    const std::string data = bench::DataDir(nullptr);
    LogLevel = LOG_CRITICAL;
    bench::UseScratchProgramDir("veltano_speakermanager_bench");
    g_ManufacturerName = "Veltano";

    DeviceObjectMap lists;
    const ObjectList* typeList = bench::LoadTypeList(lists, data, kType);
    if (!typeList)
        return 1;
    QuietPrompts prompts;
    BenchWindows windows;
    {
        Orvilla3 main(prompts);
        main.Speakers().SetPrompts(&windows);
        g_MainWindow = &main;
        {
            auto lock = main.System().GetDispatcher().Lock();
            main.System().GetDispatcher().templates.Add(kType, std::make_unique<ObjectList>(*typeList));
        }
        main.System().DeviceInit();
        DeviceInfo info;
        info.Type = kType;
        info.DevName = "Vorn24-SP";
        info.UserName = "Bench";
        if (main.System().GUI_AddDevice(info, true) != 0) {
            std::printf("the device could not be added\n");
            return 1;
        }
        CDeviceHandler* h = main.System().FindDevice(info.DevId);
        const int outputs = h->GetOutputCount();
        const int speakers = static_cast<int>(h->GetLibraryEntryName().size());

        main.SpeakerManagerFill(info.DevId, -1); // first opening builds the window
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto t0 = Clock::now();
        for (int i = 0; i < kRuns; ++i) {
            main.SpeakerManagerFill(info.DevId, 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const double open = Ms(Clock::now() - t0) / kRuns;
        const int left = static_cast<int>(main.Speakers().GetSpeakerManager().findChildren<QComboBox*>().size() +
                                          main.Speakers().GetSpeakerManager().findChildren<QLineEdit*>().size()) -
                         3;

        QTableWidget out, spk;
        const auto t1 = Clock::now();
        for (int i = 0; i < kRuns; ++i) {
            FillPlain(out, spk, outputs, speakers);
            out.clear();
            spk.clear();
        }
        const double plain = Ms(Clock::now() - t1) / kRuns;

        std::printf("speaker manager, %d speakers, %d outputs, %d runs\n", speakers, outputs, kRuns);
        std::printf("  open, fill, show, close, delete row controls: %8.3f ms per opening\n", open);
        std::printf("  same grids as text cells, no row controls:     %8.3f ms per fill\n", plain);
        std::printf("  row drop lists and name fields left after the runs: %d\n", left);
        g_MainWindow = nullptr;
    }
    return 0;
}

} // namespace speakermanager_bench
