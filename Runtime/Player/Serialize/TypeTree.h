#pragma once
// The description of a serialized type: a tree of nodes, one per field, in transfer order,
// with type and field names, byte sizes (-1 for anything holding an array), layout versions
// and meta flags. Built on demand by the type-tree transfer (copying, bindings, comparison);
// reading objects from files builds none. A tree is a value: copying copies every node.
#include <cstdint>
#include <list>

#include "Runtime/Player/Serialize/TypeTreeAllocator.h"

class TypeTree
{
  public:
    typedef std::list<TypeTree, TypeTreeAllocator<TypeTree>> Children;

    TypeTree() = default;
    TypeTree(const TypeTree& other) { Assign(other); }
    TypeTree& operator=(const TypeTree& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    // Deep assignment: children (each copy's father set to its parent in the copy), names,
    // byte size, index, array flag, version and meta flags; the generation-time byte offset
    // and data pointer are not copied. The father of this node is kept.
    void Assign(const TypeTree& other);
    // Appends a default child whose father is this node.
    TypeTree& AddChild();

    Children m_Children;
    TypeTree* m_Father = nullptr;
    TypeTreeString m_Type;
    TypeTreeString m_Name;
    int32_t m_ByteSize = -1;
    int32_t m_Index = -1;
    int32_t m_IsArray = 0;
    int32_t m_Version = 1;
    uint32_t m_MetaFlag = 0;
    int32_t m_ByteOffset = -1;
    void* m_DirectPtr = nullptr;
};

// Byte sizes, names, types, versions, the alignment bit and the children, recursively; the
// index and the other meta-flag bits are not compared.
bool TypeTreesEqual(const TypeTree& a, const TypeTree& b);
// Follows "."-separated field names from the node; null when a component has no child.
const TypeTree* FindTypeTreeChildByPath(const TypeTree& node, const char* path);
