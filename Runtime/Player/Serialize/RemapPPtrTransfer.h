#pragma once
// Visits every object reference of an object: each is handed to the functor with the meta
// flags in force (a field's flags OR-ed with those of the fields around it) and, with write-
// back on, replaced by the functor's answer. Plain values and strings are not visited.
#include <vector>

#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/SerializeTraits.h"
#include "Runtime/Player/Serialize/TransferBase.h"

class RemapPPtrTransfer;

// The meta-flag state of a remap pass: a stack whose bottom entry is 0 and whose top is the
// current word. Pushing and popping name the transfer whose state it is; the stack itself needs
// nothing of it.
class TransferState
{
  public:
    TransferState();
    void PushFlags(RemapPPtrTransfer& transfer, uint32_t metaFlags);
    void PopFlags(RemapPPtrTransfer& transfer);
    uint32_t GetCurrent() const { return m_Current; }

  private:
    dynamic_array<uint32_t> m_Stack;
    uint32_t m_Current = 0;
};

class RemapPPtrTransfer : public TransferBase
{
  public:
    // The caller sets the functor before use.
    RemapPPtrTransfer(uint32_t flags, bool writeBack) : TransferBase(flags), m_WriteBack(writeBack) {}

    static constexpr bool IsRemapPPtrTransfer() { return true; }
    bool IsWriteBack() const { return m_WriteBack; }
    // Never null: without a functor every reference maps to itself.
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor ? m_Functor : &IdentityFunctor(); }
    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    uint32_t GetMetaFlags() const { return m_State.GetCurrent(); }

    void PushMetaFlag(uint32_t metaFlags) { m_State.PushFlags(*this, metaFlags); }
    void PopMetaFlag() { m_State.PopFlags(*this); }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);

    void Align() {}
    void TransferRawDataLength(const char* name, uint32_t& length, uint32_t metaFlags = 0) {}
    void TransferRawDataPayload(uint32_t length, const void* data) {}

  private:
    template <class Container> void RemapArray(Container& data);
    static GenerateIDFunctor& IdentityFunctor();

    GenerateIDFunctor* m_Functor = nullptr;
    TransferState m_State;
    bool m_WriteBack;
};

template <class Container> void RemapPPtrTransfer::RemapArray(Container& data)
{
    typedef typename SerializeArrayTraits<Container>::Element Element;
    if constexpr (SerializeArrayTraits<Container>::kAssociative)
    {
        // Keys are const in place: the elements are remapped in a copy and put back.
        std::vector<Element> elements(data.begin(), data.end());
        for (Element& element : elements)
            Transfer(element, "data");
        if (m_WriteBack)
        {
            data.clear();
            for (Element& element : elements)
                data.insert(std::move(element));
        }
    }
    else
    {
        for (Element& element : data)
            Transfer(element, "data");
    }
}

template <class T> void RemapPPtrTransfer::Transfer(T& data, const char* name, uint32_t metaFlags)
{
    if constexpr (HoldsNoReferences<T>())
        return;
    else
    {
        if (metaFlags != 0)
            m_State.PushFlags(*this, metaFlags);
        if constexpr (SerializeArrayTraits<T>::kIsArray)
            RemapArray(data);
        else if constexpr (IsSerializePair<T>::value)
        {
            Transfer(data.first, "first");
            Transfer(data.second, "second");
        }
        else
            data.Transfer(*this);
        if (metaFlags != 0)
            m_State.PopFlags(*this);
    }
}
