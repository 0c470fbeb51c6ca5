// The binary-read commands: values from the stream into the managed fields.
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/Serialization/MonoPlainValues.h"
#include "Runtime/Mono/Serialization/MonoTransferCallbacks.h"
#include "Runtime/Mono/Serialization/MonoValueTransfers.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"

namespace
{
// The frame carries the transfer as an untyped pointer, so these callbacks belong only in lists
// that are run with a BinaryReadTransfer.
BinaryReadTransfer& ReadTransfer(MonoTransferFrame& frame)
{
    return frame.GetTransfer<BinaryReadTransfer>();
}

bool IsThreaded(MonoTransferFrame& frame)
{
    return (ReadTransfer(frame).GetFlags() & kThreadedLoad) != 0;
}

// A count of elements that the rest of the object can hold; otherwise the reader reports the
// corruption and the array reads as empty.
int32_t ReadElementCount(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    BlockReader& reader = ReadTransfer(frame).GetReader();
    uint32_t count = 0;
    reader.Read4(&count);
    // The product is formed in 64 bits: a count of 0x40000000 with 4-byte elements would wrap to 0
    // in 32 bits and pass the check. The check also relies on minimumElementBytes being at least
    // 1, since 0 would let any count through.
    if (count == 0 || !reader.CanRead(uint64_t(count) * command.minimumElementBytes))
        return 0;
    return int32_t(count);
}

// Reads a 4-byte length, that many bytes and the padding behind them. An empty text, or a length
// the stream cannot hold, gives an empty string object rather than a null reference.
MonoString* ReadString(BinaryReadTransfer& transfer)
{
    BlockReader& reader = transfer.GetReader();
    uint32_t length = 0;
    reader.Read4(&length);
    MonoString* string = nullptr;
    // Short texts (most field values) need no temporary allocation.
    char shortText[256];
    if (length == 0 || !reader.CanRead(length))
        string = NewScriptingStringWithLength("", 0);
    else if (length <= sizeof(shortText))
    {
        // No terminator is added, so a text of exactly 256 bytes still fits here; the length is
        // handed on with the bytes instead.
        reader.ReadBulk(shortText, length);
        string = NewScriptingStringWithLength(shortText, length);
    }
    else
    {
        dynamic_array<char> bytes(kMemTempAlloc);
        if (bytes.resize(length))
        {
            reader.ReadBulk(bytes.data(), length);
            string = NewScriptingStringWithLength(bytes.data(), length);
        }
        else
        {
            // Without memory for the text its bytes are still passed over, so that the next field
            // is read from its own position.
            reader.Skip(length);
            string = NewScriptingStringWithLength("", 0);
        }
    }
    reader.Align();
    return string;
}

// Fills the field in place, word by word: for a Vector3 (Words = 3) the words land 0, 4 and 8
// bytes from the field's address. These types hold no managed references, so the direct write
// needs no write barrier.
template <int32_t Words> void ReadPlain(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    uint8_t* address = frame.data.FieldAddress(command.accessor.offset);
    for (int32_t i = 0; i < Words; ++i)
        ReadTransfer(frame).GetReader().Read4(address + 4 * i);
}

void ReadByte(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    uint8_t* address = frame.data.FieldAddress(command.accessor.offset);
    ReadTransfer(frame).GetReader().Read1(address);
    if (command.valueType == kMonoValueBool)
        *address = *address != 0; // a corrupted byte must not become an invalid boolean
    // The byte is followed by padding in the stream, which has to be consumed before the next
    // field is read.
    ReadTransfer(frame).Align();
}

void ReadDouble(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    ReadTransfer(frame).GetReader().Read8(frame.data.FieldAddress(command.accessor.offset));
}

// A matrix is not one of the plain types (MonoPlainWordCount gives 0), so it goes through its own
// transfer function instead of ReadPlain.
void ReadMatrix(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    TransferMatrix4x4Read(reinterpret_cast<float*>(frame.data.FieldAddress(command.accessor.offset)),
                          ReadTransfer(frame));
}

void ReadStringField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    MonoString* string = ReadString(ReadTransfer(frame));
    StoreMonoFieldReference(frame.data, command.accessor, reinterpret_cast<MonoObject*>(string));
}

// Serves single fields and array elements alike: command.klass is the field's class for the former
// and the element class for the latter.
MonoObject* ReadReference(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    int32_t instanceID = 0;
    TransferPPtrRead(instanceID, ReadTransfer(frame));
    return ResolveScriptReferenceOfClass(instanceID, IsThreaded(frame), command.klass);
}

void ReadReferenceField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    StoreMonoFieldReference(frame.data, command.accessor, ReadReference(command, frame));
}

// A nested object the runtime cannot make (a damaged assembly's class) has nowhere to read its
// fields into: reported, and its fields are not read.
bool CanReadInto(const MonoTransferCommand& command, const MonoTransferData& data)
{
    if (data.address)
        return true;
    ErrorString(FormatString("An object of class '%s' cannot be made: its serialized fields are not read",
                             command.klass ? mono_class_get_name(command.klass) : "")
                    .c_str());
    return false;
}

void ReadNested(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    // This has to precede the check below. Otherwise the loop that called this function would go
    // on into the sub-commands and run them on the enclosing object's data, even when no nested
    // object could be made.
    SkipMonoSubCommands(command, frame);
    const MonoTransferData nested = GetNestedMonoData(command, frame.data);
    if (CanReadInto(command, nested))
        RunMonoSubCommands(command, frame, nested);
}

int32_t ReadCountIntoArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    return ReadMonoArrayCount(command, frame);
}

void ReadBlockArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    // May replace frame.array, so element addresses must be taken after this call and not before.
    const int32_t count = ReadCountIntoArray(command, frame);
    const int32_t elementBytes = MonoBlockElementBytes(command.valueType);
    BlockReader& reader = ReadTransfer(frame).GetReader();
    if (count > 0)
    {
        uint8_t* elements =
            reinterpret_cast<uint8_t*>(mono_array_addr_with_size(frame.array, command.elementSize, 0));
        // One copy covers the whole array because the elements lie in managed memory as they do in
        // the stream: 5 Vector3 elements are 5 * 12 = 60 bytes.
        reader.ReadBulk(elements, uint32_t(count) * uint32_t(elementBytes));
        // The same rule as in ReadByte: a stored 7 becomes 1, while plain byte arrays keep their
        // values.
        if (command.valueType == kMonoValueBool)
        {
            for (int32_t i = 0; i < count; ++i)
                elements[i] = elements[i] != 0;
        }
    }
    // Elements of 4 or 8 bytes end on a word by themselves; 3 booleans do not. The step is taken
    // for an empty array too.
    if (elementBytes == 1)
        reader.Align();
}

void ReadMatrixArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = ReadCountIntoArray(command, frame);
    for (int32_t i = 0; i < count; ++i)
        TransferMatrix4x4Read(
            reinterpret_cast<float*>(mono_array_addr_with_size(frame.array, command.elementSize, i)),
            ReadTransfer(frame));
}

void ReadStringArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = ReadCountIntoArray(command, frame);
    // ReadString consumes the padding after each text, so the loop needs no alignment of its own.
    for (int32_t i = 0; i < count; ++i)
        StoreMonoArrayElement(frame.array, i, reinterpret_cast<MonoObject*>(ReadString(ReadTransfer(frame))));
}

void ReadReferenceArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = ReadCountIntoArray(command, frame);
    for (int32_t i = 0; i < count; ++i)
        StoreMonoArrayElement(frame.array, i, ReadReference(command, frame));
}

void ReadNestedArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = ReadCountIntoArray(command, frame);
    for (int32_t i = 0; i < count; ++i)
    {
        // In a reused array the existing element objects are filled again, so their fields that
        // are not serialized keep their values.
        const MonoTransferData element = GetNestedMonoElementData(command, frame.array, i);
        if (!CanReadInto(command, element))
            return;
        RunMonoSubCommands(command, frame, element);
    }
}

// Publishes the field's current array and count in the frame, lets the element callback read into
// or replace them, then stores the result back into the field.
void ReadArrayField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    SkipMonoSubCommands(command, frame);
    MonoArrayAccessor accessor(command, frame.data);
    MonoArray* const outerArray = frame.array;
    const int32_t outerCount = frame.arrayCount;
    accessor.Get(frame.array, frame.arrayCount);
    command.elementCallback(command, frame);
    // A count of -1 after the callback means there is no array, and the field is left as it was.
    // Otherwise the store is needed even for a reused array, because a list also takes its size
    // and may itself be newly made.
    if (frame.arrayCount != -1)
        accessor.Set(frame.array, frame.arrayCount);
    frame.array = outerArray;
    frame.arrayCount = outerCount;
}

void ReadSerializationCallback(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    InvokeMonoSerializationCallback(command, frame);
}

MonoTransferCallbacks MakeReadCallbacks()
{
    MonoTransferCallbacks callbacks = {};
    MonoTransferCallback* value = callbacks.value;
    value[kMonoValueBool] = value[kMonoValueByte] = &ReadByte;
    value[kMonoValueInt] = value[kMonoValueFloat] = value[kMonoValueColor32] = value[kMonoValueLayerMask] =
        &ReadPlain<1>;
    value[kMonoValueVector2] = &ReadPlain<2>;
    value[kMonoValueVector3] = &ReadPlain<3>;
    value[kMonoValueVector4] = value[kMonoValueRect] = value[kMonoValueQuaternion] = value[kMonoValueColor] =
        &ReadPlain<4>;
    value[kMonoValueBounds] = &ReadPlain<6>;
    value[kMonoValueDouble] = &ReadDouble;
    value[kMonoValueMatrix4x4] = &ReadMatrix;
    value[kMonoValueString] = &ReadStringField;
    value[kMonoValueObjectReference] = &ReadReferenceField;
    // Covers booleans, bytes, doubles and the plain types. Matrices, strings and references have a
    // block size of 0 and get their own callbacks below; a slot that stays null leaves arrays of
    // that type out of the list.
    for (int type = 0; type < kMonoValueTypeCount; ++type)
    {
        if (MonoBlockElementBytes(MonoFieldValueType(type)) > 0)
            callbacks.arrayElement[type] = &ReadBlockArray;
    }
    callbacks.arrayElement[kMonoValueMatrix4x4] = &ReadMatrixArray;
    callbacks.arrayElement[kMonoValueString] = &ReadStringArray;
    callbacks.arrayElement[kMonoValueObjectReference] = &ReadReferenceArray;
    callbacks.nested = &ReadNested;
    callbacks.nestedArrayElement = &ReadNestedArray;
    callbacks.arrayOuter = &ReadArrayField;
    callbacks.serializationCallback = &ReadSerializationCallback;
    callbacks.callsBefore = false;
    callbacks.callsAfter = true;
    AddMonoWrapperCallbacks(kMonoTransferRead, callbacks);
    return callbacks;
}
} // namespace

// A new array when the length differs from the current count.
int32_t ReadMonoArrayCount(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = ReadElementCount(command, frame);
    // A list of size 3 whose items array has room for 8 keeps that array when the stream also
    // holds 3 elements. With 4 in the stream it gets a new array of exactly 4.
    if (!frame.array || frame.arrayCount != count)
        frame.array = NewMonoArray(command.klass, count);
    // The -1 tells ReadArrayField not to store anything, while the returned 0 keeps the callers'
    // element loops from running.
    frame.arrayCount = frame.array ? count : -1;
    return frame.array ? count : 0;
}

const MonoTransferCallbacks& GetMonoReadCallbacks()
{
    // Built on the first call; the language makes other threads wait until the table is complete.
    static const MonoTransferCallbacks callbacks = MakeReadCallbacks();
    return callbacks;
}
