#pragma once
// Small helpers the benchmark programs share: a whole file read into a
// string (empty when it cannot be read) and a duration in milliseconds.

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace bench
