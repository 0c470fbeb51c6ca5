#include "Runtime/Core/Utilities/ConstantString.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// The most common names, the empty one and the text mesh's: shared, never copied. Aligned
// entries keep bit 0 of their addresses clear for the owned tag.
struct alignas(8) CommonString
{
    char text[16];
};
const CommonString kCommonStrings[] = {
    {""},
    {"TextMesh"},
};

constexpr uint32_t kCountMask = 0xFFFF;
} // namespace

const char* FindCommonString(const char* text)
{
    for (const CommonString& common : kCommonStrings)
        if (strcmp(common.text, text) == 0)
            return common.text;
    return nullptr;
}

const char* ConstantString::GetEmptyCommonString()
{
    return kCommonStrings[0].text;
}

ConstantString::ConstantString(const ConstantString& other)
{
    *this = other;
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    if (this == &other || m_Buffer == other.m_Buffer)
        return *this;
    if (other.IsOwned() && (*other.Header() & kCountMask) == kCountMask)
    {
        // The count is full: this one gets a copy of its own.
        Assign(other.c_str(), MemoryLabel(*other.Header() >> 16));
        return *this;
    }
    Release();
    m_Buffer = other.m_Buffer;
    // Handles sharing one text may be copied and released on different threads.
    if (IsOwned())
        __atomic_add_fetch(Header(), 1u, __ATOMIC_SEQ_CST);
    return *this;
}

void ConstantString::Assign(const char* text, MemoryLabel label)
{
    if (!text)
        text = "";
    if (const char* common = FindCommonString(text))
    {
        Release();
        m_Buffer = reinterpret_cast<uintptr_t>(common);
        return;
    }
    // Copied before the old text is released: the new text may be part of it.
    const size_t length = strlen(text);
    char* block = static_cast<char*>(
        MemoryAllocateNoOptions(sizeof(uint32_t) + length + 1, label, 16, __FILE__, __LINE__));
    if (block)
    {
        const uint32_t header = (uint32_t(label) << 16) | 1u;
        memcpy(block, &header, sizeof(header));
        memcpy(block + sizeof(uint32_t), text, length + 1);
    }
    Release();
    if (!block)
        return;
    m_Buffer = reinterpret_cast<uintptr_t>(block + sizeof(uint32_t)) | 1;
}

void ConstantString::Release()
{
    if (IsOwned())
    {
        uint32_t* header = Header();
        if ((__atomic_sub_fetch(header, 1u, __ATOMIC_SEQ_CST) & kCountMask) == 0)
            MemoryFree(header, MemoryLabel(*header >> 16));
    }
    m_Buffer = reinterpret_cast<uintptr_t>(GetEmptyCommonString());
}
