#pragma once
// The callbacks one transfer kind installs in its command lists, and the helpers they share:
// reference stores through the collector's write barriers and access to array and list fields.
#include "Runtime/Mono/Serialization/MonoTransferCommandList.h"

struct MonoTransferCallbacks
{
    // A field of each value type; null where the kind has nothing to do for it (the command is
    // then left out of the list).
    MonoTransferCallback value[kMonoValueTypeCount];
    // The count and elements of an array of each value type.
    MonoTransferCallback arrayElement[kMonoValueTypeCount];
    MonoTransferCallback nested;
    MonoTransferCallback nestedArrayElement;
    // Resolves the managed array of an array or list field and runs the element callback.
    MonoTransferCallback arrayOuter;
    // Calls OnBeforeSerialize / OnAfterDeserialize; null when the kind calls neither.
    MonoTransferCallback serializationCallback;
    bool callsBefore;
    bool callsAfter;
};

const MonoTransferCallbacks& GetMonoReadCallbacks();
const MonoTransferCallbacks& GetMonoWriteCallbacks();
const MonoTransferCallbacks& GetMonoRemapCallbacks();
const MonoTransferCallbacks& GetMonoTypeTreeCallbacks();
// Null for a kind without callbacks.
const MonoTransferCallbacks* GetMonoTransferCallbacks(uint8_t kind);

// Adds the commands of the wrapper values (curves, gradients, rect offsets, styles) of a kind.
void AddMonoWrapperCallbacks(uint8_t kind, MonoTransferCallbacks& callbacks);

// Inside an array's element callback: reads the element count (checked against what remains)
// and puts an array of that length in the frame's slot; the count.
int32_t ReadMonoArrayCount(const MonoTransferCommand& command, MonoTransferFrame& frame);
// Writes the frame's element count; the count.
int32_t WriteMonoArrayCount(MonoTransferFrame& frame);

// Stores a reference into a field of the data (an object's field or struct storage inside an
// object or array element), through the write barrier.
void StoreMonoFieldReference(const MonoTransferData& data, const MonoFieldAccessor& accessor,
                             MonoObject* value);
MonoObject* LoadMonoFieldReference(const MonoTransferData& data, const MonoFieldAccessor& accessor);
void StoreMonoArrayElement(MonoArray* array, int32_t index, MonoObject* value);
inline MonoObject* LoadMonoArrayElement(MonoArray* array, int32_t index)
{
    return *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(MonoObject*), index));
}
// A new array of the element class; never null for a count of 0 or more.
MonoArray* NewMonoArray(MonoClass* elementClass, int32_t count);

// The array behind an array or list field. A null list is made (not stored) so that it can be
// filled; Set stores the array (and the list with its size) back.
class MonoArrayAccessor
{
  public:
    MonoArrayAccessor(const MonoTransferCommand& command, const MonoTransferData& data);
    bool HasData() const { return m_Owner.address != nullptr; }
    // The array and its element count (the list's size); null and -1 without one.
    void Get(MonoArray*& array, int32_t& count) const;
    void Set(MonoArray* array, int32_t count);

  private:
    const MonoTransferCommand& m_Command;
    MonoTransferData m_Owner;
    MonoObject* m_List = nullptr;
};

// The nested-class data of a field: struct storage in place, or the object the field refers
// to (made, constructor run, and stored when null). Without enclosing data (a type tree
// without an instance) a class gets a throw-away instance and a struct no data.
MonoTransferData GetNestedMonoData(const MonoTransferCommand& command, const MonoTransferData& data);
// The data of element i of an array of nested classes; null class elements are made and stored.
MonoTransferData GetNestedMonoElementData(const MonoTransferCommand& command, MonoArray* array,
                                          int32_t index);
// Runs the command's sub-commands (which directly follow it) on the data.
void RunMonoSubCommands(const MonoTransferCommand& command, MonoTransferFrame& frame,
                        const MonoTransferData& data);
// Calls the command's serialization method on the object of the frame's data; an exception is
// logged and the transfer goes on.
void InvokeMonoSerializationCallback(const MonoTransferCommand& command, const MonoTransferFrame& frame);
