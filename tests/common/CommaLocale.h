#pragma once
// The C library's locale switched to German for the life of the object, as
// the toolkit switches it at start-up on a desktop that writes the decimal
// comma: from then on strtod, printf("%f") and the like read and write
// "1,5". scripts/install-deps makes the locale; Active() is false on a
// machine without it, and a test then fails rather than pass unexercised.

#include <clocale>
#include <string>

class CommaLocale {
public:
    CommaLocale()
    {
        const char* was = std::setlocale(LC_ALL, nullptr);
        saved_ = was ? was : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_ALL, name)) {
                active_ = true;
                break;
            }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool Active() const { return active_; }

    static constexpr const char* Missing = "no de_DE.UTF-8 locale on this machine: scripts/install-deps makes it";

private:
    std::string saved_;
    bool active_ = false;
};
