#include "foundation/BufferStream.h"

#include <algorithm>
#include <cstring>

void BufferStream::Room(std::size_t end)
{
    if (end > data_.size())
        data_.resize(end + 256);
}

void BufferStream::Put(const void* data, std::size_t n)
{
    std::uint8_t* p = Reserve(n);
    if (n)
        std::memcpy(p, data, n);
}

std::uint8_t* BufferStream::Reserve(std::size_t n)
{
    Room(pos_ + n);
    std::uint8_t* p = data_.data() + pos_;
    pos_ += n;
    size_ = std::max(size_, pos_);
    return p;
}

std::size_t BufferStream::Get(void* data, std::size_t n)
{
    std::size_t k = pos_ < size_ ? std::min(n, size_ - pos_) : 0;
    if (k)
        std::memcpy(data, data_.data() + pos_, k);
    pos_ += k;
    return k;
}

void BufferStream::Seek(std::size_t pos)
{
    if (pos > size_) {
        Room(pos);
        size_ = pos;
    }
    pos_ = pos;
}

void BufferStream::SetSize(std::size_t n)
{
    Room(n);
    size_ = n;
    pos_ = std::min(pos_, n);
}

void BufferStream::Grow(std::size_t n)
{
    if (n > data_.size())
        data_.resize(n);
}

std::vector<std::uint8_t> BufferStream::PickData(std::vector<std::uint8_t> recycle)
{
    std::vector<std::uint8_t> out;
    out.swap(data_);
    out.resize(pos_);
    recycle.clear();
    data_.swap(recycle);
    pos_ = 0;
    size_ = 0;
    loading_ = false;
    return out;
}

void BufferStream::SetData(std::vector<std::uint8_t> data)
{
    data_.swap(data);
    size_ = data_.size();
    pos_ = 0;
}
