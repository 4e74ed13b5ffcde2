#include "model/listinfo.h"

std::string listinfo::Dump() const
{
    std::string out = "ListInfo:\n";
    out += " name: " + name;
    out += " type: " + std::to_string(static_cast<unsigned>(type));
    out += " swver: " + swver;
    out += " hwver: " + hwver;
    out += " guityp: " + guityp;
    out += " usermode: " + usermode;
    out += " uid: " + std::to_string(uid);
    out += " version: " + version;
    out += " author: " + author;
    out += " comment: " + comment;
    out += " name: " + name2;
    out += "\n";
    return out;
}
