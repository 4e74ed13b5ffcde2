#include "foundation/FramedStream.h"

#include "foundation/AtomicFile.h"

#include <algorithm>
#include <cstring>

FramedStream::FramedStream() = default;

FramedStream::FramedStream(std::string_view bytes) : in_(bytes), loading_(true) {}

void FramedStream::Put(const void* data, std::size_t n)
{
    out_.append(static_cast<const char*>(data), n);
}

bool FramedStream::Get(void* data, std::size_t n)
{
    if (error_ || Remaining() < n) {
        error_ = true;
        std::memset(data, 0, n);
        return false;
    }
    std::memcpy(data, in_.data() + pos_, n);
    pos_ += n;
    return true;
}

void FramedStream::Bytes(void* data, std::size_t n)
{
    if (loading_)
        Get(data, n);
    else
        Put(data, n);
}

namespace {

template <class U> void PutLE(std::string& out, U v)
{
    for (std::size_t i = 0; i < sizeof(U); ++i)
        out += static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
}

template <class U> U FromLE(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
        v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return static_cast<U>(v);
}

} // namespace

FramedStream& FramedStream::operator%(std::uint32_t& v)
{
    if (loading_) {
        unsigned char b[4];
        Get(b, 4);
        v = FromLE<std::uint32_t>(b);
    } else {
        PutLE(out_, v);
    }
    return *this;
}

FramedStream& FramedStream::operator%(std::int32_t& v)
{
    std::uint32_t u = static_cast<std::uint32_t>(v);
    *this % u;
    v = static_cast<std::int32_t>(u);
    return *this;
}

FramedStream& FramedStream::operator%(std::int64_t& v)
{
    if (loading_) {
        unsigned char b[8];
        Get(b, 8);
        v = static_cast<std::int64_t>(FromLE<std::uint64_t>(b));
    } else {
        PutLE(out_, static_cast<std::uint64_t>(v));
    }
    return *this;
}

FramedStream& FramedStream::operator%(std::uint8_t& v)
{
    Bytes(&v, 1);
    return *this;
}

FramedStream& FramedStream::operator%(bool& v)
{
    std::uint8_t b = v ? 1 : 0;
    *this % b;
    v = b != 0;
    return *this;
}

FramedStream& FramedStream::operator%(double& v)
{
    static_assert(sizeof(double) == 8);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    std::int64_t s = static_cast<std::int64_t>(bits);
    *this % s;
    bits = static_cast<std::uint64_t>(s);
    std::memcpy(&v, &bits, 8);
    return *this;
}

void FramedStream::Pack(std::uint32_t& n, std::size_t minBytesEach, std::uint32_t maxCount)
{
    if (!loading_) {
        if (n < 0xFF) {
            out_ += static_cast<char>(n);
        } else {
            out_ += static_cast<char>(0xFF);
            PutLE(out_, n);
        }
        return;
    }
    std::uint8_t first = 0;
    *this % first;
    std::uint32_t value = first;
    if (first == 0xFF)
        *this % value;
    if (error_ || value > maxCount || (minBytesEach > 0 && value > Remaining() / minBytesEach)) {
        error_ = true;
        n = 0;
        return;
    }
    n = value;
}

FramedStream& FramedStream::operator%(std::string& v)
{
    std::uint32_t len = static_cast<std::uint32_t>(v.size());
    Pack(len);
    if (loading_) {
        if (error_) {
            v.clear();
            return *this;
        }
        v.assign(in_.data() + pos_, len);
        pos_ += len;
    } else {
        Put(v.data(), v.size());
    }
    return *this;
}

FramedStream& FramedStream::operator%(std::vector<std::string>& v)
{
    std::uint32_t count = static_cast<std::uint32_t>(v.size());
    Pack(count); // every string takes at least its length byte
    if (loading_) {
        v.assign(count, std::string());
        if (error_)
            v.clear();
    }
    for (auto& s : v) {
        *this % s;
        if (error_)
            break;
    }
    if (loading_ && error_)
        v.clear();
    return *this;
}

bool FramedStream::Text(std::string& v, std::size_t maxLength)
{
    if (!loading_) {
        *this % v;
        return false;
    }
    std::uint32_t len = 0;
    Pack(len);
    if (error_) {
        v.clear();
        return false;
    }
    // What is past the bound is read over, never copied.
    v.assign(in_.data() + pos_, std::min<std::size_t>(len, maxLength));
    pos_ += len;
    return len > maxLength;
}

bool FramedStream::TextList(std::vector<std::string>& v, std::size_t maxCount, std::size_t maxLength)
{
    if (!loading_) {
        *this % v;
        return false;
    }
    std::uint32_t count = 0;
    Pack(count); // every string takes at least its length byte
    v.clear();
    bool cut = count > maxCount;
    std::string text;
    for (std::uint32_t i = 0; i < count && !error_; ++i) {
        cut = Text(text, maxLength) || cut;
        if (i < maxCount && !error_)
            v.push_back(text);
    }
    if (error_) {
        v.clear();
        return false;
    }
    return cut;
}

std::string StoreFramed(const FramedSerializer& serialize)
{
    FramedStream s;
    std::uint32_t magic = FramedStream::MagicBegin;
    s % magic;
    serialize(s);
    magic = FramedStream::MagicEnd;
    s % magic;
    std::uint32_t count = static_cast<std::uint32_t>(s.GetPos());
    s % count;
    return s.PickData();
}

bool LoadFramed(std::string_view bytes, const FramedSerializer& serialize)
{
    FramedStream s(bytes);
    std::uint32_t magic = 0;
    s % magic;
    if (s.IsError() || magic != FramedStream::MagicBegin)
        return false;
    serialize(s);
    if (s.IsError())
        return false;
    s % magic;
    if (s.IsError() || magic != FramedStream::MagicEnd)
        return false;
    std::uint32_t expected = static_cast<std::uint32_t>(s.GetPos());
    std::uint32_t count = 0;
    s % count;
    return !s.IsError() && count == expected;
}

bool LoadFramedFile(const std::filesystem::path& path, const FramedSerializer& serialize, std::size_t maxBytes)
{
    std::string data;
    if (!LoadFileBounded(path, data, maxBytes))
        return false;
    return LoadFramed(data, serialize);
}

bool StoreFramedFile(const std::filesystem::path& path, const FramedSerializer& serialize, std::string* error)
{
    return SaveFileAtomic(path, StoreFramed(serialize), error);
}
