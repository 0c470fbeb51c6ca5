/*
 * Turns the calls of a transfer function into tree nodes. BeginField opens a node under m_Current
 * and makes it current; EndField closes it, adds its size to the father's and steps back up, so
 * the calls must pair up like brackets. Field values are not read here: addresses serve for
 * offsets and are stored in the nodes.
 */
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

#include "Runtime/Core/Objects/ClassRegistry.h"

TypeTreeTransfer::TypeTreeTransfer(uint32_t flags, TypeTree& root, const void* objectData, size_t objectSize)
    : TransferBase(flags), m_Root(root), m_ObjectData(static_cast<const uint8_t*>(objectData)),
      m_ObjectSize(objectSize)
{
}

void TypeTreeTransfer::BeginField(const char* name, const char* type, const void* data, uint32_t metaFlags)
{
    TypeTree* node;
    if (m_Current)
    {
        node = &m_Current->AddChild();
        // The bit for aligned children travels upwards only, from Align and EndField. Inheriting
        // it would mark a field merely because an earlier sibling was aligned.
        node->m_MetaFlag = (metaFlags | m_Current->m_MetaFlag) & ~uint32_t(kAnyChildUsesAlignBytesFlag);
    }
    else
    {
        node = &m_Root;
        // EndField recognises the root by its null father, and assigning a tree keeps the old
        // father.
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    node->m_Type = type;
    node->m_Name = name;
    node->m_ByteSize = 0;
    // A skipped node uses up no number: if the second of three siblings is marked, they get 1, -1
    // and 2 under a root with 0.
    if ((node->m_MetaFlag & kTakesNoIndexMask) && (m_Flags & kSkipIndexOfMarkedNodes))
        node->m_Index = -1;
    else
        node->m_Index = m_NextIndex++;
    m_Current = node;
    if (data && m_ObjectData)
    {
        // Data outside the object, such as the local prototype element of an array, keeps offset
        // -1.
        const ptrdiff_t offset = static_cast<const uint8_t*>(data) - m_ObjectData;
        if (offset >= 0 && size_t(offset) < m_ObjectSize)
            node->m_ByteOffset = int32_t(offset);
    }
    node->m_DirectPtr = const_cast<void*>(data);
}

void TypeTreeTransfer::EndField()
{
    TypeTree* closed = m_Current;
    if (!closed)
        return;
    m_Current = closed->m_Father;
    if (!m_Current)
        return; // the root
    // Once -1, a size stays -1. An int and a bool give 5, as padding is not counted; a string
    // after them makes it -1.
    if (closed->m_ByteSize == -1)
        m_Current->m_ByteSize = -1;
    else if (m_Current->m_ByteSize != -1)
        m_Current->m_ByteSize += closed->m_ByteSize;
    if (closed->m_MetaFlag & kAnyChildUsesAlignBytesFlag)
        m_Current->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::BeginArray(const char* name, const char* type, const void* sizeData,
                                  uint32_t metaFlags)
{
    BeginField(name, type, nullptr, metaFlags);
    m_Current->m_IsArray = 1;
    BeginField("size", "int", sizeData, 0);
    m_Current->m_ByteSize = 4;
    EndField();
}

void TypeTreeTransfer::EndArray()
{
    // Replaces the sum of "size" and one element (4 + 4 for ints), since the element count varies.
    m_Current->m_ByteSize = -1;
    EndField();
}

void TypeTreeTransfer::SetVersion(int32_t version)
{
    if (m_Current)
        m_Current->m_Version = version;
}

void TypeTreeTransfer::Align()
{
    if (!m_Current || m_Current->m_Children.empty())
        return;
    // Marks the last child, so the field to be aligned must already be closed.
    m_Current->m_Children.back().m_MetaFlag |= kAlignBytesFlag;
    m_Current->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::TransferString(std::string& data, const char* name, uint32_t metaFlags)
{
    BeginField(name, "string", &data, metaFlags);
    BeginArray("Array", "Array", nullptr, 0);
    BeginField("data", "char", nullptr, 0);
    m_Current->m_ByteSize = 1;
    EndField();
    EndArray();
    Align();
    EndField();
}

void TypeTreeTransfer::TransferRawDataLength(const char* name, uint32_t& length, uint32_t metaFlags)
{
    BeginArray(name, "TypelessData", &length, metaFlags);
    BeginField("data", "UInt8", nullptr, metaFlags);
    m_Current->m_ByteSize = 1;
    EndField();
    EndArray();
    // The array is closed by now, so the mark goes on it through the enclosing node.
    Align();
}

void BuildTypeTreeOfObject(Object& object, TypeTree& tree, uint32_t flags)
{
    tree = TypeTree();
    const ClassRecord* record = Object::LookupClassInfo(object.GetClassID());
    // A class without a record gets size 0, so its nodes record no offsets.
    TypeTreeTransfer transfer(flags, tree, &object, record ? record->size : 0);
    object.TransferTypeTree(transfer);
}
