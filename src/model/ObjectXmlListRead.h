#pragma once
// Inside the object-list readers: what the document reader and the one-pass
// reader share above the single object: adding and replacing objects in a
// list, the heads of a list and of a file, and the undo of a failed read.

#include "model/ObjectXmlElement.h"

// What one read changed in the caller's list: the head, the objects it held
// before (each kept once, before its first change) and how many there were,
// so a failed read can put the list back as it was. Costs in proportion to
// what the read touched, not to the list.
class ObjectListUndo {
public:
    explicit ObjectListUndo(ObjectList& list) : list_(list), head_(list), count_(list.GetCount()) {}

    // Before `existing`, held under `key`, is changed in place.
    void Keep(const ObjectO& existing, uint32_t key)
    {
        const int i = list_.FindIndex(key);
        if (i < 0 || i >= count_ || kept_.count(key))
            return;
        kept_.emplace(key, Kept{existing.Clone(), false});
        order_.push_back(key);
    }

    // Puts `made` in the place of the object under `key`; the object the
    // list held there before the read is kept itself, so undoing puts the
    // very same object back.
    void Replace(uint32_t key, std::unique_ptr<ObjectO> made)
    {
        const int i = list_.FindIndex(key);
        std::unique_ptr<ObjectO> old = list_.ExchangeObject(i, std::move(made));
        if (i >= count_)
            return;
        auto it = kept_.find(key);
        if (it == kept_.end()) {
            kept_.emplace(key, Kept{std::move(old), true});
            order_.push_back(key);
        } else if (!it->second.original) {
            // Changed in place earlier in this read: the object itself goes
            // back with the content it had.
            AssignInPlace(*old, *it->second.object);
            it->second = Kept{std::move(old), true};
        }
    }

    void Rollback()
    {
        // Objects the read added stand after those the list held.
        list_.TruncateObjects(count_);
        for (uint32_t key : order_) {
            Kept& k = kept_[key];
            const int i = list_.FindIndex(key);
            if (i < 0)
                continue;
            // Back into the object itself where it is still there: subscribers
            // hold its address.
            if (k.original || !AssignInPlace(list_[i], *k.object))
                list_.ExchangeObject(i, std::move(k.object));
        }
        static_cast<listinfo&>(list_) = head_;
    }

private:
    template <class T> static bool AssignAs(ObjectO& to, const ObjectO& from)
    {
        if (typeid(to) != typeid(T) || typeid(from) != typeid(T))
            return false;
        static_cast<T&>(to) = static_cast<const T&>(from);
        return true;
    }
    static bool AssignInPlace(ObjectO& to, const ObjectO& from)
    {
        return AssignAs<ObjectT<int>>(to, from) || AssignAs<ObjectT<float>>(to, from) ||
               AssignAs<ObjectT<char>>(to, from) || AssignAs<ObjectO>(to, from);
    }

    struct Kept {
        std::unique_ptr<ObjectO> object;
        bool original; // the object itself, not a copy of its content
    };
    ObjectList& list_;
    listinfo head_;
    int count_;
    std::unordered_map<uint32_t, Kept> kept_;
    std::vector<uint32_t> order_;
};

namespace {

// What a copy of a list costs: every object and every element of it.
inline size_t ListUnits(const ObjectList& list)
{
    size_t units = kXmlListUnits;
    for (int i = 0; i < list.GetCount(); ++i)
        units += kXmlObjectUnits + static_cast<size_t>(std::max(list[i].GetCount(), 0));
    return units;
}

inline int CopyForm(ObjectList& list, const pugi::xml_node& object, ObjectO* existing, uint32_t key, uint32_t mask,
                    bool create, ObjectXmlReader& reader)
{
    pugi::xml_node copy = FirstElement(object);
    if (!copy || !Is(copy.name(), "copy")) {
        reader.parse->Fail("malformed copy form", object);
        return OX_FAILED;
    }
    const uint32_t sourceKey =
        ObjectKey::Make(static_cast<uint16_t>(IntAttr(copy, "id")), static_cast<uint16_t>(IntAttr(copy, "sid")));
    const ObjectO* source = list.Find(sourceKey);
    if (!source) {
        reader.parse->Fail("copy of an object the list does not hold", object);
        return OX_FAILED;
    }
    if (existing && !create) {
        if (reader.parse->undo)
            reader.parse->undo->Keep(*existing, key);
        // A user's file may not replace a live object's description: take the
        // values into the object that is there.
        reader.valuesOnly = true;
        reader.scale = DtypeScale(existing->dtype());
        if (existing->ReadXml(object, reader) < 0)
            return OX_FAILED;
        existing->flags |= OF_CLEAN;
        return OX_OK;
    }
    if (!reader.parse->Charge(kXmlObjectUnits + static_cast<size_t>(std::max(source->GetCount(), 0)), object))
        return OX_FAILED;
    std::unique_ptr<ObjectO> made = source->Clone();
    reader.scale = dynamic_cast<ObjectT<int>*>(made.get()) ? DtypeScale(made->dtype()) : 1;
    reader.attributes = copy;
    if (made->ReadXml(object, reader) < 0)
        return OX_FAILED;
    made->SetKey(key);
    if (!made->Matches(mask))
        return OX_OK;
    if (existing && reader.parse->undo)
        reader.parse->undo->Replace(key, std::move(made));
    else
        list.AddObject(key, std::move(made)); // replaces an object already under the key
    return OX_OK;
}

// An object's content into `o`: through its virtual reader from a DOM node;
// from a node of the one-pass reader straight into the element type (every
// object it meets was made by this reader, none of a derived class).
inline int ReadInto(ObjectO& o, const pugi::xml_node& n, ObjectXmlReader& reader)
{
    return o.ReadXml(n, reader);
}

inline int ReadInto(ObjectO& o, const LightNode& n, ObjectXmlReader& reader)
{
    const std::type_info& type = typeid(o);
    if (type == typeid(ObjectT<int>))
        return static_cast<ObjectT<int>&>(o).ReadXmlFrom(n, n, reader);
    if (type == typeid(ObjectT<float>))
        return static_cast<ObjectT<float>&>(o).ReadXmlFrom(n, n, reader);
    if (type == typeid(ObjectT<char>))
        return static_cast<ObjectT<char>&>(o).ReadXmlFrom(n, n, reader);
    return OX_FAILED;
}

// A new object of element type T and sub-type `dtype` from `object`, made
// on the stack and moved into the list when it is read and the mask takes it.
template <class T, class X>
int AddNew(ObjectList& list, const X& object, uint32_t key, uint32_t mask, uint16_t dtype, ObjectXmlReader& reader)
{
    ObjectT<T> made;
    if (dtype != DT_PLAIN)
        made.SetDtype(dtype);
    int r;
    if constexpr (std::is_same_v<X, LightNode>)
        r = made.ReadXmlFrom(object, object, reader);
    else
        r = made.ReadXml(object, reader);
    if (r < 0)
        return OX_FAILED;
    made.flags |= OF_CLEAN;
    made.SetKey(key);
    if (made.Matches(mask))
        list.AddObject(key, std::move(made));
    return OX_OK;
}

template <class X>
int ReadObjectElement(ObjectList& list, const X& object, uint32_t mask, bool create, int lengthUnit,
                      ObjectXmlParse& parse)
{
    const ObjectAttrs attrs(object);
    const uint32_t key = attrs.Key();
    ObjectO* existing = list.Find(key);
    if (existing ? !existing->Matches(mask) : !create)
        return OX_OK;

    ObjectXmlReader reader(lengthUnit);
    reader.parse = &parse;
    const std::string_view dtype = attrs.dtype;
    if (Is(dtype, "copy")) {
        // The copy form is left to the document reader.
        if constexpr (std::is_same_v<X, pugi::xml_node>)
            return CopyForm(list, object, existing, key, mask, create, reader);
        else
            return OX_FAILED;
    }

    if (!existing && !ChargeAt(parse, kXmlObjectUnits, object))
        return OX_FAILED;
    // What a new object is: its element type and sub-type.
    enum class Made { Int, Float, Char } made = Made::Int;
    uint16_t code = DT_PLAIN;
    if (Is(dtype, "int") || Is(dtype, "float") || Is(dtype, "char") || Is(dtype, "string")) {
        if (existing) {
            reader.scale = 1;
        } else if (Is(dtype, "float")) {
            made = Made::Float;
        } else if (!Is(dtype, "int")) {
            made = Made::Char;
            code = Is(dtype, "string") ? DT_STRING : DT_PLAIN;
        }
    } else if (Is(dtype, "gain") || Is(dtype, "quali") || Is(dtype, "temp") || Is(dtype, "voltage")) {
        code = Is(dtype, "gain") ? DT_GAIN : Is(dtype, "quali") ? DT_QUALI : Is(dtype, "temp") ? DT_TEMP : DT_VOLTAGE;
        reader.scale = DtypeScale(code);
        // Scaled values only fit integer objects.
        if (existing && !dynamic_cast<ObjectT<int>*>(existing)) {
            FailAt(parse, "scaled value for an object that is not an integer", object);
            return OX_FAILED;
        }
    } else {
        FailAt(parse, "unknown dtype \"" + std::string(dtype) + "\"", object);
        return OX_FAILED;
    }

    if (existing) {
        if (parse.undo)
            parse.undo->Keep(*existing, key);
        reader.valuesOnly = !create;
        if (ReadInto(*existing, object, reader) < 0)
            return OX_FAILED;
        existing->flags |= OF_CLEAN;
        return OX_OK;
    }
    switch (made) {
    case Made::Float:
        return AddNew<float>(list, object, key, mask, code, reader);
    case Made::Char:
        return AddNew<char>(list, object, key, mask, code, reader);
    default:
        return AddNew<int>(list, object, key, mask, code, reader);
    }
}

template <class X> void ReadText(const X& n, std::string& field)
{
    if (auto t = TextOf(n))
        field.assign(t->data(), t->size());
}

template <class X> void ReadInt(const X& n, int& field)
{
    if (auto t = TextOf(n))
        if (auto v = ScanInt(*t))
            field = *v;
}

inline int ReadBodyObjects(ObjectList& list, const pugi::xml_node& parent, uint32_t mask, bool create, int unit,
                           ObjectXmlParse& parse)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || !Is(n.name(), "object"))
            continue;
        if (ReadObjectElement(list, n, mask, create, unit, parse) < 0)
            return OX_FAILED;
    }
    return OX_OK;
}

// The `head` of an `objectlist` element.
template <class X> void ReadListHead(ObjectList& list, const X& head)
{
    for (X h = head.first_child(); h; h = h.next_sibling()) {
        const auto ht = h.name();
        if (Is(ht, "deviceinfo")) {
            for (X d = h.first_child(); d; d = d.next_sibling()) {
                const auto dt = d.name();
                if (Is(dt, "type"))
                    ReadInt(d, list.type);
                else if (Is(dt, "uid"))
                    ReadInt(d, list.uid);
                else if (Is(dt, "name"))
                    ReadText(d, list.name);
                else if (Is(dt, "swrev"))
                    ReadText(d, list.swver);
                else if (Is(dt, "hwrev"))
                    ReadText(d, list.hwver);
                else if (Is(dt, "guityp"))
                    ReadText(d, list.guityp);
                else if (Is(dt, "usermode"))
                    ReadText(d, list.usermode);
            }
        } else if (Is(ht, "comment")) {
            ReadText(h, list.comment);
        } else if (Is(ht, "author")) {
            ReadText(h, list.author);
        } else if (Is(ht, "version")) {
            ReadText(h, list.version);
        } else if (Is(ht, "name")) {
            ReadText(h, list.name2);
        }
    }
}

// The `head` of a multi-list document.
template <class X> void ReadFileHead(DeviceObjectMap& map, const X& head)
{
    for (X h = head.first_child(); h; h = h.next_sibling()) {
        const auto ht = h.name();
        if (Is(ht, "comment"))
            ReadText(h, map.comment);
        else if (Is(ht, "version"))
            ReadText(h, map.version);
        else if (Is(ht, "title"))
            ReadText(h, map.title);
        else if (Is(ht, "intern_version"))
            ReadText(h, map.intern_version);
    }
}

// A list of a multi-list document as it starts: empty, or a copy of the
// template with every clean bit cleared.
inline std::unique_ptr<ObjectList> StartList(const ObjectList* templ)
{
    auto list = templ ? std::make_unique<ObjectList>(*templ) : std::make_unique<ObjectList>();
    if (templ)
        list->SetDirty(0xFFFFFFFFu, false);
    return list;
}

// What a multi-list document read into a map of its own hands on to the
// caller's map.
inline void TakeStaged(DeviceObjectMap& map, DeviceObjectMap& staged)
{
    auto take = [](std::string& to, std::string& from) {
        if (!from.empty())
            to = std::move(from);
    };
    take(map.comment, staged.comment);
    take(map.version, staged.version);
    take(map.title, staged.title);
    take(map.intern_version, staged.intern_version);
    // Taken from the back: each removal from the front would move the rest.
    std::vector<std::pair<uint32_t, std::unique_ptr<ObjectList>>> lists;
    for (int i = staged.GetCount() - 1; i >= 0; --i) {
        const uint32_t key = staged.GetKey(i);
        lists.emplace_back(key, staged.Detach(i));
    }
    for (auto it = lists.rbegin(); it != lists.rend(); ++it)
        map.Add(it->first, std::move(it->second));
}

} // namespace
