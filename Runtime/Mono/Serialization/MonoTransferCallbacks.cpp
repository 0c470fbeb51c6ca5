/*
 * Connects command lists to managed memory: it picks the callback table of a transfer kind and
 * gives those callbacks their access to fields, arrays, lists and nested objects. References are
 * stored through Mono's setters and write barriers, because the collector has to learn of them.
 * Array callbacks build a MonoArrayAccessor, call Get, work on the elements and finish with Set.
 * Nested callbacks first obtain the data of the inner object or struct and then run the
 * sub-commands on it in a frame of their own. A null address in the data means there is no
 * instance, which the loads and stores accept.
 */
#include "Runtime/Mono/Serialization/MonoTransferCallbacks.h"

#include <algorithm>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"

const MonoTransferCallbacks* GetMonoTransferCallbacks(uint8_t kind)
{
    switch (kind)
    {
    case kMonoTransferRead:
        return &GetMonoReadCallbacks();
    case kMonoTransferWrite:
        return &GetMonoWriteCallbacks();
    case kMonoTransferTypeTree:
        return &GetMonoTypeTreeCallbacks();
    case kMonoTransferRemap:
        return &GetMonoRemapCallbacks();
    default:
        return nullptr;
    }
}

void StoreMonoFieldReference(const MonoTransferData& data, const MonoFieldAccessor& accessor,
                             MonoObject* value)
{
    if (!data.address)
        return;
    // An object's field is set by its handle. Struct storage has no object of its own to name, so
    // the slot's address goes to the barrier instead.
    if (data.isObject)
        // References are passed as themselves, not by address.
        mono_field_set_value(reinterpret_cast<MonoObject*>(data.address), accessor.field, value);
    else
        mono_gc_wbarrier_generic_store(data.FieldAddress(accessor.offset), value);
}

MonoObject* LoadMonoFieldReference(const MonoTransferData& data, const MonoFieldAccessor& accessor)
{
    if (!data.address)
        return nullptr;
    return *reinterpret_cast<MonoObject**>(data.FieldAddress(accessor.offset));
}

// The slot is computed with the size of a pointer, so this fits only arrays of reference elements;
// struct elements are reached through GetNestedMonoElementData.
void StoreMonoArrayElement(MonoArray* array, int32_t index, MonoObject* value)
{
    void* slot = mono_array_addr_with_size(array, sizeof(MonoObject*), index);
    mono_gc_wbarrier_set_arrayref(array, slot, value);
}

MonoArray* NewMonoArray(MonoClass* elementClass, int32_t count)
{
    // A negative count would turn into a huge unsigned length; -1 gives an empty array instead.
    return mono_array_new(mono_domain_get(), elementClass, uintptr_t(std::max(count, 0)));
}

MonoArrayAccessor::MonoArrayAccessor(const MonoTransferCommand& command, const MonoTransferData& data)
    : m_Command(command), m_Owner(data)
{
    // Only lists need an object resolved in advance; an array field is loaded in Get and stored in
    // Set directly.
    if (command.list.isArray || !data.address)
        return;
    m_List = LoadMonoFieldReference(data, command.accessor);
    if (!m_List)
    {
        // The accessor keeps the field's own class, here the list class, while command.klass
        // already names the element class.
        m_List = NewScriptingObject(command.accessor.klass);
        RunDefaultConstructorLogged(m_List);
    }
}

// For a list the count is its size and not the capacity of the items array: size 3 in an array of
// 8 gives 3, a size of 10 in an array of 4 gives 4, and -1 gives 0.
void MonoArrayAccessor::Get(MonoArray*& array, int32_t& count) const
{
    array = nullptr;
    count = -1;
    if (!HasData())
        return;
    if (m_Command.list.isArray)
        array = reinterpret_cast<MonoArray*>(LoadMonoFieldReference(m_Owner, m_Command.accessor));
    else if (m_List)
        array =
            *reinterpret_cast<MonoArray**>(reinterpret_cast<uint8_t*>(m_List) + m_Command.list.itemsOffset);
    if (!array)
        return;
    const int32_t length = int32_t(mono_array_length(array));
    if (m_Command.list.isArray)
        count = length;
    else
    {
        // Never more than the items array holds, whatever the size field says.
        const int32_t size =
            *reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(m_List) + m_Command.list.sizeOffset);
        count = std::clamp(size, 0, length);
    }
}

void MonoArrayAccessor::Set(MonoArray* array, int32_t count)
{
    if (!HasData())
        return;
    if (m_Command.list.isArray)
    {
        StoreMonoFieldReference(m_Owner, m_Command.accessor, reinterpret_cast<MonoObject*>(array));
        return;
    }
    if (!m_List)
        return;
    // The items array and the size go in before the list is stored in its owner, so a list made by
    // the constructor reaches the field already filled.
    mono_field_set_value(m_List, m_Command.list.itemsField, array);
    *reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(m_List) + m_Command.list.sizeOffset) = count;
    StoreMonoFieldReference(m_Owner, m_Command.accessor, m_List);
}

MonoTransferData GetNestedMonoData(const MonoTransferCommand& command, const MonoTransferData& data)
{
    MonoTransferData nested;
    nested.klass = command.klass;
    const bool isStruct = command.typeKind == MONO_TYPE_VALUETYPE;
    if (!data.address)
    {
        nested.isObject = true;
        // Gives the sub-commands a real object to walk when there is no enclosing instance.
        // Nothing stores it, and no constructor is run on it here.
        nested.address = isStruct ? nullptr : reinterpret_cast<uint8_t*>(NewScriptingObject(command.klass));
        return nested;
    }
    if (isStruct)
    {
        nested.isObject = false;
        // The address points into the enclosing data, so whatever the sub-commands write changes
        // the owner directly and needs no storing back.
        nested.address = data.FieldAddress(command.accessor.offset);
        return nested;
    }
    ScriptingFieldDataContext context;
    context.data = data.address;
    context.isManagedObject = data.isObject;
    nested.isObject = true;
    nested.address =
        reinterpret_cast<uint8_t*>(GetOrCreateFieldObject(command.accessor.field, context, true));
    return nested;
}

MonoTransferData GetNestedMonoElementData(const MonoTransferCommand& command, MonoArray* array, int32_t index)
{
    MonoTransferData element;
    element.klass = command.klass;
    if (command.typeKind == MONO_TYPE_VALUETYPE)
    {
        element.isObject = false;
        // Struct elements lie inside the array itself, elementSize bytes apart, so writes through
        // this address change the array.
        element.address =
            reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, command.elementSize, index));
        return element;
    }
    MonoObject* object = LoadMonoArrayElement(array, index);
    if (!object)
    {
        object = NewScriptingObject(command.klass);
        RunDefaultConstructorLogged(object);
        StoreMonoArrayElement(array, index, object);
    }
    element.isObject = true;
    element.address = reinterpret_cast<uint8_t*>(object);
    return element;
}

void RunMonoSubCommands(const MonoTransferCommand& command, MonoTransferFrame& frame,
                        const MonoTransferData& data)
{
    // Pointer arithmetic on the command itself: the reference must be to the entry in the list,
    // never to a copy, because the sub-commands are found right behind it.
    const MonoTransferCommand* begin = &command + 1;
    RunMonoTransferCommands(begin, begin + command.subCommandCount, frame.transfer, data);
}

void InvokeMonoSerializationCallback(const MonoTransferCommand& command, const MonoTransferFrame& frame)
{
    // A struct in place has no object header to invoke a method on, so only real objects are
    // called.
    if (!frame.data.address || !frame.data.isObject)
        return;
    // A record of our own rather than the method registry's: lists are also built on the
    // loading thread, and the registry belongs to the main thread.
    ScriptingMethod method = {command.method, nullptr, true};
    ScriptingInvocationNoArgs invocation(&method);
    invocation.object = reinterpret_cast<MonoObject*>(frame.data.address);
    invocation.InvokeNoException();
}
