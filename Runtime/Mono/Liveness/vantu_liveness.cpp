#include "Runtime/Mono/Liveness/vantu_liveness.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/profiler.h>

#include "Runtime/Core/Memory/LabelledAllocator.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

namespace
{
const uint32_t kNoObject = 0xFFFFFFFFu;
const uint32_t kMinimumCapacity = 1000;
const int kReportBatch = 64;
// Field attributes of the metadata.
const uint32_t kFieldStatic = 0x10;
const uint32_t kFieldLiteral = 0x40;
// The offset of thread and context statics, which live outside the class's static data.
const uint32_t kSpecialStaticOffset = 0xFFFFFFFFu;

enum FilterResult : uint8_t
{
    kNotReported = 0,
    kReported = 1,
    kAlwaysReported = 2,
};

// What a field of type t can hold, as far as the scan is concerned.
enum FieldKind
{
    kFieldHoldsNothing,
    kFieldString,    // strings are never followed through a field typed string
    kFieldReference, // a reference to follow
    kFieldInline,    // a value type laid out in place, whose own fields are looked at
};

// One live object as the collector saw it with the world stopped.
struct SnapshotObject
{
    MonoObject* object;
    MonoClass* klass;
    uint32_t firstRef;
    uint32_t refCount;
    uint8_t filter;
    bool marked;
};

// A reference as the heap walk gives it, before the targets are resolved to objects.
struct WalkedRef
{
    uintptr_t offset;
    MonoObject* target;
};

// What the scan needs of a class, computed once per state.
struct ClassLayout
{
    uint8_t filter = kNotReported;
    bool valueArray = false; // an array whose elements are laid out in place
    int32_t elementSize = 0;
    // Offsets (from the object, or from an element of a value-type array) of fields typed
    // string: the collector reports what they hold, the scan must not.
    dynamic_array<int32_t> stringSlots{kMemMono};
};

// A static-data area that holds references, as the runtime registered it as a root.
struct StaticArea
{
    const uint8_t* start;
    MonoVTable* vtable;
};

MonoProfilerHandle g_Profiler = nullptr;

std::mutex g_StaticAreasMutex;
dynamic_array<StaticArea> g_StaticAreas(kMemMono);

dynamic_array<MonoClass*> g_AlwaysReported(kMemMono);

// The hold on collections: while a state lives, collections of other threads wait.
std::mutex g_HoldMutex;
std::condition_variable g_HoldReleased;
std::atomic<bool> g_Held{false};
std::atomic<LivenessState*> g_Recording{nullptr};
std::atomic<std::thread::id> g_HoldOwner;
std::atomic<bool> g_HasOwner{false};
// The size of the last walk, so that the next one finds room already made.
size_t g_LastObjectCount = 0;
size_t g_LastRefCount = 0;

int32_t ObjectHeaderSize()
{
    // Instance field offsets of a value type count the object header of its boxed form.
    static const int32_t size = []
    {
        MonoClassField* value = mono_class_get_field_from_name(mono_get_int32_class(), "m_value");
        return value ? int32_t(mono_field_get_offset(value)) : int32_t(2 * sizeof(void*));
    }();
    return size;
}

bool IsOwnerThread()
{
    return g_HasOwner.load() && g_HoldOwner.load() == std::this_thread::get_id();
}

FieldKind ClassifyField(MonoType* type, MonoClass** inlineClass)
{
    if (!mono_type_is_byref(type))
    {
        const int t = mono_type_get_type(type);
        if (t == MONO_TYPE_VALUETYPE || t == MONO_TYPE_GENERICINST)
        {
            MonoClass* klass = mono_class_from_mono_type(type);
            if (klass && mono_class_is_valuetype(klass) && !mono_class_is_enum(klass))
            {
                *inlineClass = klass;
                return kFieldInline;
            }
        }
    }
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_STRING:
        return kFieldString;
    case MONO_TYPE_CLASS:
    case MONO_TYPE_ARRAY:
    case MONO_TYPE_OBJECT:
    case MONO_TYPE_SZARRAY:
        return kFieldReference;
    case MONO_TYPE_GENERICINST:
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        return klass && !mono_class_is_valuetype(klass) ? kFieldReference : kFieldHoldsNothing;
    }
    default:
        return kFieldHoldsNothing;
    }
}

// Visits the instance fields of klass and its bases that can hold references, value types
// expanded in place. base is added to each field offset (which counts the object header).
template <class Visit> void ForEachInstanceSlot(MonoClass* klass, intptr_t base, const Visit& visit)
{
    for (MonoClass* c = klass; c; c = mono_class_get_parent(c))
    {
        void* iter = nullptr;
        while (MonoClassField* field = mono_class_get_fields(c, &iter))
        {
            if (mono_field_get_flags(field) & (kFieldStatic | kFieldLiteral))
                continue;
            MonoClass* inlineClass = nullptr;
            const FieldKind kind = ClassifyField(mono_field_get_type(field), &inlineClass);
            const intptr_t offset = base + intptr_t(mono_field_get_offset(field));
            if (kind == kFieldInline)
                ForEachInstanceSlot(inlineClass, offset - ObjectHeaderSize(), visit);
            else if (kind != kFieldHoldsNothing)
                visit(offset, kind);
        }
    }
}

void CollectStringSlots(MonoClass* klass, intptr_t base, dynamic_array<int32_t>& slots)
{
    ForEachInstanceSlot(klass, base,
                        [&](intptr_t offset, FieldKind kind)
                        {
                            if (kind == kFieldString)
                                slots.push_back(int32_t(offset));
                        });
}

bool IsAlwaysReported(MonoClass* klass)
{
    return std::binary_search(g_AlwaysReported.begin(), g_AlwaysReported.end(), klass);
}

uint8_t FilterClass(MonoClass* klass, MonoClass* filter)
{
    if (IsAlwaysReported(klass))
        return kAlwaysReported;
    if (!filter || mono_class_is_subclass_of(klass, filter, false))
        return kReported;
    return kNotReported;
}

void ComputeLayout(MonoClass* klass, MonoClass* filter, ClassLayout& layout)
{
    layout.filter = FilterClass(klass, filter);
    if (mono_class_get_rank(klass) == 0)
    {
        CollectStringSlots(klass, 0, layout.stringSlots);
        return;
    }
    MonoClass* element = mono_class_get_element_class(klass);
    if (mono_class_is_valuetype(element))
    {
        layout.valueArray = true;
        layout.elementSize = mono_class_array_element_size(element);
        CollectStringSlots(element, -intptr_t(ObjectHeaderSize()), layout.stringSlots);
    }
}

bool Contains(const dynamic_array<int32_t>& slots, int32_t offset)
{
    return std::find(slots.begin(), slots.end(), offset) != slots.end();
}

// Runtime event hooks.
void OnRootRegister(MonoProfiler*, const mono_byte* start, uintptr_t size, MonoGCRootSource source,
                    const void* key, const char* name)
{
    if (source != MONO_ROOT_SOURCE_STATIC || !key)
        return;
    std::lock_guard<std::mutex> hold(g_StaticAreasMutex);
    g_StaticAreas.push_back(StaticArea{start, static_cast<MonoVTable*>(const_cast<void*>(key))});
}

void OnRootUnregister(MonoProfiler*, const mono_byte* start)
{
    std::lock_guard<std::mutex> hold(g_StaticAreasMutex);
    for (StaticArea* area = g_StaticAreas.begin(); area != g_StaticAreas.end(); ++area)
    {
        if (area->start == start)
        {
            g_StaticAreas.erase(area);
            return;
        }
    }
}

int RecordObject(MonoObject* object, MonoClass* klass, uintptr_t size, uintptr_t count, MonoObject** refs,
                 uintptr_t* offsets, void* data);
void RecordHeap(LivenessState& state);

void OnGCEvent(MonoProfiler*, MonoProfilerGCEvent event, uint32_t generation, mono_bool isSerial)
{
    if (event == MONO_GC_EVENT_PRE_STOP_WORLD)
    {
        // A collection of another thread would move the objects whose addresses the scan
        // reports: it waits until the scan is over.
        if (!g_Held.load() || IsOwnerThread())
            return;
        std::unique_lock<std::mutex> hold(g_HoldMutex);
        g_HoldReleased.wait(hold, [] { return !g_Held.load(); });
    }
    else if (event == MONO_GC_EVENT_PRE_START_WORLD)
    {
        LivenessState* state = g_Recording.load();
        if (state && IsOwnerThread())
        {
            // Every thread is still stopped: the heap is exactly what the scan must see.
            RecordHeap(*state);
            g_Held.store(true);
        }
    }
}
} // namespace

struct LivenessState
{
    uint32_t first = 0;
    dynamic_array<uint32_t> visited{kMemMono};
    MonoClass* filter = nullptr;
    dynamic_array<uint32_t> stack{kMemMono};
    void* userData = nullptr;
    LivenessReportCallback callback = nullptr;

    // The heap as the collector left it: the objects, their references as indices into
    // objects (references held only through fields typed string left out), and an open
    // hash table from address to index.
    dynamic_array<SnapshotObject> objects{kMemMono};
    dynamic_array<uint32_t> refs{kMemMono};
    dynamic_array<uint32_t> addressIndex{kMemMono};
    dynamic_array<WalkedRef> walked{kMemMono};
};

namespace
{
int RecordObject(MonoObject* object, MonoClass* klass, uintptr_t size, uintptr_t count, MonoObject** refs,
                 uintptr_t* offsets, void* data)
{
    LivenessState& state = *static_cast<LivenessState*>(data);
    // An object with many references arrives in several calls; the later ones have size 0.
    if (state.objects.empty() || state.objects[state.objects.size() - 1].object != object)
        state.objects.push_back(SnapshotObject{object, klass, uint32_t(state.walked.size()), 0, 0, false});
    SnapshotObject& recorded = state.objects[state.objects.size() - 1];
    for (uintptr_t i = 0; i < count; ++i)
    {
        if (!refs[i])
            continue;
        state.walked.push_back(WalkedRef{offsets[i], refs[i]});
        ++recorded.refCount;
    }
    return 0;
}

void RecordHeap(LivenessState& state)
{
    // A collection may stop the world more than once: the last walk is the one that holds.
    state.objects.clear();
    state.walked.clear();
    mono_gc_walk_heap(0, RecordObject, &state);
}

size_t AddressSlot(const void* address, size_t mask)
{
    // Objects are at least 8-byte aligned: the low bits carry nothing.
    return size_t((uintptr_t(address) >> 3) * 0x9E3779B97F4A7C15ull >> 16) & mask;
}

void BuildAddressIndex(LivenessState& state)
{
    size_t size = 16;
    while (size < state.objects.size() * 2)
        size *= 2;
    state.addressIndex.resize(size);
    std::fill(state.addressIndex.begin(), state.addressIndex.end(), kNoObject);
    const size_t mask = size - 1;
    for (uint32_t i = 0; i < uint32_t(state.objects.size()); ++i)
    {
        size_t slot = AddressSlot(state.objects[i].object, mask);
        while (state.addressIndex[slot] != kNoObject)
            slot = (slot + 1) & mask;
        state.addressIndex[slot] = i;
    }
}

uint32_t FindObject(const LivenessState& state, const void* address)
{
    const size_t mask = state.addressIndex.size() - 1;
    for (size_t slot = AddressSlot(address, mask);; slot = (slot + 1) & mask)
    {
        const uint32_t index = state.addressIndex[slot];
        if (index == kNoObject || (const void*)state.objects[index].object == address)
            return index;
    }
}

typedef std::unordered_map<MonoClass*, ClassLayout, std::hash<MonoClass*>, std::equal_to<MonoClass*>,
                           LabelledAllocator<std::pair<MonoClass* const, ClassLayout>, kMemMono>>
    LayoutMap;

// Turns the walk into the graph the scans follow, with the world running again.
void BuildGraph(LivenessState& state)
{
    BuildAddressIndex(state);
    LayoutMap layouts;
    MonoClass* lastClass = nullptr;
    ClassLayout* layoutOfLast = nullptr;
    intptr_t arrayDataOffset = -1;
    state.refs.clear();
    state.refs.reserve(state.walked.size());
    for (SnapshotObject& object : state.objects)
    {
        if (object.klass != lastClass)
        {
            auto inserted = layouts.try_emplace(object.klass);
            if (inserted.second)
                ComputeLayout(object.klass, state.filter, inserted.first->second);
            lastClass = object.klass;
            layoutOfLast = &inserted.first->second;
        }
        const ClassLayout& layout = *layoutOfLast;
        if (layout.valueArray && arrayDataOffset < 0)
            arrayDataOffset =
                intptr_t(mono_array_addr_with_size(reinterpret_cast<MonoArray*>(object.object), 1, 0)) -
                intptr_t(object.object);
        object.filter = layout.filter;
        const uint32_t first = uint32_t(state.refs.size());
        for (uint32_t i = 0; i < object.refCount; ++i)
        {
            const WalkedRef& ref = state.walked[object.firstRef + i];
            intptr_t slot = intptr_t(ref.offset);
            if (layout.valueArray)
                slot = layout.elementSize > 0 ? (slot - arrayDataOffset) % layout.elementSize : 0;
            if (Contains(layout.stringSlots, int32_t(slot)))
                continue;
            const uint32_t target = FindObject(state, ref.target);
            if (target != kNoObject)
                state.refs.push_back(target);
        }
        object.firstRef = first;
        object.refCount = uint32_t(state.refs.size()) - first;
    }
    state.walked.clear_dealloc();
}

void AddObject(LivenessState& state, uint32_t index)
{
    if (index == kNoObject)
        return;
    SnapshotObject& object = state.objects[index];
    if (object.marked)
        return;
    // Objects that neither lead anywhere nor interest the caller are not even stored.
    if (object.refCount == 0 && object.filter == kNotReported)
        return;
    object.marked = true;
    state.visited.push_back(index);
    if (object.refCount)
        state.stack.push_back(index);
}

void AddAddress(LivenessState& state, const void* address)
{
    if (address)
        AddObject(state, FindObject(state, address));
}

void ProcessStack(LivenessState& state)
{
    while (!state.stack.empty())
    {
        const SnapshotObject& object = state.objects[state.stack[state.stack.size() - 1]];
        state.stack.pop_back();
        for (uint32_t i = 0; i < object.refCount; ++i)
            AddObject(state, state.refs[object.firstRef + i]);
    }
}

void Report(LivenessState& state)
{
    void* batch[kReportBatch];
    int count = 0;
    for (size_t i = state.first; i < state.visited.size(); ++i)
    {
        const SnapshotObject& object = state.objects[state.visited[i]];
        if (object.filter == kNotReported)
            continue;
        const uintptr_t value = uintptr_t(object.object) | (object.filter == kAlwaysReported ? 1u : 0u);
        batch[count++] = reinterpret_cast<void*>(value);
        if (count == kReportBatch)
        {
            state.callback(batch, count, state.userData);
            count = 0;
        }
    }
    if (count)
        state.callback(batch, count, state.userData);
}

void BeginScan(LivenessState& state)
{
    state.first = uint32_t(state.visited.size());
    state.stack.clear();
}

// A value type held in place in static data: its reference fields are roots.
void AddInlineStatic(LivenessState& state, const uint8_t* value, MonoClass* klass)
{
    ForEachInstanceSlot(klass, -intptr_t(ObjectHeaderSize()),
                        [&](intptr_t offset, FieldKind kind)
                        {
                            if (kind == kFieldReference)
                                AddAddress(state, *reinterpret_cast<void* const*>(value + offset));
                        });
}

void AddStaticsOf(LivenessState& state, const StaticArea& area)
{
    MonoClass* klass = mono_vtable_class(area.vtable);
    void* iter = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iter))
    {
        const uint32_t flags = mono_field_get_flags(field);
        const uint32_t offset = mono_field_get_offset(field);
        if (!(flags & kFieldStatic) || (flags & kFieldLiteral) || offset == kSpecialStaticOffset)
            continue;
        MonoClass* inlineClass = nullptr;
        const FieldKind kind = ClassifyField(mono_field_get_type(field), &inlineClass);
        if (kind == kFieldInline)
            AddInlineStatic(state, area.start + offset, inlineClass);
        else if (kind == kFieldReference)
            AddAddress(state, *reinterpret_cast<void* const*>(area.start + offset));
    }
}

void ReleaseHold()
{
    {
        std::lock_guard<std::mutex> hold(g_HoldMutex);
        g_Held.store(false);
        g_HasOwner.store(false);
    }
    g_HoldReleased.notify_all();
}
} // namespace

void InitializeLivenessScan()
{
    if (g_Profiler)
        return;
    g_Profiler = mono_profiler_create(nullptr);
    mono_profiler_set_gc_root_register_callback(g_Profiler, OnRootRegister);
    mono_profiler_set_gc_root_unregister_callback(g_Profiler, OnRootUnregister);
    mono_profiler_set_gc_event_callback(g_Profiler, OnGCEvent);
}

void ShutdownLivenessScan()
{
    {
        std::lock_guard<std::mutex> hold(g_StaticAreasMutex);
        g_StaticAreas.clear_dealloc();
    }
    g_AlwaysReported.clear_dealloc();
}

// C linkage comes from the declarations in the header.
LivenessState* liveness_state_new(MonoClass* filter, uint32_t expectedCount, LivenessReportCallback callback,
                                  void* userData)
{
    InitializeLivenessScan();
    if (g_HasOwner.load())
    {
        ErrorString("A reachability scan is already running");
        return nullptr;
    }
    void* memory = VANTU_MALLOC(kMemMono, sizeof(LivenessState));
    LivenessState* state = new (memory) LivenessState();
    state->filter = filter;
    state->callback = callback;
    state->userData = userData;
    const uint32_t capacity = std::max(expectedCount, kMinimumCapacity);
    state->visited.reserve(size_t(capacity) * 4);
    state->stack.reserve(capacity);
    // The walk runs with the world stopped, where growing costs most: make room up front.
    state->objects.reserve(std::max(size_t(capacity) * 4, g_LastObjectCount + g_LastObjectCount / 4));
    state->walked.reserve(std::max(size_t(capacity) * 8, g_LastRefCount + g_LastRefCount / 4));

    g_HoldOwner.store(std::this_thread::get_id());
    g_HasOwner.store(true);
    g_Recording.store(state);
    mono_gc_collect(mono_gc_max_generation());
    g_Recording.store(nullptr);
    // The hold starts inside the collection, before the world runs again.
    g_Held.store(true);
    if (state->objects.empty())
        ErrorString("The managed heap walk found no objects: the reachability scan will report nothing");
    g_LastObjectCount = state->objects.size();
    g_LastRefCount = state->walked.size();
    BuildGraph(*state);
    return state;
}

void liveness_scan_statics(LivenessState* state)
{
    if (!state)
        return;
    BeginScan(*state);
    MonoDomain* domain = mono_domain_get();
    MonoImage* corlib = mono_get_corlib();
    dynamic_array<StaticArea> areas(kMemTempAlloc);
    {
        std::lock_guard<std::mutex> hold(g_StaticAreasMutex);
        areas.assign(g_StaticAreas.begin(), g_StaticAreas.end());
    }
    for (const StaticArea& area : areas)
    {
        if (mono_vtable_domain(area.vtable) != domain)
            continue;
        if (mono_class_get_image(mono_vtable_class(area.vtable)) == corlib)
            continue;
        AddStaticsOf(*state, area);
    }
    ProcessStack(*state);
    Report(*state);
}

void liveness_scan_from_root(MonoObject* root, LivenessState* state)
{
    if (!state || !root)
        return;
    BeginScan(*state);
    const uint32_t index = FindObject(*state, root);
    if (index == kNoObject)
    {
        ErrorString("Reachability scan root is not a managed object that was alive when the scan started");
        return;
    }
    // The root is followed but not marked: it is reported only when reached again.
    state->stack.push_back(index);
    ProcessStack(*state);
    Report(*state);
}

void liveness_state_free(LivenessState* state)
{
    if (!state)
        return;
    ReleaseHold();
    state->~LivenessState();
    VANTU_FREE(kMemMono, state);
}

void liveness_mark_class_always_reported(MonoClass* klass)
{
    if (!klass || IsAlwaysReported(klass))
        return;
    MonoClass** position = std::lower_bound(g_AlwaysReported.begin(), g_AlwaysReported.end(), klass);
    const size_t index = size_t(position - g_AlwaysReported.begin());
    g_AlwaysReported.push_back(klass);
    std::rotate(g_AlwaysReported.begin() + index, g_AlwaysReported.end() - 1, g_AlwaysReported.end());
}
