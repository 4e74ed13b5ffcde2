#include "foundation/ui/DragOrigin.h"

#include <QByteArray>
#include <QMimeData>
#include <QUuid>

namespace {

constexpr const char* kFormat = "application/x-veltano-drag-origin";

const QByteArray& Token()
{
    // Random, so no other process can know it.
    static const QByteArray token = QUuid::createUuid().toRfc4122().toHex();
    return token;
}

} // namespace

namespace DragOrigin {

void Mark(QMimeData& clip)
{
    clip.setData(kFormat, Token());
}

bool IsOwn(const QMimeData& clip)
{
    return clip.hasFormat(kFormat) && clip.data(kFormat) == Token();
}

} // namespace DragOrigin
