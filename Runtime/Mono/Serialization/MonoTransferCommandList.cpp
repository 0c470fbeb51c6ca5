/*
 * Turns the serialized fields of a script class into a flat list of commands, and runs such lists
 * against a transfer. Building walks the class from its topmost script base down, classifies the
 * fields and asks the callback table of the transfer kind which of them get a command. A nested
 * class puts its own commands directly behind the command that owns them, and a count on the owner
 * tells how many to skip. The lists for the four transfer kinds are built together, published once
 * in the script's cache with an atomic swap and only read afterwards. Running calls the callbacks
 * in list order, which makes the list order the stream order.
 */
#include "Runtime/Mono/Serialization/MonoTransferCommandList.h"

#include <new>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Serialization/MonoFieldSelection.h"
#include "Runtime/Mono/Serialization/MonoTransferCallbacks.h"

namespace
{
// Added to the meta flags of boolean fields and of boolean arrays or lists, on top of the field's
// own flags.
const uint32_t kBooleanMetaFlag = 0x100;
// GetMonoTransferCommands finds lists only for the kinds named here. The cache gets one entry for
// each, so its entry table must have room for them.
const MonoTransferKind kCachedKinds[] = {kMonoTransferRead, kMonoTransferWrite, kMonoTransferTypeTree,
                                         kMonoTransferRemap};

// The class is recorded twice on purpose of later steps: for an array or list, command.klass and
// command.typeKind are replaced by those of the element, while the accessor goes on describing the
// field itself.
MonoTransferCommand MakeFieldCommand(const MonoFieldInfo& info)
{
    MonoTransferCommand command;
    command.accessor.field = info.field;
    command.accessor.name = info.name;
    command.accessor.klass = info.klass;
    command.accessor.typeName = info.klass ? mono_class_get_name(info.klass) : "";
    command.accessor.typeKind = info.typeKind;
    command.accessor.offset = int32_t(mono_field_get_offset(info.field));
    command.metaFlags = info.metaFlags;
    command.klass = info.klass;
    command.typeKind = info.typeKind;
    return command;
}

bool IsWrapperValue(MonoFieldValueType type)
{
    return type == kMonoValueAnimationCurve || type == kMonoValueGradient || type == kMonoValueRectOffset ||
           type == kMonoValueGUIStyle;
}

// The stream bytes the top-level commands of the range take at least.
uint32_t MinimumBytesOfRange(const MonoTransferCommand* begin, const MonoTransferCommand* end)
{
    // Summed in 64 bits and capped at the end, so a large class cannot wrap around to a small
    // minimum.
    uint64_t bytes = 0;
    for (const MonoTransferCommand* command = begin; command < end; ++command)
    {
        if (command->callback == nullptr)
            continue;
        if (command->elementCallback)
            bytes += 4; // an array: its count
        else if (command->valueType < kMonoValueTypeCount)
            bytes += MinimumMonoValueBytes(command->valueType);
        else if (command->valueType == kMonoValueNested)
            bytes += MinimumBytesOfRange(command + 1, command + 1 + command->subCommandCount);
        // The sub-commands were either counted by the recursion above or belong to array elements,
        // of which there may be none. Walking into them would count bytes the stream need not
        // hold.
        if (command->valueType == kMonoValueNested || command->elementCallback)
            command += command->subCommandCount;
    }
    return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}

// The key is inherited, so a references-only build stays one at every level. The depth grows with
// each nested class and is what IsSerializedMonoField is given to decide by.
MonoTransferBuildContext NestedContext(const MonoTransferBuildContext& context, MonoClass* klass)
{
    MonoTransferBuildContext nested = context;
    nested.klass = klass;
    nested.depth = context.depth + 1;
    return nested;
}

void AppendList(MonoTransferCommandList& list, const MonoTransferCommandList& items)
{
    for (const MonoTransferCommand& item : items)
        list.push_back(item);
}

} // namespace

// The owner is listed first and its sub-commands directly after it, the layout RunMonoSubCommands
// and SkipMonoSubCommands depend on. The count covers deeper levels too: a class with an int and a
// nested struct of two ints gives 1 + 1 + 2 = 4 sub-commands, and the struct's own command counts
// 2.
void AddNestedClassCommands(const MonoTransferBuildContext& context, const MonoTransferCallbacks& callbacks,
                            MonoTransferCommand command, MonoTransferCommandList& list)
{
    if (!IsSerializableMonoClass(command.klass) || !callbacks.nested)
        return;
    MonoTransferCommandList sub;
    BuildMonoTransferCommands(NestedContext(context, command.klass), sub, false);
    // A nested class without references has nothing to remap and is left out. A serialization
    // callback also counts as a command, so a class that receives callbacks stays in.
    if (context.key.referencesOnly && sub.empty())
        return;
    command.callback = callbacks.nested;
    command.valueType = kMonoValueNested;
    command.subCommandCount = int32_t(sub.size());
    list.push_back(command);
    AppendList(list, sub);
}

void AddNestedClassArrayCommands(const MonoTransferBuildContext& context,
                                 const MonoTransferCallbacks& callbacks, MonoTransferCommand command,
                                 MonoTransferCommandList& list)
{
    if (!IsSerializableMonoClass(command.klass) || !callbacks.nestedArrayElement)
        return;
    MonoTransferCommandList sub;
    BuildMonoTransferCommands(NestedContext(context, command.klass), sub, false);
    if (context.key.referencesOnly && sub.empty())
        return;
    command.callback = callbacks.arrayOuter;
    command.elementCallback = callbacks.nestedArrayElement;
    command.elementClassName = mono_class_get_name(command.klass);
    command.valueType = kMonoValueNested;
    command.subCommandCount = int32_t(sub.size());
    // Used to check an element count before the array is made: an element class with just two
    // array fields takes at least 2 * 4 = 8 bytes, so a count of 100 needs 800 bytes left in the
    // stream.
    const uint32_t elementBytes = MinimumBytesOfRange(sub.begin(), sub.end());
    // A class without serialized fields takes no bytes, but a minimum of 0 would let any count
    // pass the check.
    command.minimumElementBytes = elementBytes ? elementBytes : 1;
    list.push_back(command);
    AppendList(list, sub);
}

void AddMonoArrayFieldCommand(const MonoTransferBuildContext& context, const MonoTransferCallbacks& callbacks,
                              MonoTransferCommand command, MonoTransferCommandList& list)
{
    MonoClass* fieldClass = command.accessor.klass;
    MonoClass* elementClass = GetArrayOrListElementClass(fieldClass);
    if (!elementClass)
        return;
    // GetMonoListLayout fills in the offsets for a generic list; since an element class was found,
    // anything else here is an array.
    if (!GetMonoListLayout(fieldClass, command.list))
        command.list.isArray = true;
    command.klass = elementClass;
    command.typeKind = mono_type_get_type(mono_class_get_type(elementClass));
    // The distance between elements, which the element callbacks use to compute addresses inside
    // the array.
    command.elementSize = mono_class_array_element_size(elementClass);
    const MonoFieldValueType type = ClassifyMonoValueType(
        elementClass, command.typeKind, *context.commonClasses, command.accessor.name, context.klass);
    if (type == kMonoValueNested)
    {
        AddNestedClassArrayCommands(context, callbacks, command, list);
        return;
    }
    if (type >= kMonoValueTypeCount || !callbacks.arrayElement[type])
        return;
    // Two callbacks work together: the outer one resolves and stores the array, the element one
    // handles the count and the contents.
    command.callback = callbacks.arrayOuter;
    command.elementCallback = callbacks.arrayElement[type];
    command.valueType = type;
    command.minimumElementBytes = MinimumMonoValueBytes(type);
    if (IsWrapperValue(type))
        command.nativePointerOffset = FindNativePointerOffset(elementClass);
    if (type == kMonoValueBool)
        command.metaFlags |= kBooleanMetaFlag;
    list.push_back(command);
}

void AddMonoFieldCommand(const MonoTransferBuildContext& context, const MonoFieldInfo& info,
                         MonoTransferCommandList& list)
{
    const MonoTransferCallbacks* callbacks = GetMonoTransferCallbacks(context.key.kind);
    if (!callbacks)
        return;
    MonoTransferCommand command = MakeFieldCommand(info);
    // Arrays and lists are sorted out first, because the classification below is about single
    // values; for them it is made on the element class instead.
    if (IsArrayOrListClass(info.klass))
    {
        AddMonoArrayFieldCommand(context, *callbacks, command, list);
        return;
    }
    const MonoFieldValueType type =
        ClassifyMonoValueType(info.klass, info.typeKind, *context.commonClasses, info.name, context.klass);
    if (type == kMonoValueNested)
    {
        AddNestedClassCommands(context, *callbacks, command, list);
        return;
    }
    // Covers types without a serialized form as well as those this transfer kind does not handle.
    // Either way the field leaves no trace in the list.
    if (type >= kMonoValueTypeCount || !callbacks->value[type])
        return;
    command.callback = callbacks->value[type];
    command.valueType = type;
    if (IsWrapperValue(type))
        command.nativePointerOffset = FindNativePointerOffset(info.klass);
    if (type == kMonoValueBool)
        command.metaFlags |= kBooleanMetaFlag;
    list.push_back(command);
}

// The implementation of the interface method in the class, found on a throw-away instance.
static MonoMethod* FindSerializationCallback(MonoClass* klass, const CommonScriptingClasses& classes, bool before)
{
    MonoClass* receiver = classes.iSerializationCallbackReceiver;
    ScriptingMethod* interfaceMethod = before ? classes.iSerializationCallbackReceiver_OnBeforeSerialize
                                              : classes.iSerializationCallbackReceiver_OnAfterDeserialize;
    // Structs are excluded: InvokeMonoSerializationCallback calls only on objects.
    if (!klass || !receiver || !interfaceMethod || mono_class_is_valuetype(klass) ||
        !mono_class_implements_interface(klass, receiver))
        return nullptr;
    // The lookup of a virtual method needs an object, whose class decides which implementation is
    // found. The instance is not kept.
    MonoObject* instance = NewScriptingObject(klass);
    return instance ? mono_object_get_virtual_method(instance, interfaceMethod->monoMethod) : nullptr;
}

void AddSerializationCallbackCommand(const MonoTransferBuildContext& context, MonoTransferCommandList& list,
                                     bool before)
{
    const MonoTransferCallbacks* callbacks = GetMonoTransferCallbacks(context.key.kind);
    if (!callbacks || !callbacks->serializationCallback)
        return;
    // Reading, for example, wants only the call after the fields, while remapping wants both.
    if (before ? !callbacks->callsBefore : !callbacks->callsAfter)
        return;
    MonoMethod* method = FindSerializationCallback(context.klass, *context.commonClasses, before);
    if (!method)
        return;
    MonoTransferCommand command;
    command.callback = callbacks->serializationCallback;
    command.method = method;
    command.before = before ? 1 : 0;
    command.after = before ? 0 : 1;
    list.push_back(command);
}

namespace
{

// Ends the walk up the base classes. For Derived : Base : MonoBehaviour the walk takes in Base and
// stops there.
bool IsEngineBaseClass(MonoClass* klass, const CommonScriptingClasses& classes)
{
    return klass == classes.monoBehaviour || klass == classes.scriptableObject ||
           klass == classes.systemObject;
}

MonoTransferCommandCache* BuildMonoTransferCommandCache(MonoClass* klass,
                                                        const CommonScriptingClasses& classes)
{
    void* memory = VANTU_MALLOC_ALIGNED(kMemDynamicArray, sizeof(MonoTransferCommandCache), 16);
    if (!memory)
        return nullptr;
    MonoTransferCommandCache* cache = new (memory) MonoTransferCommandCache();
    for (MonoTransferKind kind : kCachedKinds)
    {
        MonoTransferBuildContext context;
        context.klass = klass;
        context.commonClasses = &classes;
        context.key = MonoTransferKeyForKind(kind);
        MonoTransferCommandList built;
        BuildMonoTransferCommands(context, built, false);
        // The entry is taken in the order of kCachedKinds, and its key is what later lookups
        // compare with.
        MonoTransferCommandCache::Entry& entry = cache->entries[cache->count++];
        entry.key = context.key;
        // Exactly its size: the list is never grown again.
        entry.list.reserve(built.size());
        AppendList(entry.list, built);
    }
    return cache;
}
} // namespace

// Lookups compare the whole key, so callers need a key with the same referencesOnly value as here:
// 1 for remapping and 0 for the other kinds.
MonoTransferKey MonoTransferKeyForKind(MonoTransferKind kind)
{
    MonoTransferKey key;
    key.kind = kind;
    key.referencesOnly = kind == kMonoTransferRemap ? 1 : 0;
    return key;
}

// Adds the commands in the order: call before, fields of the base classes, own fields, call after.
// Reordering these steps would change the order in which the stream is read and written.
void BuildMonoTransferCommands(const MonoTransferBuildContext& context, MonoTransferCommandList& list,
                               bool isBase)
{
    if (!context.klass || !context.commonClasses)
        return;
    // A base class is part of the same object, so only the outermost call adds the callbacks;
    // otherwise they would run once per class in the chain. Nested classes are built with isBase
    // false and get their own.
    if (!isBase)
        AddSerializationCallbackCommand(context, list, true);
    MonoClass* parent = mono_class_get_parent(context.klass);
    if (parent && !IsEngineBaseClass(parent, *context.commonClasses))
    {
        MonoTransferBuildContext base = context;
        // Only the class changes. The depth stays the same, because inherited fields lie at the
        // same level as the class's own.
        base.klass = parent;
        BuildMonoTransferCommands(base, list, true);
    }
    void* iterator = nullptr;
    // Mono lists only the fields the class declares itself, which is why the bases are visited
    // separately above.
    while (MonoClassField* field = mono_class_get_fields(context.klass, &iterator))
    {
        MonoFieldInfo info = MakeMonoFieldInfo(field, context);
        if (IsSerializedMonoField(context.klass, context.depth, info, *context.commonClasses))
            AddMonoFieldCommand(context, info, list);
    }
    if (!isBase)
        AddSerializationCallbackCommand(context, list, false);
}

const MonoTransferCommandList* GetMonoTransferCommands(MonoScriptCache* scriptCache, MonoTransferKey key)
{
    if (!scriptCache)
        return nullptr;
    std::atomic<MonoTransferCommandCache*>& published = scriptCache->serializationData;
    // The acquire load pairs with the swap below: a thread that sees the pointer also sees the
    // finished lists behind it.
    MonoTransferCommandCache* cache = published.load(std::memory_order_acquire);
    while (!cache)
    {
        // The lists are built against the common classes, which only a running scripting
        // host has: without one there is nothing to build with.
        MonoManager* manager = GetMonoManagerIfExists();
        // Nothing is stored in this case, so a later call, made once a manager exists, tries
        // again.
        if (!manager)
            return nullptr;
        // Several threads may build at the same time without a lock; the swap below decides whose
        // result stays.
        MonoTransferCommandCache* built =
            BuildMonoTransferCommandCache(scriptCache->klass, manager->GetCommonClasses());
        if (!built)
            return nullptr;
        MonoTransferCommandCache* expected = nullptr;
        // The thread that loses releases its own copy and uses the winner's, which the failed
        // swap has loaded.
        if (published.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            cache = built;
        else
        {
            DestroyMonoTransferCommandCache(built);
            cache = expected;
        }
    }
    // The returned list belongs to the cache, so the pointer is good only until the cache is
    // destroyed.
    for (int32_t i = 0; i < cache->count; ++i)
    {
        if (cache->entries[i].key == key)
            return &cache->entries[i].list;
    }
    return nullptr;
}

void DestroyMonoTransferCommandCache(MonoTransferCommandCache* cache)
{
    if (!cache)
        return;
    // The cache was constructed in separately allocated memory, so its destructor is called by
    // hand before the memory goes back under the same label.
    cache->~MonoTransferCommandCache();
    VANTU_FREE(kMemDynamicArray, cache);
}

void RunMonoTransferCommands(const MonoTransferCommand* begin, const MonoTransferCommand* end, void* transfer,
                             const MonoTransferData& data)
{
    // A run has its own frame, so running sub-commands does not disturb the position or the array
    // slot of the run that started them.
    MonoTransferFrame frame;
    frame.data = data;
    frame.begin = begin;
    frame.current = begin;
    frame.end = end;
    frame.transfer = transfer;
    while (frame.current < frame.end)
    {
        // Past the command first: callbacks that own sub-commands move on past them.
        const MonoTransferCommand& command = *frame.current++;
        // Called without a check, so a command must have a callback to be put in a list.
        command.callback(command, frame);
    }
}

// For a command at index 2 with 3 sub-commands the loop already stands at 3, and this moves it to
// 6. The position only ever moves forward, so calling it twice does no harm.
void SkipMonoSubCommands(const MonoTransferCommand& command, MonoTransferFrame& frame)
{
    const MonoTransferCommand* next = &command + 1 + command.subCommandCount;
    if (frame.current < next)
        frame.current = next;
}

// Takes the first instance field the class declares as the one holding the native pointer, so the
// wrapper classes must declare theirs before other instance fields. The result is -1 when there is
// none.
int32_t FindNativePointerOffset(MonoClass* klass)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if (!(mono_field_get_flags(field) & 0x10)) // not static
            return int32_t(mono_field_get_offset(field));
    }
    return -1;
}
