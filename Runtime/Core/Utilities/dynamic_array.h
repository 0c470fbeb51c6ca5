/*
 * Keeps elements contiguous in raw memory and constructs and destroys them by hand, so slots from
 * m_Size up to the capacity hold no live objects. Growth goes through reserve, which may move the
 * elements to a new block and so invalidates pointers and references to them. Operations that may
 * allocate and return bool report a failed allocation as false.
 */
#pragma once
// Growable array that carries a memory label: pointer, label, size, capacity. A capacity
// with its top bit set marks storage the array does not own and never frees.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Memory/MemoryManager.h"

// Align raises the storage to at least 16 bytes: char gets 16, while a type aligned to 32 keeps
// 32.
template <typename T, size_t Align = alignof(T) < 16 ? 16 : alignof(T)> class dynamic_array
{
  public:
    explicit dynamic_array(MemoryLabel label = kMemDynamicArray) : m_Label(label) {}
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        // Emptying other keeps its destructor from freeing the block this array now holds.
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            // The old block has to go before the label is replaced, because MemoryFree is given
            // m_Label. The swaps then leave other empty.
            clear_dealloc();
            std::swap(m_Data, other.m_Data);
            std::swap(m_Size, other.m_Size);
            std::swap(m_Capacity, other.m_Capacity);
            m_Label = other.m_Label;
        }
        return *this;
    }
    // Keeps this array's label, as the copy does.
    dynamic_array& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    ~dynamic_array() { clear_dealloc(); }

    // Wraps storage the array must not free.
    void assign_external(T* data, size_t size)
    {
        clear_dealloc();
        m_Data = data;
        m_Size = size;
        // A wrapped size of 5 reads back as capacity 5, not owned. The array counts as full, so
        // the next push_back moves the elements into a block of its own.
        m_Capacity = size | kExternalBit;
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & ~kExternalBit; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return (m_Capacity & kExternalBit) == 0; }
    MemoryLabel label() const { return m_Label; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // False when memory could not be had; the array is then unchanged.
    bool reserve(size_t count)
    {
        if (count <= capacity())
            return true;
        T* fresh = static_cast<T*>(MemoryAllocate(count * sizeof(T), Align, m_Label, 0, __FILE__, __LINE__));
        if (!fresh)
            return false;
        for (size_t i = 0; i < m_Size; ++i)
        {
            new (fresh + i) T(std::move(m_Data[i]));
            m_Data[i].~T();
        }
        // An external block is left to its owner. Storing the plain count below clears the top
        // bit, so the array owns its storage from here on.
        if (owns_data())
            MemoryFree(m_Data, m_Label);
        m_Data = fresh;
        m_Capacity = count;
        return true;
    }

    bool push_back(const T& value)
    {
        // From empty the capacity grows 4, 8, 16, so a long run of appends moves the elements only
        // a few times.
        if (m_Size == capacity() && !reserve(m_Size ? m_Size * 2 : 4))
            return false;
        new (m_Data + m_Size) T(value);
        ++m_Size;
        return true;
    }

    void pop_back() { m_Data[--m_Size].~T(); }

    // Reserves exactly count, without the doubling of push_back. Going from 3 to 5 adds two
    // value-initialised elements; going from 5 to 2 destroys three and keeps the capacity.
    bool resize(size_t count)
    {
        if (!reserve(count))
            return false;
        // Value-initialising a trivial type is zeroing it: one memset, not a loop of element
        // stores (byte arrays grow a block at a time while objects are written).
        if constexpr (std::is_trivially_default_constructible_v<T>)
        {
            if (count > m_Size)
                memset(static_cast<void*>(m_Data + m_Size), 0, (count - m_Size) * sizeof(T));
        }
        else
            for (size_t i = m_Size; i < count; ++i)
                new (m_Data + i) T();
        for (size_t i = count; i < m_Size; ++i)
            m_Data[i].~T();
        m_Size = count;
        return true;
    }

    // Keeps the order: erasing b from a, b, c, d moves c and d down one slot and destroys the
    // moved-from last one. The position must point at a live element.
    void erase(T* position)
    {
        for (T* p = position; p + 1 < end(); ++p)
            *p = std::move(*(p + 1));
        pop_back();
    }

    // Keeps the storage, so refilling up to the old capacity allocates nothing.
    void clear()
    {
        for (size_t i = 0; i < m_Size; ++i)
            m_Data[i].~T();
        m_Size = 0;
    }

    void clear_dealloc()
    {
        clear();
        if (owns_data() && m_Data)
            MemoryFree(m_Data, m_Label);
        m_Data = nullptr;
        m_Capacity = 0;
    }

    // The old elements are destroyed before the new ones are read, so the range must not lie in
    // this array. Unlike with reserve, a failure leaves the array empty rather than unchanged.
    template <typename It> bool assign(It first, It last)
    {
        clear();
        if (!reserve(size_t(last - first)))
            return false;
        for (; first != last; ++first)
            new (m_Data + m_Size++) T(*first);
        return true;
    }

  private:
    static constexpr size_t kExternalBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    T* m_Data = nullptr;
    MemoryLabel m_Label;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
