#pragma once
// The managed fields of a script class, turned once per transfer kind into a flat list of
// commands (a callback with precomputed field offsets and classes), so that every later
// transfer of an instance only runs the list: no reflection, no lookups.
//
// A list is a tree flattened depth first: a nested-class or array-of-nested-class command is
// followed directly by its sub-commands, and its callback runs them itself on the nested data.
// The four lists of a class live in one MonoTransferCommandCache that the class's script cache
// points to; it is published once, with a compare-and-swap, and never written again, so any
// thread may run it without a lock.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Mono/MonoTypes.h"

struct CommonScriptingClasses;
struct MonoScriptCache;

enum MonoTransferKind : uint8_t
{
    kMonoTransferRead = 1,
    kMonoTransferWrite = 3,
    kMonoTransferTypeTree = 6,
    kMonoTransferRemap = 7,
};

// Selects a list: the kind and whether only fields that can hold references are kept.
struct MonoTransferKey
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;
    bool operator==(const MonoTransferKey& other) const
    {
        return kind == other.kind && referencesOnly == other.referencesOnly;
    }
};
MonoTransferKey MonoTransferKeyForKind(MonoTransferKind kind);

// The value kinds the serializer knows; each has a command per transfer kind.
enum MonoFieldValueType : int32_t
{
    kMonoValueBool,
    kMonoValueByte,
    kMonoValueInt,
    kMonoValueFloat,
    kMonoValueDouble,
    kMonoValueString,
    kMonoValueVector3,
    kMonoValueVector2,
    kMonoValueVector4,
    kMonoValueRect,
    kMonoValueQuaternion,
    kMonoValueMatrix4x4,
    kMonoValueBounds,
    kMonoValueColor,
    kMonoValueColor32,
    kMonoValueLayerMask,
    kMonoValueAnimationCurve,
    kMonoValueGradient,
    kMonoValueRectOffset,
    kMonoValueGUIStyle,
    kMonoValueObjectReference,
    kMonoValueTypeCount,
    // Not values of their own: a nested class or struct, or nothing the serializer can hold.
    kMonoValueNested = kMonoValueTypeCount,
    kMonoValueUnsupported,
};

// The data a command works on. A managed object's address points at its header; struct
// storage inline in another object or array element has no header before it.
struct MonoTransferData
{
    bool isObject = true;
    uint8_t* address = nullptr;
    MonoClass* klass = nullptr;

    uint8_t* FieldAddress(int32_t offset) const
    {
        return address + offset - (isObject ? 0 : sizeof(MonoObject));
    }
};

struct MonoTransferCommand;
struct MonoTransferFrame;
typedef void (*MonoTransferCallback)(const MonoTransferCommand& command, MonoTransferFrame& frame);

// One field as the runtime describes it. The texts are the runtime's own, not copied.
struct MonoFieldAccessor
{
    MonoClassField* field = nullptr;
    const char* name = nullptr;
    const char* typeName = nullptr;
    MonoClass* klass = nullptr;
    int32_t typeKind = 0;
    // Counted from the start of an object, header included.
    int32_t offset = 0;
};

// An array field, or a generic list: where its managed array is and how many elements count.
struct MonoListLayout
{
    bool isArray = true;
    MonoClassField* itemsField = nullptr;
    int32_t itemsOffset = 0;
    int32_t sizeOffset = 0;
};

// Fixed size, so that a list is one contiguous block. Field, array and callback commands use
// the members that concern them.
struct MonoTransferCommand
{
    MonoTransferCallback callback = nullptr;
    MonoFieldAccessor accessor;
    uint32_t metaFlags = 0;
    // The field's class and type kind, or the element's for an array or list.
    MonoClass* klass = nullptr;
    int32_t typeKind = 0;
    MonoFieldValueType valueType = kMonoValueUnsupported;
    // Nested commands: how many sub-commands follow this one.
    int32_t subCommandCount = 0;
    // Arrays and lists.
    MonoListLayout list;
    const char* elementClassName = nullptr;
    MonoTransferCallback elementCallback = nullptr;
    int32_t elementSize = 0;
    // Bytes an element takes in the stream at least, never 0: read counts are checked with it
    // against what remains before anything is allocated.
    uint32_t minimumElementBytes = 1;
    // Wrapper values (curves, gradients, rect offsets, styles): where the wrapper object keeps
    // the pointer to its native value; -1 when its class has no field for it.
    int32_t nativePointerOffset = -1;
    // Serialization callbacks: the interface method's implementation in the class.
    MonoMethod* method = nullptr;
    uint8_t before = 0;
    uint8_t after = 0;
};

typedef dynamic_array<MonoTransferCommand> MonoTransferCommandList;

// A wrapper class's native pointer is its first instance field: its offset, -1 without one.
int32_t FindNativePointerOffset(MonoClass* klass);

// What a callback receives: the data, where it is in the list, the transfer (of the kind the
// list was built for) and, inside array commands, the array being transferred.
struct MonoTransferFrame
{
    MonoTransferData data;
    const MonoTransferCommand* begin = nullptr;
    const MonoTransferCommand* current = nullptr;
    const MonoTransferCommand* end = nullptr;
    void* transfer = nullptr;
    MonoArray* array = nullptr;
    // The array's length, or the list's size; -1 for no array.
    int32_t arrayCount = -1;

    template <class T> T& GetTransfer() const { return *static_cast<T*>(transfer); }
};

// The four lists of a script class, filled in the order read, write, type tree, remap.
struct MonoTransferCommandCache
{
    static const int kMaxEntries = 7;
    struct Entry
    {
        MonoTransferKey key;
        MonoTransferCommandList list;
    };
    int32_t count = 0;
    Entry entries[kMaxEntries];
};

// What a build works on.
struct MonoTransferBuildContext
{
    MonoClass* klass = nullptr;
    const CommonScriptingClasses* commonClasses = nullptr;
    int32_t depth = 0;
    MonoTransferKey key;
};

// The script cache's list for the key; none for a null cache or a key without an entry.
// The first call for a cache builds all four lists of its class and publishes them with a
// compare-and-swap from null. Any thread attached to the runtime.
const MonoTransferCommandList* GetMonoTransferCommands(MonoScriptCache* cache, MonoTransferKey key);
// Releases each list's storage, then the table. Null does nothing.
void DestroyMonoTransferCommandCache(MonoTransferCommandCache* cache);

struct MonoFieldInfo;
struct MonoTransferCallbacks;
// The steps of a build, each appending commands to the list: one field (arrays and lists,
// nested classes and plain values), an array or list field, a nested class or struct with its
// sub-commands, an array of nested classes, and the serialization callback before or after
// the fields. The callbacks installed are the kind's (the context's key).
void AddMonoFieldCommand(const MonoTransferBuildContext& context, const MonoFieldInfo& info,
                         MonoTransferCommandList& list);
void AddMonoArrayFieldCommand(const MonoTransferBuildContext& context, const MonoTransferCallbacks& callbacks,
                              MonoTransferCommand command, MonoTransferCommandList& list);
void AddNestedClassCommands(const MonoTransferBuildContext& context, const MonoTransferCallbacks& callbacks,
                            MonoTransferCommand command, MonoTransferCommandList& list);
void AddNestedClassArrayCommands(const MonoTransferBuildContext& context,
                                 const MonoTransferCallbacks& callbacks, MonoTransferCommand command,
                                 MonoTransferCommandList& list);
void AddSerializationCallbackCommand(const MonoTransferBuildContext& context, MonoTransferCommandList& list,
                                     bool before);

// Appends the commands of the class's serialized fields (base classes first). Unless isBase,
// the class's serialization callbacks frame them.
void BuildMonoTransferCommands(const MonoTransferBuildContext& context, MonoTransferCommandList& list,
                               bool isBase);

// Runs [begin, end) on the data.
void RunMonoTransferCommands(const MonoTransferCommand* begin, const MonoTransferCommand* end, void* transfer,
                             const MonoTransferData& data);
// Inside a callback: takes the command's sub-commands out of the enclosing range.
void SkipMonoSubCommands(const MonoTransferCommand& command, MonoTransferFrame& frame);
