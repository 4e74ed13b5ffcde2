// The device view's element of a stored system ("GUI-Objects"), read by the
// real editor: whatever the file says, every object read shows no device,
// lies on the sheet, paints, and what the editor writes reads back to the
// same objects.
#include "FuzzSeeds.h"
#include "QtFuzz.h"

#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PictureCodec.h"
#include "model/CDispatchBase.h"

#include <QImage>

#include <pugixml.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool OnSheet(const DCtrl& o)
{
    const LogicalRect& r = o.logicalRect;
    const double slack = 1e-4;
    return std::isfinite(r.left) && std::isfinite(r.top) && r.left >= 0 && r.top >= 0 && r.left <= 10 + slack &&
           r.top <= 10 + slack && r.Width() >= 0 && r.Height() >= 0 && r.Width() <= 10 + slack &&
           r.Height() <= 10 + slack;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    // Encoding the large seed takes a while: only when the seeds are asked for.
    if (!std::getenv("VELTANO_FUZZ_SEED_DIR"))
        return 0;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The largest picture a view takes, plain: small as text, the most a
    // picture may take once decoded; the fuzzer copies and varies it.
    QImage large(6000, 4000, QImage::Format_RGB32);
    large.fill(Qt::blue);
    const std::string largeText = PictureCodec::Encode(large);
    large = QImage();
    // As many pixels in a two-colour picture take a few kB of text: three of
    // them pass the budget of the pixels within the length of one input.
    QImage mono(6000, 4000, QImage::Format_Mono);
    mono.fill(0);
    const std::string monoText = PictureCodec::Encode(mono);
    mono = QImage();
    std::string threeMono = "<GUI-Objects>";
    for (const char* name : {"A", "B", "C"})
        threeMono += std::string("<BitmapCtrl><Name>") + name + "</Name><Bild>" + monoText + "</Bild></BitmapCtrl>";
    threeMono += "<TextCtrl><Name>After</Name></TextCtrl></GUI-Objects>";
    WriteSeedsIfAsked(
        "deviceview-xml",
        {"<GUI-Objects><TextCtrl><Name>A &amp; B</Name><textcol r=\"300\" g=\"1\" b=\"2\"/><framesize>3</framesize>"
         "<devid>5</devid><ScreenSizeV cx=\"1\" cy=\"0.5\"/><PosV x=\"1\" y=\"2\"/></TextCtrl>\n"
         "<BitmapCtrl><Name>Logo</Name><Bild>" +
             PictureCodec::Encode(img) +
             "</Bild><ScreenSizeV cx=\"0.4\" cy=\"0.2\"/></BitmapCtrl>\n"
             "<RackCtrl UnitCount=\"25\"><UnitCount>3</UnitCount><Name>R</Name></RackCtrl><GroupCtrl/></GUI-Objects>",
         "<GUI-Objects><TextCtrl/><RackCtrl UnitCount=\"x\"/><BitmapCtrl><Bild>!!</Bild></BitmapCtrl></GUI-Objects>",
         "<GUI-Objects><BitmapCtrl><Name>Plan</Name><Bild>" + largeText + "</Bild></BitmapCtrl></GUI-Objects>",
         threeMono});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pugi::xml_document doc;
    // As the system file's reader parses: no DTD, no entities of the document's own.
    if (!doc.load_buffer(data, size, pugi::parse_default))
        return 0;
    CDispatchBase dispatch;
    Orvilla3Test1 editor(&dispatch);
    if (editor.ParseXML(doc.first_child()) != 0)
        __builtin_trap();
    // The pictures' pixels together stay within what a view holds, whatever
    // the texts look like, and what was read can be stored again.
    long long pixels = 0;
    std::size_t count = 0;
    for (const auto& p : editor.objects) {
        if (!p)
            continue;
        ++count;
        if (p->GetDevId() != -1 || !OnSheet(*p))
            __builtin_trap();
        if (auto* b = qobject_cast<BildCtrl*>(p.data());
            b && static_cast<long long>(b->picture.width()) * b->picture.height() > PictureCodec::MaxPixels)
            __builtin_trap();
        if (auto* b = qobject_cast<BildCtrl*>(p.data()))
            pixels += static_cast<long long>(b->picture.width()) * b->picture.height();
        (void)p->grab(QRect(0, 0, 64, 64));
    }
    if (pixels > PictureCodec::ViewPixels || !editor.StoreRefusal().empty())
        __builtin_trap();
    const std::string xml = editor.ToXml();
    pugi::xml_document again;
    if (!again.load_string(xml.c_str()))
        __builtin_trap();
    Orvilla3Test1 second(&dispatch);
    second.ParseXML(again.first_child());
    std::size_t back = 0;
    for (const auto& p : second.objects)
        back += p ? 1 : 0;
    if (back != count)
        __builtin_trap();
    RunFuzzEvents();
    return 0;
}
