#pragma once
// The untyped part of every parameter object: identity, flags, limits of its
// element count and name. The typed value holder is ObjectT<T>.
//
// A caller that holds an ObjectO can offer values of any element type through
// the SetAt/Set overloads: only the overload of the object's own element type
// does work, the others answer false, so a value never changes its type.

#include "model/ObjectDesc.h"
#include "model/ObjectKey.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

// Flag bits: the low byte of the flag word.
enum ObjectFlag : uint8_t {
    OF_READABLE = 0x01,
    OF_WRITEABLE = 0x02,
    OF_VIRTUAL = 0x04,
    OF_SYSPARAM = 0x08,
    OF_AUTOSAVE = 0x10,
    OF_PRESET = 0x20,
    OF_STORABLE = 0x40,
    // Set on objects read from a file or confirmed by a merge; a clear bit
    // means the value is not known to agree with the device.
    OF_CLEAN = 0x80,
};

// Data sub-types (`dtype`).
enum ObjectDtype : uint16_t {
    DT_PLAIN = 0,
    DT_GAIN = 1,
    DT_QUALI = 2,
    DT_TEMP = 3,
    DT_VOLTAGE = 4,
    DT_STRING = 10,
};

// Modes of SetMode.
enum ObjectMode : int {
    OM_MIN = 0,
    OM_MAX = 1,
    OM_DEF = 2,
    OM_INIT = 3,
    OM_KEEP = 4,
};

class ObjectXmlReader;

class ObjectO {
public:
    // Per object and device: key, flags and what the flag word carries. The
    // rest, shared by every device of a type, is the description (see
    // model/ObjectDesc.h), read and set through the calls below.
    uint16_t id = 0;
    uint16_t sid = 0;
    uint8_t flags = 0; // ObjectFlag bits
    uint8_t mark = 0;  // marks tested by selections (bits 8-15 of the flag word)
    uint8_t fn = 0;    // function code
    uint8_t ch : 7 = 0; // channel
    uint8_t in : 1 = 0; // 1: the channel is an input, 0: an output

    ObjectO();
    ObjectO(uint16_t id_, uint16_t sid_);
    ObjectO(const ObjectO&) = default;
    ObjectO& operator=(const ObjectO& other);
    virtual ~ObjectO() = default;

    const std::string& name() const { return desc_->name; }
    int8_t inc_id() const { return desc_->inc_id; }
    int8_t inc_sid() const { return desc_->inc_sid; }
    uint16_t dtype() const { return desc_->dtype; }
    int32_t maxcount() const { return desc_->maxcount; }
    void SetName(std::string name_) { desc_.Mutable()->name = std::move(name_); }
    void SetIncrements(int8_t incId, int8_t incSid)
    {
        ObjectDesc* d = desc_.Mutable();
        d->inc_id = incId;
        d->inc_sid = incSid;
    }
    void SetIncId(int8_t incId) { desc_.Mutable()->inc_id = incId; }
    void SetIncSid(int8_t incSid) { desc_.Mutable()->inc_sid = incSid; }
    void SetDtype(uint16_t dtype_) { desc_.Mutable()->dtype = dtype_; }
    void SetMaxCount(int32_t maxcount_) { desc_.Mutable()->maxcount = maxcount_; }
    // Whether the two objects share one description rather than hold copies.
    bool SharesDescription(const ObjectO& other) const { return desc_.SameAs(other.desc_); }

    // Builds a copy of this object at `where` (room for any model object,
    // see ObjectList) and returns it; MoveTo may take this object's elements
    // and cannot fail.
    virtual ObjectO* CopyTo(void* where) const { return new (where) ObjectO(*this); }
    virtual ObjectO* MoveTo(void* where) noexcept { return new (where) ObjectO(*this); }

    uint32_t GetKey() const { return ObjectKey::Make(id, sid); }
    void SetKey(uint32_t key)
    {
        id = ObjectKey::Id(key);
        sid = ObjectKey::Sid(key);
    }

    // flags | mark << 8 | fn << 16 | ch << 24 | in << 31
    uint32_t GetFlagWord() const
    {
        return static_cast<uint32_t>(flags) | (static_cast<uint32_t>(mark) << 8) | (static_cast<uint32_t>(fn) << 16) |
               (static_cast<uint32_t>(ch & 0x7F) << 24) | (static_cast<uint32_t>(in & 1) << 31);
    }
    void SetFlagWord(uint32_t w)
    {
        flags = static_cast<uint8_t>(w);
        mark = static_cast<uint8_t>(w >> 8);
        fn = static_cast<uint8_t>(w >> 16);
        ch = static_cast<uint8_t>((w >> 24) & 0x7F);
        in = static_cast<uint8_t>(w >> 31);
    }
    // True when the flag word has any bit of the mask set (-1 selects all).
    bool Matches(uint32_t mask) const { return (GetFlagWord() & mask) != 0; }

    bool IsReadable() const { return flags & OF_READABLE; }
    bool IsWriteable() const { return flags & OF_WRITEABLE; }
    bool IsVirtual() const { return flags & OF_VIRTUAL; }
    bool IsSysParam() const { return flags & OF_SYSPARAM; }
    bool IsAutosave() const { return flags & OF_AUTOSAVE; }
    bool IsPreset() const { return flags & OF_PRESET; }
    bool IsStorable() const { return flags & OF_STORABLE; }
    bool IsClean() const { return flags & OF_CLEAN; }
    void SetFlag(uint8_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    bool IsFixedSize() const { return maxcount() < 0; }

    // A heap copy of the same dynamic type, every field and element.
    virtual std::unique_ptr<ObjectO> Clone() const;
    // A plain object with the id of `other`, sid 1, every other field default.
    virtual ObjectO BareObject(const ObjectO& other) const;
    // The same as Clone; list copies use this one.
    virtual std::unique_ptr<ObjectO> Copy() const { return Clone(); }
    // Differs: keys differ, dynamic types differ, or (typed) elements differ.
    virtual bool Differs(const ObjectO& other) const;
    bool Equals(const ObjectO& other) const { return !Differs(other); }
    // "char", "int", "float"; "void" for a plain object.
    virtual const char* TypeName() const { return "void"; }

    virtual bool SetAt(char value, int index);
    virtual bool SetAt(float value, int index);
    virtual bool SetAt(int value, int index);
    virtual bool Set(const std::vector<char>& values, bool fill);
    virtual bool Set(const std::vector<float>& values, bool fill);
    virtual bool Set(const std::vector<int>& values, bool fill);
    // Takes the elements of an object of exactly the same dynamic type.
    virtual bool CopyValues(const ObjectO& other);
    virtual bool SetMode(int mode);

    // Number of elements; 0 for a plain object.
    virtual int GetCount() const { return 0; }

    // Reads the content of one `object` element with the reader's rules.
    virtual int ReadXml(const pugi::xml_node& element, ObjectXmlReader& reader);
    // One `object` element; the full form describes the object completely.
    virtual std::string WriteXml(bool full, bool relative) const;

    // Long and one-line text dumps for logs and inspection.
    virtual std::string Dump() const;
    virtual std::string DumpShort() const;

    // The untyped part as a plain value.
    ObjectO AsObjectO() const { return ObjectO(*this); }

protected:
    explicit ObjectO(DescRef<ObjectDesc> desc) : desc_(std::move(desc)) {}
    ObjectO(uint16_t id_, uint16_t sid_, DescRef<ObjectDesc> desc) : id(id_), sid(sid_), desc_(std::move(desc)) {}
    // Takes every field of `other` and its description, which `other`
    // trades for `instead`: a move that leaves the source whole.
    ObjectO(ObjectO& other, DescRef<ObjectDesc> instead) noexcept
        : id(other.id), sid(other.sid), flags(other.flags), mark(other.mark), fn(other.fn), ch(other.ch),
          in(other.in), desc_(std::move(other.desc_))
    {
        other.desc_ = std::move(instead);
    }

    DescRef<ObjectDesc> desc_;
};
