#include "Mono/Serialization/ManagedFieldTestSupport.h"
#include "Runtime/Core/Objects/GenerateIDFunctor.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"
#include "Runtime/Mono/Serialization/MonoWrapperValues.h"
#include "Runtime/Player/Assets/AnimationCurve.h"
#include "Runtime/Player/Assets/Gradient.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"

namespace
{
// Native values owned by the test, behind wrappers that point to them as the bindings' would.
struct WrapperFixture : ManagedFieldFixture
{
    AnimationCurve curve;
    GradientNEW gradient;
    RectOffset offset;
    GUIStyle style;

    MonoObject* Wrap(const char* className, void* native)
    {
        MonoClass* klass =
            mono_class_from_name(GetTestMonoManager().GetEngineImage(), "VantuEngine", className);
        MonoObject* wrapper = NewScriptingObject(klass);
        // A gradient, a curve and an offset own their native values and free them when
        // finalized: they get a copy.
        if (std::string(className) == "Gradient")
        {
            MonoObject* exception = nullptr;
            RunDefaultConstructor(wrapper, &exception);
            *reinterpret_cast<GradientNEW*>(GetFieldValue<intptr_t>(wrapper, "m_NativeRecord")) =
                *static_cast<GradientNEW*>(native);
            return wrapper;
        }
        if (std::string(className) == "AnimationCurve")
        {
            MonoObject* exception = nullptr;
            RunDefaultConstructor(wrapper, &exception);
            *CurveOf(wrapper) = *static_cast<AnimationCurve*>(native);
            return wrapper;
        }
        if (std::string(className) == "RectOffset")
        {
            MonoObject* exception = nullptr;
            RunDefaultConstructor(wrapper, &exception);
            *OffsetOf(wrapper) = *static_cast<RectOffset*>(native);
            return wrapper;
        }
        SetFieldValue<intptr_t>(wrapper, "nativeHandle", reinterpret_cast<intptr_t>(native));
        return wrapper;
    }
    static AnimationCurve* CurveOf(MonoObject* wrapper)
    {
        return reinterpret_cast<AnimationCurve*>(GetFieldValue<intptr_t>(wrapper, "m_NativeRecord"));
    }
    static RectOffset* OffsetOf(MonoObject* wrapper)
    {
        return reinterpret_cast<RectOffset*>(GetFieldValue<intptr_t>(wrapper, "nativeHandle"));
    }
    MonoObject* WrapAll(MonoObject* instance)
    {
        SetFieldValue<MonoObject*>(instance, "curve", Wrap("AnimationCurve", &curve));
        SetFieldValue<MonoObject*>(instance, "gradient", Wrap("Gradient", &gradient));
        SetFieldValue<MonoObject*>(instance, "offset", Wrap("RectOffset", &offset));
        SetFieldValue<MonoObject*>(instance, "style", Wrap("GUIStyle", &style));
        return instance;
    }
};

struct Mapping : GenerateIDFunctor
{
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        return instanceID == 0 ? 0 : instanceID + 100;
    }
};
} // namespace

TEST_F(WrapperFixture, WrapperValuesGoThroughTheirNativeValues)
{
    curve.AddKey(Keyframe(0.0f, 1.0f));
    curve.AddKey(Keyframe(2.0f, 3.0f));
    offset = RectOffset{1, 2, 3, 4};
    style.name = "button";
    style.states[2].background = 77;
    style.fixedWidth = 12.0f;
    MonoObject* source = WrapAll(NewFixtureInstance("WrapperScript"));
    const std::vector<uint8_t> bytes = Write(source);

    AnimationCurve readCurve;
    GUIStyle readStyle;
    MonoObject* copy = NewFixtureInstance("WrapperScript");
    SetFieldValue<MonoObject*>(copy, "curve", Wrap("AnimationCurve", &readCurve));
    MonoObject* readOffset = Wrap("RectOffset", &offset);
    *OffsetOf(readOffset) = RectOffset{};
    SetFieldValue<MonoObject*>(copy, "offset", readOffset);
    SetFieldValue<MonoObject*>(copy, "style", Wrap("GUIStyle", &readStyle));
    EXPECT_EQ(Read(copy, bytes), bytes.size());
    readCurve = *CurveOf(GetFieldValue<MonoObject*>(copy, "curve"));
    ASSERT_EQ(readCurve.GetKeyCount(), 2);
    EXPECT_EQ(readCurve.GetKey(1).value, 3.0f);
    // Into the offset's own record.
    EXPECT_EQ(GetFieldValue<MonoObject*>(copy, "offset"), readOffset);
    EXPECT_EQ(OffsetOf(readOffset)->left, 1);
    EXPECT_EQ(OffsetOf(readOffset)->bottom, 4);
    EXPECT_EQ(readStyle.name, "button");
    EXPECT_EQ(readStyle.states[2].background, 77);
    EXPECT_EQ(readStyle.fixedWidth, 12.0f);
    // A null wrapper field reads back holding a wrapper, and the stream is consumed exactly.
    EXPECT_NE(GetFieldValue<MonoObject*>(copy, "gradient"), nullptr);

    // A null offset field (a script loaded from a file) gets an offset of its own that holds
    // the values read.
    MonoObject* loaded = NewFixtureInstance("WrapperScript");
    EXPECT_EQ(Read(loaded, bytes), bytes.size());
    MonoObject* made = GetFieldValue<MonoObject*>(loaded, "offset");
    ASSERT_NE(made, nullptr);
    ASSERT_NE(OffsetOf(made), nullptr);
    EXPECT_EQ(OffsetOf(made)->left, 1);
    EXPECT_EQ(OffsetOf(made)->top, 3);
    EXPECT_EQ(OffsetOf(made)->bottom, 4);
}

TEST_F(WrapperFixture, NullWrapperFieldsWriteDefaultsAndStayNull)
{
    MonoObject* instance = NewFixtureInstance("WrapperScript");
    const std::vector<uint8_t> bytes = Write(instance);
    for (const char* name : {"curve", "gradient", "offset", "style"})
        EXPECT_EQ(GetFieldValue<MonoObject*>(instance, name), nullptr) << name;
    // The same bytes as the defaults behind wrappers.
    EXPECT_EQ(Write(WrapAll(NewFixtureInstance("WrapperScript"))), bytes);
}

TEST_F(WrapperFixture, StyleReferencesAreRemapped)
{
    style.states[0].background = 5;
    style.font = 9;
    MonoObject* instance = WrapAll(NewFixtureInstance("WrapperScript"));
    Mapping mapping;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&mapping);
    TransferMonoFields(transfer, instance, mono_object_get_class(instance), ScriptCacheOf(instance));
    EXPECT_EQ(style.states[0].background, 105);
    EXPECT_EQ(style.states[1].background, 0);
    EXPECT_EQ(style.font, 109);
}

TEST_F(WrapperFixture, WrapperTypeTreesComeFromTheValuesOwnTransfers)
{
    const TypeTree root = BuildTree(WrapAll(NewFixtureInstance("WrapperScript")));
    struct Case
    {
        const char* path;
        const char* type;
    } cases[] = {
        {"curve", "AnimationCurve"},
        {"curve.m_Curve", "vector"},
        {"gradient", "GradientNEW"},
        {"offset.m_Bottom", "int"},
        {"style.m_OnFocused.m_Background", "PPtr<Texture2D>"},
        {"style.m_Overflow.m_Left", "int"},
        {"style.m_Font", "PPtr<Font>"},
        {"style.m_StretchHeight", "bool"},
        {"offsets.Array.data", "RectOffset"},
        {"styles.Array.data.m_ContentOffset", "Vector2f"},
    };
    for (const Case& c : cases)
    {
        const TypeTree* node = FindTypeTreeChildByPath(root, c.path);
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(node->m_Type, c.type) << c.path;
    }
    EXPECT_EQ(ChildNames(*FindTypeTreeChildByPath(root, "style")).size(), 26u);
}

TEST_F(WrapperFixture, CopiesBetweenAWrapperAndItsNativeValue)
{
    MonoClass* offsetClass =
        mono_class_from_name(GetTestMonoManager().GetEngineImage(), "VantuEngine", "RectOffset");
    ASSERT_NE(offsetClass, nullptr);
    RectOffset in;
    in.left = 1, in.right = 2, in.top = 3, in.bottom = 4;

    // A null slot gets a new wrapper, unless the copy out is asked not to make one.
    MonoObject* slot = nullptr;
    RectOffset out;
    CopyFromManagedWrapper(offsetClass, slot, out, false);
    EXPECT_EQ(slot, nullptr);
    CopyToManagedWrapper(offsetClass, slot, in);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(OffsetOf(slot)->bottom, 4);
    CopyFromManagedWrapper(offsetClass, slot, out);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.top, 3);

    MonoClass* curveClass =
        mono_class_from_name(GetTestMonoManager().GetEngineImage(), "VantuEngine", "AnimationCurve");
    curve.AddKey(Keyframe(0.5f, 2.0f));
    MonoObject* curveSlot = nullptr;
    CopyToManagedWrapper(curveClass, curveSlot, curve);
    ASSERT_NE(curveSlot, nullptr);
    EXPECT_EQ(CurveOf(curveSlot)->GetKeyCount(), 1);
    AnimationCurve copied;
    CopyFromManagedWrapper(curveClass, curveSlot, copied);
    EXPECT_EQ(copied.Evaluate(0.5f), 2.0f);
}
