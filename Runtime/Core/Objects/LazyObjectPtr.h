#pragma once
// A reference slot that resolves once. It holds null, an object pointer (bit 0 clear: objects
// are 16-byte aligned) or an unresolved instance ID tagged with bit 0 (instance IDs are even).
// Reading the target resolves a tagged value and stores the result back, a null result as 0,
// so a slot that resolved to null is not tried again. Main thread only.
#include <cstdint>

#include "Runtime/Core/Objects/PPtr.h"

template <class T> class LazyObjectPtr
{
  public:
    LazyObjectPtr() = default;
    LazyObjectPtr(T* object) : m_Value(reinterpret_cast<uintptr_t>(object)) {}

    T* Get()
    {
        if (m_Value & 1)
            m_Value = reinterpret_cast<uintptr_t>(ResolveTypedInstanceID<T>(GetInstanceID()));
        return reinterpret_cast<T*>(m_Value);
    }
    T* operator->() { return Get(); }
    operator T*() { return Get(); }

    // Without resolving.
    int32_t GetInstanceID() const
    {
        if (m_Value == 0 || (m_Value & 1))
            return int32_t(intptr_t(m_Value) & ~intptr_t(1));
        return reinterpret_cast<const T*>(m_Value)->GetInstanceID();
    }
    bool IsUnresolved() const { return (m_Value & 1) != 0; }
    // The raw slot: 0, a pointer or (instance ID | 1).
    uintptr_t GetRawValue() const { return m_Value; }

    void Set(T* object) { m_Value = reinterpret_cast<uintptr_t>(object); }
    // Even a null reference becomes the tagged value 1, which resolves to null on first use.
    void SetUnresolvedInstanceID(int32_t instanceID) { m_Value = uintptr_t(intptr_t(instanceID | 1)); }

    static const char* GetTypeString() { return GetPPtrTypeString<T>(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t newInstanceID = 0;
        if (TransferInstanceIDReference(GetInstanceID(), newInstanceID, transfer))
            SetUnresolvedInstanceID(newInstanceID);
    }

  private:
    uintptr_t m_Value = 0;
};
