#pragma once
// The shared name text of game objects: either a pointer into the engine's table of common
// names (no allocation) or an owned copy with a 32-bit header holding a reference count
// (low 16 bits) and the memory label (high 16 bits). An owned pointer is tagged with bit 0.
// Copies share an owned text; the count changes atomically, so copies of one text may be made
// and released on different threads. A released handle is null.
//
// The common table is made when the runtime statics are created and freed with them: before
// that and after, no name is common and every name is copied.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

// Heap copies of the common names, "" and "TextMesh", in that order.
typedef dynamic_array<char*> CommonStringTable;

class ConstantString
{
  public:
    ConstantString() = default;
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString() { Release(); }

    // A text from the common-name table is referenced; any other is copied under the label.
    // A failed copy leaves the name empty.
    void Assign(const char* text, MemoryLabel label);
    // Shares the other's text.
    void Assign(const ConstantString& other) { *this = other; }
    // The table's empty text (null while there is no table).
    void CreateEmpty();
    // Null for a released handle.
    const char* c_str() const { return reinterpret_cast<const char*>(m_Buffer & ~uintptr_t(1)); }
    bool IsOwned() const { return (m_Buffer & 1) != 0; }
    // Frees an owned copy at its last reference; the handle becomes null.
    void Release();

  private:
    uint32_t* Header() const
    {
        return reinterpret_cast<uint32_t*>((m_Buffer & ~uintptr_t(1)) - sizeof(uint32_t));
    }

    uintptr_t m_Buffer = reinterpret_cast<uintptr_t>(GetEmptyCommonString());

    static const char* GetEmptyCommonString();
};

// The entry of the common-name table equal to the text (the first match), or null, also while
// there is no table. Entries are heap blocks aligned to 16 bytes, so bit 0 of their address is
// free for the owned tag.
const char* FindCommonString(const char* text);
// Null before the runtime statics are created and after they are destroyed.
const CommonStringTable* GetCommonStringTable();
