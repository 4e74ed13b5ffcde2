#pragma once
// The installation's manufacturer: who the installation belongs to, read from
// two installed files before anything else starts.
//
//   ident.dat     the framed stream of one text: the identity key
//   idents.dat$   enciphered (AES-128 ECB under the first 16 bytes of the file
//                 key): the framed stream of the identity table, an
//                 insertion-ordered map from identity key to record, laid out
//                 as a packed version 0, the keys (packed count, texts) and
//                 the records (packed count, each id, name, password)
//
// Both files are looked up in the program directory, never in the working
// directory, so the program identifies itself the same from any folder.
//
// The values are process-wide and written on the GUI thread during start-up,
// before any other thread of the program runs (the id also later, by the debug
// level's identity choice, hence atomic). The manufacturer password is never
// logged; it is compared in constant time and cleared once the login is done.

#include "app/core/AppPrompts.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FramedStream;

struct ManufacturerRecord {
    std::int32_t id = 0;
    std::string name;
    std::string password;

    void Serialize(FramedStream& s);
    bool operator==(const ManufacturerRecord&) const = default;
};

// Identity key -> record, in insertion order; a key given twice is kept twice
// and lookups find the first (as the map type of the file does).
class ManufacturerTable {
public:
    void Add(const std::string& key, const ManufacturerRecord& record);
    const ManufacturerRecord* Find(std::string_view key) const;
    std::size_t GetCount() const { return keys_.size(); }
    const std::string& GetKey(std::size_t i) const { return keys_[i]; }
    const ManufacturerRecord& operator[](std::size_t i) const { return values_[i]; }
    void Clear();

    void Serialize(FramedStream& s);
    bool operator==(const ManufacturerTable&) const = default;

private:
    std::vector<std::string> keys_;
    std::vector<ManufacturerRecord> values_;
};

extern std::string g_FileKey;
extern std::string g_IdentityKey;
extern ManufacturerTable g_ManufacturerTable;
extern std::atomic<int> g_ManufacturerId;
extern std::string g_ManufacturerName;
extern std::string g_ManufacturerPassword;
extern std::string g_GuiFileKey;

// The two file names, in the program directory.
inline constexpr const char* IdentFileName = "ident.dat";
inline constexpr const char* IdentsFileName = "idents.dat$";

// What went wrong, for the caller and the tests; the message box says it.
enum class IdentifyResult {
    Identified,
    TableMissing,  // "idents.dat$ not found"
    NotIdentified, // "Could not identify the manufacturer"
};

// Reads the two files from dir and publishes the identity; on failure shows
// its box through prompts and leaves the id at 0.
IdentifyResult IdentifyManufacturerIn(const std::filesystem::path& dir, AppPrompts& prompts);
// The same in the program directory; true when identified.
bool IdentifyManufacturer(AppPrompts& prompts);

// Makes record the installation's identity: id, name, password and the
// run-time GUI-file key (prefix + name).
void SelectManufacturer(const ManufacturerRecord& record);

// True when entered equals the manufacturer password: compared in constant
// time while the text is held, against its salted hash once sealed.
bool CheckManufacturerPassword(std::string_view entered);
// The manufacturer level's password check: the manufacturer password, the
// master password, or the alias password that stands for the manufacturer
// password (SecretSettings).
bool CheckManufacturerLevelPassword(std::string_view entered);
// After the start-up login: keeps only a salted hash of the password (and
// whether the settings' alias stands for it) and clears the text, so that a
// later change of level can still check it.
void SealManufacturerPassword();
// Overwrites the password in memory and empties it (also the sealed form).
void ClearManufacturerPassword();

// Constant-time comparison of two texts (the length is not hidden).
bool EqualConstantTime(std::string_view a, std::string_view b);
