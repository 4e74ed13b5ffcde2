#include "model/ObjectList.h"

ObjectList::ObjectList(const ObjectList& other) : listinfo(other)
{
    CopyObjectsFrom(other);
}

ObjectList& ObjectList::operator=(const ObjectList& other)
{
    if (this != &other) {
        listinfo::operator=(other);
        objects_.Clear();
        CopyObjectsFrom(other);
    }
    return *this;
}

ObjectList::ObjectList(ObjectList&& other) noexcept : listinfo(std::move(other)), objects_(std::move(other.objects_))
{
    other.objects_.Clear();
}

ObjectList& ObjectList::operator=(ObjectList&& other) noexcept
{
    if (this != &other) {
        listinfo::operator=(std::move(other));
        objects_ = std::move(other.objects_);
        other.objects_.Clear();
    }
    return *this;
}

void ObjectList::CopyObjectsFrom(const ObjectList& other)
{
    objects_.Reserve(static_cast<size_t>(other.GetCount()));
    for (int i = 0; i < other.GetCount(); ++i)
        objects_.Add(other.GetKey(i), other[i].Copy());
}

ObjectO* ObjectList::AddObject(uint32_t key, std::unique_ptr<ObjectO> object)
{
    if (!object)
        return nullptr;
    int i = objects_.Find(key);
    if (i >= 0)
        return &objects_.Set(i, std::move(object));
    return &objects_.Add(key, std::move(object));
}

bool ObjectList::AppendObjects(ObjectList& other)
{
    for (int i = 0; i < other.GetCount(); ++i)
        if (objects_.Find(other.GetKey(i)) >= 0)
            return false;
    objects_.Append(std::move(other.objects_));
    return true;
}

bool ObjectList::RemoveObject(uint32_t key)
{
    return objects_.RemoveKey(key) > 0;
}

void ObjectList::CopyValuesFrom(const ObjectList& other)
{
    for (int i = 0; i < other.GetCount(); ++i)
        AddObject(other.GetKey(i), other[i].Clone());
}

void ObjectList::SetDirty(uint32_t mask, bool clean)
{
    for (int i = 0; i < GetCount(); ++i) {
        ObjectO& o = objects_[i];
        if (o.Matches(mask))
            o.SetFlag(OF_CLEAN, clean);
    }
}

std::vector<ObjectO> ObjectList::SelectObjects(uint32_t mask, uint32_t value, uint32_t valueMask) const
{
    std::vector<ObjectO> out;
    for (int i = 0; i < GetCount(); ++i) {
        const ObjectO& o = objects_[i];
        const uint32_t w = o.GetFlagWord();
        if ((w & mask) != 0 && (w & valueMask) == value)
            out.push_back(o.AsObjectO());
    }
    return out;
}

std::string ObjectList::Dump(bool full) const
{
    std::string out = "ObjectList: ";
    out += listinfo::Dump();
    out += "has elements: " + std::to_string(GetCount()) + "\n";
    if (full)
        for (int i = 0; i < GetCount(); ++i)
            out += objects_[i].Dump();
    out += "\n";
    return out;
}
