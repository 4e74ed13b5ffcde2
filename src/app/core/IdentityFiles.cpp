#include "app/core/IdentityFiles.h"

#include "foundation/AtomicFile.h"
#include "foundation/CRijndael.h"
#include "foundation/FramedStream.h"

#include <charconv>
#include <vector>

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Split(std::string_view s, char sep)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(sep);
        parts.push_back(Trim(s.substr(0, at)));
        if (at == std::string_view::npos)
            return parts;
        s.remove_prefix(at + 1);
    }
}

bool Fail(std::string* error, int line, const std::string& why)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

} // namespace

bool ParseIdentityDescription(std::string_view text, IdentityDescription& out, std::string* error)
{
    IdentityDescription d;
    bool haveInstallation = false;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const auto end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return Fail(error, lineNo, "expected \"installation:\" or \"manufacturer:\"");
        const std::string_view what = Trim(line.substr(0, colon));
        const std::string_view rest = Trim(line.substr(colon + 1));
        if (what == "installation") {
            if (haveInstallation)
                return Fail(error, lineNo, "a second installation key");
            if (rest.empty())
                return Fail(error, lineNo, "empty installation key");
            d.installationKey = std::string(rest);
            haveInstallation = true;
        } else if (what == "manufacturer") {
            const auto f = Split(rest, ';');
            if (f.size() != 4)
                return Fail(error, lineNo, "expected: key; id; name; password");
            ManufacturerRecord r;
            const auto* first = f[1].data();
            const auto [ptr, ec] = std::from_chars(first, first + f[1].size(), r.id);
            if (ec != std::errc() || ptr != first + f[1].size())
                return Fail(error, lineNo, "the id is no 32-bit number");
            if (f[0].empty())
                return Fail(error, lineNo, "empty identity key");
            r.name = std::string(f[2]);
            r.password = std::string(f[3]);
            d.table.Add(std::string(f[0]), r);
        } else {
            return Fail(error, lineNo, "unknown entry \"" + std::string(what) + "\"");
        }
    }
    if (!haveInstallation)
        return Fail(error, lineNo, "no installation key");
    out = std::move(d);
    return true;
}

std::string MakeIdentFile(const std::string& installationKey)
{
    std::string key = installationKey;
    return StoreFramed([&](FramedStream& s) { s % key; });
}

std::string MakeIdentsFile(const ManufacturerTable& table, const std::string& fileKey)
{
    ManufacturerTable copy = table;
    const std::string plain = StoreFramed([&](FramedStream& s) { copy.Serialize(s); });
    std::string enciphered;
    EncryptIdentFile(enciphered, plain, fileKey);
    return enciphered;
}

bool WriteIdentityFiles(const std::filesystem::path& dir, const IdentityDescription& d, const std::string& fileKey,
                        std::string* error)
{
    return SaveFileAtomic(dir / IdentFileName, MakeIdentFile(d.installationKey), error) &&
           SaveFileAtomic(dir / IdentsFileName, MakeIdentsFile(d.table, fileKey), error);
}

bool CheckIdentityFiles(const std::filesystem::path& dir, const IdentityDescription& d, const std::string& fileKey,
                        std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::string data;
    std::string key;
    if (!LoadFileBounded(dir / IdentFileName, data, 1u << 16) || !LoadFramed(data, [&](FramedStream& s) { s % key; }))
        return fail((dir / IdentFileName).string() + ": missing or not a framed identity key");
    if (key != d.installationKey)
        return fail((dir / IdentFileName).string() + ": holds another installation key");
    if (!LoadFileBounded(dir / IdentsFileName, data, 1u << 20) || data.empty())
        return fail((dir / IdentsFileName).string() + ": missing or empty");
    ManufacturerTable table;
    try {
        std::string plain;
        DecryptIdentFile(plain, data, fileKey);
        if (!LoadFramedInto(plain, table))
            return fail((dir / IdentsFileName).string() + ": does not decipher into an identity table");
    } catch (const std::exception& e) {
        return fail((dir / IdentsFileName).string() + ": " + e.what());
    }
    if (!(table == d.table))
        return fail((dir / IdentsFileName).string() + ": holds other records than the description");
    return true;
}
