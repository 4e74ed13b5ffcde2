#include "foundation/ASPPacket.h"

std::uint16_t ASPChecksum(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; i++)
        sum += p[i];
    return std::uint16_t(0x10000u - (sum & 0xFFFFu));
}

int ASPPacket::GetCount() const
{
    switch (GetType()) {
    case ASP_TYPE_WORD:
        return GetLength() / 2;
    case ASP_TYPE_INT:
    case ASP_TYPE_FLOAT:
        return GetLength() / 4;
    default:
        return GetLength();
    }
}

void ASPPacket::WriteHead(std::uint8_t* head, int headByte, int length, int cls, int obj)
{
    Clear(head);
    head[0] = std::uint8_t(headByte);
    head[1] = std::uint8_t(length);
    head[2] = std::uint8_t(length >> 8);
    head[3] = std::uint8_t(length >> 16);
    ASPPutU16(head + 8, std::uint16_t(cls));
    ASPPutU16(head + 10, std::uint16_t(obj));
}

void ASPCloseFrame(std::uint8_t* frame, int length)
{
    ASPPutU16(frame, ASP_START_MARK);
    ASPPutU16(frame + 2, std::uint16_t(length));
    ASPPutU16(frame + 4, 0);
    ASPPutU16(frame + 6, ASPChecksum(frame + 2, 4));
    ASPPutU16(frame + length - 4, ASPChecksum(frame + ASP_FRAME_HEAD, std::size_t(length - ASP_MIN_FRAME)));
    ASPPutU16(frame + length - 2, ASP_END_MARK);
}

void ASPFrameWriter::Begin()
{
    bytes_.assign(ASP_FRAME_HEAD, 0);
    ASPPutU16(bytes_.data(), ASP_START_MARK);
}

bool ASPFrameWriter::Fits(int payloadLength) const
{
    return payloadLength >= 0 && int(bytes_.size()) + ASP_ENTRY_HEAD + payloadLength + ASP_FRAME_TAIL <= ASP_MAX_FRAME;
}

bool ASPFrameWriter::Add(int headByte, int cls, int obj, const void* payload, int length)
{
    if (!Fits(length))
        return false;
    std::size_t at = bytes_.size();
    bytes_.resize(at + ASP_ENTRY_HEAD + std::size_t(length));
    ASPPacket::WriteHead(bytes_.data() + at, headByte, length, cls, obj);
    if (length > 0)
        std::memcpy(bytes_.data() + at + ASP_ENTRY_HEAD, payload, std::size_t(length));
    return true;
}

bool ASPFrameWriter::AddInts(int headByte, int cls, int obj, const std::vector<std::int32_t>& values)
{
    std::vector<std::uint8_t> payload(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); i++)
        ASPPutU32(payload.data() + 4 * i, std::uint32_t(values[i]));
    return Add(headByte, cls, obj, payload.data(), int(payload.size()));
}

bool ASPFrameWriter::AddFloats(int headByte, int cls, int obj, const std::vector<float>& values)
{
    std::vector<std::uint8_t> payload(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); i++) {
        std::uint32_t u;
        std::memcpy(&u, &values[i], 4);
        ASPPutU32(payload.data() + 4 * i, u);
    }
    return Add(headByte, cls, obj, payload.data(), int(payload.size()));
}

std::vector<std::uint8_t> ASPFrameWriter::Finish()
{
    bytes_.resize(bytes_.size() + ASP_FRAME_TAIL);
    ASPCloseFrame(bytes_.data(), int(bytes_.size()));
    std::vector<std::uint8_t> out;
    out.swap(bytes_);
    Begin();
    return out;
}
