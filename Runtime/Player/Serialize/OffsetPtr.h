#pragma once
// A pointer stored as the distance from the pointer field to its target, so that a block of
// memory holding both stays valid wherever it is copied. Null is distance 0 (a field never
// points at itself). 8 bytes aligned to 4, on every platform this engine runs on: a blob
// written for the running platform stores the distance in the low 4 bytes and leaves the high
// 4 zero, right after the field before it.
#include <cstdint>
#include <cstring>

template <class T> class OffsetPtr
{
  public:
    typedef T ValueType;

    OffsetPtr() = default;
    // A copy aims at the same target, so its distance differs.
    OffsetPtr(const OffsetPtr& other) { Reset(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Reset(other.Get());
        return *this;
    }
    explicit OffsetPtr(T* target) { Reset(target); }

    void Reset(T* target)
    {
        const int64_t offset =
            target ? int64_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this)) : 0;
        memcpy(m_Offset, &offset, sizeof(offset));
    }
    T* Get() const
    {
        const int64_t offset = GetOffset();
        return offset ? reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + intptr_t(offset)) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool IsNull() const { return GetOffset() == 0; }

  private:
    int64_t GetOffset() const
    {
        int64_t offset;
        memcpy(&offset, m_Offset, sizeof(offset));
        return offset;
    }

    // Two words rather than one 64-bit value, so that the field needs only 4-byte alignment.
    uint32_t m_Offset[2] = {0, 0};
};

template <class T> struct IsOffsetPtr
{
    static constexpr bool value = false;
};
template <class T> struct IsOffsetPtr<OffsetPtr<T>>
{
    static constexpr bool value = true;
};

static_assert(sizeof(OffsetPtr<int>) == 8 && alignof(OffsetPtr<int>) == 4,
              "an offset field is 8 bytes aligned to 4");
