#include "library/ui/MixerDragData.h"

#include <QMimeData>
#include <QObject>
#include <QUrl>

#include <random>

namespace {

// Most rows a drag carries: far above any library's slot count.
constexpr int kMaxRows = 4096;

// A value drawn once per process: another program cannot know it.
const QByteArray& ProcessToken()
{
    static const QByteArray token = [] {
        std::random_device rd;
        const quint64 v = (static_cast<quint64>(rd()) << 32) ^ rd();
        return QByteArray::number(v, 16);
    }();
    return token;
}

} // namespace

QMimeData* MixerDragData::Make(const MixerDrag& drag)
{
    QByteArray text = ProcessToken() + '\n' + QByteArray::fromStdString(drag.id) + '\n';
    for (size_t i = 0; i < drag.rows.size(); ++i) {
        if (i > 0)
            text += ',';
        text += QByteArray::number(drag.rows[i]);
    }
    auto* data = new QMimeData;
    data->setData(MimeType, text);
    return data;
}

std::optional<MixerDrag> MixerDragData::Rows(const QMimeData& data)
{
    if (!data.hasFormat(MimeType))
        return std::nullopt;
    const QList<QByteArray> lines = data.data(MimeType).split('\n');
    if (lines.size() != 3 || lines[0] != ProcessToken())
        return std::nullopt;
    MixerDrag drag;
    drag.id = lines[1].toStdString();
    if (!lines[2].isEmpty()) {
        const QList<QByteArray> rows = lines[2].split(',');
        if (rows.size() > kMaxRows)
            return std::nullopt;
        for (const QByteArray& r : rows) {
            bool ok = false;
            const int row = r.toInt(&ok);
            if (!ok)
                return std::nullopt;
            drag.rows.push_back(row);
        }
    }
    return drag;
}

MixerDrop MixerDragData::DropOf(const QMimeData& data, const QObject* source)
{
    MixerDrop drop;
    if (data.hasFormat(MimeType)) {
        std::optional<MixerDrag> rows = Rows(data);
        if (rows && (!source || source->objectName().toStdString() == rows->id))
            drop.rows = std::move(rows);
        return drop;
    }
    if (data.hasUrls())
        for (const QUrl& url : data.urls())
            if (url.isLocalFile())
                drop.files.emplace_back(url.toLocalFile().toStdString());
    return drop;
}
