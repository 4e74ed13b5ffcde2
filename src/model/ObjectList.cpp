#include "model/ObjectList.h"

#include <atomic>

static_assert(sizeof(ObjectO) <= sizeof(ObjectList::Slot) && sizeof(ObjectT<char>) <= sizeof(ObjectList::Slot) &&
                  sizeof(ObjectT<int>) <= sizeof(ObjectList::Slot) &&
                  sizeof(ObjectT<float>) <= sizeof(ObjectList::Slot),
              "a slot holds any object of the model");

// --- the layout ------------------------------------------------------------------

void ObjectList::Layout::Add(uint32_t key, uint32_t slot)
{
    keys.push_back(key);
    slotOf.push_back(slot);
    if (2 * keys.size() > index.size()) {
        Reindex(keys.size());
        return;
    }
    for (size_t s = Home(key);; s = (s + 1) & mask) {
        if (index[s].position < 0) {
            index[s] = IndexEntry{key, static_cast<int>(keys.size() - 1)};
            return;
        }
    }
}

void ObjectList::Layout::Reindex(size_t entries)
{
    size_t size = 16;
    int bits = 4;
    while (size < 2 * entries) {
        size *= 2;
        ++bits;
    }
    index.assign(size, IndexEntry{0, -1});
    mask = size - 1;
    shift = 64 - bits;
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t s = Home(keys[i]);; s = (s + 1) & mask)
            if (index[s].position < 0) {
                index[s] = IndexEntry{keys[i], static_cast<int>(i)};
                break;
            }
}

void ObjectList::Layout::Reserve(size_t n)
{
    keys.reserve(n);
    slotOf.reserve(n);
    if (2 * n > index.size())
        Reindex(n);
}

const std::shared_ptr<ObjectList::Layout>& ObjectList::EmptyLayout()
{
    // Held here for good, so no list ever owns it alone and changes it.
    static const std::shared_ptr<Layout> empty = std::make_shared<Layout>();
    return empty;
}

ObjectList::Layout& ObjectList::MutableLayout()
{
    if (layout_.use_count() != 1)
        layout_ = std::make_shared<Layout>(*layout_);
    else
        std::atomic_thread_fence(std::memory_order_acquire); // after the last other holder let go
    return *layout_;
}

// --- storage ---------------------------------------------------------------------

uint32_t ObjectList::NewSlot()
{
    const uint32_t s = layout_->slotCount;
    const size_t capacity = chunks_.empty() ? 0 : firstChunk_ + (chunks_.size() - 1) * kChunk;
    if (s >= capacity) {
        if (chunks_.empty()) {
            firstChunk_ = kChunk;
            chunks_.push_back(std::make_unique<Slot[]>(kChunk));
        } else {
            chunks_.push_back(std::make_unique<Slot[]>(kChunk));
        }
    }
    return s;
}

void ObjectList::DestroyAll() noexcept
{
    for (int i = 0; i < GetCount(); ++i)
        At(i)->~ObjectO();
}

ObjectList::~ObjectList()
{
    DestroyAll();
}

void ObjectList::CopyObjectsFrom(const ObjectList& other)
{
    const Layout& from = *other.layout_;
    if (from.slotCount == from.keys.size()) {
        layout_ = other.layout_;
    } else {
        // Holes left by removals are not copied: the copy gets an order of
        // its own with one slot per object.
        auto own = std::make_shared<Layout>();
        own->Reserve(from.keys.size());
        for (size_t i = 0; i < from.keys.size(); ++i)
            own->Add(from.keys[i], static_cast<uint32_t>(i));
        own->slotCount = static_cast<uint32_t>(from.keys.size());
        layout_ = std::move(own);
    }
    firstChunk_ = layout_->slotCount;
    if (firstChunk_)
        chunks_.push_back(std::make_unique<Slot[]>(firstChunk_));
    int made = 0;
    try {
        for (; made < other.GetCount(); ++made)
            other[made].CopyTo(SlotAt(layout_->slotOf[static_cast<size_t>(made)]));
    } catch (...) {
        for (int i = 0; i < made; ++i)
            At(i)->~ObjectO();
        layout_ = EmptyLayout();
        chunks_.clear();
        firstChunk_ = 0;
        throw;
    }
}

ObjectList::ObjectList(const ObjectList& other) : listinfo(other), layout_(EmptyLayout())
{
    CopyObjectsFrom(other);
}

ObjectList& ObjectList::operator=(const ObjectList& other)
{
    if (this != &other) {
        listinfo::operator=(other);
        Clear();
        CopyObjectsFrom(other);
    }
    return *this;
}

ObjectList::ObjectList(ObjectList&& other) noexcept
    : listinfo(std::move(other)), layout_(std::exchange(other.layout_, EmptyLayout())),
      chunks_(std::move(other.chunks_)), firstChunk_(std::exchange(other.firstChunk_, 0))
{
    other.chunks_.clear();
}

ObjectList& ObjectList::operator=(ObjectList&& other) noexcept
{
    if (this != &other) {
        listinfo::operator=(std::move(other));
        DestroyAll();
        layout_ = std::exchange(other.layout_, EmptyLayout());
        chunks_ = std::move(other.chunks_);
        other.chunks_.clear();
        firstChunk_ = std::exchange(other.firstChunk_, 0);
    }
    return *this;
}

// --- changes ---------------------------------------------------------------------

ObjectO* ObjectList::AddCopy(uint32_t key, const ObjectO& object)
{
    const int i = FindIndex(key);
    if (i >= 0) {
        ObjectO* old = At(i);
        if (old == &object)
            return old;
        // Copied before the old one goes: the copy may fail, the old one may
        // hold what `object` refers to.
        std::unique_ptr<ObjectO> copy = object.Clone();
        void* where = SlotAt(layout_->slotOf[static_cast<size_t>(i)]);
        old->~ObjectO();
        return copy->MoveTo(where);
    }
    const uint32_t s = NewSlot();
    ObjectO* made = object.CopyTo(SlotAt(s));
    Layout& l = MutableLayout();
    l.Add(key, s);
    l.slotCount = s + 1;
    return made;
}

ObjectO* ObjectList::AddObject(uint32_t key, std::unique_ptr<ObjectO> object)
{
    if (!object)
        return nullptr;
    return AddObject(key, std::move(*object));
}

ObjectO* ObjectList::AddObject(uint32_t key, ObjectO&& object)
{
    const int i = FindIndex(key);
    if (i >= 0) {
        void* where = SlotAt(layout_->slotOf[static_cast<size_t>(i)]);
        At(i)->~ObjectO();
        return object.MoveTo(where);
    }
    const uint32_t s = NewSlot();
    ObjectO* made = object.MoveTo(SlotAt(s));
    Layout& l = MutableLayout();
    l.Add(key, s);
    l.slotCount = s + 1;
    return made;
}

std::unique_ptr<ObjectO> ObjectList::ExchangeObject(int i, std::unique_ptr<ObjectO> object)
{
    if (!object)
        return nullptr;
    std::unique_ptr<ObjectO> old = At(i)->Clone();
    void* where = SlotAt(layout_->slotOf[static_cast<size_t>(i)]);
    At(i)->~ObjectO();
    object->MoveTo(where);
    return old;
}

bool ObjectList::AppendObjects(ObjectList& other)
{
    for (int i = 0; i < other.GetCount(); ++i)
        if (FindIndex(other.GetKey(i)) >= 0)
            return false;
    if (GetCount() == 0 && other.GetCount() > 0) {
        // Into an empty list the other's storage moves as it is.
        DestroyAll();
        layout_ = std::exchange(other.layout_, EmptyLayout());
        chunks_ = std::move(other.chunks_);
        other.chunks_.clear();
        firstChunk_ = std::exchange(other.firstChunk_, 0);
        return true;
    }
    Layout& l = MutableLayout();
    l.Reserve(l.keys.size() + static_cast<size_t>(other.GetCount()));
    for (int i = 0; i < other.GetCount(); ++i) {
        const uint32_t s = NewSlot();
        other[i].MoveTo(SlotAt(s));
        l.Add(other.GetKey(i), s);
        l.slotCount = s + 1;
    }
    other.Clear();
    return true;
}

bool ObjectList::RemoveObject(uint32_t key)
{
    const int i = FindIndex(key);
    if (i < 0)
        return false;
    At(i)->~ObjectO();
    Layout& l = MutableLayout();
    l.keys.erase(l.keys.begin() + i);
    l.slotOf.erase(l.slotOf.begin() + i);
    l.Reindex(l.keys.size());
    return true;
}

void ObjectList::TruncateObjects(int count)
{
    if (count < 0 || count >= GetCount())
        return;
    for (int i = count; i < GetCount(); ++i)
        At(i)->~ObjectO();
    Layout& l = MutableLayout();
    l.keys.resize(static_cast<size_t>(count));
    l.slotOf.resize(static_cast<size_t>(count));
    l.Reindex(l.keys.size());
}

void ObjectList::Clear()
{
    DestroyAll();
    layout_ = EmptyLayout();
    chunks_.clear();
    firstChunk_ = 0;
}

void ObjectList::Reserve(size_t count)
{
    if (chunks_.empty() && count > 0) {
        firstChunk_ = static_cast<uint32_t>(count);
        chunks_.push_back(std::make_unique<Slot[]>(count));
    }
    MutableLayout().Reserve(count);
}

void ObjectList::CopyValuesFrom(const ObjectList& other)
{
    for (int i = 0; i < other.GetCount(); ++i)
        AddCopy(other.GetKey(i), other[i]);
}

void ObjectList::SetDirty(uint32_t mask, bool clean)
{
    for (int i = 0; i < GetCount(); ++i) {
        ObjectO& o = *At(i);
        if (o.Matches(mask))
            o.SetFlag(OF_CLEAN, clean);
    }
}

std::vector<ObjectO> ObjectList::SelectObjects(uint32_t mask, uint32_t value, uint32_t valueMask) const
{
    std::vector<ObjectO> out;
    for (int i = 0; i < GetCount(); ++i) {
        const ObjectO& o = *At(i);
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
            out += At(i)->Dump();
    out += "\n";
    return out;
}
