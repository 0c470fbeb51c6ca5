#pragma once
// Shared set-up of the managed-field serialization tests: fixture-class instances of the test
// assembly, field access by name, and the four transfers run over an instance.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/Serialization/TransferMonoFields.h"
#include "Runtime/Player/Serialize/TypeTree.h"

MonoObject* NewFixtureInstance(const char* className);
MonoClassField* FixtureField(MonoObject* object, const char* name);

template <class T> T GetFieldValue(MonoObject* object, const char* name)
{
    T value{};
    mono_field_get_value(object, FixtureField(object, name), &value);
    return value;
}
template <class T> void SetFieldValue(MonoObject* object, const char* name, T value)
{
    // The runtime takes a reference itself, and any other value by address.
    if constexpr (std::is_pointer_v<T>)
        mono_field_set_value(object, FixtureField(object, name), value);
    else
        mono_field_set_value(object, FixtureField(object, name), &value);
}
std::string GetStringField(MonoObject* object, const char* name);
void SetStringField(MonoObject* object, const char* name, const char* text);
// A static string field of a fixture class.
std::string GetStaticString(const char* className, const char* name);
void SetStaticString(const char* className, const char* name, const char* text);

MonoArray* NewIntArray(const std::vector<int32_t>& values);
std::vector<int32_t> IntArrayValues(MonoArray* array);

// Writes a little-endian stream by hand.
struct StreamBuilder
{
    std::vector<uint8_t> bytes;
    StreamBuilder& Int(int32_t value);
    StreamBuilder& Byte(uint8_t value);
    StreamBuilder& Text(const std::string& text); // length, bytes, padding
};

// Runs the transfers over the instance through a script cache of the fixture's own per
// class, released with the fixture. The fake persistent manager is installed; the objects
// listed in created are deleted at the end (the suite's managers are left alone).
struct ManagedFieldFixture : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;

    std::vector<uint8_t> Write(MonoObject* instance, uint32_t flags = 0);
    // The bytes consumed.
    uint32_t Read(MonoObject* instance, const std::vector<uint8_t>& bytes, uint32_t flags = 0);
    TypeTree BuildTree(MonoObject* instance);
    // A game object with its managed wrapper.
    Object* NewGameObject();
    // The fixture's script cache of the instance's class, made on first use; null for null.
    MonoScriptCache* ScriptCacheOf(MonoObject* instance);
    MonoScriptCache* ScriptCacheOf(MonoClass* klass);
    // Releases the script caches with their lists, so that the next transfer builds anew.
    void ForgetScriptCaches();

    FakePersistentManager persistentManager;
    std::vector<int32_t> created;
    std::map<MonoClass*, MonoScriptCache*> scriptCaches;
    LogCapture log;
};

std::vector<std::string> ChildNames(const TypeTree& node);
