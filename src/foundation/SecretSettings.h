#pragma once
// The built-in secrets and constants of the suite, read from one small settings
// file in the program directory. Veltano, flashtool and cfgtool all take them
// from here; a key that the file does not set keeps the built-in default, so an
// installation without the file behaves exactly as the defaults below say.
//
// File: GetProgramDir() / "veltano.ini", the installation settings file. One
// "Key=Value" per line; blank lines and lines starting with '#' or ';' are
// ignored; blanks around the key are ignored, the value is everything after
// the first '=' (only a trailing '\r' is dropped, so keys with blanks at
// their ends survive). Unknown keys and malformed values are reported by key
// name and otherwise ignored by Parse; a program's start asks CheckFile
// first and stops at a file that is there but cannot be read or holds a
// malformed value (the keys guard the network, the ciphers and the access
// levels: none of them may fall back to its default unseen).
//
//   key                            default / meaning
//   FileKey                        the fixed file key (17 characters); its first
//                                  16 bytes key the block cipher of the identity
//                                  and firmware configuration files, the whole
//                                  text is a key of the file cipher
//   StreamNonce                    the file cipher's nonce (8 digits)
//   RuntimeKeyPrefix               the 7-character prefix of the run-time file key
//                                  (prefix + manufacturer name)
//   EraseGuardValue                the 32-bit value that the firmware erase command
//                                  carries to erase both firmware pages (decimal or
//                                  0x-hex); the emulator and the firmware agree on it
//   MasterPasswordHash             master password of the manufacturer and SuperUser
//                                  levels, as a password hash (below)
//   DebugPasswordHash              password of the debug level, as a password hash
//   ManufacturerAliasId            the manufacturer id (47) for which one entered
//   ManufacturerAliasPasswordHash  text (hash here) stands for another password
//   ManufacturerAliasTargetHash    (hash here) before it is compared with the
//                                  manufacturer password of the identity record
//   LoopbackOnly                   0 (default) or 1: the network guard refuses every
//                                  send, connect and ping outside 127.0.0.0/8
//   MakerMacPrefix                 the six hex digits that begin the MAC address of
//                                  every device of the maker (empty by default: no
//                                  host found by ping is taken for one of them)
//   IpChangeManufacturerId         29: with this manufacturer id, device address
//                                  changes need the manufacturer level
//   FirmwareWaitPercent            100: the waits and pauses of the main program's
//                                  firmware update in percent of their built-in
//                                  lengths (1 to 1000), for slow or quick modules
//
// Password hash form: "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>"
// (PBKDF2-HMAC-SHA256). Passwords are kept and compared only in this form; the
// login file stores the SuperUser password the same way (MakePasswordHash).
//
// Nothing here logs or returns a secret in any message: problems with the file
// name the key only. The values themselves are returned to the code that keys
// a cipher with them and must not be logged or shown by it either.
//
// Thread safety: Current() hands out an immutable snapshot; Install/Reload swap
// it atomically, so readers on any thread keep a consistent set.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SecretSettings {
public:
    static constexpr const char* FileName = "veltano.ini";
    // Largest settings file read; real ones are a few hundred bytes.
    static constexpr std::size_t MaxFileSize = 64 * 1024;

    // The built-in defaults.
    SecretSettings();

    // The process-wide settings: loaded from GetProgramDir()/FileName on first use.
    static std::shared_ptr<const SecretSettings> Current();
    // Reads the file again (after the program directory changed, in tools and tests).
    static void Reload();
    // Makes the given settings current (tests, tools); nullptr means reload from file.
    static void Install(std::shared_ptr<const SecretSettings> settings);

    // Defaults, overridden by the keys of the file. A missing file is not an error.
    static SecretSettings LoadFrom(const std::filesystem::path& file);
    // Defaults, overridden by the keys of the text; problems (key names only) go
    // to *problems when given, and to the log.
    static SecretSettings Parse(std::string_view text, std::vector<std::string>* problems = nullptr);
    // Why the file cannot serve a start: empty when it is missing (the
    // defaults hold) or sound; else a message for the user naming the file
    // and, for each malformed value, its line and key (never the value). A
    // file larger than MaxFileSize or unreadable is reported as such. Unknown
    // keys are logged only.
    static std::string CheckFile(const std::filesystem::path& file);

    const std::string& FileKey() const { return fileKey_; }
    // The AES-128 key: the first 16 bytes of FileKey, zero-filled when shorter.
    std::string BlockKey() const;
    const std::string& StreamNonce() const { return streamNonce_; }
    const std::string& RuntimeKeyPrefix() const { return runtimeKeyPrefix_; }
    // RuntimeKeyPrefix followed by the manufacturer name.
    std::string RuntimeFileKey(std::string_view manufacturerName) const;
    std::uint32_t EraseGuardValue() const { return eraseGuardValue_; }
    // The network guard (foundation/NetworkGuard.h).
    bool LoopbackOnly() const { return loopbackOnly_; }
    // Upper-case, six hex digits or empty.
    const std::string& MakerMacPrefix() const { return makerMacPrefix_; }
    // The manufacturer id whose installations change device addresses only
    // at manufacturer level.
    int IpChangeManufacturerId() const { return ipChangeManufacturerId_; }
    int FirmwareWaitPercent() const { return firmwareWaitPercent_; }

    bool CheckMasterPassword(std::string_view entered) const;
    bool CheckDebugPassword(std::string_view entered) const;
    // True when entered is the alias password for manufacturerId and the password
    // it stands for equals manufacturerPassword (the identity record's password):
    // the same outcome as replacing the entered text and comparing the two.
    bool CheckManufacturerAlias(int manufacturerId, std::string_view entered,
                                std::string_view manufacturerPassword) const;
    // The two halves of CheckManufacturerAlias, for a caller that keeps only
    // the outcome of the second once it has cleared the manufacturer password.
    bool IsManufacturerAliasTarget(int manufacturerId, std::string_view manufacturerPassword) const;
    bool CheckManufacturerAliasPassword(int manufacturerId, std::string_view entered) const;

    // Password hashes. MakePasswordHash draws a random salt; the second form is
    // deterministic. VerifyPasswordHash is false for a malformed hash.
    static std::string MakePasswordHash(std::string_view password);
    static std::string MakePasswordHash(std::string_view password, std::string_view salt, int iterations);
    static bool VerifyPasswordHash(std::string_view hash, std::string_view password);
    static bool IsPasswordHash(std::string_view hash);

private:
    struct Problem {
        int line = 0;
        std::string key;
        std::string what;
        bool unknownKey = false;
    };
    static SecretSettings ParseLines(std::string_view text, std::vector<Problem>& problems);

    std::string fileKey_;
    std::string streamNonce_;
    std::string runtimeKeyPrefix_;
    std::uint32_t eraseGuardValue_;
    std::string masterPasswordHash_;
    std::string debugPasswordHash_;
    int aliasId_;
    std::string aliasPasswordHash_;
    std::string aliasTargetHash_;
    bool loopbackOnly_ = false;
    std::string makerMacPrefix_;
    int ipChangeManufacturerId_ = 29;
    int firmwareWaitPercent_ = 100;
};
