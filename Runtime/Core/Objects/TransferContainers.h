#pragma once
// Container fields in the transfer vocabulary of TransferFlags.h. A "vector" field holds one
// "Array" node whose "size" (int) is followed by the elements, each named "data"; binary
// transfers therefore see a 32-bit count followed by the elements. A type-tree transfer
// visits one prototype element. A reading transfer may offer
//   bool IsArraySizeValid(int32_t count)
// to refuse a count that the remaining data cannot hold; a refused or negative count reads
// as an empty array, so hostile data never makes the reader allocate without bound.
// The "data" element node may carry meta flags of its own (given at construction) that the
// "vector" and "Array" nodes above it do not carry.
#include <cstdint>
#include <type_traits>
#include <utility>

template <class Container> class ArrayFieldNode
{
  public:
    explicit ArrayFieldNode(Container& container, uint32_t elementMetaFlags = 0)
        : m_Container(container), m_ElementMetaFlags(elementMetaFlags)
    {
    }
    static const char* GetTypeString() { return "Array"; }
    uint32_t GetElementMetaFlags() const { return m_ElementMetaFlags; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        typedef std::remove_reference_t<decltype(*m_Container.begin())> Element;
        if (transfer.IsReading())
        {
            ReadElements<Element>(transfer);
            return;
        }
        if (!transfer.IsWriting() && !transfer.IsRemapPPtrTransfer())
        {
            // The type tree describes the layout with one prototype element.
            int32_t size = 0;
            transfer.Transfer(size, "size");
            Element prototype{};
            transfer.Transfer(prototype, "data", m_ElementMetaFlags);
            return;
        }
        int32_t size = int32_t(m_Container.size());
        if (transfer.IsWriting())
            transfer.Transfer(size, "size");
        for (Element& element : m_Container)
            transfer.Transfer(element, "data", m_ElementMetaFlags);
    }

  private:
    template <class Element, class TransferFunction> void ReadElements(TransferFunction& transfer)
    {
        int32_t size = 0;
        transfer.Transfer(size, "size");
        if constexpr (requires { transfer.IsArraySizeValid(size); })
        {
            if (!transfer.IsArraySizeValid(size))
                size = 0;
        }
        m_Container.clear();
        for (int32_t i = 0; i < size; ++i)
        {
            Element element{};
            transfer.Transfer(element, "data", m_ElementMetaFlags);
            m_Container.push_back(std::move(element));
        }
    }

    Container& m_Container;
    uint32_t m_ElementMetaFlags;
};

template <class Container> class VectorField
{
  public:
    explicit VectorField(Container& container, uint32_t elementMetaFlags = 0)
        : m_Container(container), m_ElementMetaFlags(elementMetaFlags)
    {
    }
    static const char* GetTypeString() { return "vector"; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ArrayFieldNode<Container> array(m_Container, m_ElementMetaFlags);
        transfer.Transfer(array, "Array");
    }

  private:
    Container& m_Container;
    uint32_t m_ElementMetaFlags;
};

// Transfers a growable array (dynamic_array or a standard container) as a "vector" field. The
// meta flags are the field's (inherited by every node below it); the element meta flags go on
// the "data" element node alone.
template <class TransferFunction, class Container>
void TransferVector(TransferFunction& transfer, Container& container, const char* name,
                    uint32_t metaFlags = 0, uint32_t elementMetaFlags = 0)
{
    VectorField<Container> field(container, elementMetaFlags);
    transfer.Transfer(field, name, metaFlags);
}

// In resource-image mode the stream of an array whose elements stay where they are holds only the
// elements' count and byte offset in the image: the range is asked for (a range outside the image
// is reported there), the mode ends and true is answered. Outside that mode, or for a transfer
// that does not read blocks, nothing is read and false is answered.
template <class Element, class TransferFunction> bool ConsumeResourceImageArray(TransferFunction& transfer)
{
    if constexpr (requires { transfer.GetReader().GetActiveResourceImage(); })
    {
        auto& reader = transfer.GetReader();
        if (!reader.GetActiveResourceImage())
            return false;
        uint32_t imageCount = 0, imageOffset = 0;
        reader.Read4(&imageCount);
        reader.Read4(&imageOffset);
        const uint64_t bytes = uint64_t(imageCount) * sizeof(Element);
        if (bytes <= UINT32_MAX)
            reader.GetResourceImageData(imageOffset, uint32_t(bytes));
        reader.SetActiveResourceImage(nullptr);
        return true;
    }
    return false;
}
