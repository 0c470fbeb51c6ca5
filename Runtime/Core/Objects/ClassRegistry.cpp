#include "Runtime/Core/Objects/ClassRegistry.h"

#include <cstring>
#include <map>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

typedef std::map<int32_t, ClassRecord, std::less<int32_t>,
                 RegistryAllocator<std::pair<const int32_t, ClassRecord>>>
    ClassMap;
typedef std::map<const char*, int32_t, CStringLess, RegistryAllocator<std::pair<const char* const, int32_t>>>
    NameMap;

struct ClassRegistryState
{
    ClassMap classes;
    NameMap names;
    int32_t classCount = 0;
    dynamic_array<uint32_t> registeredBits{kMemBaseObject};
    dynamic_array<uint32_t> derivationMatrix{kMemBaseObject};
};

ClassRegistryState* g_Registry = nullptr;

// The class maps, the two bit vectors and IDToObjectMap are created with the engine's runtime
// statics and destroyed with them at exit. Programs that never create the statics (tools,
// fuzzers) create them through InitializeEngineClasses, which does nothing when they exist.
void* const g_RegistryStatic =
    RegisterRuntimeStaticObject(&g_Registry, &Object::StaticInitialize, &Object::StaticDestroyWhenEmpty, 0);

struct ClassHooks
{
    ClassHook registration = nullptr;
    ClassHook initialization = nullptr;
    ClassHook postInitialization = nullptr;
    ClassHook cleanup = nullptr;
};

// Exists from program start; filled by the player's class list before anything else uses the
// registry.
dynamic_array<ClassHooks>* g_ClassHooks = nullptr;

const char* const kEmptyClassName = "";

bool TestBit(const dynamic_array<uint32_t>& bits, size_t index)
{
    return (bits[index >> 5] >> (index & 31)) & 1;
}
void SetBit(dynamic_array<uint32_t>& bits, size_t index)
{
    bits[index >> 5] |= 1u << (index & 31);
}

void ClearBits(dynamic_array<uint32_t>& bits, size_t bitCount)
{
    bits.resize((bitCount + 31) / 32);
    memset(bits.data(), 0, bits.size() * sizeof(uint32_t));
}

bool WalksToBase(const ClassRecord* record, int32_t baseClassID)
{
    for (; record; record = record->base)
        if (record->classID == baseClassID)
            return true;
    return false;
}

template <ClassHook ClassHooks::*Member> void RunHooks()
{
    // The table may grow while hooks run; its length is read again every time.
    for (size_t i = 0; g_ClassHooks && i < g_ClassHooks->size(); ++i)
        if (ClassHook hook = (*g_ClassHooks)[i].*Member)
            hook();
}
} // namespace

void Object::StaticInitialize()
{
    if (!ms_IDToObject)
    {
        ClearLiveClassCounts();
        ms_IDToObject = CreateIDToObjectMap();
    }
    if (!g_Registry)
        g_Registry =
            new (MemoryAllocateNoOptions(sizeof(ClassRegistryState), kMemBaseObject, 16, __FILE__, __LINE__))
                ClassRegistryState();
}

void Object::StaticDestroy()
{
    if (g_Registry)
    {
        g_Registry->~ClassRegistryState();
        MemoryFree(g_Registry, kMemBaseObject);
        g_Registry = nullptr;
    }
    if (ms_IDToObject)
    {
        ms_IDToObject->~IDToObjectMap();
        MemoryFree(ms_IDToObject, kMemBaseObject);
        ms_IDToObject = nullptr;
        ClearLiveClassCounts();
    }
}

void Object::StaticDestroyWhenEmpty()
{
    // Freed under live objects, the map would leave them unreachable and a later deletion of
    // one would use the freed map.
    if (!ms_IDToObject || ms_IDToObject->empty())
        StaticDestroy();
}

void Object::RegisterClass(int32_t classID, int32_t baseClassID, const char* name, size_t size,
                           ObjectFactory factory, bool isAbstract)
{
    ClassMap& classes = g_Registry->classes;
    // The first registration wins.
    if (classes.count(classID))
        return;
    ClassMap::const_iterator base = classes.find(baseClassID);
    ClassRecord record = {
        base != classes.end() ? &base->second : nullptr, factory, name, classID, size, isAbstract};
    classes.emplace(classID, record);
    g_Registry->names[name] = classID;
}

const ClassRecord* Object::LookupClassInfo(int32_t classID)
{
    if (!g_Registry)
        return nullptr;
    ClassMap::const_iterator found = g_Registry->classes.find(classID);
    return found == g_Registry->classes.end() ? nullptr : &found->second;
}

const char* Object::ClassIDToString(int32_t classID)
{
    const ClassRecord* record = LookupClassInfo(classID);
    return record ? record->name : kEmptyClassName;
}

int32_t Object::StringToClassID(const char* name)
{
    if (!g_Registry)
        return -1;
    NameMap::const_iterator found = g_Registry->names.find(name);
    return found == g_Registry->names.end() ? -1 : found->second;
}

int32_t Object::GetSuperClassID(int32_t classID)
{
    const ClassRecord* record = LookupClassInfo(classID);
    return record && record->base ? record->base->classID : 0;
}

bool Object::IsDerivedFrom(int32_t classID, int32_t baseClassID)
{
    if (!g_Registry)
        return false;
    const int32_t count = g_Registry->classCount;
    if (uint32_t(classID) >= uint32_t(count) || uint32_t(baseClassID) >= uint32_t(count))
        return false;
    return TestBit(g_Registry->derivationMatrix, size_t(classID) * count + baseClassID);
}

void Object::CollectDerivedClasses(int32_t baseClassID, dynamic_array<int32_t>& classIDs, bool onlyConcrete)
{
    for (const ClassMap::value_type& entry : g_Registry->classes)
    {
        const ClassRecord& record = entry.second;
        if (onlyConcrete && record.isAbstract)
            continue;
        if (IsDerivedFrom(record.classID, baseClassID))
            classIDs.push_back(record.classID);
    }
}

void RegisterClassCallbacks(int32_t classID, ClassHook registration, ClassHook initialization,
                            ClassHook postInitialization, ClassHook cleanup)
{
    if (!g_ClassHooks)
        g_ClassHooks =
            new (MemoryAllocateNoOptions(sizeof(dynamic_array<ClassHooks>), kMemBaseObject, 16, __FILE__,
                                         __LINE__)) dynamic_array<ClassHooks>(kMemBaseObject);
    if (g_ClassHooks->size() < size_t(classID) + 1)
        g_ClassHooks->resize(size_t(classID) + 1);

    ClassHooks& entry = (*g_ClassHooks)[classID];
    if (entry.registration || entry.initialization || entry.postInitialization || entry.cleanup)
    {
        std::string message =
            FormatString("ClassID: %d is already registered. ClassID's have to be unique", int(classID));
        ReportLogMessage(message.c_str(), 0, "", __LINE__, kLogModeInternalError, 0, 0);
    }
    entry.registration = registration;
    entry.initialization = initialization;
    entry.postInitialization = postInitialization;
    entry.cleanup = cleanup;
}

void InitializeAllClasses()
{
    RunHooks<&ClassHooks::registration>();

    ClassRegistryState& registry = *g_Registry;
    registry.classCount = kClassIDCount;
    ClearBits(registry.derivationMatrix, size_t(kClassIDCount) * kClassIDCount);
    ClearBits(registry.registeredBits, kClassIDCount);

    // The only time a base chain is walked: afterwards every class test is one bit read.
    for (int32_t i = 0; i < kClassIDCount; ++i)
    {
        const ClassRecord* record = Object::LookupClassInfo(i);
        if (!record)
            continue;
        SetBit(registry.registeredBits, i);
        for (int32_t j = 0; j < kClassIDCount; ++j)
            if (Object::LookupClassInfo(j) && WalksToBase(record, j))
                SetBit(registry.derivationMatrix, size_t(i) * kClassIDCount + j);
    }
}

void CallClassInitializationHooks()
{
    RunHooks<&ClassHooks::initialization>();
}
void CallClassPostInitializationHooks()
{
    RunHooks<&ClassHooks::postInitialization>();
}

void CallClassCleanupHooks()
{
    RunHooks<&ClassHooks::cleanup>();
    if (g_ClassHooks)
    {
        g_ClassHooks->~dynamic_array<ClassHooks>();
        MemoryFree(g_ClassHooks, kMemBaseObject);
        g_ClassHooks = nullptr;
    }
}
