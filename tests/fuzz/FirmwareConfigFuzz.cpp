// The firmware configuration reader: as each program reads it, from plain
// text and through the block cipher the files are stored with.
#include "FuzzSeeds.h"

#include "foundation/FirmwareConfig.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FirmwareConfig c;
    c.DSPVersion = 3;
    c.Filename = "fw\\image.bin";
    c.Inputs = 4;
    c.Outputs = 8;
    c.Checksum = 123456;
    c.FwVersion = 2;
    c.FwRevision = 14;
    c.valid = true;
    const std::string plain = c.WriteXml();
    WriteSeedsIfAsked("fwconfig", {std::string(1, '\0') + plain, "\x01" + plain, "\x02" + plain, "\x03" + c.Encipher(plain)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] & 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 3) {
        FirmwareConfig c(FirmwareConfig::READER_MAIN);
        std::string plain;
        if (c.Decipher(text, plain))
            c.ReadXml(plain);
        return 0;
    }
    const FirmwareConfig::Reader readers[] = {FirmwareConfig::READER_FLASHTOOL, FirmwareConfig::READER_CFGTOOL,
                                              FirmwareConfig::READER_MAIN};
    FirmwareConfig c(readers[mode]);
    if (c.ReadXml(text))
        (void)c.ImagePath("/nonexistent");
    return 0;
}
