// The type-tree commands: a node per serialized managed field, shaped as the stream is.
#include <string>

#include "Runtime/Mono/Serialization/MonoTransferCallbacks.h"
#include "Runtime/Mono/Serialization/MonoValueTransfers.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// Math types that the engine's tree marks as plain float vectors.
const uint32_t kVectorNodeFlag = 0x200000;

// The name and flags come as separate arguments because one function serves both a field and an
// array element: a field passes its own name and flags, an element passes "data" and 0. The
// address is null when there is no instance and for array elements, so a node function must check
// it before adding an offset to it.
typedef void (*MonoNodeFunction)(TypeTreeTransfer& transfer, const MonoTransferCommand& command,
                                 const char* name, uint32_t metaFlags, uint8_t* data);

// The frame holds an untyped pointer and the cast is unchecked, so these callbacks may only run
// from a list built for the type-tree kind.
TypeTreeTransfer& TreeTransfer(MonoTransferFrame& frame)
{
    return frame.GetTransfer<TypeTreeTransfer>();
}

// Null has to stay null: with a field offset of 16, plain addition would turn it into address 16,
// which the nodes would take for real data.
uint8_t* FieldAddressOrNull(const MonoTransferData& data, const MonoTransferCommand& command)
{
    return data.address ? data.FieldAddress(command.accessor.offset) : nullptr;
}

// Leaves the node open, so that what is added next becomes its child. The caller has to close it
// with EndField.
void BeginNode(TypeTreeTransfer& transfer, const char* name, const char* type, uint32_t metaFlags,
               const void* data)
{
    transfer.BeginField(name, type, data, metaFlags);
}

// The floats lie next to each other, so the third one is at byte 8. With null data each leaf gets
// null, not a small offset.
void FloatChildren(TypeTreeTransfer& transfer, const char* const* names, int count, uint32_t metaFlags,
                   uint8_t* data)
{
    for (int i = 0; i < count; ++i)
        AddMonoTypeTreeLeaf(transfer, names[i], "float", 4, metaFlags, data ? data + 4 * i : nullptr);
}

void FloatVectorNode(TypeTreeTransfer& transfer, const char* name, const char* type, uint32_t metaFlags,
                     uint8_t* data, const char* const* names, int count, uint32_t childFlags)
{
    BeginNode(transfer, name, type, metaFlags, data);
    // Must come while the new node is still the current one. The flag is added with "or", so the
    // field's own meta flags survive.
    transfer.GetCurrentNode()->m_MetaFlag |= kVectorNodeFlag;
    FloatChildren(transfer, names, count, childFlags, data);
    transfer.EndField();
}

// Shorter vectors use the first two or three names of this list, so the order matters and a count
// above 4 would read past its end.
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kRect[] = {"x", "y", "width", "height"};

void ByteNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
              uint8_t* data)
{
    AddMonoTypeTreeLeaf(t, name, "UInt8", 1, flags, data);
    t.Align();
}
void IntNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags, uint8_t* data)
{
    AddMonoTypeTreeLeaf(t, name, "int", 4, flags, data);
}
void FloatNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
               uint8_t* data)
{
    AddMonoTypeTreeLeaf(t, name, "float", 4, flags, data);
}
void DoubleNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                uint8_t* data)
{
    AddMonoTypeTreeLeaf(t, name, "double", 8, flags, data);
}
void StringNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                uint8_t* data)
{
    // Only the outer node gets the field's address. The characters are described by a single
    // one-byte "data" leaf without one.
    BeginNode(t, name, "string", flags, data);
    t.BeginArray("Array", "Array", nullptr, 1);
    AddMonoTypeTreeLeaf(t, "data", "char", 1, 0);
    t.EndArray();
    // A string can have any number of characters, so the alignment is noted after the array is
    // closed and before the string node is.
    t.Align();
    t.EndField();
}
void Vector3Node(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                 uint8_t* data)
{
    FloatVectorNode(t, name, "Vector3f", flags, data, kXYZW, 3, 0);
}
void Vector2Node(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                 uint8_t* data)
{
    FloatVectorNode(t, name, "Vector2f", flags, data, kXYZW, 2, 0);
}
void Vector4Node(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                 uint8_t* data)
{
    FloatVectorNode(t, name, "Vector4f", flags, data, kXYZW, 4, 0);
}
void QuaternionNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                    uint8_t* data)
{
    FloatVectorNode(t, name, "Quaternionf", flags, data, kXYZW, 4, 0);
}
void ColorNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
               uint8_t* data)
{
    // The only vector whose child floats carry meta flag 1; the others pass 0.
    FloatVectorNode(t, name, "ColorRGBA", flags, data, kRGBA, 4, 1);
}
void RectNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
              uint8_t* data)
{
    BeginNode(t, name, "Rectf", flags, data);
    // The version belongs to the current node, so it is set before the children are added. Unlike
    // the vectors, this node does not get kVectorNodeFlag.
    t.SetVersion(2);
    FloatChildren(t, kRect, 4, 0, data);
    t.EndField();
}
void MatrixNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                uint8_t* data)
{
    BeginNode(t, name, "Matrix4x4f", flags, data);
    TransferMatrix4x4TypeTree(reinterpret_cast<float*>(data), t);
    t.EndField();
}
void BoundsNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                uint8_t* data)
{
    BeginNode(t, name, "AABB", flags, data);
    FloatVectorNode(t, "m_Center", "Vector3f", 0, data, kXYZW, 3, 0);
    // The value is two vectors of 12 bytes: the center at bytes 0 to 11, the extent from byte 12.
    FloatVectorNode(t, "m_Extent", "Vector3f", 0, data ? data + 12 : nullptr, kXYZW, 3, 0);
    t.EndField();
}
void Color32Node(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                 uint8_t* data)
{
    BeginNode(t, name, "ColorRGBA", flags, data);
    // Shares its type name with ColorNode but holds one packed 4-byte value instead of four
    // floats; the version and the child tell the two layouts apart.
    t.SetVersion(2);
    AddMonoTypeTreeLeaf(t, "rgba", "unsigned int", 4, 1, data);
    t.EndField();
}
void LayerMaskNode(TypeTreeTransfer& t, const MonoTransferCommand&, const char* name, uint32_t flags,
                   uint8_t* data)
{
    BeginNode(t, name, "BitField", flags, data);
    // The call also sets the version of the node opened here, so it has to stay between the begin
    // and the end.
    TransferBitFieldTypeTree(reinterpret_cast<uint32_t*>(data), t);
    t.EndField();
}
void ReferenceNode(TypeTreeTransfer& t, const MonoTransferCommand& command, const char* name, uint32_t flags,
                   uint8_t* data)
{
    // For an array the command's class is the element's, so the name is right in both cases. A
    // missing class gives "PPtr<>".
    const std::string type = MakeScriptPPtrTypeName(command.klass ? mono_class_get_name(command.klass) : "");
    BeginNode(t, name, type.c_str(), flags, data);
    // The managed field holds an object pointer, not these two numbers, so the leaves get no
    // address. Their order and size match what TransferPPtrRead and TransferPPtrWrite put through
    // the stream.
    AddMonoTypeTreeLeaf(t, "m_FileID", "int", 4, 1);
    AddMonoTypeTreeLeaf(t, "m_PathID", "int", 4, 1);
    t.EndField();
}

// Adapts a node function to the callback signature. As the function is a template argument, each
// one yields its own plain function pointer for the table.
template <MonoNodeFunction Node> void FieldNode(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    Node(TreeTransfer(frame), command, command.accessor.name, command.metaFlags,
         FieldAddressOrNull(frame.data, command));
}

// "vector" holding "Array" with "size" and one "data" element.
template <MonoNodeFunction Node> void ArrayNode(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    TypeTreeTransfer& t = TreeTransfer(frame);
    BeginNode(t, command.accessor.name, "vector", command.metaFlags, FieldAddressOrNull(frame.data, command));
    t.BeginArray("Array", "Array", nullptr, 0);
    // Runs once whatever the array's length, since the tree describes the element's shape and not
    // its values.
    Node(t, command, "data", 0, nullptr);
    t.EndArray();
    if (command.valueType == kMonoValueBool || command.valueType == kMonoValueByte)
        t.Align();
    t.EndField();
}

void NestedNode(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    // Moves the enclosing run past the sub-commands. Otherwise it would go on to run them a second
    // time, on the outer object's data instead of the nested one's.
    SkipMonoSubCommands(command, frame);
    TypeTreeTransfer& t = TreeTransfer(frame);
    BeginNode(t, command.accessor.name, command.accessor.typeName, command.metaFlags,
              FieldAddressOrNull(frame.data, command));
    // Runs between the begin and the end of the node, so the nested fields become its children.
    RunMonoSubCommands(command, frame, GetNestedMonoData(command, frame.data));
    t.EndField();
}

// Does not skip its sub-commands itself: ArrayField does that before it calls an element callback.
void NestedArrayNode(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    TypeTreeTransfer& t = TreeTransfer(frame);
    BeginNode(t, command.accessor.name, command.elementClassName, command.metaFlags,
              FieldAddressOrNull(frame.data, command));
    t.BeginArray("Array", "Array", nullptr, 0);
    t.BeginField("data", "Generic Mono", nullptr, 0);
    // One element without data describes them all.
    MonoTransferData none;
    // The address stays null, so FieldAddressOrNull gives null for each field of the element; only
    // the class is known.
    none.klass = command.klass;
    RunMonoSubCommands(command, frame, none);
    t.EndField();
    t.EndArray();
    t.EndField();
}

// Wraps an element callback: takes the sub-commands out of the enclosing run, puts the array into
// the frame for the call, then restores what was there.
void ArrayField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    SkipMonoSubCommands(command, frame);
    // The frame may already describe an enclosing array, and it is used again after this command
    // returns, so both members are saved here and put back below.
    MonoArray* const outerArray = frame.array;
    const int32_t outerCount = frame.arrayCount;
    // Without an instance there is no field to read an array from. The element callback still
    // runs, as ArrayNode and NestedArrayNode need neither the array nor its count.
    if (frame.data.address)
    {
        MonoArrayAccessor accessor(command, frame.data);
        accessor.Get(frame.array, frame.arrayCount);
    }
    command.elementCallback(command, frame);
    frame.array = outerArray;
    frame.arrayCount = outerCount;
}

MonoTransferCallbacks MakeTypeTreeCallbacks()
{
    // Starts with each entry null, so a value kind that gets no node below is recognizable as
    // unset.
    MonoTransferCallbacks callbacks = {};
// Fills two entries from one node function, which keeps a field and an array element of the same
// kind in the same shape.
#define VANTU_MONO_NODE(type, node)                                                                          \
    callbacks.value[type] = &FieldNode<node>;                                                                \
    callbacks.arrayElement[type] = &ArrayNode<node>;
    VANTU_MONO_NODE(kMonoValueBool, ByteNode)
    VANTU_MONO_NODE(kMonoValueByte, ByteNode)
    VANTU_MONO_NODE(kMonoValueInt, IntNode)
    VANTU_MONO_NODE(kMonoValueFloat, FloatNode)
    VANTU_MONO_NODE(kMonoValueDouble, DoubleNode)
    VANTU_MONO_NODE(kMonoValueString, StringNode)
    VANTU_MONO_NODE(kMonoValueVector3, Vector3Node)
    VANTU_MONO_NODE(kMonoValueVector2, Vector2Node)
    VANTU_MONO_NODE(kMonoValueVector4, Vector4Node)
    VANTU_MONO_NODE(kMonoValueRect, RectNode)
    VANTU_MONO_NODE(kMonoValueQuaternion, QuaternionNode)
    VANTU_MONO_NODE(kMonoValueMatrix4x4, MatrixNode)
    VANTU_MONO_NODE(kMonoValueBounds, BoundsNode)
    VANTU_MONO_NODE(kMonoValueColor, ColorNode)
    VANTU_MONO_NODE(kMonoValueColor32, Color32Node)
    VANTU_MONO_NODE(kMonoValueLayerMask, LayerMaskNode)
    VANTU_MONO_NODE(kMonoValueObjectReference, ReferenceNode)
#undef VANTU_MONO_NODE
    callbacks.nested = &NestedNode;
    callbacks.nestedArrayElement = &NestedArrayNode;
    callbacks.arrayOuter = &ArrayField;
    // Type trees call neither serialization callback.
    callbacks.serializationCallback = nullptr;
    // Curves, gradients, rect offsets and styles have no line above; their entries are left to
    // this step.
    AddMonoWrapperCallbacks(kMonoTransferTypeTree, callbacks);
    return callbacks;
}
} // namespace

const MonoTransferCallbacks& GetMonoTypeTreeCallbacks()
{
    // Built on the first call. The language makes other threads wait for that initialization, and
    // the reference stays valid afterwards.
    static const MonoTransferCallbacks callbacks = MakeTypeTreeCallbacks();
    return callbacks;
}
