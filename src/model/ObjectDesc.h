#pragma once
// What a parameter object says about itself beyond its values and flags: its
// name, steps, sub-type, element limit and, typed, its range, default and
// initial value.
//
// Every device of a type holds the same descriptions: a device's list is a
// copy of its type's, and the copy shares them instead of copying them. A
// description is therefore never changed while it is shared: an object that
// changes its own takes a private copy first (DescRef::Mutable). One reference
// count per description keeps it alive while any object, on any thread, refers
// to it.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

class ObjectDesc {
public:
    std::string name;
    int8_t inc_id = 0;     // per-channel step of `id`
    int8_t inc_sid = 0;    // per-channel step of `sid`
    uint16_t dtype = 0;    // ObjectDtype
    int32_t maxcount = -1; // negative: the element count is fixed

    ObjectDesc() = default;
    ObjectDesc(const ObjectDesc& other)
        : name(other.name), inc_id(other.inc_id), inc_sid(other.inc_sid), dtype(other.dtype), maxcount(other.maxcount)
    {
    }
    ObjectDesc& operator=(const ObjectDesc&) = delete;
    virtual ~ObjectDesc() = default;

    // A private heap copy of the same dynamic type.
    virtual ObjectDesc* Copy() const { return new ObjectDesc(*this); }

private:
    template <class D> friend class DescRef;
    // Descriptions that live as long as the program (the defaults of new
    // objects) start high enough never to reach zero nor to count as owned.
    static constexpr uint32_t kStatic = 1u << 30;
    mutable std::atomic<uint32_t> refs_{0};

public:
    // For the default descriptions only.
    void MakeStatic() { refs_.store(kStatic, std::memory_order_relaxed); }
};

template <class T> class ObjectDescT : public ObjectDesc {
public:
    T min{};
    T max{};
    T def{};
    T init{};

    ObjectDescT() = default;
    ObjectDescT(T min_, T max_) : min(min_), max(max_) {}
    ObjectDescT(const ObjectDescT&) = default;
    ObjectDesc* Copy() const override { return new ObjectDescT(*this); }
};

// A counted reference to a description of type D (ObjectDesc or a typed one).
template <class D> class DescRef {
public:
    DescRef() = default;
    explicit DescRef(const D* d) : d_(d) { Acquire(); }
    DescRef(const DescRef& other) : d_(other.d_) { Acquire(); }
    DescRef(DescRef&& other) noexcept : d_(std::exchange(other.d_, nullptr)) {}
    template <class E> DescRef(const DescRef<E>& other) : d_(other.get()) { Acquire(); }
    ~DescRef() { ReleaseRef(); }

    DescRef& operator=(const DescRef& other)
    {
        if (d_ != other.d_) {
            DescRef copy(other);
            std::swap(d_, copy.d_);
        }
        return *this;
    }
    DescRef& operator=(DescRef&& other) noexcept
    {
        if (this != &other) {
            ReleaseRef();
            d_ = std::exchange(other.d_, nullptr);
        }
        return *this;
    }

    const D* get() const { return d_; }
    const D* operator->() const { return d_; }
    const D& operator*() const { return *d_; }

    // The description, made this reference's own first when anyone else may
    // hold it: a shared description never changes.
    D* Mutable()
    {
        if (d_->refs_.load(std::memory_order_acquire) != 1) {
            DescRef own(static_cast<const D*>(d_->Copy()));
            std::swap(d_, own.d_);
        }
        return const_cast<D*>(d_);
    }

    // Whether both refer to one description (shared, not copied).
    bool SameAs(const DescRef& other) const { return d_ == other.d_; }

private:
    // The descriptions that live as long as the program are not counted:
    // every new object starts with one, on any thread, and counting them
    // would have every thread that makes objects write the same word.
    static bool Counted(const D* d) { return d && d->refs_.load(std::memory_order_relaxed) < ObjectDesc::kStatic; }
    void Acquire()
    {
        if (Counted(d_))
            d_->refs_.fetch_add(1, std::memory_order_relaxed);
    }
    void ReleaseRef()
    {
        if (Counted(d_) && d_->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete d_;
        d_ = nullptr;
    }

    const D* d_ = nullptr;
};
