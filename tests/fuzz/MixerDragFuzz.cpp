// What a drop on a library mixer list carries: the payload of the mixer's own
// row format (with this process's token in front, or as it came) and a list
// of URLs, read as the list reads a drop.
#include "QtFuzz.h"

#include "library/ui/MixerDragData.h"

#include <QMimeData>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QMimeData mime;
    switch (data[0] % 3) {
    case 0: {
        // This process's token, so the rows themselves are read.
        const std::unique_ptr<QMimeData> own(MixerDragData::Make({"PresetArrayLeft", {}}));
        const QByteArray token = own->data(MixerDragData::MimeType).split('\n').front();
        mime.setData(MixerDragData::MimeType, token + '\n' + bytes);
        break;
    }
    case 1:
        mime.setData(MixerDragData::MimeType, bytes);
        break;
    default:
        mime.setData("text/uri-list", bytes);
        break;
    }
    const MixerDrop drop = MixerDragData::DropOf(mime, nullptr);
    volatile std::size_t seen = drop.files.size() + (drop.rows ? drop.rows->rows.size() : 0);
    (void)seen;
    RunFuzzEvents();
    return 0;
}
