#pragma once
// What every transfer answers: its flags word, its user data, which kind it is, and the
// remap-pass questions (answered with nothing by the other kinds), so that one templated
// Transfer function per class compiles for all four transfers. See TransferFlags.h for the
// calls a class's Transfer makes.
#include <cstdint>

#include "Runtime/Core/Objects/GenerateIDFunctor.h"
#include "Runtime/Core/Objects/TransferFlags.h"

class TransferBase
{
  public:
    explicit TransferBase(uint32_t flags) : m_Flags(flags) {}

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    // An allocator for classes that keep blob data; null unless a user sets one.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    bool IsWriteBack() const { return false; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return nullptr; }
    uint32_t GetMetaFlags() const { return 0; }

    // The binary form carries no versions: only the type tree records them.
    void SetVersion(int32_t version) {}

  protected:
    uint32_t m_Flags;
    void* m_UserData = nullptr;
};
