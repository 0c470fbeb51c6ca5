// The override controller: its rewritten clip lists, what it answers without a controller, the
// links that drop its cached animation set, and its stored form.
#include <cstring>

#include "Animation/AnimatorTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"

namespace
{
const bool g_AnimatorOverrideControllerRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion) &&
    UseRealClassForTests(ClassID_RuntimeAnimatorController, &RegisterClass_RuntimeAnimatorController) &&
    UseRealClassForTests(ClassID_AnimatorController, &RegisterClass_AnimatorController) &&
    UseRealClassForTests(ClassID_AnimatorOverrideController, &RegisterClass_AnimatorOverrideController);

struct AnimatorOverrideControllerTest : AnimatorFixture
{
    static std::vector<int32_t> IDs(const RuntimeAnimatorController::AnimationClips& clips)
    {
        std::vector<int32_t> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
};
} // namespace

TEST_F(AnimatorOverrideControllerTest, RewritesTheControllersClipList)
{
    AnimationClip* a = NewClip("a");
    AnimationClip* b = NewClip("b");
    AnimationClip* c = NewClip("c");
    AnimationClip* d = NewClip("d");
    AnimationClip* x = NewClip("x");
    AnimationClip* y = NewClip("y");
    const int32_t unloadable = 999999;
    auto* controller = NewController({a, b, a, c});
    controller->GetTOS()[7] = "id7";
    AnimatorOverrideController* overrides = NewOverride(controller);
    overrides->GetClips() = {
        {PPtr<AnimationClip>(a), PPtr<AnimationClip>(x)},          // a clip listed twice: both places
        {PPtr<AnimationClip>(a), PPtr<AnimationClip>(y)},          // a second pair for a: ignored
        {PPtr<AnimationClip>(b), PPtr<AnimationClip>()},           // an empty override
        {PPtr<AnimationClip>(d), PPtr<AnimationClip>(y)},          // not in the controller
        {PPtr<AnimationClip>(c), PPtr<AnimationClip>(unloadable)}, // cannot be loaded
    };
    const int32_t B = b->GetInstanceID(), C = c->GetInstanceID(), X = x->GetInstanceID();
    EXPECT_EQ(IDs(overrides->GetAnimationClips()), (std::vector<int32_t>{X, B, X, C}));
    EXPECT_EQ(IDs(overrides->GetOriginalAnimationClips()), (std::vector<int32_t>{X, 0, X, unloadable}));
    ASSERT_NE(controller->GetControllerConstant(), nullptr);
    EXPECT_EQ(overrides->GetControllerConstant(), controller->GetControllerConstant());
    EXPECT_EQ(overrides->StringFromID(7), "id7");

    // The set is built from the effective list, and the controller now hears about the clips it
    // links (those of the override list that load).
    AnimatorBindings::AnimationSetBindings* set = overrides->GetAnimationSetBindings();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->setConstant->m_ClipCount, 4u);
    EXPECT_EQ(overrides->GetAnimationSetBindings(), set); // cached
    EXPECT_EQ(overrides->GetClipLinks().GetSize(), 2);    // x twice
}

TEST_F(AnimatorOverrideControllerTest, WithoutAControllerAnswersNothingAndKeepsItsPairs)
{
    AnimationClip* a = NewClip("a");
    AnimationClip* x = NewClip("x");
    for (bool constantMissing : {false, true})
    {
        SCOPED_TRACE(constantMissing);
        auto* controller = NewController({a}, false);
        AnimatorOverrideController* overrides = NewOverride(constantMissing ? controller : nullptr);
        overrides->GetClips() = {{PPtr<AnimationClip>(a), PPtr<AnimationClip>(x)}};
        EXPECT_EQ(overrides->GetAnimationSetBindings(), nullptr);
        EXPECT_EQ(overrides->GetControllerConstant(), nullptr);
        // The pairs survive the request (they apply again once the controller is there).
        EXPECT_EQ(overrides->GetClips().size(), 1u);
        if (constantMissing)
        {
            GiveDefaultConstant(*controller);
            EXPECT_NE(overrides->GetAnimationSetBindings(), nullptr);
            EXPECT_EQ(IDs(overrides->GetAnimationClips()), (std::vector<int32_t>{x->GetInstanceID()}));
            continue;
        }
        EXPECT_TRUE(overrides->GetAnimationClips().empty());
        EXPECT_EQ(overrides->StringFromID(7), "");
    }
    // An override controller naming itself answers as one without a controller.
    // Override controllers that override each other in a loop answer as ones without a controller.
    AnimatorOverrideController* self = NewOverride(nullptr);
    AnimatorOverrideController* other = NewOverride(self);
    self->SetController(other);
    LogCapture log;
    EXPECT_TRUE(self->GetAnimationClips().empty());
    EXPECT_EQ(self->GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(other->StringFromID(1), "");
    EXPECT_TRUE(log.Saw("The override controller overrides itself through other override controllers"));
}

TEST_F(AnimatorOverrideControllerTest, ChangesOfTheControllerOrItsClipsDropTheSet)
{
    AnimationClip* a = NewClip("a");
    AnimationClip* x = NewClip("x");
    auto* controller = NewController({a});
    AnimatorOverrideController* overrides = NewOverride(controller);
    EXPECT_TRUE(overrides->IsLinkedToController());
    overrides->GetClips() = {{PPtr<AnimationClip>(a), PPtr<AnimationClip>(x)}};
    // A second override controller on top of the first.
    AnimatorOverrideController* outer = NewOverride(overrides);

    auto build = [&]
    {
        ASSERT_NE(overrides->GetAnimationSetBindings(), nullptr);
        ASSERT_NE(outer->GetAnimationSetBindings(), nullptr);
    };
    build();
    x->ClipWasModified(false); // a clip in use
    EXPECT_FALSE(overrides->HasAnimationSet());
    EXPECT_FALSE(outer->HasAnimationSet());
    build();
    a->ClipWasModified(false); // overridden away: nobody plays it
    EXPECT_TRUE(overrides->HasAnimationSet());
    // The controller's change reaches the outer one through the inner one.
    controller->GetUsers().SendMessage(kOnDidModifyAnimatorController);
    EXPECT_FALSE(overrides->HasAnimationSet());
    EXPECT_FALSE(outer->HasAnimationSet());
    build();
    overrides->AwakeAfterLoad(0); // tells its own users
    EXPECT_FALSE(overrides->HasAnimationSet());
    EXPECT_FALSE(outer->HasAnimationSet());

    build();
    Object::Delete(x);
    EXPECT_FALSE(overrides->HasAnimationSet());
    build();
    Object::Delete(controller);
    EXPECT_FALSE(overrides->HasAnimationSet());
    EXPECT_FALSE(overrides->IsLinkedToController());
    EXPECT_EQ(overrides->GetAnimationSetBindings(), nullptr);
}

// A chain of override controllers, each over the next, is walked without recursion: up to the
// stated depth it answers with every level's pairs applied, past it the outermost is refused by
// name; and a change of the controller at the bottom reaches the top of a chain of any length.
TEST_F(AnimatorOverrideControllerTest, ChainsOfOverrideControllersAreWalkedWithoutRecursion)
{
    AnimationClip* a = NewClip("a");
    AnimationClip* x = NewClip("x");
    AnimationClip* y = NewClip("y");
    auto* controller = NewController({a});
    struct Case
    {
        size_t length;
        bool answers;
    } cases[] = {{AnimatorOverrideController::kMaxOverrideChainDepth, true},
                 {AnimatorOverrideController::kMaxOverrideChainDepth + 1, false},
                 {100000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        std::vector<AnimatorOverrideController*> chain;
        RuntimeAnimatorController* below = controller;
        for (size_t i = 0; i < c.length; ++i)
            chain.push_back(NewOverride(below)), below = chain.back();
        chain.front()->GetClips() = {{PPtr<AnimationClip>(a), PPtr<AnimationClip>(x)}}; // the innermost
        chain.back()->GetClips() = {{PPtr<AnimationClip>(x), PPtr<AnimationClip>(y)}};  // the outermost
        chain.back()->SetName("top");
        LogCapture log;
        AnimatorOverrideController* top = chain.back();
        EXPECT_EQ(top->GetControllerConstant() != nullptr, c.answers);
        EXPECT_EQ(IDs(top->GetAnimationClips()),
                  c.answers ? std::vector<int32_t>{y->GetInstanceID()} : std::vector<int32_t>{});
        EXPECT_EQ(top->StringFromID(7), "");
        EXPECT_EQ(top->GetAnimationSetBindings() != nullptr, c.answers);
        EXPECT_EQ(
            log.Saw("The override controller \"top\" overrides a chain of more than 64 override controllers"),
            !c.answers);
        ASSERT_NE(chain[1]->GetAnimationSetBindings(), nullptr);
        controller->GetUsers().SendMessage(kOnDidModifyAnimatorController);
        EXPECT_FALSE(chain[1]->HasAnimationSet());
        EXPECT_FALSE(top->HasAnimationSet());
        for (size_t i = chain.size(); i-- > 0;)
            Object::Delete(chain[i]);
    }
}

TEST_F(AnimatorOverrideControllerTest, StoredForm)
{
    AnimationClip* a = NewClip("a");
    AnimationClip* x = NewClip("x");
    auto* controller = NewController({a});
    AnimatorOverrideController* overrides = NewOverride(controller);
    overrides->SetName("ov");
    overrides->GetClips() = {{PPtr<AnimationClip>(a), PPtr<AnimationClip>(x)}, {PPtr<AnimationClip>(x), {}}};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*overrides, bytes, 0);
    // Name (4 + 2, aligned to 8), the controller (8), the count and two pairs of two references.
    ASSERT_EQ(bytes.size(), 8u + 8 + 4 + 2 * 16);
    int32_t words[11];
    std::memcpy(words, bytes.data() + 8, sizeof(words));
    EXPECT_EQ(words[0], controller->GetInstanceID());
    EXPECT_EQ(words[2], 2);
    EXPECT_EQ(words[3], a->GetInstanceID());
    EXPECT_EQ(words[5], x->GetInstanceID());
    EXPECT_EQ(words[7], x->GetInstanceID());
    EXPECT_EQ(words[9], 0);

    auto* copy = static_cast<AnimatorOverrideController*>(Make(ClassID_AnimatorOverrideController));
    ReadObjectFromBuffer(*copy, bytes, 0);
    copy->AwakeAfterLoad(0);
    EXPECT_STREQ(copy->GetName(), "ov");
    EXPECT_EQ(copy->GetController(), controller);
    EXPECT_TRUE(copy->IsLinkedToController());
    ASSERT_EQ(copy->GetClips().size(), 2u);
    EXPECT_EQ(copy->GetClips()[0].m_OverrideClip.GetInstanceID(), x->GetInstanceID());
    EXPECT_EQ(copy->GetClips().label(), kMemAnimation) << "the read pairs are animation memory";

    // A pair count the remaining bytes cannot hold reads no pairs.
    const int32_t huge = 0x7fffffff;
    std::memcpy(bytes.data() + 16, &huge, 4);
    LogCapture log;
    ReadObjectFromBuffer(*copy, bytes, 0);
    EXPECT_TRUE(copy->GetClips().empty());
}
