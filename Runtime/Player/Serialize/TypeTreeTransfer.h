#pragma once
// Builds the type tree of what a transfer function visits: a node per field with its type and
// field name, byte size and meta flags (a child inherits its parent's flags except 0x8000),
// array nodes with their "size" and "data" children, and the alignment marks.
#include <string>

#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Player/Serialize/SerializeTraits.h"
#include "Runtime/Player/Serialize/TransferBase.h"
#include "Runtime/Player/Serialize/TypeTree.h"

class Object;

template <class T> struct IsArrayFieldNode : std::false_type
{
};
template <class Container> struct IsArrayFieldNode<ArrayFieldNode<Container>> : std::true_type
{
    typedef std::remove_reference_t<decltype(*std::declval<Container&>().begin())> Element;
};

class TypeTreeTransfer : public TransferBase
{
  public:
    // The object's address and size let nodes record where their data lies inside it.
    TypeTreeTransfer(uint32_t flags, TypeTree& root, const void* objectData, size_t objectSize);

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);

    void BeginField(const char* name, const char* type, const void* data, uint32_t metaFlags);
    void EndField();
    void BeginArray(const char* name, const char* type, const void* sizeData, uint32_t metaFlags);
    void EndArray();
    void SetVersion(int32_t version);
    void Align();
    void TransferRawDataLength(const char* name, uint32_t& length, uint32_t metaFlags = 0);
    void TransferRawDataPayload(uint32_t length, const void* data) {}

    // The node being built; null before the first field.
    TypeTree* GetCurrentNode() const { return m_Current; }

  private:
    template <class T> void TransferBasic(T& data, const char* name, uint32_t metaFlags);
    void TransferString(std::string& data, const char* name, uint32_t metaFlags);
    template <class Container> void TransferArray(Container& data, const char* name, uint32_t metaFlags);

    TypeTree& m_Root;
    TypeTree* m_Current = nullptr;
    const uint8_t* m_ObjectData;
    size_t m_ObjectSize;
    int32_t m_NextIndex = 0;
};

template <class T> void TypeTreeTransfer::TransferBasic(T& data, const char* name, uint32_t metaFlags)
{
    BeginField(name, BasicTypeName<T>(), &data, metaFlags);
    m_Current->m_ByteSize = int32_t(sizeof(T));
    EndField();
}

template <class Container>
void TypeTreeTransfer::TransferArray(Container& data, const char* name, uint32_t metaFlags)
{
    typedef SerializeArrayTraits<Container> Traits;
    BeginField(name, Traits::TypeName(), &data, metaFlags);
    BeginArray("Array", "Array", nullptr, 0);
    // One element describes them all.
    typename Traits::Element element{};
    Transfer(element, "data");
    EndArray();
    EndField();
}

template <class T> void TypeTreeTransfer::Transfer(T& data, const char* name, uint32_t metaFlags)
{
    if constexpr (kIsBasicSerializeType<T>)
        TransferBasic(data, name, metaFlags);
    else if constexpr (std::is_same_v<T, std::string>)
        TransferString(data, name, metaFlags);
    else if constexpr (SerializeArrayTraits<T>::kIsArray)
        TransferArray(data, name, metaFlags);
    else if constexpr (IsArrayFieldNode<T>::value)
    {
        // The array node of a core class's vector field (TransferContainers.h): an array node
        // with "size" and one prototype "data" element, of variable size like every array.
        BeginArray(name, "Array", nullptr, metaFlags);
        typename IsArrayFieldNode<T>::Element element{};
        uint32_t elementMetaFlags = 0;
        if constexpr (requires { data.GetElementMetaFlags(); })
            elementMetaFlags = data.GetElementMetaFlags();
        Transfer(element, "data", elementMetaFlags);
        EndArray();
    }
    else if constexpr (IsSerializePair<T>::value)
    {
        BeginField(name, "pair", &data, metaFlags);
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        EndField();
    }
    else
    {
        BeginField(name, SerializeTypeName<T>::Get(), &data, metaFlags);
        data.Transfer(*this);
        EndField();
    }
}

// Resets the node and builds the object's whole tree into it: "Base", typed with the class's
// registered name, holding the class's fields, base class fields first.
void BuildTypeTreeOfObject(Object& object, TypeTree& tree, uint32_t flags);
