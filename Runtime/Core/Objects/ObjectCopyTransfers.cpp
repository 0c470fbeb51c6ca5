/*
 * Moves raw field bytes through a chain of fixed-size memory blocks and holds the table of
 * functions that copy each class. One object is written between BeginWriting and BeginReading,
 * then read back in the same order; both calls rewind to position 0 and keep the blocks for the
 * next object. Table lookups climb from a class towards its bases until an entry turns up.
 */
#include "Runtime/Core/Objects/ObjectCopyTransfers.h"

#include <algorithm>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
ObjectCopyFunctions g_CopyFunctions[kClassIDCount];
bool g_HasCopyFunctions[kClassIDCount];
} // namespace

ObjectCopyStream::ObjectCopyStream(MemoryLabel label) : m_Blocks(label), m_Label(label)
{
    m_Blocks.reserve(256);
}

ObjectCopyStream::~ObjectCopyStream()
{
    for (uint8_t* block : m_Blocks)
        MemoryFree(block, m_Label);
}

uint8_t* ObjectCopyStream::Block(size_t index)
{
    while (m_Blocks.size() <= index)
    {
        void* block = MemoryAllocateNoOptions(kBlockSize, m_Label, 16, __FILE__, __LINE__);
        if (!block)
            return nullptr;
        m_Blocks.push_back(static_cast<uint8_t*>(block));
    }
    return m_Blocks[index];
}

void ObjectCopyStream::BeginWriting()
{
    m_Reading = false;
    m_Position = 0;
    m_Length = 0;
}

void ObjectCopyStream::BeginReading()
{
    m_Reading = true;
    m_Position = 0;
}

void ObjectCopyStream::Write(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        uint8_t* block = Block(m_Position / kBlockSize);
        if (!block)
            return;
        // A write may straddle blocks: 10 bytes at position 250 put 6 bytes at the end of block 0
        // and 4 at the start of block 1.
        const size_t offset = m_Position % kBlockSize;
        const size_t chunk = std::min(size, kBlockSize - offset);
        memcpy(block + offset, bytes, chunk);
        bytes += chunk;
        size -= chunk;
        m_Position += chunk;
    }
    m_Length = m_Position;
}

bool ObjectCopyStream::Read(void* data, size_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    // Clamping to the written length means every block touched below exists already, so the loop
    // can index m_Blocks directly.
    const size_t available = std::min(size, GetRemaining());
    for (size_t done = 0; done < available;)
    {
        const size_t offset = m_Position % kBlockSize;
        const size_t chunk = std::min(available - done, kBlockSize - offset);
        memcpy(bytes + done, m_Blocks[m_Position / kBlockSize] + offset, chunk);
        done += chunk;
        m_Position += chunk;
    }
    if (available == size)
        return true;
    memset(bytes + available, 0, size - available);
    ErrorString("Reading past the end of the copied object's data.");
    return false;
}

void ObjectCopyStream::Align()
{
    // The outer modulo turns a padding of 4 into 0: position 5 needs 3 bytes, position 8 none.
    const size_t padding = (4 - m_Position % 4) % 4;
    if (padding == 0)
        return;
    if (m_Reading)
    {
        // Stopping at m_Length keeps the unsigned subtraction in GetRemaining from wrapping
        // around.
        m_Position = std::min(m_Position + padding, m_Length);
        return;
    }
    const uint8_t zeros[4] = {};
    Write(zeros, padding);
}

void SetObjectCopyFunctions(int32_t classID, const ObjectCopyFunctions& functions)
{
    if (classID < 0 || classID >= kClassIDCount)
        return;
    g_CopyFunctions[classID] = functions;
    g_HasCopyFunctions[classID] = true;
}

const ObjectCopyFunctions* FindObjectCopyFunctions(int32_t classID)
{
    // The base chain is finite (the registry builds it from the class table), but broken
    // registrations must not loop: no chain is longer than the table.
    for (int steps = 0; classID >= 0 && classID < kClassIDCount && steps < kClassIDCount; ++steps)
    {
        if (g_HasCopyFunctions[classID])
            return &g_CopyFunctions[classID];
        // ID 0 ends the climb, but only after its own entry has been tried.
        if (classID == 0)
            break;
        classID = Object::GetSuperClassID(classID);
    }
    return nullptr;
}
