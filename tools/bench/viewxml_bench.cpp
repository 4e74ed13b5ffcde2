// The device view's element of a stored system: writing and reading a view
// of 300 free objects (100 texts, 100 racks, 100 pictures of 256 x 256
// pixels) through the editor, against pugixml parsing the same text alone,
// in the same run. The first write encodes every picture; later writes of
// unchanged pictures reuse their text.
#include "BenchUtil.h"

#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/RackCtrl.h"
#include "model/CDispatchBase.h"

#include <QApplication>
#include <QImage>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <string>

namespace viewxml_bench {

namespace {

constexpr int EachKind = 100;
constexpr int Runs = 5;

QImage Photo(int seed)
{
    // Noise-like content, so the PNG is not trivially small.
    QImage img(256, 256, QImage::Format_RGB32);
    unsigned v = 2166136261u ^ static_cast<unsigned>(seed);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            v = v * 16777619u ^ static_cast<unsigned>(x + 7 * y);
            img.setPixel(x, y, qRgb((x + seed) & 0xFF, (y * 3) & 0xFF, (v >> 24) & 0x3F));
        }
    return img;
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    CDispatchBase dispatch;
    Orvilla3Test1 editor(&dispatch);
    for (int i = 0; i < EachKind; ++i) {
        auto* label = new BeschriftungCtrl;
        label->SetName(QString("Label %1 & more").arg(i));
        label->logicalRect = LogicalRect{0.05f * i, 0.05f * i + 1, 1, 1.3f};
        editor.AddObject(label);
        auto* rack = new RackCtrl(1 + i % 20);
        rack->logicalRect = LogicalRect{0.05f * i, 0.05f * i + 0.6f, 3, 4};
        editor.AddObject(rack);
        rack->SetName(QString("Rack %1").arg(i));
        auto* picture = new BildCtrl(Photo(i));
        picture->logicalRect.left = 0.05f * i;
        editor.AddObject(picture);
        picture->SetName(QString("Photo %1").arg(i));
    }

    const auto w0 = std::chrono::steady_clock::now();
    (void)editor.ToXml();
    const double firstWrite = bench::Ms(std::chrono::steady_clock::now() - w0);
    double write = 0, read = 0, parse = 0;
    std::string xml;
    std::size_t objects = 0;
    for (int r = 0; r < Runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        xml = editor.ToXml();
        auto t1 = std::chrono::steady_clock::now();
        pugi::xml_document doc;
        doc.load_buffer(xml.data(), xml.size());
        auto t2 = std::chrono::steady_clock::now();
        {
            Orvilla3Test1 other(&dispatch);
            auto t3 = std::chrono::steady_clock::now();
            other.ParseXML(doc.first_child());
            auto t4 = std::chrono::steady_clock::now();
            objects = other.objects.size();
            read += bench::Ms(t4 - t3);
        }
        write += bench::Ms(t1 - t0);
        parse += bench::Ms(t2 - t1);
    }
    std::printf("view of %d free objects (%d pictures of 256 x 256), %zu bytes of XML, %d runs\n", 3 * EachKind,
                EachKind, xml.size(), Runs);
    std::printf("  editor ToXml, first (PNG + base64 encoding) %8.2f ms\n", firstWrite);
    std::printf("  editor ToXml, pictures unchanged         %8.2f ms\n", write / Runs);
    std::printf("  pugixml parse of the same text alone     %8.2f ms\n", parse / Runs);
    std::printf("  editor ParseXML (objects made, placed)   %8.2f ms  (%zu objects)\n", read / Runs, objects);
    return 0;
}

} // namespace viewxml_bench
