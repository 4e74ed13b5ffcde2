#pragma once
// The elements of one parameter object: a vector that keeps as many elements
// as fit in a pointer inside itself.
//
// Nearly every object holds one value and every device holds a thousand
// objects or more, so a heap block per object would cost more than the values.
// The interface is the part of std::vector the model and its callers use.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <vector>

template <class T> class ElementVector {
    static_assert(std::is_trivially_copyable_v<T>, "elements are plain numbers");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static constexpr uint32_t kInline = sizeof(T*) / sizeof(T);

    ElementVector() = default;
    explicit ElementVector(size_type n, const T& v = T()) { assign(n, v); }
    ElementVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    ElementVector(It first, It last)
    {
        assign(first, last);
    }
    ElementVector(const std::vector<T>& v) { assign(v.begin(), v.end()); }
    ElementVector(const ElementVector& other) { assign(other.begin(), other.end()); }
    ElementVector(ElementVector&& other) noexcept { Steal(other); }
    ~ElementVector() { Release(); }

    ElementVector& operator=(const ElementVector& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    ElementVector& operator=(ElementVector&& other) noexcept
    {
        if (this != &other) {
            Release();
            Steal(other);
        }
        return *this;
    }
    ElementVector& operator=(const std::vector<T>& v)
    {
        assign(v.begin(), v.end());
        return *this;
    }
    ElementVector& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_type capacity() const { return cap_; }
    size_type max_size() const { return UINT32_MAX; }

    T* data() { return IsInline() ? inline_ : heap_; }
    const T* data() const { return IsInline() ? inline_ : heap_; }
    T& operator[](size_type i) { return data()[i]; }
    const T& operator[](size_type i) const { return data()[i]; }
    T& at(size_type i)
    {
        if (i >= size_)
            throw std::out_of_range("ElementVector::at");
        return data()[i];
    }
    const T& at(size_type i) const
    {
        if (i >= size_)
            throw std::out_of_range("ElementVector::at");
        return data()[i];
    }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void reserve(size_type n)
    {
        if (n <= cap_)
            return;
        T* grown = new T[n];
        if (size_)
            std::memcpy(grown, data(), size_ * sizeof(T));
        if (!IsInline())
            delete[] heap_;
        heap_ = grown;
        cap_ = static_cast<uint32_t>(n);
    }
    void shrink_to_fit() {}
    void clear() { size_ = 0; }
    void resize(size_type n, const T& v = T())
    {
        if (n > size_) {
            reserve(n);
            std::fill(data() + size_, data() + n, v);
        }
        size_ = static_cast<uint32_t>(n);
    }
    void assign(size_type n, const T& v)
    {
        reserve(n);
        std::fill(data(), data() + n, v);
        size_ = static_cast<uint32_t>(n);
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category> void assign(It first, It last)
    {
        const auto n = static_cast<size_type>(std::distance(first, last));
        if (n > cap_) {
            // A fresh block: `first` may point into the old one.
            ElementVector grown;
            grown.reserve(n);
            std::copy(first, last, grown.data());
            grown.size_ = static_cast<uint32_t>(n);
            *this = std::move(grown);
            return;
        }
        std::copy(first, last, data());
        size_ = static_cast<uint32_t>(n);
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    void push_back(const T& v)
    {
        if (size_ == cap_) {
            const T keep = v; // v may be an element of this vector
            reserve(cap_ * 2 + 1);
            data()[size_++] = keep;
            return;
        }
        data()[size_++] = v;
    }
    template <class... A> T& emplace_back(A&&... args)
    {
        push_back(T(std::forward<A>(args)...));
        return back();
    }
    void pop_back() { --size_; }
    iterator insert(const_iterator pos, const T& v)
    {
        const size_type at = static_cast<size_type>(pos - begin());
        const T keep = v;
        resize(size_ + 1);
        std::move_backward(data() + at, end() - 1, end());
        data()[at] = keep;
        return data() + at;
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator pos, It first, It last)
    {
        const size_type at = static_cast<size_type>(pos - begin());
        const std::vector<T> added(first, last); // the source may lie inside this vector
        const size_type n = added.size(), old = size_;
        resize(old + n);
        std::move_backward(data() + at, data() + old, data() + old + n);
        std::copy(added.begin(), added.end(), data() + at);
        return data() + at;
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        T* f = data() + (first - begin());
        T* l = data() + (last - begin());
        std::move(l, end(), f);
        size_ -= static_cast<uint32_t>(l - f);
        return f;
    }
    void swap(ElementVector& other) noexcept
    {
        ElementVector t(std::move(other));
        other = std::move(*this);
        *this = std::move(t);
    }

    friend bool operator==(const ElementVector& a, const ElementVector& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const ElementVector& a, const std::vector<T>& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    bool IsInline() const { return cap_ <= kInline; }
    void Release()
    {
        if (!IsInline())
            delete[] heap_;
        cap_ = kInline;
        size_ = 0;
    }
    void Steal(ElementVector& other) noexcept
    {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(*this));
        other.cap_ = kInline;
        other.size_ = 0;
    }

    union {
        T* heap_;
        T inline_[kInline];
    };
    uint32_t size_ = 0;
    uint32_t cap_ = kInline;
};
