#include "Runtime/Core/Utilities/ConstantString.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
const char* const kCommonNames[] = {"", "TextMesh"};

CommonStringTable* g_CommonStrings = nullptr;

void CreateCommonStringTable()
{
    void* memory = VANTU_MALLOC(kMemStaticString, sizeof(CommonStringTable));
    if (!memory)
        return;
    g_CommonStrings = new (memory) CommonStringTable(kMemStaticString);
    for (const char* name : kCommonNames)
    {
        const size_t size = strlen(name) + 1;
        char* copy =
            static_cast<char*>(MemoryAllocateNoOptions(size, kMemStaticString, 16, __FILE__, __LINE__));
        if (!copy)
            continue;
        memcpy(copy, name, size);
        if (!g_CommonStrings->push_back(copy))
            MemoryFree(copy, kMemStaticString);
    }
}

void DestroyCommonStringTable()
{
    if (!g_CommonStrings)
        return;
    for (char* copy : *g_CommonStrings)
        MemoryFree(copy, kMemStaticString);
    g_CommonStrings->~CommonStringTable();
    MemoryFree(g_CommonStrings, kMemStaticString);
    g_CommonStrings = nullptr;
}

void* const g_CommonStringsStatic =
    RegisterRuntimeStaticObject(&g_CommonStrings, &CreateCommonStringTable, &DestroyCommonStringTable, 0);

constexpr uint32_t kCountMask = 0xFFFF;
} // namespace

const CommonStringTable* GetCommonStringTable()
{
    return g_CommonStrings;
}

const char* FindCommonString(const char* text)
{
    if (!g_CommonStrings)
        return nullptr;
    for (const char* common : *g_CommonStrings)
        if (strcmp(common, text) == 0)
            return common;
    return nullptr;
}

const char* ConstantString::GetEmptyCommonString()
{
    return g_CommonStrings && !g_CommonStrings->empty() ? (*g_CommonStrings)[0] : nullptr;
}

void ConstantString::CreateEmpty()
{
    Release();
    m_Buffer = reinterpret_cast<uintptr_t>(GetEmptyCommonString());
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
    m_Buffer = 0;
}
