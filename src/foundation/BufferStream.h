#pragma once
// A growable in-memory stream over a byte vector that it owns.
//
// The connection is one: what is written collects here until a flush sends it
// as one socket write; the receive side appends to one and the parser reads
// from it. Writing or seeking past the end grows the vector with 256 bytes to
// spare, so small appends do not reallocate every time.

#include <cstddef>
#include <cstdint>
#include <vector>

class BufferStream {
public:
    BufferStream() = default;
    virtual ~BufferStream() = default;
    BufferStream(const BufferStream&) = delete;
    BufferStream& operator=(const BufferStream&) = delete;

    // Writes n bytes at the position and advances it.
    void Put(const void* data, std::size_t n);
    // Reserves n bytes at the position, advances it and returns where they are.
    // The pointer is valid until the stream grows again.
    std::uint8_t* Reserve(std::size_t n);
    // Reads up to n bytes from the position; returns how many were read.
    std::size_t Get(void* data, std::size_t n);

    void Seek(std::size_t pos);
    std::size_t GetPos() const { return pos_; }
    std::size_t GetSize() const { return size_; }
    // Resizes the contents; the position is limited to the new size.
    void SetSize(std::size_t n);
    // Makes room for n bytes without changing size or position.
    void Grow(std::size_t n);
    std::size_t GetCapacity() const { return data_.size(); }

    bool IsLoading() const { return loading_; }
    void SetLoading() { loading_ = true; }
    void SetStoring() { loading_ = false; }

    std::uint8_t* Data() { return data_.data(); }
    const std::uint8_t* Data() const { return data_.data(); }

    // Moves the bytes before the position out; the stream is left empty, in
    // storing mode, and keeps `recycle`'s memory for the next writes.
    std::vector<std::uint8_t> PickData(std::vector<std::uint8_t> recycle = {});
    // Adopts the bytes as the contents, position 0.
    void SetData(std::vector<std::uint8_t> data);

    // Sends what was written (a connection); the plain stream keeps it.
    virtual void Flush() {}

private:
    void Room(std::size_t end);

    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    bool loading_ = false;
};
