#include "app/core/ManufacturerIdentity.h"

#include "foundation/AtomicFile.h"
#include "foundation/CRijndael.h"
#include "foundation/FramedStream.h"
#include "foundation/Log.h"
#include "foundation/SecretSettings.h"
#include "platform/ProgramDir.h"

std::string g_FileKey;
std::string g_IdentityKey;
ManufacturerTable g_ManufacturerTable;
std::atomic<int> g_ManufacturerId{0};
std::string g_ManufacturerName;
std::string g_ManufacturerPassword;
std::string g_GuiFileKey;

namespace {

// Far more than any identity table; a larger file is not one of ours.
constexpr std::size_t MaxIdentsFile = 1u << 20;
constexpr std::size_t MaxIdentFile = 1u << 16;

// The sealed password (GUI thread only).
std::string sealedPasswordHash;
bool sealedAliasTarget = false;

void Wipe(std::string& text)
{
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

constexpr const char* TableMissingText = "idents.dat$ not found";
constexpr const char* NotIdentifiedText = "Could not identify the manufacturer";

} // namespace

void ManufacturerRecord::Serialize(FramedStream& s)
{
    s % id % name % password;
}

void ManufacturerTable::Add(const std::string& key, const ManufacturerRecord& record)
{
    keys_.push_back(key);
    values_.push_back(record);
}

const ManufacturerRecord* ManufacturerTable::Find(std::string_view key) const
{
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key)
            return &values_[i];
    return nullptr;
}

void ManufacturerTable::Clear()
{
    keys_.clear();
    values_.clear();
}

void ManufacturerTable::Serialize(FramedStream& s)
{
    std::uint32_t version = 0;
    s.Pack(version, 0);
    if (s.IsLoading() && version != 0) {
        s.SetError();
        return;
    }
    s % keys_;
    // A record takes at least 6 bytes: the id and two length bytes.
    std::uint32_t count = static_cast<std::uint32_t>(values_.size());
    s.Pack(count, 6);
    if (s.IsLoading()) {
        if (s.IsError() || count != keys_.size()) {
            s.SetError();
            return;
        }
        values_.assign(count, ManufacturerRecord{});
    }
    for (auto& v : values_) {
        v.Serialize(s);
        if (s.IsError())
            return;
    }
}

void SelectManufacturer(const ManufacturerRecord& record)
{
    g_ManufacturerId = record.id;
    g_ManufacturerName = record.name;
    ClearManufacturerPassword();
    g_ManufacturerPassword = record.password;
    g_GuiFileKey = SecretSettings::Current()->RuntimeFileKey(g_ManufacturerName);
}

IdentifyResult IdentifyManufacturerIn(const std::filesystem::path& dir, AppPrompts& prompts)
{
    g_FileKey = SecretSettings::Current()->FileKey();

    // A missing or broken ident.dat leaves the key empty; the lookup below fails then.
    std::string identData;
    std::string key;
    if (LoadFileBounded(dir / IdentFileName, identData, MaxIdentFile))
        LoadFramed(identData, [&](FramedStream& s) { s % key; });
    g_IdentityKey = key;

    std::string enciphered;
    if (!LoadFileBounded(dir / IdentsFileName, enciphered, MaxIdentsFile) || enciphered.empty()) {
        LogAt(LOG_WARNING, std::string("IdentifyManufacturer: ") + TableMissingText);
        prompts.Information(TableMissingText);
        return IdentifyResult::TableMissing;
    }

    // Only what this file holds identifies the installation: a table left
    // from an earlier read must not stand in for one that fails to read.
    ManufacturerTable table;
    try {
        std::string plain;
        DecryptIdentFile(plain, enciphered, g_FileKey);
        LoadFramedInto(plain, table);
    } catch (const std::exception& e) {
        // The cipher refuses the data (a length that is no whole number of
        // blocks): no table, so no identity.
        LogAt(LOG_WARNING, std::string("IdentifyManufacturer: cannot decipher ") + IdentsFileName + ": " + e.what());
    }
    g_ManufacturerTable = table;

    g_ManufacturerId = 0;
    const ManufacturerRecord* record = g_ManufacturerTable.Find(g_IdentityKey);
    if (!record) {
        LogAt(LOG_WARNING, std::string("IdentifyManufacturer: ") + NotIdentifiedText);
        prompts.Information(NotIdentifiedText);
        return IdentifyResult::NotIdentified;
    }
    SelectManufacturer(*record);
    LogAt(LOG_INFO,
          "IdentifyManufacturer: man_id=" + std::to_string(g_ManufacturerId.load()) + " " + g_ManufacturerName);
    return IdentifyResult::Identified;
}

bool IdentifyManufacturer(AppPrompts& prompts)
{
    return IdentifyManufacturerIn(GetProgramDir(), prompts) == IdentifyResult::Identified;
}

bool EqualConstantTime(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool CheckManufacturerPassword(std::string_view entered)
{
    // An empty entry is never a password, also not of a record that has none.
    if (entered.empty())
        return false;
    if (!sealedPasswordHash.empty())
        return SecretSettings::VerifyPasswordHash(sealedPasswordHash, entered);
    return EqualConstantTime(entered, g_ManufacturerPassword);
}

bool CheckManufacturerLevelPassword(std::string_view entered)
{
    const auto settings = SecretSettings::Current();
    // Every check runs, so the time taken does not tell which one matched.
    const bool own = CheckManufacturerPassword(entered);
    const bool master = settings->CheckMasterPassword(entered);
    const bool alias = sealedPasswordHash.empty()
                           ? settings->CheckManufacturerAlias(g_ManufacturerId, entered, g_ManufacturerPassword)
                           : sealedAliasTarget && settings->CheckManufacturerAliasPassword(g_ManufacturerId, entered);
    return own || master || alias;
}

void SealManufacturerPassword()
{
    if (g_ManufacturerPassword.empty() && !sealedPasswordHash.empty())
        return;
    const auto settings = SecretSettings::Current();
    sealedAliasTarget = settings->IsManufacturerAliasTarget(g_ManufacturerId, g_ManufacturerPassword);
    sealedPasswordHash = SecretSettings::MakePasswordHash(g_ManufacturerPassword);
    Wipe(g_ManufacturerPassword);
}

void ClearManufacturerPassword()
{
    Wipe(g_ManufacturerPassword);
    sealedPasswordHash.clear();
    sealedAliasTarget = false;
}
