#pragma once
// Inside the object-list readers: reading one `object` element into an
// object (its attributes, flags, count, limits and initial data). The document
// reader and the one-pass reader both build it in, each for its own node type.

#include "model/ObjectXmlValues.h"

namespace {

// ---------------------------------------------------------------- initial data

// What the children of an `initial` element do, one call per child: from
// position 0 on, each writes the elements it stands for while there are
// positions left.
template <class T> class InitFill {
public:
    InitFill(ObjectT<T>& o, int scale) : o_(o), c_(o.GetCount()), scale_(scale) {}

    // The position reached: the result of the read.
    int Position() const { return i_; }

    // The field a reference child (`def`, `min`, `max`, `init`) names.
    template <class Name> bool Reference(const Name& name, T& out) const
    {
        if (Is(name, "def"))
            out = o_.def();
        else if (Is(name, "min"))
            out = o_.min();
        else if (Is(name, "max"))
            out = o_.max();
        else if (Is(name, "init"))
            out = o_.init();
        else
            return false;
        return true;
    }
    void Repeat(T v, int64_t times)
    {
        for (int64_t k = 0; k < times && i_ < c_; ++k)
            Put(v);
    }
    // The bytes of a `string` text, each as a character code.
    void Bytes(std::string_view bytes)
    {
        for (char b : bytes) {
            if (i_ >= c_)
                return;
            Put(FromCharCode<T>(static_cast<signed char>(b), scale_));
        }
    }
    void RepeatBytes(std::string_view bytes, int times)
    {
        for (int k = 0; k < times && i_ < c_; ++k)
            Bytes(bytes);
    }
    // The decimal numbers of a `string2` text, split at commas.
    void Numbers(std::string_view list)
    {
        size_t pos = 0;
        while (pos <= list.size() && i_ < c_) {
            size_t comma = list.find(',', pos);
            if (comma == std::string_view::npos)
                comma = list.size();
            std::string_view part = Trim(list.substr(pos, comma - pos));
            if (!part.empty())
                if (auto v = ScanInt(part))
                    Put(FromInt<T>(*v, scale_));
            pos = comma + 1;
        }
    }
    // A value element: its position is taken also beyond the count.
    void Value(ValueKind kind, std::optional<std::string_view> text)
    {
        if (i_ < c_) {
            T v = o_.data[static_cast<size_t>(i_)];
            StoreTyped(kind, text, v, scale_);
            o_.data[static_cast<size_t>(i_)] = v;
        }
        ++i_;
    }
    // A value element standing for `times` positions, read once for all:
    // what a value element gives does not depend on the value it replaces.
    // A blank or unreadable one consumes its positions and keeps their values.
    void RepeatValue(ValueKind kind, std::optional<std::string_view> text, int times)
    {
        T v{};
        if (StoreTyped(kind, text, v, scale_) > 0)
            Repeat(v, times);
        else if (i_ < c_)
            i_ = static_cast<int>(std::min<int64_t>(c_, int64_t{i_} + times));
    }

private:
    void Put(T v) { o_.data[static_cast<size_t>(i_++)] = v; }

    ObjectT<T>& o_;
    const int c_;
    const int scale_;
    int i_ = 0;
};

template <class T, class X> int ReadInitData(InitFill<T>& fill, const X& initial)
{
    for (X n = initial.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const auto name = n.name();
        T ref{};
        if (fill.Reference(name, ref)) {
            fill.Repeat(ref, 1);
        } else if (Is(name, "string")) {
            if (auto t = TextOf(n))
                fill.Bytes(*t);
        } else if (Is(name, "string2")) {
            if (auto t = TextOf(n))
                fill.Numbers(*t);
        } else if (Is(name, "multiple")) {
            int times = IntAttr(n, "count");
            X first = FirstElement(n);
            if (!first || times <= 0)
                continue;
            if (fill.Reference(first.name(), ref)) {
                fill.Repeat(ref, times);
            } else if (Is(first.name(), "string")) {
                if (auto t = TextOf(first))
                    fill.RepeatBytes(*t, times);
            } else if (Is(first.name(), "string2")) {
                if (auto t = TextOf(first))
                    fill.Numbers(*t);
            } else if (IsValueElement(first)) {
                fill.RepeatValue(KindOf(first), TextOf(first), times);
            }
        } else if (IsValueElement(n)) {
            fill.Value(KindOf(n), TextOf(n));
        }
    }
    return fill.Position();
}

} // namespace

namespace {

// The children of an `object` element, told apart by their first letter and
// then by one or two whole-name comparisons: a list holds a dozen of them per
// object.
enum class Child {
    Other,
    Count,
    Initial,
    Maxcount,
    Min,
    Max,
    Def,
    Init,
    Readable,
    Writeable,
    Virtual,
    Sysparam,
    Autosave,
    Preset,
    Storable,
    Mark,
    In,
    Out,
    Ch,
    Spk,
    Fn
};

template <class Name> Child ClassifyChild(const Name& t)
{
    switch (First(t)) {
    case 'a':
        return Is(t, "autosave") ? Child::Autosave : Child::Other;
    case 'c':
        return Is(t, "count") ? Child::Count : Is(t, "ch") ? Child::Ch : Child::Other;
    case 'd':
        return Is(t, "def") ? Child::Def : Child::Other;
    case 'f':
        return Is(t, "fn") ? Child::Fn : Child::Other;
    case 'i':
        return Is(t, "initial") ? Child::Initial : Is(t, "init") ? Child::Init : Is(t, "in") ? Child::In : Child::Other;
    case 'm':
        return Is(t, "maxcount") ? Child::Maxcount
               : Is(t, "min")    ? Child::Min
               : Is(t, "max")    ? Child::Max
               : Is(t, "mark")   ? Child::Mark
                                 : Child::Other;
    case 'o':
        return Is(t, "out") ? Child::Out : Child::Other;
    case 'p':
        return Is(t, "preset") ? Child::Preset : Child::Other;
    case 'r':
        return Is(t, "readable") ? Child::Readable : Child::Other;
    case 's':
        return Is(t, "sysparam")   ? Child::Sysparam
               : Is(t, "storable") ? Child::Storable
               : Is(t, "spk")      ? Child::Spk
                                   : Child::Other;
    case 'v':
        return Is(t, "virtual") ? Child::Virtual : Child::Other;
    case 'w':
        return Is(t, "writeable") ? Child::Writeable : Child::Other;
    default:
        return Child::Other;
    }
}

} // namespace

// ---------------------------------------------------------------- ObjectT<T>

template <class T> int ObjectT<T>::ReadXml(const pugi::xml_node& element, ObjectXmlReader& reader)
{
    return ReadXmlFrom(element, reader.attributes ? reader.attributes : element, reader);
}

template <class T> class ObjectT<T>::XmlFill {
public:
    XmlFill(ObjectT& o, ObjectXmlReader& reader)
        : o_(o), reader_(reader), scale_(std::is_same_v<T, int> ? reader.scale : 1),
          // A live object's description stays as it is (and shared): only a
          // full read makes it the object's own and fills it.
          w_(reader.valuesOnly ? nullptr : &o.MutableD()), d_(o.D())
    {
    }

    // Whether the read fills the description (a full read).
    bool Full() const { return w_ != nullptr; }
    int Scale() const { return scale_; }

    // The element's own attributes, on a full read; then Begin.
    void Attributes(const ObjectAttrs& a)
    {
        o_.id = static_cast<uint16_t>(ObjectAttrs::Int(a.id));
        o_.sid = static_cast<uint16_t>(ObjectAttrs::Int(a.sid));
        if (a.name)
            w_->name.assign(a.name->data(), a.name->size());
        else
            w_->name.clear();
    }
    void Begin() { lengthObject_ = reader_.lengthUnit == LU_FEET && IdRelationTable::Contains(o_.id, o_.sid); }

    // `count`; false when the budget (charged through `charge`) refuses it.
    template <class Charge> bool Count(std::optional<std::string_view> text, Charge&& charge)
    {
        auto count = text ? ScanCount(*text) : std::nullopt;
        if (!count)
            return true;
        // A live object keeps its description: a fixed count stays, a
        // variable one follows the same bound as any stored value.
        if (!w_ && (d_.maxcount < 0 || *count > d_.maxcount))
            return true;
        // Every growth is paid for, also when the vector would still have
        // the capacity: a count going up and down must not cost time
        // without bound either.
        const size_t wanted = static_cast<size_t>(*count);
        if (wanted > o_.data.size() && reader_.parse && !charge(wanted - o_.data.size()))
            return false;
        o_.data.resize(wanted, d_.def);
        return true;
    }
    // `initial`: the filler of its children, then Filled with its position.
    InitFill<T> Initial()
    {
        if (!initGiven_ && w_)
            w_->init = w_->def;
        return InitFill<T>(o_, scale_);
    }
    void Filled(int position) { filled_ = position; }

    // The children below describe the object: a full read only.
    void Maxcount(std::optional<std::string_view> text)
    {
        if (w_ && text)
            if (auto v = ScanInt(*text))
                w_->maxcount = *v < 0 ? -1 : std::min(*v, kMaxXmlElementCount);
    }
    // `min`, `max` or `def` with the kind and text of its first element
    // (kind None: no value element there).
    void Limit(Child tag, ValueKind kind, std::optional<std::string_view> text)
    {
        if (!w_)
            return;
        T& field = tag == Child::Min ? w_->min : tag == Child::Max ? w_->max : w_->def;
        T v = field;
        if (StoreTyped(kind, text, v, scale_) > 0)
            field = lengthObject_ ? ToFeet(v, scale_) : v;
    }
    void Init(ValueKind kind, std::optional<std::string_view> text)
    {
        if (!w_)
            return;
        StoreTyped(kind, text, w_->init, scale_);
        initGiven_ = true;
    }
    // A child without content that counts: a flag, `in` or `out`.
    void Flag(Child tag)
    {
        if (!w_)
            return;
        switch (tag) {
        case Child::Readable:
            o_.flags |= OF_READABLE;
            break;
        case Child::Writeable:
            o_.flags |= OF_WRITEABLE;
            break;
        case Child::Virtual:
            o_.flags |= OF_VIRTUAL;
            break;
        case Child::Sysparam:
            o_.flags |= OF_SYSPARAM;
            break;
        case Child::Autosave:
            o_.flags |= OF_AUTOSAVE;
            break;
        case Child::Preset:
            o_.flags |= OF_PRESET;
            break;
        case Child::Storable:
            o_.flags |= OF_STORABLE;
            break;
        case Child::In:
            o_.in = 1;
            break;
        case Child::Out:
            o_.in = 0;
            break;
        default:
            break;
        }
    }
    void Mark(int m)
    {
        if (w_)
            o_.mark = static_cast<uint8_t>(m);
    }
    void Ch(int c)
    {
        if (w_)
            o_.ch = static_cast<uint8_t>(c & 0x7F);
    }
    void Spk(int incId, int incSid)
    {
        if (!w_)
            return;
        w_->inc_id = static_cast<int8_t>(static_cast<uint8_t>(incId));
        w_->inc_sid = static_cast<int8_t>(static_cast<uint8_t>(incSid));
    }
    void Fn(std::optional<std::string_view> text)
    {
        if (!w_ || !text)
            return;
        const int64_t code = FuncCode(*text);
        if (code >= 0)
            o_.fn |= static_cast<uint8_t>(code >> 16);
    }

    // After the last child: what no child gave is the default.
    void Finish()
    {
        if (!initGiven_ && w_)
            w_->init = w_->def;
        for (size_t k = static_cast<size_t>(std::max(filled_, 0)); k < o_.data.size(); ++k)
            o_.data[k] = d_.def;
    }

private:
    ObjectT& o_;
    ObjectXmlReader& reader_;
    const int scale_;
    Desc* const w_;
    const Desc& d_;
    bool lengthObject_ = false;
    bool initGiven_ = false;
    int filled_ = 0;
};

template <class T>
template <class X>
int ObjectT<T>::ReadXmlFrom(const X& element, const X& attrs, ObjectXmlReader& reader)
{
    XmlFill fill(*this, reader);
    if (fill.Full())
        fill.Attributes(ObjectAttrs(attrs));
    fill.Begin();
    // The kind and text of a child's first element.
    auto firstValue = [](const X& n, ValueKind& kind, std::optional<std::string_view>& text) {
        kind = ValueKind::None;
        if (X first = FirstElement(n)) {
            kind = KindOf(first);
            if (kind != ValueKind::None)
                text = TextOf(first);
        }
    };

    for (X n = element.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const Child tag = ClassifyChild(n.name());
        ValueKind kind;
        std::optional<std::string_view> text;
        switch (tag) {
        case Child::Count:
            if (!fill.Count(TextOf(n), [&](size_t units) { return ChargeAt(*reader.parse, units, n); }))
                return OX_FAILED;
            break;
        case Child::Initial: {
            InitFill<T> init = fill.Initial();
            fill.Filled(ReadInitData(init, n));
            break;
        }
        case Child::Maxcount:
            fill.Maxcount(TextOf(n));
            break;
        case Child::Min:
        case Child::Max:
        case Child::Def:
            firstValue(n, kind, text);
            fill.Limit(tag, kind, text);
            break;
        case Child::Init:
            firstValue(n, kind, text);
            fill.Init(kind, text);
            break;
        case Child::Mark:
            fill.Mark(IntAttr(n, "m"));
            break;
        case Child::Ch:
            fill.Ch(IntAttr(n, "c"));
            break;
        case Child::Spk:
            if (fill.Full())
                fill.Spk(IntAttr(n, "inc_id"), IntAttr(n, "inc_sid"));
            break;
        case Child::Fn:
            fill.Fn(TextOf(n));
            break;
        case Child::Other:
            break;
        default:
            fill.Flag(tag);
            break;
        }
    }
    fill.Finish();
    return OX_OK;
}
