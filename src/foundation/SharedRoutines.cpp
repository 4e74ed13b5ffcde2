#include "foundation/SharedRoutines.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

bool ParseIP(std::string_view text, std::vector<int>& ip)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() != 4)
        return false;
    ip.assign(4, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        std::string_view p = parts[i];
        while (!p.empty() && p.front() == ' ')
            p.remove_prefix(1);
        // No sign: "-1" and "+1" are not parts of an address.
        if (p.empty() || p.front() < '0' || p.front() > '9')
            return false;
        int v = 0;
        auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
        if (ec != std::errc() || end != p.data() + p.size() || v > 255)
            return false;
        ip[i] = v;
    }
    return true;
}

std::uint64_t ScanHex64(std::string_view text)
{
    std::uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return v;
}

std::vector<char> U32ToBytes(std::uint32_t value)
{
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

namespace {

std::vector<int> PackInts4(const char* p, std::size_t n)
{
    std::vector<int> out(4, 0);
    if (n > 16)
        n = 16;
    for (std::size_t i = 0; i < n; ++i) {
        auto u = static_cast<std::uint32_t>(out[i / 4]);
        u |= std::uint32_t(static_cast<unsigned char>(p[i])) << (8 * (i % 4));
        out[i / 4] = static_cast<int>(u);
    }
    return out;
}

std::string IntBytes(const std::vector<int>& ints)
{
    std::string s;
    s.reserve(ints.size() * 4);
    for (int v : ints) {
        auto u = static_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            s.push_back(static_cast<char>(u >> (8 * b)));
    }
    return s;
}

std::string CutAtSize(std::string_view bytes, int size)
{
    if (size <= 0) {
        std::size_t z = bytes.find('\0');
        return std::string(bytes.substr(0, z));
    }
    std::string s(bytes.substr(0, static_cast<std::size_t>(size)));
    std::size_t z = s.find('\0');
    if (z != std::string::npos)
        s.resize(z + 1);
    s.resize(static_cast<std::size_t>(size), '\0');
    return s;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string ToList(const std::vector<std::string>& items)
{
    std::string s;
    for (const auto& i : items)
        s += i + ",";
    return s;
}

} // namespace

std::vector<int> StringToInts4(const std::vector<char>& bytes)
{
    return PackInts4(bytes.data(), bytes.size());
}

std::vector<int> StringToInts4B(std::string_view text)
{
    return PackInts4(text.data(), text.size());
}

std::string IntsToString(const std::vector<int>& ints, int size)
{
    return CutAtSize(IntBytes(ints), size);
}

std::string CharsToString(const std::vector<char>& bytes, bool keepZeros)
{
    std::string_view v(bytes.data(), bytes.size());
    if (keepZeros)
        return std::string(v);
    return std::string(v.substr(0, v.find('\0')));
}

std::string CharsToStringN(const std::vector<char>& bytes, int size)
{
    return CutAtSize(std::string_view(bytes.data(), bytes.size()), size);
}

std::string SplitNameNumberText(std::string_view name, int& number)
{
    name = name.substr(0, name.find('\0'));
    const std::size_t n = name.size();
    if (n < 2)
        return std::string(name);
    if (IsDigit(name[n - 2])) {
        int v = 0;
        for (std::size_t i = n - 2; i < n && IsDigit(name[i]); ++i)
            v = v * 10 + (name[i] - '0');
        number = v;
        return std::string(name.substr(0, n - 2));
    }
    if (IsDigit(name[n - 1])) {
        number = name[n - 1] - '0';
        return std::string(name.substr(0, n - 1));
    }
    number = 0;
    return std::string(name);
}

std::string SplitNameNumber(const std::vector<char>& bytes, int& number)
{
    return SplitNameNumberText(std::string_view(bytes.data(), bytes.size()), number);
}

std::string SplitNameNumberInts(const std::vector<int>& ints, int& number)
{
    return SplitNameNumberText(IntBytes(ints), number);
}

std::string MakeNumberedName(std::string_view name, int number)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", number);
    return std::string(name.substr(0, 14)) + buf;
}

std::string FormatByteList(const std::vector<char>& bytes)
{
    std::vector<std::string> items;
    for (char c : bytes)
        items.push_back(std::to_string(static_cast<int>(static_cast<signed char>(c))));
    return ToList(items);
}

std::string IntsToList(const std::vector<int>& ints)
{
    std::vector<std::string> items;
    for (int v : ints)
        items.push_back(std::to_string(v));
    return ToList(items);
}

std::string FloatsToList(const std::vector<float>& floats)
{
    std::vector<std::string> items;
    for (float f : floats) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f));
        items.emplace_back(buf, ec == std::errc() ? end : buf);
    }
    return ToList(items);
}

std::string CheckDeviceName(std::string_view text, int max)
{
    if (max > 100 || max < 0)
        return {};
    std::string s(text.substr(0, static_cast<std::size_t>(max)));
    for (char c : s) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-' || c == ' ';
        if (!ok)
            return {};
    }
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string LoadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool CheckFileExists(const std::string& path, std::string& content, bool showErrors,
                     const std::function<void(const std::string&)>& showError)
{
    if (path.empty()) {
        if (showErrors && showError)
            showError("Invalid Filename");
        return false;
    }
    content = LoadTextFile(path);
    if (content.empty()) {
        if (showErrors && showError)
            showError("File '" + path + "' not found");
        return false;
    }
    return true;
}

int GetWindowsVersionClass()
{
    return 20;
}

void RotatePoints(std::vector<OutlinePoint>& points, int cx, int cy, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float fx = static_cast<float>(cx), fy = static_cast<float>(cy);
    for (OutlinePoint& p : points) {
        const float dx = static_cast<float>(p.x - cx), dy = static_cast<float>(p.y - cy);
        p = {static_cast<int>(std::lround(dx * c + fx - dy * s)), static_cast<int>(std::lround(dx * s + fy + dy * c))};
    }
}

std::vector<OutlinePoint> RectOutlinePoints(int left, int top, int right, int bottom, int cx, int cy, float angle)
{
    std::vector<OutlinePoint> pts = {{right, bottom}, {left, bottom}, {left, top}, {right, top}, {right, bottom}};
    RotatePoints(pts, cx, cy, angle);
    return pts;
}

std::vector<std::string> SplitNonEmpty(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (c == sep) {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}
