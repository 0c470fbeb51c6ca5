// The internal-call table against the engine assembly, and the layouts that cross the
// boundary by address.
#include <gtest/gtest.h>
#include <mono/metadata/tokentype.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Mono/MonoTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/Bindings/InternalCallTable.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Assets/Gradient.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Physics/RaycastHit.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/iOS/TouchTable.h"

namespace
{
// The metadata flags of the assembly format (the runtime's public headers do not name them).
constexpr uint32_t kMethodImplInternalCall = 0x1000;
constexpr uint32_t kFieldStatic = 0x10;

std::vector<std::string>* g_Recorded = nullptr;

void RecordInternalCall(const char* name, const void* function)
{
    g_Recorded->push_back(name);
    EXPECT_NE(function, nullptr) << name;
}

std::vector<std::string> RegisteredNames()
{
    std::vector<std::string> names;
    g_Recorded = &names;
    SetInternalCallAdder(&RecordInternalCall);
    RegisterAllInternalCalls();
    SetInternalCallAdder(nullptr);
    g_Recorded = nullptr;
    return names;
}

// "Namespace.Class::method" of every method the assembly declares as an internal call.
std::set<std::string> ExternNames(MonoImage* image)
{
    std::set<std::string> names;
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 1; row < rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row + 1));
        if (!klass)
            continue;
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            uint32_t implementationFlags = 0;
            mono_method_get_flags(method, &implementationFlags);
            if (!(implementationFlags & kMethodImplInternalCall))
                continue;
            const std::string nameSpace = mono_class_get_namespace(klass);
            names.insert((nameSpace.empty() ? "" : nameSpace + ".") + mono_class_get_name(klass) +
                         "::" + mono_method_get_name(method));
        }
    }
    return names;
}

std::string ClassPart(const std::string& name)
{
    std::string klass = name.substr(0, name.find("::"));
    for (char& c : klass)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return klass;
}
} // namespace

TEST(InternalCallRegistry, EveryExternOfTheEngineAssemblyIsRegisteredAndNothingElse)
{
    MonoImage* engine = GetTestMonoManager().GetAssemblyImage(0);
    ASSERT_NE(engine, nullptr);
    const std::vector<std::string> registered = RegisteredNames();
    const std::set<std::string> unique(registered.begin(), registered.end());
    EXPECT_EQ(unique.size(), registered.size()) << "a name is registered twice";
    const std::set<std::string> externs = ExternNames(engine);
    for (const std::string& name : externs)
        EXPECT_TRUE(unique.count(name)) << "extern without a binding: " << name;
    for (const std::string& name : unique)
        EXPECT_TRUE(externs.count(name)) << "binding without an extern: " << name;
}

TEST(InternalCallRegistry, ClassesRegisterInCaseInsensitiveAlphabeticalOrder)
{
    const std::vector<std::string> registered = RegisteredNames();
    ASSERT_FALSE(registered.empty());
    for (size_t i = 1; i < registered.size(); ++i)
        EXPECT_LE(ClassPart(registered[i - 1]), ClassPart(registered[i]))
            << registered[i - 1] << " before " << registered[i];
    // One block per class.
    std::vector<std::string> classes;
    for (const std::string& name : registered)
        if (classes.empty() || classes.back() != ClassPart(name))
            classes.push_back(ClassPart(name));
    EXPECT_EQ(std::set<std::string>(classes.begin(), classes.end()).size(), classes.size());
}

// Classes whose calls scripts reach only partly (set-only properties, a call added for the
// game's own bound), name by name in registration order.
TEST(InternalCallRegistry, AudioSourceAndWebRequestRegisterExactlyTheirCalls)
{
    struct ClassCalls
    {
        const char* prefix;
        std::vector<std::string> calls;
    };
    const ClassCalls cases[] = {
        {"VantuEngine.AudioSource::",
         {"get_volume", "set_volume", "set_pitch", "get_clip", "set_clip", "Play", "Stop", "get_isPlaying",
          "PlayOneShot", "set_loop", "set_priority", "get_mute", "set_mute"}},
        {"VantuEngine.WWW::",
         {"DestroyWWW", "InitWWW", "get_responseHeadersString", "get_bytes", "get_error", "GetTexture",
          "get_isDone", "get_progress", "get_bytesDownloaded", "get_url", "get_assetBundle",
          "set_threadPriority"}},
    };
    const std::vector<std::string> registered = RegisteredNames();
    for (const ClassCalls& c : cases)
    {
        std::vector<std::string> found;
        for (const std::string& name : registered)
            if (name.rfind(c.prefix, 0) == 0)
                found.push_back(name.substr(std::strlen(c.prefix)));
        EXPECT_EQ(found, c.calls) << c.prefix;
    }
}

namespace
{
struct FieldCase
{
    const char* name;
    size_t nativeOffset;
};

void ExpectLayout(const char* className, size_t nativeSize, std::initializer_list<FieldCase> fields)
{
    MonoImage* engine = GetTestMonoManager().GetAssemblyImage(0);
    MonoClass* klass = mono_class_from_name(engine, "VantuEngine", className);
    ASSERT_NE(klass, nullptr) << className;
    uint32_t alignment = 0;
    EXPECT_EQ(size_t(mono_class_value_size(klass, &alignment)), nativeSize) << className;
    int count = 0;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        if (!(mono_field_get_flags(field) & kFieldStatic))
            ++count;
    EXPECT_EQ(size_t(count), fields.size()) << className;
    for (const FieldCase& f : fields)
    {
        MonoClassField* field = mono_class_get_field_from_name(klass, f.name);
        ASSERT_NE(field, nullptr) << className << "." << f.name;
        // Offsets of value-type fields count the object header of the boxed form.
        EXPECT_EQ(mono_field_get_offset(field) - sizeof(MonoObject), f.nativeOffset)
            << className << "." << f.name;
    }
}
} // namespace

TEST(InternalCallRegistry, ValueTypesHaveTheNativeLayouts)
{
    ExpectLayout("Vector2", sizeof(Vector2f), {{"x", offsetof(Vector2f, x)}, {"y", offsetof(Vector2f, y)}});
    ExpectLayout("Vector3", sizeof(Vector3f),
                 {{"x", offsetof(Vector3f, x)}, {"y", offsetof(Vector3f, y)}, {"z", offsetof(Vector3f, z)}});
    ExpectLayout("Quaternion", sizeof(Quaternionf),
                 {{"x", offsetof(Quaternionf, x)},
                  {"y", offsetof(Quaternionf, y)},
                  {"z", offsetof(Quaternionf, z)},
                  {"w", offsetof(Quaternionf, w)}});
    ExpectLayout("Color", sizeof(ColorRGBAf),
                 {{"r", offsetof(ColorRGBAf, r)},
                  {"g", offsetof(ColorRGBAf, g)},
                  {"b", offsetof(ColorRGBAf, b)},
                  {"a", offsetof(ColorRGBAf, a)}});
    ExpectLayout("Color32", sizeof(ColorRGBA),
                 {{"r", offsetof(ColorRGBA, r)},
                  {"g", offsetof(ColorRGBA, g)},
                  {"b", offsetof(ColorRGBA, b)},
                  {"a", offsetof(ColorRGBA, a)}});
    // What the rendering bindings copy whole.
    ExpectLayout(
        "Ray", sizeof(CameraRay),
        {{"m_Origin", offsetof(CameraRay, origin)}, {"m_Direction", offsetof(CameraRay, direction)}});
    ExpectLayout("Bounds", sizeof(AABB),
                 {{"m_Center", offsetof(AABB, m_Center)}, {"m_Extents", offsetof(AABB, m_Extent)}});
    ExpectLayout("BoneWeight", sizeof(BoneInfluence),
                 {{"m_Weight0", offsetof(BoneInfluence, weight[0])},
                  {"m_Weight1", offsetof(BoneInfluence, weight[1])},
                  {"m_Weight2", offsetof(BoneInfluence, weight[2])},
                  {"m_Weight3", offsetof(BoneInfluence, weight[3])},
                  {"m_BoneIndex0", offsetof(BoneInfluence, boneIndex[0])},
                  {"m_BoneIndex1", offsetof(BoneInfluence, boneIndex[1])},
                  {"m_BoneIndex2", offsetof(BoneInfluence, boneIndex[2])},
                  {"m_BoneIndex3", offsetof(BoneInfluence, boneIndex[3])}});
    // The 3D hit record, copied whole up to its collider.
    ExpectLayout("RaycastHit", sizeof(RaycastHit),
                 {{"m_Point", offsetof(RaycastHit, point)},
                  {"m_Normal", offsetof(RaycastHit, normal)},
                  {"m_FaceIndex", offsetof(RaycastHit, faceIndex)},
                  {"m_Distance", offsetof(RaycastHit, distance)},
                  {"m_TriangleUV", offsetof(RaycastHit, barycentricU)},
                  {"m_Collider", offsetof(RaycastHit, collider)}});
    // A touch is copied whole out of the touch table.
    ExpectLayout("Touch", sizeof(Touch),
                 {{"m_FingerId", offsetof(Touch, fingerId)},
                  {"m_Position", offsetof(Touch, position)},
                  {"m_RawPosition", offsetof(Touch, rawPosition)},
                  {"m_DeltaPosition", offsetof(Touch, deltaPosition)},
                  {"m_DeltaTime", offsetof(Touch, deltaTime)},
                  {"m_TapCount", offsetof(Touch, tapCount)},
                  {"m_Phase", offsetof(Touch, phase)}});
    ExpectLayout("GradientColorKey", sizeof(GradientColorKey),
                 {{"color", offsetof(GradientColorKey, color)}, {"time", offsetof(GradientColorKey, time)}});
    ExpectLayout("GradientAlphaKey", sizeof(GradientAlphaKey),
                 {{"alpha", offsetof(GradientAlphaKey, alpha)}, {"time", offsetof(GradientAlphaKey, time)}});
    // mRC is the element of row R and column C, wherever the native matrix keeps it.
    Matrix4x4f matrix;
    std::vector<std::string> names;
    std::vector<FieldCase> fields;
    names.reserve(16);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            names.push_back("m" + std::to_string(row) + std::to_string(column));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            fields.push_back({names[size_t(row * 4 + column)].c_str(),
                              size_t(reinterpret_cast<char*>(&matrix.Get(row, column)) -
                                     reinterpret_cast<char*>(&matrix))});
    MonoImage* engine = GetTestMonoManager().GetAssemblyImage(0);
    MonoClass* klass = mono_class_from_name(engine, "VantuEngine", "Matrix4x4");
    ASSERT_NE(klass, nullptr);
    uint32_t alignment = 0;
    EXPECT_EQ(size_t(mono_class_value_size(klass, &alignment)), sizeof(Matrix4x4f));
    for (const FieldCase& f : fields)
    {
        MonoClassField* field = mono_class_get_field_from_name(klass, f.name);
        ASSERT_NE(field, nullptr) << f.name;
        EXPECT_EQ(mono_field_get_offset(field) - sizeof(MonoObject), f.nativeOffset) << f.name;
    }
}

TEST(InternalCallRegistry, EngineObjectAndHandleFieldsSitWhereTheBindingsReadThem)
{
    MonoManager& manager = GetTestMonoManager();
    MonoClass* engineObject = manager.GetCommonClasses().engineObject;
    ASSERT_NE(engineObject, nullptr);
    MonoClassField* instanceID = mono_class_get_field_from_name(engineObject, "m_InstanceID");
    MonoClassField* native = mono_class_get_field_from_name(engineObject, "m_NativeObject");
    ASSERT_NE(instanceID, nullptr);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(mono_field_get_offset(instanceID), kWrapperInstanceIDOffset);
    EXPECT_EQ(mono_field_get_offset(native), kWrapperCachedPtrOffset);

    // A handle class keeps its record in its first field, right after the header.
    MonoClass* tracked = mono_class_from_name(manager.GetAssemblyImage(0), "VantuEngine", "TrackedReference");
    ASSERT_NE(tracked, nullptr);
    MonoClassField* record = mono_class_get_field_from_name(tracked, "m_NativeRecord");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(mono_field_get_offset(record), sizeof(MonoObject));
    MonoObject* handle = NewScriptingObject(tracked);
    EXPECT_EQ(GetHandleRecord(handle), nullptr);
    int target = 0;
    void* pointer = &target;
    mono_field_set_value(handle, record, &pointer);
    EXPECT_EQ(GetHandleRecord(handle), &target);
    EXPECT_EQ(GetHandleRecord(nullptr), nullptr);
}

namespace
{
void CopyMessage(MonoString* message, char* buffer, size_t capacity)
{
    const std::string text = ScriptingStringToUTF8(message);
    std::snprintf(buffer, capacity, "%s", text.c_str());
}

// Nothing it owns is alive when the check raises.
VANTU_BINDING int64_t RecordOrRaiseForTests(MonoObject* handle, MonoString* message)
{
    char buffer[64];
    CopyMessage(message, buffer, sizeof(buffer));
    return int64_t(reinterpret_cast<intptr_t>(GetHandleRecordOrRaise(handle, buffer)));
}
} // namespace

TEST(InternalCallRegistry, DisposedHandleObjectsRaiseTheirClassMessage)
{
    GetTestMonoManager();
    mono_add_internal_call("VantuTests.Fixtures.HandleCalls::RecordOrRaise",
                           reinterpret_cast<const void*>(&RecordOrRaiseForTests));
    MonoMethod* read = GetFixtureMethod("HandleCalls", "Read");
    ASSERT_NE(read, nullptr);
    struct Case
    {
        bool withHandle;
        int64_t pointer;
        const char* message;
        const char* expected;
    } cases[] = {
        {true, 0x1234, "GetRef", "4660"},
        {true, 0, "GetRef", "System.NullReferenceException:GetRef"},
        {false, 0, "WWW class has already been disposed.",
         "System.NullReferenceException:WWW class has already been disposed."},
    };
    for (const Case& c : cases)
    {
        MonoBoolean withHandle = c.withHandle;
        int64_t pointer = c.pointer;
        void* arguments[] = {&withHandle, &pointer, NewScriptingString(c.message)};
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(read, nullptr, arguments, &exception);
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result)), c.expected) << c.message;
    }
}
