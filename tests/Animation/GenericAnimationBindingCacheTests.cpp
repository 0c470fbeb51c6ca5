// The generic binding cache: hashed bindings to component fields through the class tables, the
// active flag, the animator's own parameters and custom bindings.
#include <type_traits>

#include "Animation/AnimationTestSupport.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"

namespace
{
// Runs while globals are initialised, before any test, so the tests get these classes from the
// start. The && chain stops at the first call that returns false and leaves the later ones undone.
const bool g_GenericAnimationBindingCacheRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion);

// The names survive only as hashes, so a bound attribute can be compared but not read back. The
// class ID is cut to 16 bits. A customType other than 0 sends the attribute to the custom binding
// of that number.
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
        // Adds the word taken back from the bound curve: writing 2 with the word 100 leaves 102,
        // which shows that both the value and the target pointer arrived.
        written = value + float(BoundWord(bound));
    }
    void SetPPtrValue(const GenericBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const GenericBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string&, bool, GenericBinding&) const override { return true; }
    int32_t BindValue(Object&, const GenericBinding&, void*& targetPtr) const override
    {
        // The pointer carries the number 100 and is no address, so nothing may dereference it;
        // BoundWord turns it back into the number.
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
    // valueType is what BindGeneric returns: the kind of value bound, or -1 for no binding.
    // "Speed" of the Animator binds here, though BindCurve leaves the same name unbound on a like
    // object in the last test.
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
    // Any value but 0 has to count as true; a test for greater than 0 would turn -1 into false.
    flag.SetValue(-1.0f);
    EXPECT_TRUE(animation->GetPlayAutomatically());
}

TEST_F(GenericBindingCacheTest, OnlyChildrenCanBeSwitchedOffByTheirActiveFlag)
{
    Animation* animation = NewAnimated("root", {});
    Vantu::GameObject* child = NewGameObject("Child", &TransformOf(animation));
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    GenericBoundCurve bound;
    // A curve that bound here could switch off the very object that carries the Animation, so the
    // flag is refused on the root.
    EXPECT_EQ(cache.BindGeneric(Binding("", ClassID_GameObject, "m_IsActive"), TransformOf(animation), bound),
              -1)
        << "the root itself";
    // The transform passed is the child itself, not the root: the caller has already found the
    // target, and the path is not walked from there.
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
    // The number 23 is not enough: a component of the named class must be on the object, and there
    // is no Camera.
    EXPECT_EQ(cache.BindGeneric(Binding("", ClassID_Camera, "anything", 23), TransformOf(animation), bound),
              -1);
    // custom lives on this test's stack; left registered, the shared cache would hold a pointer to
    // a dead object.
    cache.RegisterIAnimationBinding(ClassID_Animation, 23, previous);
}

TEST_F(GenericBindingCacheTest, CurvesNamedByTextBindBelowTheRoot)
{
    Animation* animation = NewAnimated("root", {});
    Vantu::GameObject* child = NewGameObject("Child", &TransformOf(animation));
    Transform& root = TransformOf(animation);
    Transform& arm = *child->GetTransform();
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    IAnimationBinding* previous = cache.GetCustomBinding(23);
    RecordingBinding custom;
    cache.RegisterIAnimationBinding(ClassID_Behaviour, 23, &custom);
    struct Case
    {
        const char* path;
        int32_t classID;
        const char* attribute;
        // For the Transform rows this is the address of x inside the live transform, so a curve
        // writes straight into the field. The active flag is bound through its object and has no
        // location, so for that row kind and the result tell that it is bound.
        const void* location; // null: not bound
        int32_t kind;
        Object* target;
    } cases[] = {
        {"Child", ClassID_Transform, "m_LocalRotation", &arm.GetLocalRotation().x, GenericBoundCurve::kFloat,
         &arm},
        {"Child", ClassID_Transform, "m_LocalPosition", &arm.GetLocalPosition().x, GenericBoundCurve::kFloat,
         &arm},
        {"", ClassID_Transform, "m_LocalScale", &root.GetLocalScale().x, GenericBoundCurve::kFloat, &root},
        {"Child", ClassID_GameObject, "m_IsActive", nullptr, GenericBoundCurve::kGameObjectActive, child},
        {"", ClassID_GameObject, "m_IsActive", nullptr, GenericBoundCurve::kUnbound, nullptr}, // the root
        // A custom binding registered for a base class takes the attribute first.
        {"", ClassID_Animation, "anything", BoundWordPointer(100), 23, animation},
        {"Missing", ClassID_Transform, "m_LocalPosition", nullptr, GenericBoundCurve::kUnbound, nullptr},
        {"", ClassID_Camera, "m_Depth", nullptr, GenericBoundCurve::kUnbound, nullptr},
        {"", ClassID_Animator, "Speed", nullptr, GenericBoundCurve::kUnbound, nullptr}, // nothing to set
        {"", -1, "m_LocalPosition", nullptr, GenericBoundCurve::kUnbound, nullptr},
    };
    for (const Case& c : cases)
    {
        GenericBoundCurve bound;
        // A value that no row expects, so a failed bind has to set kind to kUnbound itself.
        bound.kind = 99;
        // BindCurve answers 1 or 0, not a value type or -1 as BindGeneric does.
        const int32_t expected = c.kind == GenericBoundCurve::kUnbound ? 0 : 1;
        EXPECT_EQ(cache.BindCurve(root, c.path, c.classID, c.attribute, nullptr, bound), expected)
            << c.path << " " << c.attribute;
        EXPECT_EQ(bound.kind, c.kind) << c.path << " " << c.attribute;
        EXPECT_EQ(bound.targetPtr, c.location) << c.path << " " << c.attribute;
        EXPECT_EQ(bound.targetObject, c.target) << c.path << " " << c.attribute;
    }
    // Must come before the next bind: RecordingBinding accepts every attribute, so it would take
    // m_PlayAutomatically too and the bool would not be written.
    cache.RegisterIAnimationBinding(ClassID_Behaviour, 23, previous);

    // A float set through the bound curve takes the type of the field.
    GenericBoundCurve flag;
    ASSERT_EQ(cache.BindCurve(root, "", ClassID_Animation, "m_PlayAutomatically", nullptr, flag), 1);
    // 0.5 becomes true because it is not 0; cutting it to an integer first would give false.
    GenericAnimationBindingCache::SetFloatAndApply(flag, 0.5f);
    EXPECT_TRUE(animation->GetPlayAutomatically()) << "converted to the bool it is";
}
