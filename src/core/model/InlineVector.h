/*
 * Holds up to one T inside the union's own bytes and moves to a new[] array once a second item
 * arrives. m_nCapacity doubles as the mode flag: 1 means the item is inline, anything above 1
 * means m_data.heap owns an array of that many items. Every copy goes through Assign and every
 * move through Take. Items are moved as raw bytes with memcpy or memmove, which is why T must be
 * trivially copyable. clear, and any assignment of at most one item, fall back to inline storage
 * and release the array.
 */
#pragma once
// A vector of pointers with room for one inside itself: for a signal's
// receivers, which are one node in most files. 16 bytes, and nothing on the
// heap while it holds at most one; it reads and converts as a std::vector.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace kestrel {

template <typename T>
class CInlineVector {
    static_assert(std::is_trivially_copyable_v<T>, "held by copying its bytes");

  public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = size_t;

    CInlineVector() = default;
    CInlineVector(std::initializer_list<T> items) { Assign(items.begin(), items.size()); }
    CInlineVector(const std::vector<T>& items) { Assign(items.data(), items.size()); }
    CInlineVector(const CInlineVector& other) { Assign(other.data(), other.size()); }
    // Takes the other's array pointer or inline item as it is, and leaves the other empty and
    // inline.
    CInlineVector(CInlineVector&& other) noexcept { Take(other); }
    ~CInlineVector() { Free(); }
    CInlineVector& operator=(const CInlineVector& other) {
        if (this != &other) Assign(other.data(), other.size());
        return *this;
    }
    CInlineVector& operator=(CInlineVector&& other) noexcept {
        if (this != &other) {
            // Free must come first, or this object's own array would leak when Take overwrites the
            // pointer.
            Free();
            Take(other);
        }
        return *this;
    }
    CInlineVector& operator=(const std::vector<T>& items) {
        Assign(items.data(), items.size());
        return *this;
    }
    CInlineVector& operator=(std::initializer_list<T> items) {
        Assign(items.begin(), items.size());
        return *this;
    }
    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    // Heap() picks the live union member. In the inline case the address of `one` serves as a
    // one-item array.
    T* data() { return Heap() ? m_data.heap : &m_data.one; }
    const T* data() const { return Heap() ? m_data.heap : &m_data.one; }
    iterator begin() { return data(); }
    iterator end() { return data() + m_nSize; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_nSize; }
    size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[m_nSize - 1]; }
    const T& back() const { return data()[m_nSize - 1]; }

    // Only grows. From inline with one item, reserve(2) copies that item into a new array of 2.
    // Free then only resets the state, because the capacity is still 1 and nothing is deleted.
    // After that the array and capacity 2 are installed.
    void reserve(size_t count) {
        if (count <= m_nCapacity) return;
        T* items = new T[count];
        if (m_nSize != 0) std::memcpy(items, data(), m_nSize * sizeof(T));
        Free();
        m_data.heap = items;
        m_nCapacity = static_cast<uint32_t>(count);
    }
    void push_back(T item) {
        // Capacity starts at 1 and is never 0, so growth runs 1, 2, 4, 8 and the doubling never
        // gets stuck.
        if (m_nSize == m_nCapacity) reserve(m_nCapacity * 2);
        data()[m_nSize++] = item;
    }
    // Shifts the later items down by one. The capacity is unchanged, so a heap array stays in use
    // even when one item is left.
    iterator erase(const_iterator at) {
        T* items = data();
        const size_t index = static_cast<size_t>(at - items);
        std::copy(items + index + 1, items + m_nSize, items + index);
        --m_nSize;
        return items + index;
    }
    // Removes every item equal to item (std::erase on a vector).
    void Erase(const T& item) {
        // std::remove packs the kept items at the front, and the new size is the distance to its
        // returned end. The storage is left as it was.
        m_nSize = static_cast<uint32_t>(std::remove(begin(), end(), item) - begin());
    }
    void clear() {
        Free();
        m_nSize = 0;
    }

    bool operator==(const CInlineVector& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }
    bool operator==(const std::vector<T>& items) const {
        return std::equal(begin(), end(), items.begin(), items.end());
    }

  private:
    bool Heap() const { return m_nCapacity > 1; }
    void Free() {
        if (Heap()) delete[] m_data.heap;
        m_data.heap = nullptr;
        m_nCapacity = 1;
    }
    void Assign(const T* items, size_t count) {
        // Reallocates when count exceeds the capacity, or when an array is in use but count fits
        // inline. In that second case reserve(count) returns at once, leaving inline storage.
        // Assigning 3 items into a capacity-4 array reuses it; assigning 1 frees it.
        if (count > m_nCapacity || (Heap() && count <= 1)) {
            Free();
            reserve(count);
        }
        // memmove, not memcpy, because the source may overlap the destination.
        if (count != 0) std::memmove(data(), items, count * sizeof(T));
        m_nSize = static_cast<uint32_t>(count);
    }
    void Take(CInlineVector& other) {
        // Copying the union copies whichever member is live, the inline item or the array pointer.
        m_data = other.m_data;
        m_nSize = other.m_nSize;
        m_nCapacity = other.m_nCapacity;
        other.m_data.heap = nullptr;
        other.m_nSize = 0;
        other.m_nCapacity = 1;
    }

    // The inline item and the array pointer share the same bytes, and m_nCapacity says which one
    // is live.
    union {
        T one;
        T* heap;
    } m_data{};
    uint32_t m_nSize = 0;
    uint32_t m_nCapacity = 1;  // 1: the item is held inside
};

// With 8-byte pointers: an 8-byte union plus two 4-byte counters.
static_assert(sizeof(CInlineVector<void*>) == 16);

}  // namespace kestrel
