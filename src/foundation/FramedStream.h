#pragma once
// The binary stream of the program's settings and identity files (config.bin,
// login.bin, ident.dat and the deciphered idents.dat$), one operation for both
// directions: a class writes `void Serialize(FramedStream& s)` with
// `s % a % b ...`, and the same code stores or loads depending on the stream.
//
// Conventions: integers are fixed-width little-endian; a bool is one byte (0 or
// 1; any non-zero byte reads as true); a length or count is packed: one byte
// below 255, else 0xFF followed by a 4-byte length. A string is its packed
// length followed by its bytes.
//
// The framing of a whole file: the magic "data" (0x61746164), the fields, the
// magic "end\0" (0x00646E65) and the byte count from the start of the first
// magic to the end of the second, each 4 bytes little-endian. Bytes after the
// count are ignored (an enciphered file is padded to whole cipher blocks).
//
// Reading never trusts a length: every string and count is checked against
// the bytes that are left before anything is allocated. A read past the end
// sets the error flag, and from then on every read yields zeros and empty
// texts; LoadFramed reports the failure. Because fields may already have been
// assigned when a later one fails, a caller that must keep its old values on
// failure serializes into a copy and takes it over only on success
// (LoadFramedInto does exactly that).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class FramedStream {
public:
    static constexpr std::uint32_t MagicBegin = 0x61746164; // "data"
    static constexpr std::uint32_t MagicEnd = 0x00646E65;   // "end\0"

    // A stream that stores into its own buffer.
    FramedStream();
    // A stream that loads from the given bytes (not copied: they must outlive it).
    explicit FramedStream(std::string_view bytes);

    bool IsLoading() const { return loading_; }
    bool IsStoring() const { return !loading_; }
    bool IsError() const { return error_; }
    void SetError() { error_ = true; }

    // Bytes left to read (loading).
    std::size_t Remaining() const { return in_.size() - pos_; }
    std::size_t GetPos() const { return loading_ ? pos_ : out_.size(); }
    // What was stored.
    const std::string& Data() const { return out_; }
    std::string PickData() { return std::move(out_); }

    FramedStream& operator%(std::int32_t& v);
    FramedStream& operator%(std::uint32_t& v);
    FramedStream& operator%(std::int64_t& v);
    FramedStream& operator%(std::uint8_t& v);
    FramedStream& operator%(bool& v);
    FramedStream& operator%(double& v);
    FramedStream& operator%(std::string& v);
    FramedStream& operator%(std::vector<std::string>& v);

    // A text and a list of texts whose reader keeps at most maxLength bytes
    // of a text and maxCount texts of a list; the rest is read over (its
    // bytes still have to be there) and nothing is allocated for it. True
    // when loading cut something. Storing writes what there is, like %.
    bool Text(std::string& v, std::size_t maxLength);
    bool TextList(std::vector<std::string>& v, std::size_t maxCount, std::size_t maxLength);

    // A packed length or count. Loading: a count larger than maxCount or than
    // the bytes left (minBytesEach per element) sets the error flag and yields 0.
    void Pack(std::uint32_t& n, std::size_t minBytesEach = 1, std::uint32_t maxCount = 0x7fffffff);

    // Raw bytes; loading reads exactly n or sets the error flag.
    void Bytes(void* data, std::size_t n);

private:
    void Put(const void* data, std::size_t n);
    bool Get(void* data, std::size_t n);

    std::string out_;
    std::string_view in_;
    std::size_t pos_ = 0;
    bool loading_ = false;
    bool error_ = false;
};

using FramedSerializer = std::function<void(FramedStream&)>;

// The framed image of what serialize stores.
std::string StoreFramed(const FramedSerializer& serialize);
// Runs serialize on the bytes inside the framing; true when the first magic,
// every field, the second magic and the byte count are all as they must be.
// On false serialize may have assigned some fields (see the note above).
bool LoadFramed(std::string_view bytes, const FramedSerializer& serialize);

// Files. Loading reads at most maxBytes (a larger file is refused unread);
// storing writes a temporary file beside the target and renames it over it,
// and on failure *error names the path.
bool LoadFramedFile(const std::filesystem::path& path, const FramedSerializer& serialize,
                    std::size_t maxBytes = 16u << 20);
bool StoreFramedFile(const std::filesystem::path& path, const FramedSerializer& serialize,
                     std::string* error = nullptr);

// Loads into a copy of obj and assigns it to obj only when the whole frame
// read well, so a broken file leaves obj exactly as it was. T has
// `void Serialize(FramedStream&)` and is copyable.
template <class T> bool LoadFramedInto(std::string_view bytes, T& obj)
{
    T copy = obj;
    if (!LoadFramed(bytes, [&](FramedStream& s) { copy.Serialize(s); }))
        return false;
    obj = std::move(copy);
    return true;
}
