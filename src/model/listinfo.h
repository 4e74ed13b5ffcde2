#pragma once
// The head of an object list (also of a GUI description).

#include <string>

class listinfo {
public:
    int type = 0; // device type id
    std::string name;
    std::string swver;
    std::string hwver;
    std::string guityp;
    int uid = 0;
    std::string usermode;
    std::string version;
    std::string author;
    std::string comment;
    std::string name2; // the second name text, written as the list head's `name`

    listinfo() = default;
    listinfo(const listinfo&) = default;
    listinfo& operator=(const listinfo&) = default;
    listinfo(listinfo&&) noexcept = default;
    listinfo& operator=(listinfo&&) noexcept = default;
    virtual ~listinfo() = default;

    // "ListInfo:\n" and one line of every field.
    virtual std::string Dump() const;
};
