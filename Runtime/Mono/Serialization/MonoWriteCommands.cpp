// The binary-write commands: the managed fields into the stream.
#include <string>

#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/MonoPlainValues.h"
#include "Runtime/Mono/Serialization/MonoTransferCallbacks.h"
#include "Runtime/Mono/Serialization/MonoValueTransfers.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"

namespace
{
BinaryWriteTransfer& WriteTransfer(MonoTransferFrame& frame)
{
    return frame.GetTransfer<BinaryWriteTransfer>();
}

// A null string is written as an empty one.
void WriteString(MonoString* string, BinaryWriteTransfer& transfer)
{
    // The length is the number of UTF-8 bytes, not of characters: "é" writes 2 and then two bytes.
    // Text can end at any byte, hence the Align after it.
    const std::string text = ScriptingStringToUTF8(string);
    const uint32_t length = uint32_t(text.size());
    transfer.GetWriter().Write4(&length);
    transfer.GetWriter().WriteBulk(text.data(), length);
    transfer.Align();
}

// Copies the value as Words units of four bytes: with 3, those at offsets 0, 4 and 8. It suits
// types whose memory is just such units in stream order, without padding.
template <int32_t Words> void WritePlain(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const uint8_t* address = frame.data.FieldAddress(command.accessor.offset);
    for (int32_t i = 0; i < Words; ++i)
        WriteTransfer(frame).GetWriter().Write4(address + 4 * i);
}

// Aligns after the single byte, so each such field takes a place of its own; WriteBlockArray
// instead packs the bytes and aligns once at the end.
void WriteByte(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    WriteTransfer(frame).GetWriter().Write1(frame.data.FieldAddress(command.accessor.offset));
    WriteTransfer(frame).Align();
}

void WriteDouble(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    WriteTransfer(frame).GetWriter().Write8(frame.data.FieldAddress(command.accessor.offset));
}

// WritePlain<16> would not do: memory is column-major and the stream row first, so the second
// float written, e01, is the one at index 4.
void WriteMatrix(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    TransferMatrix4x4Write(reinterpret_cast<const float*>(frame.data.FieldAddress(command.accessor.offset)),
                           WriteTransfer(frame));
}

void WriteStringField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    WriteString(reinterpret_cast<MonoString*>(LoadMonoFieldReference(frame.data, command.accessor)),
                WriteTransfer(frame));
}

void WriteReferenceField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    TransferPPtrWrite(GetInstanceIDFromScriptingWrapper(LoadMonoFieldReference(frame.data, command.accessor)),
                      WriteTransfer(frame));
}

void WriteNested(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    // The skip is done once, by the command that owns the sub-commands. WriteNestedArray leaves it
    // out because WriteArrayField has done it before the elements.
    SkipMonoSubCommands(command, frame);
    RunMonoSubCommands(command, frame, GetNestedMonoData(command, frame.data));
}

int32_t WriteCount(MonoTransferFrame& frame)
{
    return WriteMonoArrayCount(frame);
}

void WriteBlockArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = WriteCount(frame);
    // The address uses the array's element size and the length uses the value type's. The two must
    // agree for block types, as all elements go out in one write.
    const int32_t elementBytes = MonoBlockElementBytes(command.valueType);
    // An empty array has no element 0 to take the address of.
    if (count > 0)
        WriteTransfer(frame).GetWriter().WriteBulk(
            mono_array_addr_with_size(frame.array, command.elementSize, 0),
            uint32_t(count) * uint32_t(elementBytes));
    // Elements of one byte can end off the alignment, five of them for example; wider ones go
    // without this step.
    if (elementBytes == 1)
        WriteTransfer(frame).Align();
}

void WriteMatrixArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = WriteCount(frame);
    for (int32_t i = 0; i < count; ++i)
        TransferMatrix4x4Write(
            reinterpret_cast<const float*>(mono_array_addr_with_size(frame.array, command.elementSize, i)),
            WriteTransfer(frame));
}

void WriteStringArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = WriteCount(frame);
    for (int32_t i = 0; i < count; ++i)
        WriteString(reinterpret_cast<MonoString*>(LoadMonoArrayElement(frame.array, i)),
                    WriteTransfer(frame));
}

void WriteReferenceArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = WriteCount(frame);
    for (int32_t i = 0; i < count; ++i)
        TransferPPtrWrite(GetInstanceIDFromScriptingWrapper(LoadMonoArrayElement(frame.array, i)),
                          WriteTransfer(frame));
}

void WriteNestedArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = WriteCount(frame);
    for (int32_t i = 0; i < count; ++i)
        RunMonoSubCommands(command, frame, GetNestedMonoElementData(command, frame.array, i));
}

void WriteArrayField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    SkipMonoSubCommands(command, frame);
    MonoArrayAccessor accessor(command, frame.data);
    // The frame has room for one array, and the elements' sub-commands may contain array fields
    // that use it too. The outer array and count are therefore kept here and put back after the
    // callback.
    MonoArray* const outerArray = frame.array;
    const int32_t outerCount = frame.arrayCount;
    accessor.Get(frame.array, frame.arrayCount);
    // A null array, or none at all, is written as empty and left as it is.
    if (!frame.array)
    {
        // Gives the element callback a real array to work on; it stays in the frame and is not
        // stored in the field. A count of 0 is then written, with no elements after it.
        frame.array = NewMonoArray(command.klass, 0);
        frame.arrayCount = 0;
    }
    command.elementCallback(command, frame);
    frame.array = outerArray;
    frame.arrayCount = outerCount;
}

void WriteSerializationCallback(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    InvokeMonoSerializationCallback(command, frame);
}

MonoTransferCallbacks MakeWriteCallbacks()
{
    // Zeroed, so a type without an entry keeps a null callback.
    MonoTransferCallbacks callbacks = {};
    MonoTransferCallback* value = callbacks.value;
    value[kMonoValueBool] = value[kMonoValueByte] = &WriteByte;
    value[kMonoValueInt] = value[kMonoValueFloat] = value[kMonoValueColor32] = value[kMonoValueLayerMask] =
        &WritePlain<1>;
    value[kMonoValueVector2] = &WritePlain<2>;
    value[kMonoValueVector3] = &WritePlain<3>;
    value[kMonoValueVector4] = value[kMonoValueRect] = value[kMonoValueQuaternion] = value[kMonoValueColor] =
        &WritePlain<4>;
    value[kMonoValueBounds] = &WritePlain<6>;
    value[kMonoValueDouble] = &WriteDouble;
    value[kMonoValueMatrix4x4] = &WriteMatrix;
    value[kMonoValueString] = &WriteStringField;
    value[kMonoValueObjectReference] = &WriteReferenceField;
    // Covers the types that can be written as one block. The entries for matrices, strings and
    // references are set after it, so they take precedence.
    for (int type = 0; type < kMonoValueTypeCount; ++type)
    {
        if (MonoBlockElementBytes(MonoFieldValueType(type)) > 0)
            callbacks.arrayElement[type] = &WriteBlockArray;
    }
    callbacks.arrayElement[kMonoValueMatrix4x4] = &WriteMatrixArray;
    callbacks.arrayElement[kMonoValueString] = &WriteStringArray;
    callbacks.arrayElement[kMonoValueObjectReference] = &WriteReferenceArray;
    callbacks.nested = &WriteNested;
    callbacks.nestedArrayElement = &WriteNestedArray;
    callbacks.arrayOuter = &WriteArrayField;
    callbacks.serializationCallback = &WriteSerializationCallback;
    // The object's callback runs before its fields are written, so that what it puts into them
    // reaches the stream.
    callbacks.callsBefore = true;
    callbacks.callsAfter = false;
    AddMonoWrapperCallbacks(kMonoTransferWrite, callbacks);
    return callbacks;
}
} // namespace

int32_t WriteMonoArrayCount(MonoTransferFrame& frame)
{
    // A negative count becomes 0 both in the stream and for the caller: -1 writes 0, and the
    // element loops do not run.
    const int32_t count = frame.arrayCount < 0 ? 0 : frame.arrayCount;
    frame.GetTransfer<BinaryWriteTransfer>().GetWriter().Write4(&count);
    return count;
}

const MonoTransferCallbacks& GetMonoWriteCallbacks()
{
    // Built on the first call and shared from then on; C++ guards this initialization against
    // threads racing on that call.
    static const MonoTransferCallbacks callbacks = MakeWriteCallbacks();
    return callbacks;
}
