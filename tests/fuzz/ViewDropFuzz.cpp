// What is dropped onto the device view's sheet: a file (a picture, a stored
// view's "GUI-Objects" element, or anything else) and the drag data of the
// program's own views, read by the real editor. Whatever arrives, every
// object taken shows no device, and the editor's view reads back as written.
#include "FuzzSeeds.h"
#include "QtFuzz.h"

#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PictureCodec.h"
#include "foundation/ui/DragOrigin.h"
#include "model/CDispatchBase.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    WriteSeedsIfAsked(
        "view-drop",
        {"<GUI-Objects><TextCtrl><Name>FOH</Name><ScreenSizeV cx=\"2\" cy=\"0.5\"/><PosV x=\"1\" y=\"1\"/></TextCtrl>"
         "<BitmapCtrl><Bild>" +
             PictureCodec::Encode(img) + "</Bild></BitmapCtrl><RackCtrl UnitCount=\"4\"/></GUI-Objects>",
         "<GUI-Objects><GUI-Objects/><TextCtrl/></GUI-Objects>", "<root/>", "not xml"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath("dropped");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    CDispatchBase dispatch;
    Orvilla3Test1 editor(&dispatch);
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(path)});
    editor.DragAndDrop(QPoint(static_cast<int>(size % 900), static_cast<int>(size % 700)), file, false);

    // The same bytes as the program's own drag data, with the callbacks unbound.
    QMimeData own;
    own.setData("dragphysdevice", QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    DragOrigin::Mark(own);
    editor.DragAndDrop(QPoint(10, 10), own, true);

    std::size_t count = 0;
    for (const auto& p : editor.objects) {
        if (!p)
            continue;
        ++count;
        if (p->GetDevId() != -1)
            __builtin_trap();
    }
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
