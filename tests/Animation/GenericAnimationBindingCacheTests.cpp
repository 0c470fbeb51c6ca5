// The generic binding cache: hashed bindings to component fields through the class tables, the
// active flag, the animator's own parameters and custom bindings.
#include <type_traits>

#include "Animation/AnimationTestSupport.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"

namespace
{
const bool g_GenericAnimationBindingCacheRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion);

GenericBinding Binding(const char* path, int32_t classID, const char* attribute, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = GenericBindingHash(path);
    binding.attribute = GenericBindingHash(attribute);
    binding.classID = uint16_t(classID);
    binding.customType = customType;
    return binding;
}

// The interface's slots are its eight operations: no destructor slot before them.
static_assert(!std::has_virtual_destructor_v<IAnimationBinding>);

// Answers every attribute with the value word it keeps in the target pointer and keeps the last
// value written.
struct RecordingBinding final : IAnimationBinding
{
    mutable float written = 0;
    float GetFloatValue(const GenericBoundCurve&) const override { return written; }
    void SetFloatValue(const GenericBoundCurve& bound, float value) const override
    {
        written = value + float(BoundWord(bound));
    }
    void SetPPtrValue(const GenericBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const GenericBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string&, bool, GenericBinding&) const override { return true; }
    int32_t BindValue(Object&, const GenericBinding&, void*& targetPtr) const override
    {
        targetPtr = BoundWordPointer(100);
        return kBoundValueFloat;
    }
};

struct GenericBindingCacheTest : AnimationFixture
{
};
} // namespace

TEST_F(GenericBindingCacheTest, FieldsBindByTheHashOfTheirNames)
{
    Animation* animation = NewAnimated("root", {});
    Transform& root = TransformOf(animation);
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    struct Case
    {
        int32_t classID;
        const char* attribute;
        int32_t valueType;
    } cases[] = {
        {ClassID_Animation, "m_PlayAutomatically", kBoundValueBool},
        {ClassID_Animation, "m_Enabled", kBoundValueBool},
        {ClassID_Behaviour, "m_Enabled", kBoundValueBool}, // a base class names the component
        {ClassID_Animation, "m_WrapMode", -1},             // an int
        {ClassID_Animation, "m_NoSuchField", -1},
        {ClassID_Camera, "m_Depth", -1}, // no such component
        {ClassID_Animator, "Speed", kBoundValueFloat},
    };
    for (const Case& c : cases)
    {
        GenericBoundCurve bound;
        EXPECT_EQ(cache.BindGeneric(Binding("", c.classID, c.attribute), root, bound), c.valueType)
            << c.attribute;
    }
    GenericBoundCurve flag;
    ASSERT_EQ(cache.BindGeneric(Binding("", ClassID_Animation, "m_PlayAutomatically"), root, flag),
              kBoundValueBool);
    EXPECT_TRUE(flag.IsSerializedField());
    flag.SetValue(0.0f);
    EXPECT_FALSE(animation->GetPlayAutomatically());
    EXPECT_EQ(flag.GetValue(), 0.0f);
    flag.SetValue(-1.0f);
    EXPECT_TRUE(animation->GetPlayAutomatically());
}

TEST_F(GenericBindingCacheTest, OnlyChildrenCanBeSwitchedOffByTheirActiveFlag)
{
    Animation* animation = NewAnimated("root", {});
    Vantu::GameObject* child = NewGameObject("Child", &TransformOf(animation));
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    GenericBoundCurve bound;
    EXPECT_EQ(cache.BindGeneric(Binding("", ClassID_GameObject, "m_IsActive"), TransformOf(animation), bound),
              -1)
        << "the root itself";
    ASSERT_EQ(
        cache.BindGeneric(Binding("Child", ClassID_GameObject, "m_IsActive"), *child->GetTransform(), bound),
        kBoundValueBool);
    bound.SetValue(0.0f);
    EXPECT_FALSE(child->IsActive());
    EXPECT_EQ(bound.GetValue(), 0.0f);
    bound.SetValue(1.0f);
    EXPECT_TRUE(child->IsActive());
}

TEST_F(GenericBindingCacheTest, CustomBindingsBindTheirOwnAttributes)
{
    Animation* animation = NewAnimated("root", {});
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    IAnimationBinding* previous = cache.GetCustomBinding(23);
    RecordingBinding custom;
    cache.RegisterIAnimationBinding(ClassID_Animation, 23, &custom);
    GenericBoundCurve bound;
    ASSERT_EQ(
        cache.BindGeneric(Binding("", ClassID_Animation, "anything", 23), TransformOf(animation), bound),
        kBoundValueFloat);
    EXPECT_EQ(bound.kind, 23);
    bound.SetValue(2.0f);
    EXPECT_FLOAT_EQ(custom.written, 102.0f) << "the value word the binding kept";
    EXPECT_EQ(
        cache.BindPPtrGeneric(Binding("", ClassID_Animation, "anything"), TransformOf(animation), bound), -1)
        << "object-reference curves bind through custom bindings only";
    EXPECT_EQ(cache.BindGeneric(Binding("", ClassID_Camera, "anything", 23), TransformOf(animation), bound),
              -1);
    cache.RegisterIAnimationBinding(ClassID_Animation, 23, previous);
}
