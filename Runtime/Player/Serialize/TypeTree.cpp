/*
 * Copies, compares and searches trees of type descriptions, in which each node holds its children
 * and points back to its father. Copying and comparing recurse through the children in order,
 * while the search walks down one level per path component.
 */
#include "Runtime/Player/Serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Core/Objects/TransferFlags.h"

// The children are cleared first, so the source must not be this node or lie below it. The father
// is left as it was, since it describes this node's own place.
void TypeTree::Assign(const TypeTree& other)
{
    m_Children.clear();
    for (const TypeTree& child : other.m_Children)
    {
        TypeTree& copy = AddChild();
        copy.Assign(child);
    }
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
}

TypeTree& TypeTree::AddChild()
{
    m_Children.emplace_back();
    TypeTree& child = m_Children.back();
    child.m_Father = this;
    return child;
}

// Index and array mark are not compared, and of the meta flags only the alignment bit counts.
// Equal child counts let both iterators advance together.
bool TypeTreesEqual(const TypeTree& a, const TypeTree& b)
{
    if (a.m_ByteSize != b.m_ByteSize || a.m_Name != b.m_Name || a.m_Type != b.m_Type ||
        a.m_Version != b.m_Version || ((a.m_MetaFlag ^ b.m_MetaFlag) & kAlignBytesFlag) != 0 ||
        a.m_Children.size() != b.m_Children.size())
        return false;
    TypeTree::Children::const_iterator ai = a.m_Children.begin();
    for (TypeTree::Children::const_iterator bi = b.m_Children.begin(); bi != b.m_Children.end(); ++ai, ++bi)
        if (!TypeTreesEqual(*ai, *bi))
            return false;
    return true;
}

// The path starts below the given node: "pos.x" finds child "pos", then its child "x". Among
// children of equal name the first is taken, without going back to try another.
const TypeTree* FindTypeTreeChildByPath(const TypeTree& node, const char* path)
{
    const TypeTree* current = &node;
    const char* component = path;
    for (;;)
    {
        const char* dot = strchr(component, '.');
        const size_t length = dot ? size_t(dot - component) : strlen(component);
        const TypeTree* next = nullptr;
        // Comparing lengths first keeps "pos" from matching "position".
        for (const TypeTree& child : current->m_Children)
            if (child.m_Name.size() == length && memcmp(child.m_Name.data(), component, length) == 0)
            {
                next = &child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
        if (!dot)
            return current;
        component = dot + 1;
    }
}
