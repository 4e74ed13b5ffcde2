#pragma once
// The process-wide picture cache: every control, icon and style that names a
// picture file shares one decoded image, and a file is read once per run.
//
// Keys are the names exactly as callers spell them; a relative name is a path
// inside the program directory. Entries are never replaced or removed. Images
// are handed out by value (QImage shares its pixels), so they stay valid and
// may be taken on the loading worker as well as on the GUI thread; one lock
// covers lookup, loading and insertion, so two threads asking for the same
// file never decode it twice.

#include <QImage>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ImageCache {
public:
    using Loader = std::function<QImage(const std::filesystem::path&)>;
    using BaseDir = std::function<std::filesystem::path()>;

    // Defaults: Qt's reader of every supported raster format; the program directory.
    explicit ImageCache(Loader loader = {}, BaseDir baseDir = {});
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The cached image, or the file loaded and entered when it decodes to a
    // non-empty image. A missing or broken file gives a null image and is not
    // entered, so the next request tries the file again.
    QImage Get(const std::string& name);
    // The cached image or a null image; never loads.
    QImage Find(const std::string& name) const;
    int GetCount() const;
    // Where a name is read from: backslashes taken as separators, a relative
    // name inside the base folder.
    std::filesystem::path Resolve(const std::string& name) const;

    // The cache that GetCachedImage uses. Install swaps it (tests; null puts
    // the process's own back) and returns the one it replaces.
    static ImageCache& Global();
    static ImageCache* Install(ImageCache* cache);

private:
    Loader loader_;
    BaseDir baseDir_;
    mutable std::mutex lock_;
    std::vector<std::pair<std::string, QImage>> entries_; // in order of loading
    std::unordered_map<std::string, size_t> index_;
};

QImage GetCachedImage(const std::string& name);
QImage FindCachedImage(const std::string& name);

// A picture named by outside text (a GUI description parameter, a style):
// the name must be a relative path inside the installation. Absolute paths,
// ".." components, empty names and control characters are refused with a log
// line and give a null image.
QImage GetInstalledImage(const std::string& name);
bool IsSafeInstalledName(const std::string& name);
