/*
 * Creates managed fixture objects, reaches their fields by name, builds expected streams byte by
 * byte, and runs TransferMonoFields in its writing, reading and type-tree forms. The three
 * transfers take their script cache from one map keyed by class, so a cache made by a write also
 * serves the later read of the same class. SetUp has to run before any transfer, and TearDown
 * releases the caches before it deletes the native objects.
 */
#include "Mono/Serialization/ManagedFieldTestSupport.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

MonoObject* NewFixtureInstance(const char* className)
{
    MonoClass* klass = GetFixtureClass(className);
    EXPECT_NE(klass, nullptr) << className;
    MonoObject* object = NewScriptingObject(klass);
    // Allocating a Mono object does not run its constructor, so without this call the field
    // initialisers of the fixture class would not take effect.
    RunDefaultConstructorLogged(object);
    return object;
}

MonoClassField* FixtureField(MonoObject* object, const char* name)
{
    // The lookup starts at the object's runtime class and goes on through its base classes, so
    // inherited fields are found too.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
    EXPECT_NE(field, nullptr) << name;
    return field;
}

std::string GetStringField(MonoObject* object, const char* name)
{
    return ScriptingStringToUTF8(GetFieldValue<MonoString*>(object, name));
}

void SetStringField(MonoObject* object, const char* name, const char* text)
{
    // A null text stores a null reference, which a test can tell apart from an empty string
    // object.
    MonoString* string = text ? NewScriptingString(text) : nullptr;
    mono_field_set_value(object, FixtureField(object, name), string);
}

namespace
{
MonoClassField* StaticField(const char* className, const char* name, MonoVTable*& vtable)
{
    MonoClass* klass = GetFixtureClass(className);
    // Static fields belong to a class within a domain, so Mono reaches them through the vtable
    // where an instance field would need an object.
    vtable = mono_class_vtable(mono_domain_get(), klass);
    return mono_class_get_field_from_name(klass, name);
}
} // namespace

std::string GetStaticString(const char* className, const char* name)
{
    MonoVTable* vtable = nullptr;
    MonoClassField* field = StaticField(className, name, vtable);
    MonoString* value = nullptr;
    mono_field_static_get_value(vtable, field, &value);
    return ScriptingStringToUTF8(value);
}

void SetStaticString(const char* className, const char* name, const char* text)
{
    MonoVTable* vtable = nullptr;
    MonoClassField* field = StaticField(className, name, vtable);
    MonoString* string = NewScriptingString(text);
    // The setter takes the reference itself, while the getter above takes the address of the
    // variable to fill.
    mono_field_static_set_value(vtable, field, string);
}

MonoArray* NewIntArray(const std::vector<int32_t>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::vector<int32_t> IntArrayValues(MonoArray* array)
{
    std::vector<int32_t> values;
    // The null test must come before the length call. A null array gives an empty vector, so
    // callers that care about the difference have to look at the field itself.
    for (uintptr_t i = 0; array && i < mono_array_length(array); ++i)
        values.push_back(mono_array_get(array, int32_t, i));
    return values;
}

StreamBuilder& StreamBuilder::Int(int32_t value)
{
    // Lowest byte first: 20 becomes 14 00 00 00 in hex, and -1 becomes four FF bytes. The unsigned
    // cast keeps the sign out of the shift.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    return *this;
}

StreamBuilder& StreamBuilder::Byte(uint8_t value)
{
    bytes.push_back(value);
    return *this;
}

StreamBuilder& StreamBuilder::Text(const std::string& text)
{
    Int(int32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // Pads the whole stream to a multiple of four, not the text alone. In an empty stream "a"
    // takes 4 + 1 bytes and gets three zeros.
    while (bytes.size() % 4)
        bytes.push_back(0);
    return *this;
}

void ManagedFieldFixture::SetUp()
{
    // The result is ignored: the runtime has to be started before the log is emptied, or its
    // output would be mixed with the messages a test looks for.
    GetTestMonoManager();
    log.Take(); // what the runtime's start printed
    SetPersistentManagerInterface(&persistentManager);
}

void ManagedFieldFixture::TearDown()
{
    ForgetScriptCaches();
    for (int32_t instanceID : created)
        Object::Delete(Object::IDToPointer(instanceID));
    // The fake manager is a member of this fixture, so the global pointer has to be cleared before
    // the fixture is destroyed. The objects above are deleted while it is still installed.
    SetPersistentManagerInterface(nullptr);
}

std::vector<uint8_t> ManagedFieldFixture::Write(MonoObject* instance, uint32_t flags)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(flags);
    transfer.GetWriter().Begin(sink);
    TransferMonoFields(transfer, instance, mono_object_get_class(instance), ScriptCacheOf(instance));
    transfer.GetWriter().End();
    // Copied only after End has closed the stream, and into a std::vector so that tests can
    // compare it with StreamBuilder bytes.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

uint32_t ManagedFieldFixture::Read(MonoObject* instance, const std::vector<uint8_t>& input, uint32_t flags)
{
    dynamic_array<uint8_t> bytes;
    bytes.assign(input.begin(), input.end());
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(flags);
    transfer.GetReader().Begin(source, 0, source.GetLength());
    TransferMonoFields(transfer, instance, mono_object_get_class(instance), ScriptCacheOf(instance));
    return transfer.GetReader().End();
}

TypeTree ManagedFieldFixture::BuildTree(MonoObject* instance)
{
    TypeTree root;
    TypeTreeTransfer transfer(0, root, nullptr, 0);
    // Opens the root node, so the transferred fields become its children and paths such as
    // "numbers.Array" start below it.
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferMonoFields(transfer, instance, instance ? mono_object_get_class(instance) : nullptr,
                       ScriptCacheOf(instance));
    transfer.EndField();
    return root;
}

MonoScriptCache* ManagedFieldFixture::ScriptCacheOf(MonoObject* instance)
{
    return instance ? ScriptCacheOf(mono_object_get_class(instance)) : nullptr;
}

MonoScriptCache* ManagedFieldFixture::ScriptCacheOf(MonoClass* klass)
{
    // A reference to the map's slot: indexing adds a null entry for a new class, and the
    // assignment below fills that entry in place.
    MonoScriptCache*& cache = scriptCaches[klass];
    if (!cache)
    {
        cache = new MonoScriptCache();
        cache->klass = klass;
    }
    return cache;
}

void ManagedFieldFixture::ForgetScriptCaches()
{
    // Each holds only its own reference, so the release frees it with its lists.
    for (const auto& entry : scriptCaches)
        entry.second->Release();
    // Without this the map would keep released pointers, which the next transfer would use and
    // TearDown would release a second time.
    scriptCaches.clear();
}

Object* ManagedFieldFixture::NewGameObject()
{
    Object* object = Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    // The ID is recorded rather than the pointer; TearDown looks the object up again when it
    // deletes it.
    created.push_back(object->GetInstanceID());
    return object;
}

std::vector<std::string> ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(std::string(child.m_Name.c_str()));
    return names;
}
