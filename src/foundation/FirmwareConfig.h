#pragma once
// The firmware configuration file (*.cfg) that travels with a firmware image:
// the image's file name and checksum, its firmware version and revision, and
// the module it is meant for. Written by cfgtool; read by cfgtool, flashtool
// and the main program's firmware update, each with its own reader rules.
//
// The file is the ciphertext alone: an XML text (CR LF lines), zero-padded to
// whole 16-byte blocks, enciphered with AES-128 in ECB mode under the block key
// of the secret settings (the first 16 bytes of the fixed file key).

#include "foundation/CRijndael.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The image checksum: each byte b taken as signed, shifted left by (b % 8)
// (a remainder of -1..-7 counts as 31..25), summed with 32-bit wrap-around.
// 0 for a count below 1.
int ComputeChecksum(const std::uint8_t* bytes, int count);
int ComputeChecksum(std::string_view bytes);

class FirmwareConfig {
public:
    // A missing integer value.
    static constexpr int Null = INT_MIN;
    // Largest configuration file read; real ones are a few hundred bytes.
    static constexpr std::size_t MaxFileSize = 1 << 20;

    // Which program reads: they differ in their defaults and the elements they know.
    enum Reader {
        READER_FLASHTOOL, // ModuleType and DisplayType are skipped as unknown
        READER_CFGTOOL,   // all nine; an unknown element clears the valid flag
        READER_MAIN,      // as the flashing tool, and KavroType
    };

    explicit FirmwareConfig(Reader reader = READER_CFGTOOL);

    int DSPVersion = 0;
    std::string Filename;
    int Inputs = 0;
    int Outputs = 0;
    int Checksum = 0;
    int FwVersion = 0;
    int FwRevision = 0;
    int ModuleType = 3;
    int DisplayType = 7;
    int KavroType = 0; // main program only
    bool valid = false;

    // The plaintext document of the record.
    std::string WriteXml() const;
    // WriteXml, pad, encipher, write atomically. On failure *error names the path.
    bool Store(const std::filesystem::path& path, std::string* error = nullptr);
    // 0 when the file was read, deciphered and parsed and is usable; -1 otherwise.
    int Load(const std::filesystem::path& path);
    // Parses a deciphered document into the record; the valid flag as the reader rules say.
    bool ReadXml(std::string_view document);

    // The image beside the configuration: the last name component of Filename
    // (after '/' or '\') inside folder; empty when Filename holds no usable name.
    std::filesystem::path ImagePath(const std::filesystem::path& folder) const;
    // The last name component of a path text; empty when it is empty, ".", ".."
    // or holds control characters.
    static std::string PlainFileName(std::string_view text);

    // Whole-buffer AES-128 ECB with the block key: the text zero-padded to whole
    // blocks. Serves the configuration files and the enciphered XML files.
    std::string Encipher(std::string_view plain);
    // false when the data is empty or not whole blocks.
    bool Decipher(std::string_view data, std::string& plain);

private:
    Reader reader_;
    CRijndael cipher_;
    bool sawChecksum_ = false;
};
