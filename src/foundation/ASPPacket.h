#pragma once
// The device protocol's wire format: frames and the entries they carry.
//
// A frame is an 8-byte head (start mark, total length, a zero word, head
// checksum), entries back to back, a body checksum and an end mark; all fields
// are little endian. Every tool that talks to a device (the program, the
// flashing and configuration tools, the emulator) builds and reads frames with
// these helpers, so the bytes on the wire are defined in one place only.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr std::uint16_t ASP_START_MARK = 0xFEDA; // bytes DA FE
constexpr std::uint16_t ASP_END_MARK = 0xDAFE;   // bytes FE DA
constexpr int ASP_FRAME_HEAD = 8;
constexpr int ASP_FRAME_TAIL = 4;
constexpr int ASP_ENTRY_HEAD = 12;
constexpr int ASP_MIN_FRAME = ASP_FRAME_HEAD + ASP_FRAME_TAIL;
constexpr int ASP_MAX_FRAME = 4120;
// The largest payload one entry can carry: a frame of one entry.
constexpr int ASP_MAX_PAYLOAD = ASP_MAX_FRAME - ASP_MIN_FRAME - ASP_ENTRY_HEAD;

// Commands (bits 0-2 of an entry's first byte).
constexpr int ASP_CMD_READ = 0;
constexpr int ASP_CMD_WRITE = 1;
constexpr int ASP_CMD_VALUE = 2;
constexpr int ASP_CMD_ACK = 3;
constexpr int ASP_CMD_ERROR = 4;
constexpr int ASP_CMD_ERROR2 = 5;

// Data types (bits 3-5 of an entry's first byte, as the masked value).
constexpr int ASP_TYPE_BYTE = 0x08;
constexpr int ASP_TYPE_WORD = 0x10;
constexpr int ASP_TYPE_INT = 0x18;
constexpr int ASP_TYPE_FLOAT = 0x20;

// The head bytes the program sends.
constexpr std::uint8_t ASP_HEAD_READ = 0x18;
constexpr std::uint8_t ASP_HEAD_WRITE_BYTES = 0x09;
constexpr std::uint8_t ASP_HEAD_WRITE_INTS = 0x19;
constexpr std::uint8_t ASP_HEAD_WRITE_FLOATS = 0x21;

inline std::uint16_t ASPGetU16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline void ASPPutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline std::uint32_t ASPGetU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline void ASPPutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Negated 16-bit sum of the bytes: (65536 - sum) mod 65536; 0 for no bytes.
std::uint16_t ASPChecksum(const std::uint8_t* p, std::size_t n);

// One entry as it lies in a buffer: a view on its 12-byte head and the payload
// behind it. Received entries are handed out as views into the receive buffer
// (no copy); they are valid only while that buffer is.
class ASPPacket {
public:
    explicit ASPPacket(const std::uint8_t* head) : p_(head) {}

    int GetHead() const { return p_[0]; }
    int GetCommand() const { return p_[0] & 0x07; }
    int GetType() const { return p_[0] & 0x38; }
    int GetLength() const { return p_[1] | (p_[2] << 8) | (p_[3] << 16); }
    int GetClass() const { return ASPGetU16(p_ + 8); }
    int GetObject() const { return ASPGetU16(p_ + 10); }
    const std::uint8_t* GetData() const { return p_ + ASP_ENTRY_HEAD; }
    const std::uint8_t* GetRaw() const { return p_; }
    int GetSize() const { return ASP_ENTRY_HEAD + GetLength(); }
    // Elements by data type: bytes for 0x08 and the unknown types, words for
    // 0x10, 32-bit values for int32 and float.
    int GetCount() const;
    std::int32_t GetInt(int i) const { return std::int32_t(ASPGetU32(GetData() + 4 * i)); }
    float GetFloat(int i) const
    {
        std::uint32_t u = ASPGetU32(GetData() + 4 * i);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }

    // Zeroes a 12-byte head.
    static void Clear(std::uint8_t* head) { std::memset(head, 0, ASP_ENTRY_HEAD); }
    // Writes a complete head: first byte, payload length, reserved zeros, class, object.
    static void WriteHead(std::uint8_t* head, int headByte, int length, int cls, int obj);

private:
    const std::uint8_t* p_;
};

// Writes length, head checksum, body checksum and end mark of a frame whose
// head was reserved (start mark at frame[0]) and whose last 4 bytes are room for
// the tail. length counts the whole frame.
void ASPCloseFrame(std::uint8_t* frame, int length);

// Builds whole frames into a byte vector; used where frames are produced in one
// go (the emulator, tools, tests) rather than batched on a live link.
class ASPFrameWriter {
public:
    ASPFrameWriter() { Begin(); }
    // Whether an entry of this payload still fits into the open frame.
    bool Fits(int payloadLength) const;
    // Appends one entry; false when it does not fit into the open frame.
    bool Add(int headByte, int cls, int obj, const void* payload = nullptr, int length = 0);
    bool AddInts(int headByte, int cls, int obj, const std::vector<std::int32_t>& values);
    bool AddFloats(int headByte, int cls, int obj, const std::vector<float>& values);
    bool Empty() const { return bytes_.size() == std::size_t(ASP_FRAME_HEAD); }
    // Closes the open frame and returns it; starts the next one.
    std::vector<std::uint8_t> Finish();

private:
    void Begin();
    std::vector<std::uint8_t> bytes_;
};
