#include "guiobjects/ImageCache.h"

#include "foundation/Log.h"
#include "platform/ProgramDir.h"

#include <QString>

#include <atomic>

namespace {

std::atomic<ImageCache*> g_installed{nullptr};

std::string Printable(const std::string& s)
{
    std::string out;
    for (char c : s.substr(0, 200))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    return out;
}

} // namespace

ImageCache::ImageCache(Loader loader, BaseDir baseDir) : loader_(std::move(loader)), baseDir_(std::move(baseDir))
{
    if (!loader_)
        loader_ = [](const std::filesystem::path& p) { return QImage(QString::fromStdString(p.string())); };
    if (!baseDir_)
        baseDir_ = [] { return GetProgramDir(); };
}

std::filesystem::path ImageCache::Resolve(const std::string& name) const
{
    std::string n = name;
    for (char& c : n)
        if (c == '\\')
            c = '/';
    std::filesystem::path p(n);
    return p.is_absolute() ? p : baseDir_() / p;
}

QImage ImageCache::Get(const std::string& name)
{
    std::lock_guard<std::mutex> g(lock_);
    if (auto it = index_.find(name); it != index_.end())
        return entries_[it->second].second;
    QImage img = name.empty() ? QImage() : loader_(Resolve(name));
    if (img.isNull())
        return {};
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, img);
    return img;
}

QImage ImageCache::Find(const std::string& name) const
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = index_.find(name);
    return it == index_.end() ? QImage() : entries_[it->second].second;
}

int ImageCache::GetCount() const
{
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(entries_.size());
}

ImageCache& ImageCache::Global()
{
    if (ImageCache* c = g_installed.load())
        return *c;
    static ImageCache own; // never destroyed before the widgets that use its images
    return own;
}

ImageCache* ImageCache::Install(ImageCache* cache)
{
    return g_installed.exchange(cache);
}

QImage GetCachedImage(const std::string& name)
{
    return ImageCache::Global().Get(name);
}

QImage FindCachedImage(const std::string& name)
{
    return ImageCache::Global().Find(name);
}

bool IsSafeInstalledName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    // A drive ("C:...") or a root, in either spelling, leaves the installation.
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

QImage GetInstalledImage(const std::string& name)
{
    if (!IsSafeInstalledName(name)) {
        LogAt(LOG_WARNING, "GetInstalledImage: ERROR picture path refused: '" + Printable(name) + "'");
        return {};
    }
    return GetCachedImage(name);
}
