// Fields and arrays of the managed wrapper classes (AnimationCurve, Gradient, RectOffset,
// GUIStyle): each wrapper points to a native value, which is what the stream holds. Reads go
// through a native temporary into the wrapper (made when the field or element is null); writes
// copy the wrapper's value out into a temporary first.
#include "Runtime/Mono/Serialization/MonoWrapperValues.h"

#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"
#include "Runtime/Mono/Serialization/MonoTransferCallbacks.h"
#include "Runtime/Player/Assets/AnimationCurve.h"
#include "Runtime/Player/Assets/Gradient.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// Values with a transfer function of their own.
template <class T> struct TransferredValue
{
    // The field and array templates below ask an adapter for four things: Native, Read, Write and
    // Tree. A further wrapped type needs such an adapter and an AddType call.
    typedef T Native;
    static void Read(T& value, BinaryReadTransfer& transfer) { transfer.Transfer(value, "data"); }
    static void Write(T& value, BinaryWriteTransfer& transfer) { transfer.Transfer(value, "data"); }
    // The value only serves to walk the members, so a default one will do. The children must match
    // what Read and Write move, in the same order, or the tree describes a different stream.
    static void Tree(T& value, TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags,
                     const void* data)
    {
        transfer.BeginField(name, T::GetTypeString(), data, metaFlags);
        value.Transfer(transfer);
        transfer.EndField();
    }
};

// RectOffset is moved by one free function per kind of transfer, and its node's type name is given
// here, where the template above asks the type itself for it.
struct RectOffsetValue
{
    typedef RectOffset Native;
    static void Read(RectOffset& value, BinaryReadTransfer& transfer)
    {
        TransferRectOffsetRead(value, transfer);
    }
    static void Write(RectOffset& value, BinaryWriteTransfer& transfer)
    {
        TransferRectOffsetWrite(value, transfer);
    }
    static void Tree(RectOffset& value, TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags,
                     const void* data)
    {
        transfer.BeginField(name, "RectOffset", data, metaFlags);
        TransferRectOffsetTypeTree(value, transfer);
        transfer.EndField();
    }
};

struct GUIStyleValue
{
    typedef GUIStyle Native;
    static void Read(GUIStyle& value, BinaryReadTransfer& transfer) { TransferGUIStyleRead(value, transfer); }
    static void Write(GUIStyle& value, BinaryWriteTransfer& transfer)
    {
        TransferGUIStyleWrite(value, transfer);
    }
    static void Tree(GUIStyle& value, TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags,
                     const void* data)
    {
        transfer.BeginField(name, "GUIStyle", data, metaFlags);
        TransferGUIStyleTypeTree(value, transfer);
        transfer.EndField();
    }
};

// Reads the native pointer out of the managed object; the offset counts bytes from the start of
// the object itself. With offset 16, say, the pointer is loaded from wrapper + 16. Gives null for
// a null wrapper and for a negative offset, such as the -1 used below when there is no class.
template <class Value> typename Value::Native* NativeOf(int32_t nativePointerOffset, MonoObject* wrapper)
{
    if (!wrapper || nativePointerOffset < 0)
        return nullptr;
    return *reinterpret_cast<typename Value::Native**>(reinterpret_cast<uint8_t*>(wrapper) +
                                                       nativePointerOffset);
}

template <class Value>
typename Value::Native* NativeOf(const MonoTransferCommand& command, MonoObject* wrapper)
{
    return NativeOf<Value>(command.nativePointerOffset, wrapper);
}

MonoObject* NewWrapper(MonoClass* klass)
{
    MonoObject* wrapper = NewScriptingObject(klass);
    // The constructor is what can give the wrapper its native value; with that pointer still null
    // the copies below have nowhere to go. An exception is logged and the wrapper is returned all
    // the same.
    RunDefaultConstructorLogged(wrapper);
    return wrapper;
}

// A wrapper without a native value (its class has not made one) gives the native default.
template <class Value>
void CopyFromWrapper(MonoClass* klass, int32_t nativePointerOffset, MonoObject*& slot,
                     typename Value::Native& out, bool create)
{
    // slot is the caller's variable, so the caller sees a wrapper made here and decides whether to
    // store it.
    if (!slot && create && klass)
        slot = NewWrapper(klass);
    // When there is no native value to copy, out keeps what it had, so the templates below pass in
    // a default-constructed value.
    if (typename Value::Native* native = NativeOf<Value>(nativePointerOffset, slot))
        out = *native;
}

template <class Value>
void CopyToWrapper(MonoClass* klass, int32_t nativePointerOffset, MonoObject*& slot,
                   const typename Value::Native& in)
{
    if (!slot && klass)
        slot = NewWrapper(klass);
    // Assigns into the existing native value and keeps the wrapper, so other managed references to
    // the same wrapper see the new value too. With no native value, in is dropped.
    if (typename Value::Native* native = NativeOf<Value>(nativePointerOffset, slot))
        *native = in;
}

template <class Value> void ReadField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    typename Value::Native value;
    // Read before the wrapper is looked at, so the stream moves past the value even when no
    // wrapper can take it, and the next field starts at the right place.
    Value::Read(value, frame.GetTransfer<BinaryReadTransfer>());
    MonoObject* slot = LoadMonoFieldReference(frame.data, command.accessor);
    CopyToWrapper<Value>(command.klass, command.nativePointerOffset, slot, value);
    // slot is a local copy of the field's reference; a wrapper made by CopyToWrapper would be lost
    // without this store.
    StoreMonoFieldReference(frame.data, command.accessor, slot);
}

template <class Value> void WriteField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    typename Value::Native value;
    // A null field writes a fresh wrapper's values and stays null.
    MonoObject* slot = LoadMonoFieldReference(frame.data, command.accessor);
    // create is true, so a wrapper may be made, but just the local slot refers to it. The values
    // written are then those its constructor set, which may differ from a default native value.
    CopyFromWrapper<Value>(command.klass, command.nativePointerOffset, slot, value, true);
    Value::Write(value, frame.GetTransfer<BinaryWriteTransfer>());
}

template <class Value> void TreeField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    typename Value::Native value;
    Value::Tree(value, frame.GetTransfer<TypeTreeTransfer>(), command.accessor.name, command.metaFlags,
                nullptr);
}

template <class Value> void ReadArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = ReadMonoArrayCount(command, frame);
    for (int32_t i = 0; i < count; ++i)
    {
        // A fresh temporary for each element, so nothing of the one before can remain in members
        // that a read leaves alone.
        typename Value::Native value;
        Value::Read(value, frame.GetTransfer<BinaryReadTransfer>());
        MonoObject* slot = LoadMonoArrayElement(frame.array, i);
        CopyToWrapper<Value>(command.klass, command.nativePointerOffset, slot, value);
        StoreMonoArrayElement(frame.array, i, slot);
    }
}

template <class Value> void WriteArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const int32_t count = WriteMonoArrayCount(frame);
    for (int32_t i = 0; i < count; ++i)
    {
        // A null element writes the native default; nothing is created.
        typename Value::Native value;
        MonoObject* slot = LoadMonoArrayElement(frame.array, i);
        CopyFromWrapper<Value>(command.klass, command.nativePointerOffset, slot, value, false);
        // One value is written for each element, null ones included, so the values match the count
        // written above.
        Value::Write(value, frame.GetTransfer<BinaryWriteTransfer>());
    }
}

template <class Value> void TreeArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    TypeTreeTransfer& transfer = frame.GetTransfer<TypeTreeTransfer>();
    transfer.BeginField(command.accessor.name, "vector", nullptr, command.metaFlags);
    // An array is three nodes deep: the field itself as "vector", "Array" within it, and one
    // "data" node that stands for all elements, whatever their count.
    transfer.BeginArray("Array", "Array", nullptr, 0);
    typename Value::Native value;
    Value::Tree(value, transfer, "data", 0, nullptr);
    transfer.EndArray();
    transfer.EndField();
}

// The style's nine references through the functor, with the field's flags pushed.
void RemapStyle(const MonoTransferCommand& command, MonoTransferFrame& frame, GUIStyle& style)
{
    RemapPPtrTransfer& transfer = frame.GetTransfer<RemapPPtrTransfer>();
    // Pushed before the loop so that the flags given to MapInstanceID include the field's own; the
    // pop after the loop restores them for the next field.
    transfer.PushMetaFlag(command.metaFlags);
    for (int i = 0; i < GUIStyle::kReferenceCount; ++i)
    {
        // The functor gets each reference even when nothing is written back, which lets a pass
        // just collect the IDs.
        const int32_t mapped =
            transfer.GetGenerateIDFunctor()->MapInstanceID(style.Reference(i), transfer.GetMetaFlags());
        if (transfer.IsWriteBack())
            style.Reference(i) = mapped;
    }
    transfer.PopMetaFlag();
}

void RemapStyleField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    GUIStyle style;
    MonoObject* slot = LoadMonoFieldReference(frame.data, command.accessor);
    // Unlike WriteField, this keeps the wrapper: a null field holds a new one after the remap,
    // because slot is stored below.
    CopyFromWrapper<GUIStyleValue>(command.klass, command.nativePointerOffset, slot, style, true);
    RemapStyle(command, frame, style);
    CopyToWrapper<GUIStyleValue>(command.klass, command.nativePointerOffset, slot, style);
    StoreMonoFieldReference(frame.data, command.accessor, slot);
}

void RemapStyleArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    for (int32_t i = 0; i < frame.arrayCount; ++i)
    {
        MonoObject* slot = LoadMonoArrayElement(frame.array, i);
        GUIStyle* native = NativeOf<GUIStyleValue>(command, slot);
        // Null elements and wrappers without a native style have no references to map and are
        // passed over; no wrapper is made for them.
        if (!native)
            continue;
        GUIStyle style;
        style.CopyConstruct(*native);
        RemapStyle(command, frame, style);
        native->CopyConstruct(style);
    }
}

template <class Value> void AddType(uint8_t kind, MonoTransferCallbacks& callbacks, MonoFieldValueType type)
{
    switch (kind)
    {
    case kMonoTransferRead:
        callbacks.value[type] = &ReadField<Value>;
        callbacks.arrayElement[type] = &ReadArray<Value>;
        break;
    case kMonoTransferWrite:
        callbacks.value[type] = &WriteField<Value>;
        callbacks.arrayElement[type] = &WriteArray<Value>;
        break;
    case kMonoTransferTypeTree:
        callbacks.value[type] = &TreeField<Value>;
        callbacks.arrayElement[type] = &TreeArray<Value>;
        break;
    // A remap comes through here and leaves the table alone, since curves, gradients and offsets
    // hold no references; styles are entered separately in AddMonoWrapperCallbacks.
    default:
        break;
    }
}
} // namespace

void AddMonoWrapperCallbacks(uint8_t kind, MonoTransferCallbacks& callbacks)
{
    AddType<TransferredValue<AnimationCurve>>(kind, callbacks, kMonoValueAnimationCurve);
    AddType<TransferredValue<GradientNEW>>(kind, callbacks, kMonoValueGradient);
    AddType<RectOffsetValue>(kind, callbacks, kMonoValueRectOffset);
    AddType<GUIStyleValue>(kind, callbacks, kMonoValueGUIStyle);
    // Only styles hold references.
    if (kind == kMonoTransferRemap)
    {
        callbacks.value[kMonoValueGUIStyle] = &RemapStyleField;
        callbacks.arrayElement[kMonoValueGUIStyle] = &RemapStyleArray;
    }
}

// The wrapper's native pointer is found from its class here; the transfer commands keep it.
void CopyFromManagedWrapper(MonoClass* klass, MonoObject*& slot, AnimationCurve& out, bool create)
{
    // Without a class the offset is -1, so NativeOf gives null and out stays as it was, even for a
    // slot that holds a wrapper. The offset is looked up again on each call.
    CopyFromWrapper<TransferredValue<AnimationCurve>>(klass, klass ? FindNativePointerOffset(klass) : -1,
                                                      slot, out, create);
}

void CopyToManagedWrapper(MonoClass* klass, MonoObject*& slot, const AnimationCurve& in)
{
    // The same rule when storing: with no class no wrapper is made and in is dropped.
    CopyToWrapper<TransferredValue<AnimationCurve>>(klass, klass ? FindNativePointerOffset(klass) : -1, slot,
                                                    in);
}

void CopyFromManagedWrapper(MonoClass* klass, MonoObject*& slot, GradientNEW& out, bool create)
{
    CopyFromWrapper<TransferredValue<GradientNEW>>(klass, klass ? FindNativePointerOffset(klass) : -1, slot,
                                                   out, create);
}

void CopyToManagedWrapper(MonoClass* klass, MonoObject*& slot, const GradientNEW& in)
{
    CopyToWrapper<TransferredValue<GradientNEW>>(klass, klass ? FindNativePointerOffset(klass) : -1, slot,
                                                 in);
}

void CopyFromManagedWrapper(MonoClass* klass, MonoObject*& slot, RectOffset& out, bool create)
{
    CopyFromWrapper<RectOffsetValue>(klass, klass ? FindNativePointerOffset(klass) : -1, slot, out, create);
}

void CopyToManagedWrapper(MonoClass* klass, MonoObject*& slot, const RectOffset& in)
{
    CopyToWrapper<RectOffsetValue>(klass, klass ? FindNativePointerOffset(klass) : -1, slot, in);
}

void CopyFromManagedWrapper(MonoClass* klass, MonoObject*& slot, GUIStyle& out, bool create)
{
    CopyFromWrapper<GUIStyleValue>(klass, klass ? FindNativePointerOffset(klass) : -1, slot, out, create);
}

void CopyToManagedWrapper(MonoClass* klass, MonoObject*& slot, const GUIStyle& in)
{
    CopyToWrapper<GUIStyleValue>(klass, klass ? FindNativePointerOffset(klass) : -1, slot, in);
}
