// The managed math values against the engine's native ones: the same layout, byte for byte,
// and the same bits from the same inputs where both sides compute.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Mono/MonoTestSupport.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/MathBindings.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/SkinningKernels.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// The name is borrowed, not copied, so the string behind it must live as long as the table.
// Literals do; the matrix names, which are built at run time, need storage of their own for this.
struct FieldLayout
{
    const char* name;
    size_t offset;
};

struct TypeLayout
{
    const char* name;
    size_t size;
    std::vector<FieldLayout> fields;
};

// The engine's records that have no native type of their own here, as the managed side and
// the bindings lay them out.
struct RectValue
{
    // Four floats in a row have no padding between them, so Floats() can give the expected offsets
    // for this one: 0, 4, 8 and 12.
    float x, y, width, height;
};
struct BoundsValue
{
    Vector3f center, extents;
};
struct RayValue
{
    Vector3f origin, direction;
};

// Lays the names out as consecutive floats starting at offset 0, so the order of the list is the
// order in memory. {"x", "y", "z", "w"} gives 0, 4, 8 and 12.
std::vector<FieldLayout> Floats(std::initializer_list<const char*> names)
{
    std::vector<FieldLayout> fields;
    size_t offset = 0;
    for (const char* name : names)
    {
        fields.push_back({name, offset});
        offset += sizeof(float);
    }
    return fields;
}

MonoImage* EngineImage()
{
    return GetTestMonoManager().GetAssemblyImage(0);
}

// Runs a static method of MathFixtures. Mono takes each value-type argument as a pointer to its
// raw value, so the vector holds addresses of the caller's variables. A missing method and a
// managed exception both record a failure and give null; they are expectations because a gtest
// assertion can't return from a function that has a result.
MonoObject* Invoke(const char* method, std::vector<void*> arguments)
{
    MonoMethod* m = GetFixtureMethod("MathFixtures", method);
    EXPECT_NE(m, nullptr) << method;
    if (!m)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(m, nullptr, arguments.data(), &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return exception ? nullptr : result;
}

// For methods that return a value type, which Mono hands back boxed. T must have exactly the
// layout of the managed result, since sizeof(T) bytes are copied out of the box. After a failed
// call the value stays zeroed, so a comparison that follows still reads defined memory.
template <class T> T InvokeFor(const char* method, std::vector<void*> arguments)
{
    T value{};
    if (MonoObject* boxed = Invoke(method, arguments))
        std::memcpy(&value, mono_object_unbox(boxed), sizeof(T));
    return value;
}

// Stricter than ==: 0.0f and -0.0f differ here, while two NaNs with the same bits match. Padding
// bytes would be compared too, so T should have none.
template <class T> void ExpectSameBits(const T& expected, const T& actual, const std::string& what)
{
    EXPECT_EQ(std::memcmp(&expected, &actual, sizeof(T)), 0) << what;
}
} // namespace

TEST(MathValues, ManagedLayoutsMatchTheNativeOnes)
{
    Matrix4x4f matrix;
    std::vector<FieldLayout> matrixFields;
    const char* const rows = "0123";
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            static std::string names[16];
            // The strings are static because the table keeps only their c_str() pointers, which
            // have to stay valid after the loops. Each pair has its own slot: row 1, column 2 uses
            // slot 9 and is named "m12".
            std::string& name = names[row + 4 * column];
            name = std::string("m") + rows[row] + rows[column];
            // The offset is measured from the address Get() returns, so the expectation follows
            // the native storage order instead of assuming rows or columns first.
            matrixFields.push_back({name.c_str(), size_t(reinterpret_cast<char*>(&matrix.Get(row, column)) -
                                                         reinterpret_cast<char*>(&matrix))});
        }

    const TypeLayout layouts[] = {
        {"Vector2", sizeof(Vector2f), {{"x", offsetof(Vector2f, x)}, {"y", offsetof(Vector2f, y)}}},
        {"Vector3",
         sizeof(Vector3f),
         {{"x", offsetof(Vector3f, x)}, {"y", offsetof(Vector3f, y)}, {"z", offsetof(Vector3f, z)}}},
        {"Vector4", 4 * sizeof(float), Floats({"x", "y", "z", "w"})},
        {"Quaternion",
         sizeof(Quaternionf),
         {{"x", offsetof(Quaternionf, x)},
          {"y", offsetof(Quaternionf, y)},
          {"z", offsetof(Quaternionf, z)},
          {"w", offsetof(Quaternionf, w)}}},
        {"Matrix4x4", sizeof(Matrix4x4f), matrixFields},
        {"Color",
         sizeof(ColorRGBAf),
         {{"r", offsetof(ColorRGBAf, r)},
          {"g", offsetof(ColorRGBAf, g)},
          {"b", offsetof(ColorRGBAf, b)},
          {"a", offsetof(ColorRGBAf, a)}}},
        {"Color32",
         sizeof(ColorRGBA),
         {{"r", offsetof(ColorRGBA, r)},
          {"g", offsetof(ColorRGBA, g)},
          {"b", offsetof(ColorRGBA, b)},
          {"a", offsetof(ColorRGBA, a)}}},
        {"Rect", sizeof(RectValue), Floats({"m_X", "m_Y", "m_Width", "m_Height"})},
        {"Bounds",
         sizeof(BoundsValue),
         {{"m_Center", offsetof(BoundsValue, center)}, {"m_Extents", offsetof(BoundsValue, extents)}}},
        {"Ray",
         sizeof(RayValue),
         {{"m_Origin", offsetof(RayValue, origin)}, {"m_Direction", offsetof(RayValue, direction)}}},
        {"Plane",
         sizeof(PlaneValue),
         {{"m_Normal", offsetof(PlaneValue, normal)}, {"m_Distance", offsetof(PlaneValue, distance)}}},
        {"LayerMask", sizeof(int32_t), {{"value", 0}}},
        {"BoneWeight",
         sizeof(BoneInfluence4),
         {{"m_Weight0", offsetof(BoneInfluence4, weight[0])},
          {"m_Weight1", offsetof(BoneInfluence4, weight[1])},
          {"m_Weight2", offsetof(BoneInfluence4, weight[2])},
          {"m_Weight3", offsetof(BoneInfluence4, weight[3])},
          {"m_BoneIndex0", offsetof(BoneInfluence4, boneIndex[0])},
          {"m_BoneIndex1", offsetof(BoneInfluence4, boneIndex[1])},
          {"m_BoneIndex2", offsetof(BoneInfluence4, boneIndex[2])},
          {"m_BoneIndex3", offsetof(BoneInfluence4, boneIndex[3])}}},
    };
    for (const TypeLayout& layout : layouts)
    {
        MonoClass* klass = mono_class_from_name(EngineImage(), "VantuEngine", layout.name);
        // An assertion, since the calls below would use the null class.
        ASSERT_NE(klass, nullptr) << layout.name;
        uint32_t alignment = 0;
        // The value size leaves out the object header that a boxed instance has. The alignment is
        // only an output the call fills in; it isn't compared.
        EXPECT_EQ(size_t(mono_class_value_size(klass, &alignment)), layout.size) << layout.name;
        int instanceFields = 0;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
            if (!(mono_field_get_flags(field) & 0x10)) // static fields take no room
                ++instanceFields;
        // The lookup by name below can't notice a managed field that the table doesn't list. This
        // count does.
        EXPECT_EQ(size_t(instanceFields), layout.fields.size()) << layout.name;
        for (const FieldLayout& expected : layout.fields)
        {
            MonoClassField* field = mono_class_get_field_from_name(klass, expected.name);
            ASSERT_NE(field, nullptr) << layout.name << "." << expected.name;
            // Mono counts field offsets from the start of the boxed object, even for value types,
            // so the header is taken off before comparing with a native offsetof.
            EXPECT_EQ(size_t(mono_field_get_offset(field)) - sizeof(MonoObject), expected.offset)
                << layout.name << "." << expected.name;
        }
    }
}

TEST(MathValues, ManagedProductsGiveTheEngineBits)
{
    // The set goes beyond unit rotations on purpose: (1, 0, 0, 1) has a squared length of 2, so a
    // side that normalized its input first would give other bits.
    const Quaternionf rotations[] = {Quaternionf::identity(),
                                     Quaternionf(0, 0.7071068f, 0, 0.7071068f),
                                     Quaternionf(0.1f, 0.2f, 0.3f, 0.927362f),
                                     Quaternionf(-0.5f, 0.5f, -0.5f, 0.5f),
                                     Quaternionf(1, 0, 0, 1),
                                     Quaternionf(0.33f, -0.71f, 0.12f, -0.6f)};
    const Vector3f vectors[] = {Vector3f(1, 0, 0), Vector3f(1.5f, -2.25f, 3.125f),
                                Vector3f(1e-3f, 7e5f, -0.3f), Vector3f(0, 0, 0),
                                Vector3f(-9.75f, 0.01f, 123.456f)};
    // The loops copy each element because the argument list needs non-const addresses and the
    // arrays are const.
    for (Quaternionf q : rotations)
        for (Vector3f v : vectors)
        {
            ExpectSameBits(RotateVectorByQuat(q, v), InvokeFor<Vector3f>("Rotate", {&q, &v}), "rotation");
            // The second operand stays vectors[1], so the round where v is the same vector also
            // covers a vector crossed and dotted with itself.
            Vector3f w = vectors[1];
            ExpectSameBits(Cross(v, w), InvokeFor<Vector3f>("Cross", {&v, &w}), "cross");
            const float dot = Dot(v, w);
            ExpectSameBits(dot, InvokeFor<float>("Dot", {&v, &w}), "dot");
        }
    // All 36 ordered pairs: the product depends on the order, so swapped operands on one side
    // would show.
    for (Quaternionf a : rotations)
        for (Quaternionf b : rotations)
            ExpectSameBits(a * b, InvokeFor<Quaternionf>("Multiply", {&a, &b}), "quaternion product");

    // Its length is exactly 13, as 9 + 16 + 144 = 169.
    Vector3f big(3, -4, 12);
    ExpectSameBits(Normalize(big), InvokeFor<Vector3f>("Normalize", {&big}), "normalize");

    Vector3f t(1, 2, 3), s(2, 0.5f, -1);
    Quaternionf r = rotations[2];
    Matrix4x4f a;
    a.SetTRS(t, r, s);
    Matrix4x4f b;
    b.SetPerspective(60.0f, 1.25f, 0.3f, 1000.0f);
    ExpectSameBits(a, InvokeFor<Matrix4x4f>("TRS", {&t, &r, &s}), "TRS");
    Matrix4x4f product;
    // Both sides take a, the TRS matrix, as the left operand and b, the projection, as the right
    // one.
    MultiplyMatrices4x4(&a, &b, &product);
    ExpectSameBits(product, InvokeFor<Matrix4x4f>("MultiplyMatrices", {&a, &b}), "matrix product");
    for (Vector3f v : vectors)
    {
        // The points and vectors go through the projection b, not through the TRS matrix a.
        ExpectSameBits(b.MultiplyPoint3(v), InvokeFor<Vector3f>("MultiplyPoint3x4", {&b, &v}), "point");
        ExpectSameBits(b.MultiplyVector3(v), InvokeFor<Vector3f>("MultiplyVector", {&b, &v}), "vector");
    }
}

TEST(MathValues, EulerScalesDegreesToRadiansFirst)
{
    struct Case
    {
        // 725 is two full turns and 5 degrees. The native side scales it as it stands, so wrapping
        // the angle to 5 first would change the rounding and with it the bits.
        float x, y, z;
    } cases[] = {{0, 90, 0}, {30, 40, 50}, {-170, 360, 725}};
    for (Case c : cases)
    {
        const float degToRad = 0.0174532924f;
        // Each angle is multiplied in single precision before the conversion, the order the
        // managed side has to follow to round alike.
        const Quaternionf native =
            EulerToQuaternion(Vector3f(c.x * degToRad, c.y * degToRad, c.z * degToRad));
        ExpectSameBits(native, InvokeFor<Quaternionf>("Euler", {&c.x, &c.y, &c.z}), "Euler");
    }
    // 90 degrees become 1.5707964 radians.
    ExpectSameBits(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)),
                   EulerToQuaternion(Vector3f(0, 90 * 0.0174532924f, 0)), "quarter turn");
}

TEST(MathValues, ManagedRandomDrawsFromTheSharedGenerator)
{
    GetTestMonoManager();
    Rand& shared = GetScriptingRand();
    // A copy of the whole generator state, put back at the end so that the draws made here don't
    // shift the sequence for other users of the shared generator.
    const Rand saved = shared;
    shared.SetSeed(2024);
    // Seeded alike, the mirror takes one step for each draw expected of the managed side. A draw
    // too many or too few throws off the comparisons that follow.
    Rand mirror(2024);

    EXPECT_EQ(InvokeFor<float>("RandomValue", {}), mirror.GetFloat());
    float low = -2, high = 6;
    const float u = mirror.GetFloat();
    // The draw weighs the lower bound, so it runs backwards: u = 0.25 gives -0.5 + 4.5 = 4, and u
    // = 0 gives the upper bound, 6.
    EXPECT_EQ(InvokeFor<float>("RandomRange", {&low, &high}), low * u + high * (1 - u));
    int32_t a = 10, b = 0;
    const uint32_t word = mirror.Get();
    // With the bounds reversed the offset is subtracted from the first one: a word of 37 gives 10
    // - 7 = 3. The results run from 10 down to 1, and 0 is left out.
    EXPECT_EQ(InvokeFor<int32_t>("RandomRangeInt", {&a, &b}), int32_t(10 - word % 10));
    int32_t same = 5;
    EXPECT_EQ(InvokeFor<int32_t>("RandomRangeInt", {&same, &same}), 5);
    EXPECT_EQ(shared.Get(), mirror.Get()) << "an empty range takes no step";
    shared = saved;
}

TEST(MathValues, FormBoundariesDrawFromTheSharedGenerator)
{
    GetTestMonoManager();
    Rand& shared = GetScriptingRand();
    const Rand saved = shared;
    shared.SetSeed(77);
    Rand mirror(77);
    std::string expected;
    for (int i = 0; i < 80; ++i)
    {
        // 48 to 109 are 62 values, one for each digit and letter. The two shifts skip the
        // punctuation in ASCII: 58 becomes 65 'A', and 84 becomes 91, then 97 'a'. The second test
        // must see the value already shifted by the first.
        int32_t v = RandomRangeInt(mirror, 48, 110);
        if (v > 57)
            v += 7;
        if (v > 90)
            v += 6;
        expected += char(v);
    }
    MonoObject* boundaries = Invoke("TwoFormBoundaries", {});
    // The result is a string object, so it isn't unboxed. A null one is compared as "", which
    // fails against 80 characters instead of being dereferenced.
    EXPECT_EQ(expected, boundaries ? ScriptingStringToUTF8(reinterpret_cast<MonoString*>(boundaries)) : "")
        << "40 letters and digits a form";
    EXPECT_EQ(shared.Get(), mirror.Get()) << "two forms take 80 draws";
    shared = saved;
}
