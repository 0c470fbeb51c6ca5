// Sampling through the Animation component: curve segments and state wrap modes against values
// worked out here, layer weights, cross-fades over time, additive states, rotation blending.
#include <cmath>
#include <limits>

#include "Animation/AnimationTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/GameObjectClipSampling.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// Builds clips from curves simple enough to work out by hand, runs them and compares the
// transform, component field or renderer value that was written. The usual path puts curves into a
// clip and the clip into an Animation component, starts states or sets them by hand, then writes
// the pose with UpdateAnimation at an absolute time or with Sample at the times already set. Other
// tests call the key set, the weight rule, the attribute binder or SampleAnimation directly. This
// constant registers the real classes during static initialisation, before the tests run, and its
// && chain stops at the first registration that returns false.
const bool g_AnimationSamplingRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer);

// An infinite outgoing slope, the fourth number of a key, makes the segment after that key a step:
// keys 3 and 7 still give 3 at 0.75 s.
constexpr float kStep = std::numeric_limits<float>::infinity();

struct SampleCase
{
    const char* name;
    // An initializer_list doesn't own its elements. The backing arrays live as long as
    // kSampleCases because the table is brace-initialised in place; a row assembled from a
    // temporary list elsewhere would be left dangling.
    std::initializer_list<KeySpec> keys;
    int wrapMode;
    // Unwrapped seconds, handed to the first update after Play. With one-second keys, 1.25 becomes
    // 0.25 when looping, value 0.5, and 0.75 on the way back in ping-pong, value 1.5.
    double time;
    // Hand-computed from the Hermite formula. For "ease" at u = 0.25 both slopes are zero, which
    // leaves 3u² − 2u³ = 0.1875 − 0.03125 = 0.15625.
    float expected;
    bool stillPlaying;
};

// Hermite h(u) = (2u³−3u²+1)p0 + (u³−2u²+u)m0 + (−2u³+3u²)p1 + (u³−u²)m1 over one-second segments.
const SampleCase kSampleCases[] = {
    {"linear", {{0, 0, 2, 2}, {1, 2, 2, 2}}, AnimationState::kWrapLoop, 0.25, 0.5f, true},
    {"ease", {{0, 0, 0, 0}, {1, 1, 0, 0}}, AnimationState::kWrapLoop, 0.25, 0.15625f, true},
    {"hermite tangents", {{0, 0, 2, 2}, {1, 1, 0, 0}}, AnimationState::kWrapLoop, 0.5, 0.75f, true},
    {"stepped holds the left key", {{0, 3, 0, kStep}, {1, 7, 0, 0}}, AnimationState::kWrapLoop, 0.75, 3.0f, true},
    {"second segment", {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}}, AnimationState::kWrapLoop, 1.5, 0.5f, true},
    {"default inside", {{0, 0, 2, 2}, {1, 2, 2, 2}}, AnimationState::kWrapDefault, 0.5, 1.0f, true},
    // Past its end a state that plays once stops, and its last pose (the clip end) is written.
    {"once past the end", {{0, 0, 2, 2}, {1, 2, 2, 2}}, AnimationState::kWrapOnce, 1.3, 2.0f, false},
    {"loop wraps", {{0, 0, 2, 2}, {1, 2, 2, 2}}, AnimationState::kWrapLoop, 1.25, 0.5f, true},
    {"ping-pong comes back", {{0, 0, 2, 2}, {1, 2, 2, 2}}, AnimationState::kWrapPingPong, 1.25, 1.5f, true},
    {"clamp forever holds", {{0, 0, 2, 2}, {1, 2, 2, 2}}, AnimationState::kWrapClampForever, 3.0, 2.0f, true},
};

// Adds nothing to AnimationFixture; the derived type gives these tests a suite name of their own.
struct AnimationSamplingTest : AnimationFixture
{
};
} // namespace

TEST_F(AnimationSamplingTest, CurvesAndWrapModesGiveTheComputedValues)
{
    for (const SampleCase& row : kSampleCases)
    {
        SCOPED_TRACE(row.name);
        // A new clip and component for each row, so no clock, state or pose carries over from the
        // row before.
        AnimationClip* clip = NewMoveClip("move", MakeCurve(row.keys));
        Animation* animation = NewAnimated("mover", {clip});
        animation->SetWrapMode(row.wrapMode);
        ASSERT_TRUE(animation->Play("move", Animation::kStopSameLayer));
        animation->UpdateAnimation(row.time);
        EXPECT_NEAR(X(animation), row.expected, 1e-4f);
        EXPECT_EQ(animation->IsPlaying(), row.stillPlaying);
    }
}

TEST_F(AnimationSamplingTest, TransformCurvesKeepTheirOwnWrapModes)
{
    // A one-second x curve in a clip that a two-second float curve makes longer, played clamped:
    // past its last key the curve's own wrap mode decides.
    struct
    {
        int postWrap;
        // The curve is x = t up to one second and is read at 1.25. Mode 2 starts again at 0.25,
        // mode 4 runs back to 0.75, and mode 8 holds the last key's 1.
        float expected;
    } rows[] = {{2, 0.25f}, {4, 0.75f}, {8, 1.0f}};
    for (auto& row : rows)
    {
        SCOPED_TRACE(row.postWrap);
        AnimationCurve x = MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
        x.SetPostWrapMode(row.postWrap);
        // Without this two-second curve the clip would end at one second, and the state's clamp
        // would cut 1.25 down before the x curve's own wrap mode came into play.
        AnimationCurve longer = MakeCurve({{0, 0, 0, 0}, {2, 2, 0, 0}});
        AnimationClip* clip = NewClip("wrapped");
        clip->SetCurve("", ClassID_Transform, 0, "m_LocalPosition.x", &x);
        // The object has no child called "nothing", so this curve finds no target and contributes
        // its length alone.
        clip->SetCurve("nothing", ClassID_Light, 0, "m_Intensity", &longer);
        Animation* animation = NewAnimated("wrapper", {clip});
        animation->SetWrapMode(AnimationState::kWrapClampForever);
        ASSERT_TRUE(animation->Play("wrapped", Animation::kStopSameLayer));
        animation->UpdateAnimation(1.25);
        EXPECT_NEAR(X(animation), row.expected, 1e-4f);
    }
}

TEST(AnimationKeySet, KeysAreNumberedByInsertionInADenseSetOfThirtyTwoBuckets)
{
    CurveKeySet set;
    // The bucket count is checked on the empty set, so it is the starting size and not the result
    // of growth.
    EXPECT_EQ(set.bucket_count(), 32u);
    std::vector<CurveBindingKey> keys;
    for (const char* path : {"a", "b", "c", "a/b"})
    {
        CurveBindingKey key{path, ClassID_Transform, "m_LocalPosition", nullptr};
        // Hash before inserting: InsertKey is handed keys that HashKey has already been run on.
        AnimationBinder::HashKey(key);
        keys.push_back(key);
    }
    for (int i = 0; i < int(keys.size()); ++i)
        EXPECT_EQ(AnimationBinder::InsertKey(set, keys[size_t(i)]), i);
    // Present keys keep their number; the class is part of the key.
    EXPECT_EQ(AnimationBinder::InsertKey(set, keys[1]), 1);
    // The copy differs from keys[1] in its class alone and isn't hashed again, yet it must count
    // as a new key. It gets 4, the next number after 0 to 3.
    CurveBindingKey other = keys[1];
    other.classID = ClassID_Light;
    EXPECT_EQ(AnimationBinder::InsertKey(set, other), 4);
    // Four paths plus the changed class make five; inserting keys[1] a second time added nothing.
    EXPECT_EQ(set.size(), 5u);
}

TEST_F(AnimationSamplingTest, LayerWeightRule)
{
    struct WeightCase
    {
        const char* name;
        std::vector<int> layers; // in sorted order, highest layer first
        // Raw weights go in and final shares come out, in the same order as layers. A negative
        // weight marks a state that takes no part.
        std::vector<float> weights;
        // A layer whose weights sum to more than 1 is scaled down, and a lower layer gets what the
        // ones above leave: 0.3 on top leaves 0.7. The result is then scaled to a total of 1,
        // which is why a lone 0.2 becomes 1 and why these rows add up to 1.
        std::vector<float> expected;
    } cases[] = {
        {"one layer halves", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"one layer normalises", {0, 0}, {2, 2}, {0.5f, 0.5f}},
        {"upper layer takes its share", {1, 0}, {0.3f, 1}, {0.3f, 0.7f}},
        {"full upper layer hides the rest", {1, 0}, {1, 1}, {1, 0}},
        {"a lone small weight is normalised", {0}, {0.2f}, {1}},
        {"not taking part counts nothing", {0, 0}, {-1, 0.4f}, {0, 1}},
    };
    for (auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Sized once, before addresses are taken. Growing the vector later would move the states
        // and invalidate the entries in pointers.
        std::vector<AnimationState> states(row.layers.size());
        std::vector<const AnimationState*> pointers;
        for (size_t i = 0; i < states.size(); ++i)
        {
            states[i].SetLayer(row.layers[i]);
            pointers.push_back(&states[i]);
        }
        // CalculateWeights overwrites the array it is given, so it works on a copy and the row
        // keeps its inputs.
        std::vector<float> weights = row.weights;
        Animation::CalculateWeights(pointers.data(), int(pointers.size()), weights.data());
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], row.expected[i], 1e-5f) << i;
    }
}

TEST_F(AnimationSamplingTest, TwoLayersBlendOnTheTransform)
{
    // Both curves are constant, so the blended position depends on the weights alone and not on
    // the sample time.
    AnimationClip* low = NewMoveClip("low", MakeCurve({{0, 10, 0, 0}, {1, 10, 0, 0}}));
    AnimationClip* high = NewMoveClip("high", MakeCurve({{0, 20, 0, 0}, {1, 20, 0, 0}}));
    Animation* animation = NewAnimated("layers", {low, high});
    animation->SetWrapMode(AnimationState::kWrapLoop);
    animation->GetState("high")->SetLayer(1);
    animation->Play("low", Animation::kStopSameLayer);
    // A fade length of 0 puts the weight at 0.25 at once. "high" sits on another layer, so it
    // joins "low" instead of replacing it, and x comes to 5 + 7.5 = 12.5.
    animation->Blend("high", 0.25f, 0);
    animation->UpdateAnimation(0.1);
    // Upper layer 0.25 of the total, lower layer the remaining 0.75.
    EXPECT_NEAR(X(animation), 0.25f * 20 + 0.75f * 10, 1e-4f);
}

TEST_F(AnimationSamplingTest, CrossFadeMovesTheWeightsOverTime)
{
    // "a" holds 0 and "b" holds 100, so x reads directly as the percentage share of "b". The
    // ten-second length keeps the loop from wrapping during the test.
    AnimationClip* a = NewMoveClip("a", MakeCurve({{0, 0, 0, 0}, {10, 0, 0, 0}}));
    AnimationClip* b = NewMoveClip("b", MakeCurve({{0, 100, 0, 0}, {10, 100, 0, 0}}));
    Animation* animation = NewAnimated("fader", {a, b});
    animation->SetWrapMode(AnimationState::kWrapLoop);
    animation->Play("a", Animation::kStopSameLayer);
    // Sets the component's clock to 0 before the fade begins, so that the absolute times below
    // equal the seconds of fade that have passed.
    animation->UpdateAnimation(0.0);
    animation->CrossFade("b", 1.0f, Animation::kStopSameLayer);
    AnimationState* sa = animation->GetState("a");
    AnimationState* sb = animation->GetState("b");
    const double times[] = {0.25, 0.5, 0.75};
    for (double t : times)
    {
        SCOPED_TRACE(t);
        animation->UpdateAnimation(t);
        // The two weights add up to 1 throughout the fade, so normalising leaves them as they are:
        // at 0.25 s they are 0.75 and 0.25, and x is 25.
        EXPECT_NEAR(sa->GetWeight(), 1 - t, 1e-4);
        EXPECT_NEAR(sb->GetWeight(), t, 1e-4);
        EXPECT_NEAR(X(animation), 100 * t, 1e-2);
    }
    // A fade ends once the weight has gone past its target: landing on it is not enough.
    animation->UpdateAnimation(1.0);
    EXPECT_TRUE(sa->IsEnabled());
    EXPECT_FLOAT_EQ(sa->GetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(sb->GetWeight(), 1.0f);
    EXPECT_NEAR(X(animation), 100, 1e-3);
    animation->UpdateAnimation(1.5);
    EXPECT_FALSE(sa->IsEnabled());
    EXPECT_TRUE(sb->IsEnabled());
    // The faded-out state's last pose is written once more, with a weight just above nothing.
    EXPECT_NEAR(X(animation), 100, 0.02);
    // By this update "a" has dropped out and "b" poses the object alone, which allows a tighter
    // tolerance than in the step before.
    animation->UpdateAnimation(2.0);
    EXPECT_NEAR(X(animation), 100, 1e-3);
}

TEST_F(AnimationSamplingTest, AdditiveStateAddsItsChangeFromTheFirstKey)
{
    AnimationClip* base = NewMoveClip("base", MakeCurve({{0, 5, 0, 0}, {1, 5, 0, 0}}));
    // Rises from 1 to 3 in one second. An additive state contributes the difference from its first
    // key, so the starting value of 1 must not show up in the result.
    AnimationClip* add = NewMoveClip("add", MakeCurve({{0, 1, 2, 2}, {1, 3, 2, 2}}));
    Animation* animation = NewAnimated("additive", {base, add});
    animation->SetWrapMode(AnimationState::kWrapLoop);
    AnimationState* additive = animation->GetState("add");
    additive->SetBlendMode(AnimationState::kAdditive);
    additive->SetLayer(1);
    animation->Play("base", Animation::kStopSameLayer);
    struct
    {
        float weight;
        // The base keeps its full 5 although the additive state is on a higher layer. Weights
        // above 1 count as 1, so 1.5 also gives 6, and a negative weight adds nothing.
        float expected;
    } rows[] = {{1.0f, 5 + 1.0f}, {1.5f, 5 + 1.0f}, {0.5f, 5 + 0.5f}, {-1.0f, 5}};
    for (auto& row : rows)
    {
        SCOPED_TRACE(row.weight);
        // "add" is not started with Play, so it is enabled by hand and given its weight directly,
        // without a fade.
        additive->SetEnabled(true);
        additive->SetWeightImmediate(row.weight, false);
        // At 0.5 s the additive curve is 2, one above its first key.
        additive->SetTime(0.5);
        animation->GetState("base")->SetTime(0.5);
        // Writes the pose from the state times set just above, without advancing a clock.
        animation->Sample();
        EXPECT_NEAR(X(animation), row.expected, 1e-4f);
    }
}

TEST_F(AnimationSamplingTest, OppositeRotationsBlendTheShortWayAndCancellingGivesIdentity)
{
    const float s = std::sqrt(0.5f);
    // Makes a clip that holds one rotation, as four scalar curves. parts and names are matched by
    // index, so their order must agree. Two equal keys are used because a curve with a single key
    // is bound but not written.
    auto rotationClip = [&](const char* name, Quaternionf q) {
        AnimationClip* clip = NewClip(name);
        const float parts[4] = {q.x, q.y, q.z, q.w};
        const char* names[4] = {"m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w"};
        for (int i = 0; i < 4; ++i)
        {
            AnimationCurve curve = MakeCurve({{0, parts[i], 0, 0}, {1, parts[i], 0, 0}});
            clip->SetCurve("", ClassID_Transform, 0, names[i], &curve);
        }
        return clip;
    };
    // 90° about y, and a rotation a hair away from it written in the other hemisphere.
    AnimationClip* a = rotationClip("a", Quaternionf(0, s, 0, s));
    // q and −q are the same rotation. Averaging the raw numbers would cancel y and leave w =
    // 0.005, close to identity once normalised; turning "b" into the hemisphere of "a" first keeps
    // both y and w near 0.707.
    AnimationClip* b = rotationClip("b", Quaternionf(0, -s, 0, -s + 0.01f));
    Animation* animation = NewAnimated("turner", {a, b});
    animation->Blend("a", 0.5f, 0);
    animation->Blend("b", 0.5f, 0);
    animation->UpdateAnimation(0.1);
    const Quaternionf q = TransformOf(animation).GetLocalRotation();
    // Absolute values, because the result may come out in either hemisphere.
    EXPECT_NEAR(std::fabs(q.y), s, 0.01f);
    EXPECT_NEAR(std::fabs(q.w), s, 0.01f);
    // Equal signs for y and w mean +90° about y; opposite signs would be −90°, which the two
    // checks above can't tell apart.
    EXPECT_GT(q.y * q.w, 0);
}

TEST_F(AnimationSamplingTest, MoreThanThirtyTwoStatesTakeTheSlowPathWithTheSameResult)
{
    std::vector<AnimationClip*> clips;
    // 33 is the smallest count above the 32-state limit. Clip i holds the constant i.
    for (int i = 0; i < 33; ++i)
    {
        std::string name = "c" + std::to_string(i);
        clips.push_back(NewMoveClip(name.c_str(), MakeCurve({{0, float(i), 0, 0}, {1, float(i), 0, 0}})));
    }
    Vantu::GameObject* gameObject = NewGameObject("crowd");
    auto* animation = MakeReset<Animation>(ClassID_Animation);
    for (AnimationClip* clip : clips)
        animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
    gameObject->AddComponentInternal(animation);
    // Blend leaves the states started earlier running, so all 33 take part with a share of 1/33
    // each.
    for (int i = 0; i < 33; ++i)
        animation->Blend("c" + std::to_string(i), 1.0f, 0);
    animation->UpdateAnimation(0.1);
    // Equal weights in one layer: the mean of 0 … 32.
    EXPECT_NEAR(X(animation), 16.0f, 1e-3f);
}

TEST_F(AnimationSamplingTest, SingleKeyCurvesAndMissingPathsAreBoundButNeverWritten)
{
    AnimationClip* clip = NewMoveClip("one", MakeCurve({{0, 9, 0, 0}}));
    AnimationCurve moving = MakeCurve({{0, 1, 0, 0}, {1, 1, 0, 0}});
    clip->SetCurve("Child", ClassID_Transform, 0, "m_LocalPosition.x", &moving);
    Animation* animation = NewAnimated("root", {clip});
    animation->Play("one", Animation::kStopSameLayer);
    animation->Sample();
    // The key's value is 9, so the untouched 0 shows that the single-key curve wrote nothing.
    EXPECT_FLOAT_EQ(X(animation), 0.0f);
    // The child appears later: the next rebind finds it.
    Vantu::GameObject* child = NewGameObject("Child", &TransformOf(animation));
    // Marking the clip as modified is what brings about the rebind; the first Sample bound its
    // curves while there was no Child.
    clip->ClipWasModified(false);
    animation->Sample();
    EXPECT_FLOAT_EQ(child->GetTransform()->GetLocalPosition().x, 1.0f);
}

TEST_F(AnimationSamplingTest, DestroyedTargetDropsTheBindingsAndTheNextSampleRebinds)
{
    AnimationCurve curve = MakeCurve({{0, 4, 0, 0}, {1, 4, 0, 0}});
    AnimationClip* clip = NewMoveClip("m", curve, "Child");
    // The root's y curve gives the test something to observe after the child is gone: it must go
    // on being written when the other target no longer exists.
    clip->SetCurve("", ClassID_Transform, 0, "m_LocalPosition.y", &curve);
    Animation* animation = NewAnimated("root", {clip});
    Vantu::GameObject* child = NewGameObject("Child", &TransformOf(animation));
    animation->Play("m", Animation::kStopSameLayer);
    animation->Sample();
    EXPECT_FLOAT_EQ(child->GetTransform()->GetLocalPosition().x, 4.0f);
    Object::Delete(child);
    // Clears the earlier pose, so a y of 4 can come only from the next Sample.
    TransformOf(animation).SetLocalPosition(Vector3f(0, 0, 0));
    animation->Sample();
    EXPECT_FLOAT_EQ(TransformOf(animation).GetLocalPosition().y, 4.0f);

    // A child destroyed with its transform: the sample after it writes nothing into it.
    Animation* other = NewAnimated("other", {clip});
    Vantu::GameObject* second = NewGameObject("Child", &TransformOf(other));
    other->Play("m", Animation::kStopSameLayer);
    other->Sample();
    EXPECT_FLOAT_EQ(second->GetTransform()->GetLocalPosition().x, 4.0f);
    // Kept for comparing addresses. It dangles after the next line and must not be dereferenced.
    const Transform* gone = second->GetTransform();
    DestroyGameObjectHierarchy(*second);
    TransformOf(other).SetLocalPosition(Vector3f(0, 0, 0));
    other->Sample();
    for (const AnimationBoundCurve& bound : other->GetBoundCurves())
        EXPECT_NE(bound.targetObject, gone);
    EXPECT_FLOAT_EQ(TransformOf(other).GetLocalPosition().y, 4.0f);
    // Both components share the clip but have their own bindings, so zeroing and resampling the
    // second root leaves the first one's pose alone.
    EXPECT_FLOAT_EQ(TransformOf(animation).GetLocalPosition().y, 4.0f);
}

TEST_F(AnimationSamplingTest, SampleAnimationWritesOneWrappedPoseOnce)
{
    AnimationClip* clip = NewMoveClip("pose", MakeCurve({{0, 0, 2, 2}, {1, 2, 2, 2}}));
    // A rotation given unnormalised (w only, 2), and a bool field of a component by its type tree.
    AnimationCurve w = MakeCurve({{0, 2, 0, 0}, {1, 2, 0, 0}});
    clip->SetCurve("", ClassID_Transform, 0, "m_LocalRotation.w", &w);
    AnimationCurve flag = MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    clip->SetCurve("", ClassID_Animation, 0, "m_PlayAutomatically", &flag);
    Animation* animation = NewAnimated("sampled", {});
    // Starts as false so that the true checked below has to come from the curve, which is about
    // 0.84 at the wrapped time of 0.75.
    animation->SetPlayAutomatically(false);
    // The clip is passed in directly and the component holds none, so no state is started and
    // IsPlaying stays false. Looping takes 1.75 to 0.75 and x to 1.5.
    SampleAnimation(*animation->GetGameObject(), *clip, 1.75f, AnimationState::kWrapLoop);
    EXPECT_NEAR(X(animation), 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(TransformOf(animation).GetLocalRotation().w, 1.0f);
    EXPECT_TRUE(animation->GetPlayAutomatically());
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(AnimationSamplingTest, MaterialAttributesNameTheIndexPropertyKindAndComponent)
{
    struct Case
    {
        const char* attribute;
        bool bound;
        // Material slot from the leading "[n].", or 0 without one. The dot after the bracket is
        // required: "[1]_Color" doesn't bind.
        intptr_t index;
        // For vectors the component is 0 to 3. Scale and offset share one numbering in which the
        // offset follows the scale, so "o.y" is 3.
        uint32_t kind, component;
        const char* property;
    } cases[] = {
        {"_Shininess", true, 0, kBindMaterialFloat, 0, "_Shininess"},
        {"_Color.r", true, 0, kBindMaterialVectorComponent, 0, "_Color"},
        {"_Color.green", true, 0, kBindMaterialVectorComponent, 1, "_Color"},
        {"_Color.w", true, 0, kBindMaterialVectorComponent, 3, "_Color"},
        {"[2]._Color.b", true, 2, kBindMaterialVectorComponent, 2, "_Color"},
        {"_MainTex.s.x", true, 0, kBindMaterialScaleOffsetComponent, 0, "_MainTex"},
        {"_MainTex.s.y", true, 0, kBindMaterialScaleOffsetComponent, 1, "_MainTex"},
        {"[1]._MainTex.o.y", true, 1, kBindMaterialScaleOffsetComponent, 3, "_MainTex"},
        {"_Color.red", false, 0, 0, 0, ""},
        {"_Color.q", false, 0, 0, 0, ""},
        {"[1]_Color", false, 0, 0, 0, ""},
    };
    Vantu::GameObject* target = NewGameObject("target");
    for (const Case& c : cases)
    {
        // Cleared for each row so that results from an earlier attribute can't satisfy the checks.
        void* pointer = nullptr;
        uint32_t type = 0;
        ASSERT_EQ(GetAnimationBinder().BindAttribute(ClassID_Material, *target, c.attribute, pointer, type), c.bound)
            << c.attribute;
        if (!c.bound)
            continue;
        // The pointer carries the slot number itself, not an address, so it must not be
        // dereferenced.
        EXPECT_EQ(reinterpret_cast<intptr_t>(pointer), c.index) << c.attribute;
        EXPECT_EQ(type & 0xF, c.kind) << c.attribute;
        EXPECT_EQ(type >> 28, c.component) << c.attribute;
        // type packs the kind in its low 4 bits, the property index in the next 24 and the
        // component in the top 4. The expected index is masked too, since just 24 of its bits fit.
        EXPECT_EQ((type >> 4) & 0xFFFFFF, uint32_t(FastPropertyName(c.property).index) & 0xFFFFFF) << c.attribute;
    }
}

TEST_F(AnimationSamplingTest, BlendShapeCurvesDriveTheChannelOfTheirName)
{
    Vantu::GameObject* gameObject = NewGameObject("face");
    auto* renderer = MakeReset<SkinnedMeshRenderer>(ClassID_SkinnedMeshRenderer);
    gameObject->AddComponentInternal(renderer);
    Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
    for (const char* name : {"smile", "blink"})
    {
        MeshBlendShapeChannel channel;
        channel.name = name;
        // The channels are built by hand, so the hash has to be filled in along with the name,
        // using the same function as the bindings.
        channel.nameHash = GenericBindingHash(name);
        mesh->m_Shapes.channels.push_back(channel);
    }
    renderer->SetMesh(mesh);
    AnimationClip* clip = NewClip("blink");
    const AnimationCurve curve = MakeCurve({{0, 0, 100, 100}, {1, 100, 100, 100}});
    clip->SetCurve("", ClassID_SkinnedMeshRenderer, 0, "blendShape.blink", &curve);
    // The mesh has no "frown" channel; this curve must be skipped without disturbing the weights
    // of the other channels.
    clip->SetCurve("", ClassID_SkinnedMeshRenderer, 0, "blendShape.frown", &curve);
    SampleAnimation(*gameObject, *clip, 0.25f, AnimationState::kWrapLoop);
    // Channels are numbered in the order they were added, so "blink" is 1. Its curve climbs 100
    // per second and gives 25 at 0.25 s.
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 25.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(0), 0.0f) << "a channel no curve names";
}

TEST_F(AnimationSamplingTest, SampleAnimationEvaluatesTransformCurvesByTheirWrapAndClampsFloatCurves)
{
    Vantu::GameObject* gameObject = NewGameObject("lamp");
    auto* renderer = MakeReset<SkinnedMeshRenderer>(ClassID_SkinnedMeshRenderer);
    gameObject->AddComponentInternal(renderer);
    // The property is looked up by its bare name; the "material." prefix belongs to the curve's
    // attribute and is not part of it.
    const FastPropertyName glow("_Glow");
    // Both curves rise from 0 to 1 over the first second and repeat after it; a constant scale
    // curve makes the clip two seconds long.
    AnimationCurve rising = MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
    rising.SetPostWrapMode(2);
    const AnimationCurve constant = MakeCurve({{0, 1, 0, 0}, {2, 1, 0, 0}});
    AnimationClip* clip = NewClip("glow");
    clip->SetCurve("", ClassID_Transform, 0, "m_LocalPosition.x", &rising);
    clip->SetCurve("", ClassID_Transform, 0, "m_LocalScale.y", &constant);
    // A material property of the renderer reached through its custom binding.
    clip->SetCurve("", ClassID_SkinnedMeshRenderer, 0, "material._Glow", &rising);
    // 1.5 lies inside the two-second clip, so looping leaves it unchanged. The same curve then
    // gives 0.5 for the position, by its own repeat, and 1 for the material float, which is
    // clamped to the last key.
    SampleAnimation(*gameObject, *clip, 1.5f, AnimationState::kWrapLoop);
    EXPECT_NEAR(gameObject->GetTransform()->GetLocalPosition().x, 0.5f, 1e-5f) << "the curve's own repeat";
    const CustomPropertyBlock* block = renderer->GetCustomProperties();
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->FindFloat(glow.index), nullptr);
    EXPECT_FLOAT_EQ(*block->FindFloat(glow.index), 1.0f) << "clamped to the keys";
}

// A bad component letter on a new path still adds that path's (empty) curve, which can move the
// clip's curve list: the playing state must be told, or it samples the curves it had before.
TEST_F(AnimationSamplingTest, ABadLetterOnANewPathRebindsThePlayingStates)
{
    AnimationClip* clip = NewMoveClip("move", MakeCurve({{0, 0, 1, 1}, {2, 2, 1, 1}}));
    Animation* animation = NewAnimated("posed", {clip});
    animation->Play("move", Animation::kStopSameLayer);
    // The time is set by hand and not advanced, so both Sample calls read the curve at 1 s, where
    // it is 1.
    animation->GetState("move")->SetTime(1.0);
    animation->Sample();
    ASSERT_FLOAT_EQ(X(animation), 1.0f);
    const AnimationCurve curve = MakeCurve({{0, 5, 0, 0}, {2, 5, 0, 0}});
    LogCapture log;
    // Three new paths take the position list from one curve to four; growing it can move the curve
    // that the playing state is bound to.
    for (const char* path : {"p0", "p1", "p2"})
        clip->SetCurve(path, ClassID_Transform, 0, "localPosition.q", &curve);
    EXPECT_TRUE(log.Saw("Can't assign curve because localPosition.q is not a valid Transform property."));
    EXPECT_EQ(clip->GetPositionCurves().size(), 4u);
    // Zeroed so that the final 1 proves the state was sampled again through valid bindings and
    // isn't left over from the first pose.
    TransformOf(animation).SetLocalPosition(Vector3f(0, 0, 0));
    animation->Sample();
    EXPECT_FLOAT_EQ(X(animation), 1.0f) << "the first curve still poses the object";
}
