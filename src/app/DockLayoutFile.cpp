#include "app/DockLayoutFile.h"

#include "foundation/AtomicFile.h"
#include "foundation/Sha256.h"

#include <QDataStream>
#include <QFile>

QByteArray DockLayoutFile::Find(const QString& name) const
{
    for (const auto& [n, state] : named)
        if (n == name)
            return state;
    return {};
}

void DockLayoutFile::Set(const QString& name, const QByteArray& state)
{
    for (auto& [n, s] : named)
        if (n == name) {
            s = state;
            return;
        }
    named.emplace_back(name, state);
}

namespace {

Sha256::Digest DigestOf(const QByteArray& body)
{
    return Sha256::Hash(std::string_view(body.constData(), static_cast<size_t>(body.size())));
}

} // namespace

QByteArray DockLayoutFile::Encode() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << Magic << Version << current << static_cast<quint32>(named.size());
    for (const auto& [name, state] : named)
        s << name << state;
    const Sha256::Digest d = DigestOf(out);
    out.append(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
    return out;
}

bool DockLayoutFile::Decode(const QByteArray& bytes)
{
    if (bytes.size() > MaxFileBytes || bytes.size() < DigestBytes)
        return false;
    const QByteArray body = bytes.left(bytes.size() - DigestBytes);
    const Sha256::Digest d = DigestOf(body);
    // Every byte compared, whatever the first difference.
    unsigned diff = 0;
    for (int i = 0; i < DigestBytes; ++i)
        diff |= static_cast<unsigned>(d[static_cast<size_t>(i)] ^
                                      static_cast<std::uint8_t>(bytes[body.size() + i]));
    if (diff != 0)
        return false;
    QDataStream s(body);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0, count = 0;
    DockLayoutFile read;
    s >> magic >> version;
    if (s.status() != QDataStream::Ok || magic != Magic || version != Version)
        return false;
    s >> read.current >> count;
    if (s.status() != QDataStream::Ok || count > MaxNamed)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        QByteArray state;
        s >> name >> state;
        if (s.status() != QDataStream::Ok || name.isEmpty() || !read.Find(name).isNull())
            return false;
        read.named.emplace_back(name, state);
    }
    if (!s.atEnd())
        return false;
    *this = std::move(read);
    return true;
}

bool DockLayoutFile::Load(const std::filesystem::path& path)
{
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFileBytes)
        return false;
    return Decode(f.read(MaxFileBytes + 1));
}

bool DockLayoutFile::Save(const std::filesystem::path& path, std::string* error) const
{
    const QByteArray bytes = Encode();
    return SaveFileAtomic(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}
