// Reading a stored device view ("GUI-Objects") into the editor, as a system
// file's import does: the time per object for 1,000, 10,000 and the most
// objects a view holds (text labels as the editor writes them), with the
// first paint of the whole sheet; then the peak memory of the process beside
// the length of the view's text for 1, 4 and 16 large pictures (plain
// 6000 x 4000 pictures: small as text, 96 MB each once decoded). Each picture
// case runs in a process of its own (this program started again with the
// case), so each peak is its own.
#include "BenchUtil.h"

#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PictureCodec.h"
#include "model/CDispatchBase.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <pugixml.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>

namespace viewload_bench {

namespace {

std::string Labels(int count)
{
    std::string xml = "<GUI-Objects>";
    for (int i = 0; i < count; ++i) {
        const int x = i % 100, y = i / 100 % 100;
        xml += "<TextCtrl>\n\t<Name>Label " + std::to_string(i) +
               "</Name>\n\t<textcol r=\"0\" g=\"0\" b=\"0\"/>\n\t<framesize>1</framesize>\n"
               "\t<ScreenSizeV cx=\"0.09\" cy=\"0.05\"/>\n\t<PosV x=\"" +
               std::to_string(0.1 * x) + "\" y=\"" + std::to_string(0.1 * y) + "\"/>\n</TextCtrl>\n";
    }
    return xml + "</GUI-Objects>";
}

// The process's own peak (VmHWM): unlike the resource usage's maximum, it
// starts anew when a program is started in the process.
long PeakKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void Objects(int count)
{
    const std::string xml = Labels(count);
    CDispatchBase dispatch;
    auto editor = std::make_unique<Orvilla3Test1>(&dispatch);
    editor->resize(1200, 900);
    editor->show();
    const auto t0 = std::chrono::steady_clock::now();
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype);
    const auto t1 = std::chrono::steady_clock::now();
    const int r = editor->ParseXML(doc.first_child());
    const auto t2 = std::chrono::steady_clock::now();
    // The whole sheet at the smallest zoom, every object in sight.
    editor->SetZoom(0);
    (void)editor->Canvas().grab();
    QCoreApplication::processEvents();
    const auto t3 = std::chrono::steady_clock::now();
    const std::size_t made = editor->objects.size();
    editor.reset();
    const auto t4 = std::chrono::steady_clock::now();
    const double n = count;
    std::printf("  %6d objects (%8zu bytes): parse %6.2f us/object, editor read %7.2f us/object, first paint "
                "%7.1f ms, editor closed %7.1f ms (result %d, %zu objects)\n",
                count, xml.size(), 1000 * bench::Ms(t1 - t0) / n, 1000 * bench::Ms(t2 - t1) / n, bench::Ms(t3 - t2),
                bench::Ms(t4 - t3), r, made);
}

// The picture's text is made once, by the first process, so the peak of a
// case holds only what reading the view takes.
std::string PictureTextFile()
{
    return (std::filesystem::temp_directory_path() / ("viewload-bench-" + std::to_string(::getpid()) + ".txt"))
        .string();
}

void Pictures(int count, const std::string& textFile)
{
    const std::string text = bench::ReadFile(textFile);
    std::string xml = "<GUI-Objects>";
    for (int i = 0; i < count; ++i)
        xml += "<BitmapCtrl><Name>Picture " + std::to_string(i) + "</Name><Bild>" + text + "</Bild></BitmapCtrl>";
    xml += "</GUI-Objects>";
    const long before = PeakKb();
    CDispatchBase dispatch;
    Orvilla3Test1 editor(&dispatch);
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype);
    const auto t0 = std::chrono::steady_clock::now();
    editor.ParseXML(doc.first_child());
    const auto t1 = std::chrono::steady_clock::now();
    int shown = 0;
    for (const auto& p : editor.objects)
        if (auto* b = qobject_cast<BildCtrl*>(p.data()); b && !b->picture.isNull())
            ++shown;
    std::printf("  %2d pictures: view text %8zu bytes, %2d shown, peak %6ld MB (%6ld MB before the read), "
                "read %7.1f ms\n",
                count, xml.size(), shown, PeakKb() / 1024, before / 1024, bench::Ms(t1 - t0));
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (argc == 4 && std::strcmp(argv[1], "--pictures") == 0) {
        QApplication app(argc, argv);
        Pictures(std::atoi(argv[2]), argv[3]);
        return 0;
    }
    // One count alone: for a profile or an instruction count of the read.
    if (argc == 3 && std::strcmp(argv[1], "--objects") == 0) {
        QApplication app(argc, argv);
        Objects(std::atoi(argv[2]));
        return 0;
    }
    const std::string textFile = PictureTextFile();
    {
        QApplication app(argc, argv);
        std::printf("device view read, text labels (bound: %d objects)\n", DeviceViewItems::MAX_VIEW_OBJECTS);
        for (const int n : {1000, 10000, DeviceViewItems::MAX_VIEW_OBJECTS})
            Objects(n);
        QImage plain(6000, 4000, QImage::Format_RGB32);
        plain.fill(qRgb(30, 90, 160));
        std::ofstream(textFile, std::ios::binary) << PictureCodec::Encode(plain);
    }
    std::printf("device view read, plain 6000 x 4000 pictures (the view's pictures hold %lld pixels together)\n",
                PictureCodec::ViewPixels);
    std::fflush(stdout);
    for (const char* n : {"1", "4", "16"}) {
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/proc/self/exe", argv[0], "--pictures", n, textFile.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    std::filesystem::remove(textFile);
    return 0;
}

} // namespace viewload_bench
