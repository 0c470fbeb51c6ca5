// The reference-remap commands: every object reference of the managed fields goes through the
// remap transfer's ID functor (with the field's meta flags pushed) and, when the pass writes
// back, takes the functor's answer.
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/MonoTransferCallbacks.h"
#include "Runtime/Mono/Serialization/MonoValueTransfers.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"

namespace
{
// As with the read commands, the list must be run with the transfer type named here, since the
// frame does not carry the type.
RemapPPtrTransfer& RemapTransfer(MonoTransferFrame& frame)
{
    return frame.GetTransfer<RemapPPtrTransfer>();
}

// The reference after the functor: the wrapper of the (possibly new) ID.
MonoObject* RemapReference(const MonoTransferCommand& command, MonoTransferFrame& frame, MonoObject* wrapper)
{
    RemapPPtrTransfer& transfer = RemapTransfer(frame);
    int32_t instanceID = GetInstanceIDFromScriptingWrapper(wrapper);
    // The functor gets the flags after this push, so it sees the field's own flags together with
    // what RemapNested or RemapNestedArray pushed for the enclosing fields. The pop below must
    // match it, or the flags would leak into the next field.
    transfer.PushMetaFlag(command.metaFlags);
    const int32_t mapped =
        transfer.GetGenerateIDFunctor()->MapInstanceID(instanceID, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    // The functor is asked in both kinds of pass, so one that only visits references still sees
    // the ID; its answer is dropped unless the pass writes back.
    if (transfer.IsWriteBack())
        instanceID = mapped;
    return ResolveScriptReferenceOfClass(instanceID, (transfer.GetFlags() & kThreadedLoad) != 0,
                                         command.klass);
}

void RemapReferenceField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    MonoObject* wrapper = LoadMonoFieldReference(frame.data, command.accessor);
    StoreMonoFieldReference(frame.data, command.accessor, RemapReference(command, frame, wrapper));
}

// Keeps the field's flags pushed while the nested commands run, so references deep inside a nested
// class are mapped with the flags of the fields around them.
void RemapNested(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    SkipMonoSubCommands(command, frame);
    RemapTransfer(frame).PushMetaFlag(command.metaFlags);
    RunMonoSubCommands(command, frame, GetNestedMonoData(command, frame.data));
    RemapTransfer(frame).PopMetaFlag();
}

// For a field without an array the count is -1 and the loop does nothing.
void RemapReferenceArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    for (int32_t i = 0; i < frame.arrayCount; ++i)
        StoreMonoArrayElement(frame.array, i,
                              RemapReference(command, frame, LoadMonoArrayElement(frame.array, i)));
}

void RemapNestedArray(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    // One push serves the whole array, because the flags belong to the field and not to its
    // elements.
    RemapTransfer(frame).PushMetaFlag(command.metaFlags);
    for (int32_t i = 0; i < frame.arrayCount; ++i)
        RunMonoSubCommands(command, frame, GetNestedMonoElementData(command, frame.array, i));
    RemapTransfer(frame).PopMetaFlag();
}

void RemapArrayField(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    SkipMonoSubCommands(command, frame);
    MonoArrayAccessor accessor(command, frame.data);
    MonoArray* const outerArray = frame.array;
    const int32_t outerCount = frame.arrayCount;
    accessor.Get(frame.array, frame.arrayCount);
    // Gives the element callback an array object to work with when the field has none. The count
    // stays -1, so this placeholder is not stored below and a null array field stays null.
    if (!frame.array)
        frame.array = NewMonoArray(command.klass, 0);
    command.elementCallback(command, frame);
    if (RemapTransfer(frame).IsWriteBack() && frame.arrayCount != -1)
        accessor.Set(frame.array, frame.arrayCount);
    // Puts back the enclosing array's slot, which the element callback had borrowed.
    frame.array = outerArray;
    frame.arrayCount = outerCount;
}

void RemapSerializationCallback(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    // OnBeforeSerialize runs in either kind of pass, but OnAfterDeserialize only when the pass has
    // put mapped IDs into the fields.
    if (command.after && !RemapTransfer(frame).IsWriteBack())
        return;
    InvokeMonoSerializationCallback(command, frame);
}

MonoTransferCallbacks MakeRemapCallbacks()
{
    // Only what can hold a reference has a command here.
    MonoTransferCallbacks callbacks = {};
    // The other value slots start as null, and AddMonoFieldCommand adds no command for a null
    // slot. Numbers and strings are thus absent from remap lists and cost nothing when one runs.
    callbacks.value[kMonoValueObjectReference] = &RemapReferenceField;
    callbacks.arrayElement[kMonoValueObjectReference] = &RemapReferenceArray;
    callbacks.nested = &RemapNested;
    callbacks.nestedArrayElement = &RemapNestedArray;
    callbacks.arrayOuter = &RemapArrayField;
    callbacks.serializationCallback = &RemapSerializationCallback;
    callbacks.callsBefore = true;
    callbacks.callsAfter = true;
    AddMonoWrapperCallbacks(kMonoTransferRemap, callbacks);
    return callbacks;
}
} // namespace

const MonoTransferCallbacks& GetMonoRemapCallbacks()
{
    static const MonoTransferCallbacks callbacks = MakeRemapCallbacks();
    return callbacks;
}
