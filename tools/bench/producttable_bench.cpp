// Loading the device-type table as the start-up job does: a 200-entry
// productname2.xml$ read, deciphered and parsed, checked against 400 GUI
// templates (four lookups per entry) and its icons and pictures imported
// through a fresh image cache; beside parsing the same text alone.

#include "app/core/ProductNames.h"
#include "foundation/CryptClass2.h"
#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/ImageCache.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace producttable_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Entries = 200;
constexpr int Runs = 15;
const std::string Key = "BenchRuntimeKey01";

std::string TableText()
{
    PRODUCTNAMES t;
    for (int i = 0; i < Entries; ++i) {
        PRODUCTNAME e;
        e.ProductName = "Type" + std::to_string(i);
        e.DSPModuleName = "Module" + std::to_string(i % 9);
        e.Type = 99 + i % 30;
        e.UserDevGUI = GUINAME("Dev" + std::to_string(i), 0, 0);
        e.UserMonGUI = GUINAME("Mon" + std::to_string(i), 0, 0);
        e.ManDevGUI = GUINAME("DevM" + std::to_string(i), 0, 1);
        e.ManMonGUI = GUINAME("MonM" + std::to_string(i), 0, 1);
        e.DeviceIconName = "icon.png";
        e.ExtendedDatas.ImageName = i % 2 ? "front.png" : "missing.png";
        e.Enable = true;
        t.Add(e);
    }
    return t.ToXmlText();
}

struct Stats {
    double best, median;
};

template <class F> Stats Time(F f)
{
    std::vector<double> ms;
    for (int r = 0; r < Runs; ++r) {
        const auto t0 = Clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path dir = fs::temp_directory_path() / "veltano_producttable_bench";
    fs::remove_all(dir);
    const std::string text = TableText();
    {
        PRODUCTNAMES t;
        t.LoadXmlText(text);
        fs::create_directories(dir);
        std::string error;
        if (!WriteProductTableTo(dir / ProductFileCiphered, t, Key, &error)) {
            std::fprintf(stderr, "producttable_bench: %s\n", error.c_str());
            return 1;
        }
    }
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    QImage front(96, 48, QImage::Format_ARGB32);
    front.fill(Qt::darkGray);
    for (int i = 0; i < Entries; ++i) {
        const fs::path p = dir / ProductsFolder / ("Type" + std::to_string(i));
        fs::create_directories(p);
        icon.save(QString::fromStdString((p / "icon.png").string()));
        if (i % 2)
            front.save(QString::fromStdString((p / "front.png").string()));
    }
    fs::create_directories(dir / GraphicsFolder);
    front.save(QString::fromStdString((dir / GraphicsFolder / "defdevice.png").string()));

    DeviceControlMap templates;
    for (int i = 0; i < Entries; ++i)
        for (const char* kind : {"DEVGUI", "MONGUI"}) {
            auto f = std::make_unique<CFactory>();
            f->type = 99 + i % 30;
            f->guityp = kind;
            f->name = (std::string(kind) == "DEVGUI" ? "Dev" : "Mon") + std::to_string(i);
            f->usermode = "user";
            templates.screens.emplace_back(f->type, std::move(f));
        }

    const Stats parse = Time([&] {
        PRODUCTNAMES t;
        t.LoadXmlText(text);
    });
    int found = 0;
    const Stats full = Time([&] {
        ImageCache cache({}, [&] { return dir; });
        ImageCache* old = ImageCache::Install(&cache);
        PRODUCTNAMES t;
        LoadProductTableFrom(dir, false, Key, t);
        found = 0;
        for (int i = 0; i < t.GetCount(); ++i) {
            found += templates.FindGui(t[i].Type, "DEVGUI", t[i].UserDevGUI.Name, false) >= 0;
            found += templates.FindGui(t[i].Type, "DEVGUI", t[i].ManDevGUI.Name, true) >= 0;
            found += templates.FindGui(t[i].Type, "MONGUI", t[i].UserMonGUI.Name, false) >= 0;
            found += templates.FindGui(t[i].Type, "MONGUI", t[i].ManMonGUI.Name, true) >= 0;
        }
        t.ImportIcons(
            dir,
            [](const fs::path& p) -> std::shared_ptr<const void> {
                QImage img = GetCachedImage(p.string());
                return img.isNull() ? nullptr : std::make_shared<const QImage>(std::move(img));
            },
            0);
        ImageCache::Install(old);
    });
    std::printf("device-type table: %d entries, %zu bytes of XML, %d runs\n", Entries, text.size(), Runs);
    std::printf("  parse the text alone:                         best %8.2f ms  median %8.2f ms\n", parse.best,
                parse.median);
    std::printf("  read + decipher + parse + check + icon import: best %8.2f ms  median %8.2f ms  (%d of %d "
                "screens found)\n",
                full.best, full.median, found, 4 * Entries);
    fs::remove_all(dir);
    return 0;
}

} // namespace producttable_bench
