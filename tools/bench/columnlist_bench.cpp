// Prints how long the column list takes to lay out and to scroll 500 hosted
// device tiles (the main window hosts one tile per device), against moving
// the same 500 widgets with a plain loop of QWidget::setGeometry, in the same
// run. With --shot <file.png> it also saves a picture of ten tiles in mode 2.

#include "controls/ColumnList.h"
#include "devices/ui/DeviceCtrl.h"
#include "devices/ui/DeviceCtrlHost.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace columnlist_bench {

namespace {

using Clock = std::chrono::steady_clock;

struct BenchHandler : DeviceCtrlHandler {
    DeviceInfo info;
    std::uint32_t flags = 0;
    const DeviceInfo& GetInfo() const override { return info; }
    std::uint32_t GetFlags() const override { return flags; }
    int GetExtraUnitCount() const override { return 0; }
    bool HasViewControl() const override { return false; }
    int GetSpeakerCount() const override { return 0; }
    std::vector<int> CollectItems() const override { return {info.DevId}; }
    int ChangeDeviceState(int, int) override { return 0; }
    void ClearGroupParam(int) override {}
    int InitDevice(const std::string&, bool, bool) override { return 0; }
    void SetDeviceName(const std::string& name) override { info.UserName = name; }
    void SetConnection(const ConnString& con) override { info.Con = con; }
    void SetSerial(int serial) override { info.Serial = serial; }
    void StorePresetToDiskDlg() override {}
    void LoadPresetFromDiskDlg() override {}
    void StoreDeviceSettingDlg() override {}
    void LoadDeviceSettingDlg() override {}
    void ShowPresetMenu(DeviceMenu&) override {}
    void ShowSpeakerMenu(DeviceMenu&) override {}
    void ShowSpeakerExportMenu(DeviceMenu&) override {}
    void ExportGlcSetting(DeviceMenu&) override {}
};

struct BenchMain : DeviceCtrlMain {
    bool IsManufacturerMode() const override { return false; }
    bool IsDebugMode() const override { return false; }
    bool IsSuperUserDevice(int) const override { return false; }
    bool GetProductSuperUser(const std::string&) const override { return false; }
    bool UserCanEditPresetLibrary() const override { return false; }
    bool UserCanEditSpeakerLibrary() const override { return false; }
    bool IsDeviceSelected(int) const override { return false; }
    bool IsDeviceInGroup(int) const override { return false; }
    bool HasSpeakerChanges(int) const override { return false; }
    bool CheckDeviceName(const std::string&, int) const override { return true; }
    bool FindDevice(int, std::string&, std::string&) const override { return false; }
    void ShowDeviceSpeakerChanged(const std::vector<int>&) override {}
    void GUI_RemoveDevice(int, bool) override {}
    void RemoveDeviceFromSystem(int, int, int, int) override {}
    void EditObjectsDlg(int) override {}
    void SpeakerManagerFill(int, int) override {}
    void UpdateSingleFirmware(int) override {}
    void SetDeviceTypeCB(int) override {}
    void InvertDirection(int) override {}
    void DragDevice(int) override {}
};

struct BenchPrompts : DeviceCtrlPrompts {
    void Message(const std::string&) override {}
    int RunDialog(QDialog&) override { return QDialog::Rejected; }
    void RunMenu(QMenu&, const QPoint&) override {}
};

struct Tiles {
    BenchMain main;
    BenchPrompts prompts;
    std::vector<std::unique_ptr<BenchHandler>> handlers;
    std::vector<std::unique_ptr<DeviceCtrl>> tiles;

    explicit Tiles(int n)
    {
        static const char* models[] = {"Vorn24", "Vorn44", "Pelka", "Trux"};
        for (int i = 0; i < n; ++i) {
            auto h = std::make_unique<BenchHandler>();
            h->info.DevId = 1000 + i;
            h->info.UserName = "Stage-" + std::to_string(i + 1);
            h->info.DevName = models[i % 4];
            h->info.Serial = 100200 + i;
            h->flags = i % 3 == 0 ? DeviceCtrlHandler::FLAG_VIRTUAL
                                  : DeviceCtrlHandler::FLAG_ONLINE | (i % 3 == 1 ? DeviceCtrlHandler::FLAG_IN_SYNC : 0);
            tiles.push_back(std::make_unique<DeviceCtrl>(&main, h.get(), &prompts));
            handlers.push_back(std::move(h));
        }
    }
};

double UsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Shot(const char* path)
{
    Tiles t(10);
    CtrlColumnList::ColumnList list;
    list.setWindowTitle("Devices");
    list.SetMode(2).ItemWidth(160).ItemHeight(40);
    list.resize(490, 170);
    for (auto& tile : t.tiles)
        list.Add(tile->GetDevId(), tile.get());
    list.Multi();
    list.SetCursor(4);
    list.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const bool ok = list.grab().toImage().save(path);
    std::printf("%s %s\n", ok ? "saved" : "could not save", path);
    list.Clear();
    return ok ? 0 : 1;
}

} // namespace

int Main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !(argc > 2 && std::strcmp(argv[1], "--shot") == 0))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--shot") == 0)
        return Shot(argv[2]);

    constexpr int kTiles = 500;
    constexpr int kRounds = 200;
    Tiles t(kTiles);
    CtrlColumnList::ColumnList list;
    list.SetMode(2).Columns(6).ItemWidth(160).ItemHeight(40);
    list.resize(6 * 160 + 20, 800);
    for (auto& tile : t.tiles)
        list.Add(tile->GetDevId(), tile.get());
    list.show();
    QApplication::processEvents();
    int visible = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        visible += list.GetPane(i)->isVisible() ? 1 : 0;

    // Full relayout: every cell changes (the item width alternates).
    std::vector<double> relayout, scroll, loop, relayoutPaint, scrollPaint, loopPaint;
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = Clock::now();
        list.ItemWidth(r % 2 ? 160 : 150);
        relayout.push_back(UsSince(t0));
        QApplication::processEvents();
        relayoutPaint.push_back(UsSince(t0));
    }
    list.ItemWidth(160);
    // One scroll step (one row of pixels of an item line) down and back.
    QScrollBar* sb = list.verticalScrollBar();
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = Clock::now();
        list.SetScroll(r % 2 ? 0 : sb->singleStep());
        scroll.push_back(UsSince(t0));
        QApplication::processEvents();
        scrollPaint.push_back(UsSince(t0));
    }
    list.Clear();

    // The same 500 tiles moved by a plain loop of setGeometry.
    QWidget plain;
    plain.resize(6 * 160 + 20, 800);
    for (auto& tile : t.tiles) {
        tile->setParent(&plain);
        tile->show();
    }
    plain.show();
    QApplication::processEvents();
    for (int r = 0; r < kRounds; ++r) {
        const int dy = r % 2 ? 0 : 40;
        auto t0 = Clock::now();
        for (int i = 0; i < kTiles; ++i)
            t.tiles[static_cast<size_t>(i)]->setGeometry(4 + (i % 6) * 160, 4 + (i / 6) * 40 - dy, 152, 32);
        loop.push_back(UsSince(t0));
        QApplication::processEvents();
        loopPaint.push_back(UsSince(t0));
    }
    for (auto& tile : t.tiles)
        tile->setParent(nullptr);

    std::printf("%d device tiles in mode 2, 6 columns of 160 x 40, %d panes in view\n", kTiles, visible);
    std::printf("median of %d rounds          without paint   with paint (events processed)\n", kRounds);
    std::printf("full relayout (item width)   %9.1f us   %9.1f us\n", Median(relayout), Median(relayoutPaint));
    std::printf("one scroll step (one line)   %9.1f us   %9.1f us\n", Median(scroll), Median(scrollPaint));
    std::printf("setGeometry loop, 500 tiles  %9.1f us   %9.1f us\n", Median(loop), Median(loopPaint));
    return 0;
}

} // namespace columnlist_bench
