/*
 * Keeps the meta flags in force while a remap pass walks nested fields, and supplies the functor
 * used when none is set, which returns each ID unchanged.
 */
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"

TransferState::TransferState() : m_Stack(kMemTempAlloc)
{
    m_Stack.reserve(4);
    m_Stack.push_back(0);
}

void TransferState::PushFlags(RemapPPtrTransfer&, uint32_t metaFlags)
{
    // Flags accumulate: pushing 4 over 1 stores 5, and the matching pop brings back 1.
    m_Current |= metaFlags;
    m_Stack.push_back(m_Current);
}

void TransferState::PopFlags(RemapPPtrTransfer&)
{
    // The bottom entry stays.
    if (m_Stack.size() > 1)
        m_Stack.pop_back();
    m_Current = m_Stack.back();
}

namespace
{
class IdentityIDFunctor : public GenerateIDFunctor
{
  public:
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override { return instanceID; }
};
} // namespace

GenerateIDFunctor& RemapPPtrTransfer::IdentityFunctor()
{
    static IdentityIDFunctor functor;
    return functor;
}
