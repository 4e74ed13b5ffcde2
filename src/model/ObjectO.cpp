#include "model/ObjectO.h"

#include <typeinfo>

namespace {

// The description of every plain object until it is given its own.
const ObjectDesc* PlainDefault()
{
    static ObjectDesc* d = [] {
        auto* p = new ObjectDesc();
        p->MakeStatic();
        return p;
    }();
    return d;
}

} // namespace

ObjectO::ObjectO() : desc_(PlainDefault()) {}

ObjectO::ObjectO(uint16_t id_, uint16_t sid_) : id(id_), sid(sid_), desc_(PlainDefault()) {}

ObjectO& ObjectO::operator=(const ObjectO& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    sid = other.sid;
    flags = other.flags;
    mark = other.mark;
    fn = other.fn;
    ch = other.ch;
    in = other.in;
    // A typed object keeps a typed description: from an object of another
    // kind only the untyped fields are taken.
    if (typeid(*desc_) == typeid(*other.desc_)) {
        desc_ = other.desc_;
    } else {
        ObjectDesc* d = desc_.Mutable();
        d->name = other.name();
        d->inc_id = other.inc_id();
        d->inc_sid = other.inc_sid();
        d->dtype = other.dtype();
        d->maxcount = other.maxcount();
    }
    return *this;
}

std::unique_ptr<ObjectO> ObjectO::Clone() const
{
    return std::make_unique<ObjectO>(*this);
}

ObjectO ObjectO::BareObject(const ObjectO& other) const
{
    return ObjectO(other.id, 1);
}

bool ObjectO::Differs(const ObjectO& other) const
{
    return GetKey() != other.GetKey() || typeid(*this) != typeid(other);
}

bool ObjectO::SetAt(char, int)
{
    return false;
}
bool ObjectO::SetAt(float, int)
{
    return false;
}
bool ObjectO::SetAt(int, int)
{
    return false;
}
bool ObjectO::Set(const std::vector<char>&, bool)
{
    return false;
}
bool ObjectO::Set(const std::vector<float>&, bool)
{
    return false;
}
bool ObjectO::Set(const std::vector<int>&, bool)
{
    return false;
}
bool ObjectO::CopyValues(const ObjectO&)
{
    return false;
}
bool ObjectO::SetMode(int)
{
    return false;
}

int ObjectO::ReadXml(const pugi::xml_node&, ObjectXmlReader&)
{
    return 0;
}

std::string ObjectO::WriteXml(bool, bool) const
{
    return {};
}

namespace {

void AppendHead(std::string& out, const ObjectO& o)
{
    out += ObjectKey::ToText(o.GetKey());
    out += ", name \"";
    out += o.name();
    out += "\", dtype ";
    out += std::to_string(o.dtype());
}

} // namespace

std::string ObjectO::DumpShort() const
{
    std::string out;
    AppendHead(out, *this);
    out += ' ';
    return out;
}

std::string ObjectO::Dump() const
{
    static const char* const flagLines[7] = {" readable\n", " writeable\n", " isvirtual\n", " issysparam\n",
                                             " autosave\n", " preset\n",    " storable\n"};
    std::string out;
    AppendHead(out, *this);
    out += '\n';
    for (int b = 0; b < 7; ++b)
        if (flags & (1u << b))
            out += flagLines[b];
    if (!(flags & OF_CLEAN))
        out += " dirty\n";
    out += in ? "IN" : " OUT";
    // The label names an element count, so the element count stands there
    // (0 for a plain object, which holds no elements).
    out += " datacount: " + std::to_string(static_cast<unsigned>(GetCount()));
    out += " ch: " + std::to_string(ch & 0x7F);
    out += " func: " + std::to_string(fn);
    out += " inc_id: " + std::to_string(inc_id());
    out += " inc_sid: " + std::to_string(inc_sid());
    out += '\n';
    return out;
}
