#include "foundation/SecretSettings.h"

#include "foundation/AtomicFile.h"

#include "foundation/Log.h"
#include "foundation/Sha256.h"
#include "platform/ProgramDir.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>

namespace {

// Defaults of the stored passwords, kept only as hashes.
constexpr const char* kMasterHash = "pbkdf2-sha256$10000$2692b5f833199b77f44ece10d8080fbf$"
                                    "75aabe62aa0de6bab0e496bdecf7afc02c804d8ee48b4bb74aecb07035a8728b";
constexpr const char* kDebugHash = "pbkdf2-sha256$10000$855027ca83b6f2a0d3bc0aa2785427fa$"
                                   "d071fc2a0a724ce5b76b9e1db91f4bd959c6e46860b9006d86ae0995395fac74";
constexpr const char* kAliasHash = "pbkdf2-sha256$10000$5f3a18d8ae7f165da148c67aab911b1e$"
                                   "7144f886feafad2d9a428279076fda941edc860da37ca37b0fbbd3430d3aa5e4";
constexpr const char* kAliasTargetHash = "pbkdf2-sha256$10000$c63a0dd3ae6b223189b93d1ba6f8c6ce$"
                                         "58351687574ed24d63741dba17284d7ad0f250e950242b7a37e5c08ee4a84cf5";
constexpr const char* kHashTag = "pbkdf2-sha256";
constexpr std::string_view kKeys[] = {"FileKey",
                                      "StreamNonce",
                                      "RuntimeKeyPrefix",
                                      "EraseGuardValue",
                                      "MasterPasswordHash",
                                      "DebugPasswordHash",
                                      "ManufacturerAliasId",
                                      "ManufacturerAliasPasswordHash",
                                      "ManufacturerAliasTargetHash",
                                      "LoopbackOnly",
                                      "MakerMacPrefix",
                                      "IpChangeManufacturerId",
                                      "FirmwareWaitPercent"};
// A byte-order mark that editors put at the start of a UTF-8 file.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Characters that show as nothing (or as a plain space) in an editor: a key
// holding one looks like a known key but is not.
bool IsInvisible(char32_t c)
{
    return c < 0x20 || c == 0x7f || c == 0xa0 || c == 0xad || c == 0x34f || c == 0x61c || c == 0x115f ||
           c == 0x1160 || c == 0x17b4 || c == 0x17b5 || c == 0x180e || (c >= 0x2000 && c <= 0x200f) ||
           (c >= 0x2028 && c <= 0x202f) || (c >= 0x205f && c <= 0x206f) || c == 0x3000 || c == 0x3164 ||
           (c >= 0xfe00 && c <= 0xfe0f) || c == 0xfeff || c == 0xffa0 || (c >= 0xe0000 && c <= 0xe0fff);
}

// The text without its invisible characters; the first one left out goes to
// *first (0 when there was none). A byte that does not start a well-formed
// UTF-8 sequence is kept as it is.
std::string WithoutInvisible(std::string_view text, char32_t* first = nullptr)
{
    std::string out;
    if (first)
        *first = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t n = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 0;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
        for (std::size_t k = 1; n != 0 && k < n; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80)
                n = 0;
            else
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        if (n == 0) {
            out.push_back(text[i++]);
            continue;
        }
        if (IsInvisible(c)) {
            if (first && *first == 0)
                *first = c;
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

bool IsKnownKey(std::string_view key)
{
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

std::string CodePointName(char32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// Bounds keep a hostile settings file from stalling start-up.
constexpr int kMaxIterations = 1000000;
constexpr int kDefaultIterations = 10000;

std::mutex g_secretsLock;
std::shared_ptr<const SecretSettings> g_current;

struct HashParts {
    int iterations = 0;
    std::string salt;
    std::string key;
};

bool SplitHash(std::string_view hash, HashParts& parts)
{
    std::vector<std::string_view> f;
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = hash.find('$', start);
        f.push_back(hash.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos)
            break;
        start = pos + 1;
    }
    if (f.size() != 4 || f[0] != kHashTag)
        return false;
    int it = 0;
    auto [p, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), it);
    if (ec != std::errc() || p != f[1].data() + f[1].size() || it < 1 || it > kMaxIterations)
        return false;
    if (!Sha256::FromHex(f[2], parts.salt) || !Sha256::FromHex(f[3], parts.key) || parts.key.empty() ||
        parts.key.size() > 64)
        return false;
    parts.iterations = it;
    return true;
}

// Comparison time does not depend on where the first difference is.
bool SameBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char d = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

bool ParseU32(std::string_view v, std::uint32_t& out)
{
    int base = 10;
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        v.remove_prefix(2);
        base = 16;
    }
    std::uint32_t x = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x, base);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size())
        return false;
    out = x;
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

SecretSettings::SecretSettings()
    : fileKey_("KRV-TELAQUINO4857"), streamNonce_("90614273"), runtimeKeyPrefix_("VEXMORN"),
      eraseGuardValue_(0x5AA5C33Cu), masterPasswordHash_(kMasterHash), debugPasswordHash_(kDebugHash), aliasId_(47),
      aliasPasswordHash_(kAliasHash), aliasTargetHash_(kAliasTargetHash)
{
}

std::shared_ptr<const SecretSettings> SecretSettings::Current()
{
    {
        std::lock_guard<std::mutex> l(g_secretsLock);
        if (g_current)
            return g_current;
    }
    auto loaded = std::make_shared<const SecretSettings>(LoadFrom(GetProgramDir() / FileName));
    std::lock_guard<std::mutex> l(g_secretsLock);
    if (!g_current)
        g_current = std::move(loaded);
    return g_current;
}

void SecretSettings::Reload()
{
    Install(nullptr);
}

void SecretSettings::Install(std::shared_ptr<const SecretSettings> settings)
{
    if (!settings)
        settings = std::make_shared<const SecretSettings>(LoadFrom(GetProgramDir() / FileName));
    std::lock_guard<std::mutex> l(g_secretsLock);
    g_current = std::move(settings);
}

SecretSettings SecretSettings::LoadFrom(const std::filesystem::path& file)
{
    std::string text;
    if (!LoadFileBounded(file, text, MaxFileSize)) {
        // Missing, unreadable or larger than any settings file: the defaults,
        // as for a file that is not there (and said so when it is there).
        std::error_code ec;
        if (std::filesystem::exists(file, ec))
            LogAt(LOG_WARNING, "SecretSettings::LoadFrom: cannot read " + file.string() + " (more than " +
                                   std::to_string(MaxFileSize) + " bytes or unreadable)");
        return SecretSettings();
    }
    return Parse(text);
}

SecretSettings SecretSettings::Parse(std::string_view text, std::vector<std::string>* problems)
{
    std::vector<Problem> found;
    SecretSettings s = ParseLines(text, found);
    for (const Problem& p : found) {
        LogAt(LOG_WARNING, "SecretSettings::Parse: line " + std::to_string(p.line) + ", key '" + p.key + "': " + p.what +
                               ", ignored");
        if (problems)
            problems->push_back(p.key);
    }
    return s;
}

SecretSettings SecretSettings::ParseLines(std::string_view text, std::vector<Problem>& problems)
{
    SecretSettings s;
    int lineNo = 0;
    auto problem = [&](std::string_view key, std::string_view what, bool unknown = false) {
        problems.push_back(Problem{lineNo, std::string(key), std::string(what), unknown});
    };
    auto hashKey = [&](std::string_view key, std::string_view value, std::string& field) {
        if (IsPasswordHash(value))
            field = value;
        else
            problem(key, "malformed password hash");
    };

    // Saved by an editor that marks UTF-8 files: the mark is not part of the
    // first line's text.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        text.remove_prefix(kUtf8Bom.size());
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view t = Trim(line);
        const std::string shown = WithoutInvisible(t);
        if (shown.empty() || shown[0] == '#' || shown[0] == ';')
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            // Named only when the line begins with a key's name: the rest of
            // such a line may be a secret.
            const std::string word = WithoutInvisible(t.substr(0, t.find_first_of(" \t")));
            problem(IsKnownKey(word) ? std::string_view(word) : std::string_view(), "no '=' after the key");
            continue;
        }
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = line.substr(eq + 1);
        if (!IsKnownKey(key)) {
            // Taken for the known key by whoever reads the file, ignored by
            // the program: the setting would silently keep its default.
            char32_t hidden = 0;
            const std::string visible = WithoutInvisible(key, &hidden);
            if (hidden != 0 && IsKnownKey(visible)) {
                problem(visible, "the key holds an invisible character (" + CodePointName(hidden) + ")");
                continue;
            }
        }
        if (key == "FileKey") {
            if (value.empty())
                problem(key, "empty value");
            else
                s.fileKey_ = value;
        } else if (key == "StreamNonce") {
            if (value.empty())
                problem(key, "empty value");
            else
                s.streamNonce_ = value;
        } else if (key == "RuntimeKeyPrefix") {
            s.runtimeKeyPrefix_ = value;
        } else if (key == "EraseGuardValue") {
            if (!ParseU32(Trim(value), s.eraseGuardValue_))
                problem(key, "malformed number");
        } else if (key == "MasterPasswordHash") {
            hashKey(key, Trim(value), s.masterPasswordHash_);
        } else if (key == "DebugPasswordHash") {
            hashKey(key, Trim(value), s.debugPasswordHash_);
        } else if (key == "ManufacturerAliasId") {
            std::string_view v = Trim(value);
            int id = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), id);
            if (v.empty() || ec != std::errc() || p != v.data() + v.size())
                problem(key, "malformed number");
            else
                s.aliasId_ = id;
        } else if (key == "ManufacturerAliasPasswordHash") {
            hashKey(key, Trim(value), s.aliasPasswordHash_);
        } else if (key == "ManufacturerAliasTargetHash") {
            hashKey(key, Trim(value), s.aliasTargetHash_);
        } else if (key == "LoopbackOnly") {
            const std::string_view v = Trim(value);
            if (v == "0" || v == "1")
                s.loopbackOnly_ = v == "1";
            else
                problem(key, "malformed value");
        } else if (key == "MakerMacPrefix") {
            const std::string_view v = Trim(value);
            const bool hex =
                std::all_of(v.begin(), v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
            if ((v.size() == 6 || v.empty()) && hex) {
                s.makerMacPrefix_.clear();
                for (char c : v)
                    s.makerMacPrefix_.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
            } else {
                problem(key, "malformed value");
            }
        } else if (key == "IpChangeManufacturerId") {
            std::string_view v = Trim(value);
            int id = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), id);
            if (v.empty() || ec != std::errc() || p != v.data() + v.size())
                problem(key, "malformed number");
            else
                s.ipChangeManufacturerId_ = id;
        } else if (key == "FirmwareWaitPercent") {
            std::string_view v = Trim(value);
            int percent = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), percent);
            if (v.empty() || ec != std::errc() || p != v.data() + v.size() || percent < 1 || percent > 1000)
                problem(key, "malformed number");
            else
                s.firmwareWaitPercent_ = percent;
        } else {
            problem(key, "unknown key", true);
        }
    }
    return s;
}

std::string SecretSettings::CheckFile(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    const std::string head = "The installation settings file " + file.string();
    const std::string advice = "\nCorrect or remove the file, then start the program again.";
    std::string text;
    if (!LoadFileBounded(file, text, MaxFileSize)) {
        const auto size = std::filesystem::file_size(file, ec);
        if (!ec && size > MaxFileSize)
            return head + " cannot be read: it is larger than " + std::to_string(MaxFileSize) +
                   " bytes, which no settings file is." + advice;
        return head + " cannot be read" + (ec ? ": " + ec.message() : std::string()) + "." + advice;
    }
    std::vector<Problem> found;
    ParseLines(text, found);
    std::string out;
    for (const Problem& p : found) {
        // A key of a later version does not change what this one guards.
        if (p.unknownKey) {
            LogAt(LOG_WARNING, "SecretSettings::CheckFile: " + file.string() + " line " + std::to_string(p.line) +
                                   ": unknown key '" + p.key + "' ignored");
            continue;
        }
        out += (out.empty() ? head + " holds a value that cannot be used:" : std::string()) + "\nline " +
               std::to_string(p.line) + (p.key.empty() ? std::string() : ", key '" + p.key + "'") + ": " + p.what;
    }
    return out.empty() ? out : out + advice;
}

std::string SecretSettings::BlockKey() const
{
    std::string k = fileKey_.substr(0, 16);
    k.resize(16, '\0');
    return k;
}

std::string SecretSettings::RuntimeFileKey(std::string_view manufacturerName) const
{
    return runtimeKeyPrefix_ + std::string(manufacturerName);
}

bool SecretSettings::CheckMasterPassword(std::string_view entered) const
{
    return VerifyPasswordHash(masterPasswordHash_, entered);
}

bool SecretSettings::CheckDebugPassword(std::string_view entered) const
{
    return VerifyPasswordHash(debugPasswordHash_, entered);
}

bool SecretSettings::CheckManufacturerAlias(int manufacturerId, std::string_view entered,
                                            std::string_view manufacturerPassword) const
{
    return manufacturerId == aliasId_ && VerifyPasswordHash(aliasPasswordHash_, entered) &&
           VerifyPasswordHash(aliasTargetHash_, manufacturerPassword);
}

bool SecretSettings::IsManufacturerAliasTarget(int manufacturerId, std::string_view manufacturerPassword) const
{
    return manufacturerId == aliasId_ && VerifyPasswordHash(aliasTargetHash_, manufacturerPassword);
}

bool SecretSettings::CheckManufacturerAliasPassword(int manufacturerId, std::string_view entered) const
{
    return manufacturerId == aliasId_ && VerifyPasswordHash(aliasPasswordHash_, entered);
}

std::string SecretSettings::MakePasswordHash(std::string_view password)
{
    std::random_device rd;
    std::string salt(16, '\0');
    for (auto& c : salt)
        c = static_cast<char>(rd() & 0xff);
    return MakePasswordHash(password, salt, kDefaultIterations);
}

std::string SecretSettings::MakePasswordHash(std::string_view password, std::string_view salt, int iterations)
{
    if (iterations < 1)
        iterations = 1;
    if (iterations > kMaxIterations)
        iterations = kMaxIterations;
    return std::string(kHashTag) + "$" + std::to_string(iterations) + "$" + Sha256::ToHex(salt) + "$" +
           Sha256::ToHex(Sha256::Pbkdf2(password, salt, iterations, 32));
}

bool SecretSettings::VerifyPasswordHash(std::string_view hash, std::string_view password)
{
    HashParts parts;
    if (!SplitHash(hash, parts))
        return false;
    return SameBytes(Sha256::Pbkdf2(password, parts.salt, parts.iterations, parts.key.size()), parts.key);
}

bool SecretSettings::IsPasswordHash(std::string_view hash)
{
    HashParts parts;
    return SplitHash(hash, parts);
}
