// Animators playing an override controller: a change of one of its clips, of the controller it
// overrides, or of an override controller it overrides in turn drops the animators' bindings
// before the set they point into goes, and they bind again on demand; so does the destruction of
// the overridden controller or of the override controller itself.
#include "Animation/AnimatorTestScene.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"

namespace
{
const bool g_AnimatorOnOverrideRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion) &&
    UseRealClassForTests(ClassID_RuntimeAnimatorController, &RegisterClass_RuntimeAnimatorController) &&
    UseRealClassForTests(ClassID_AnimatorController, &RegisterClass_AnimatorController) &&
    UseRealClassForTests(ClassID_AnimatorOverrideController, &RegisterClass_AnimatorOverrideController) &&
    UseRealClassForTests(ClassID_Avatar, &RegisterClass_Avatar) &&
    UseRealClassForTests(ClassID_Animator, &RegisterClass_Animator);

struct AnimatorOnOverrideControllerTest : AnimatorSceneFixture
{
    Vantu::GameObject* root = nullptr;
    Vantu::GameObject* sprite = nullptr;
    AnimationClip* clipA = nullptr;
    AnimationClip* clipB = nullptr;
    AnimationClip* clipX = nullptr;
    AnimatorController* controller = nullptr;
    AnimatorOverrideController* overrides = nullptr;

    // A root with a child "sprite"; the two-state controller plays A (x 0 to 1) in its first
    // state, and the override controller plays X (x 20 to 21) in its place.
    void MakeScene()
    {
        root = NewGameObject("root");
        sprite = NewGameObject("sprite", root->GetTransform());
        clipA = NewMovingClip("A", "sprite", 0, 1);
        clipB = NewMovingClip("B", "sprite", 10, 11);
        clipX = NewMovingClip("X", "sprite", 20, 21);
        controller = NewTwoStateController(clipA, clipB, false);
        overrides = NewOverride(controller);
        overrides->GetClips() = {{PPtr<AnimationClip>(clipA), PPtr<AnimationClip>(clipX)}};
    }
    float SpriteX() const { return sprite->GetTransform()->GetLocalPosition().x; }
};
} // namespace

TEST_F(AnimatorOnOverrideControllerTest, AChangedClipUnbindsTheAnimatorBeforeTheSetGoes)
{
    MakeScene();
    Animator* animator = AddAnimator(root, overrides);
    Step(animator, 0.25f);
    ASSERT_TRUE(animator->IsBoundNow());
    EXPECT_NEAR(SpriteX(), 20.25f, 1e-4f);
    // What a script's clip.AddEvent does: the override controller drops its set, and the
    // animator its bindings into it, at once.
    clipX->ClipWasModified(false);
    EXPECT_FALSE(overrides->HasAnimationSet());
    EXPECT_FALSE(animator->IsBoundNow());
    // The next step binds again, to a set built anew, and plays from the default state.
    Step(animator, 0.25f);
    EXPECT_TRUE(animator->IsBoundNow());
    EXPECT_TRUE(overrides->HasAnimationSet());
    EXPECT_NEAR(SpriteX(), 20.25f, 1e-4f);
    // A change of the controller it overrides, and the override controller read again, do the same.
    controller->NotifyUsers();
    EXPECT_FALSE(animator->IsBoundNow());
    Step(animator, 0.25f);
    EXPECT_TRUE(animator->IsBoundNow());
    overrides->AwakeAfterLoad(0);
    EXPECT_FALSE(animator->IsBoundNow());
    EXPECT_FALSE(overrides->HasAnimationSet());
    Step(animator, 0.5f);
    EXPECT_NEAR(SpriteX(), 20.5f, 1e-4f);
}

TEST_F(AnimatorOnOverrideControllerTest, TheOverriddenControllerDestroyedUnbindsTheAnimator)
{
    MakeScene();
    Animator* animator = AddAnimator(root, overrides);
    // One more animator on the controller itself and one on an override of the override.
    Vantu::GameObject* second = NewGameObject("second");
    NewGameObject("sprite", second->GetTransform());
    Animator* direct = AddAnimator(second, controller);
    Vantu::GameObject* third = NewGameObject("third");
    NewGameObject("sprite", third->GetTransform());
    AnimatorOverrideController* outer = NewOverride(overrides);
    Animator* onOuter = AddAnimator(third, outer);
    for (Animator* each : {animator, direct, onOuter})
    {
        Step(each, 0.25f);
        ASSERT_TRUE(each->IsBoundNow());
    }
    Object::Delete(controller);
    for (Animator* each : {animator, direct, onOuter})
    {
        EXPECT_FALSE(each->IsBoundNow());
        // Nothing to play: each stays unbound and its steps do nothing.
        Step(each, 0.25f);
        EXPECT_FALSE(each->IsBoundNow());
    }
    EXPECT_FALSE(overrides->HasAnimationSet());
    EXPECT_FALSE(outer->HasAnimationSet());
    EXPECT_NEAR(SpriteX(), 20.25f, 1e-4f);
}

TEST_F(AnimatorOnOverrideControllerTest, AnInnerOverrideChangeReachesTheOuterOnesAnimators)
{
    MakeScene();
    // The outer override controller replaces B; the inner one's set is never built (no animator
    // plays it), yet its change must reach the outer one's users.
    AnimationClip* clipY = NewMovingClip("Y", "sprite", 30, 31);
    AnimatorOverrideController* outer = NewOverride(overrides);
    outer->GetClips() = {{PPtr<AnimationClip>(clipB), PPtr<AnimationClip>(clipY)}};
    Animator* animator = AddAnimator(root, outer);
    Step(animator, 0.25f);
    ASSERT_TRUE(animator->IsBoundNow());
    EXPECT_FALSE(overrides->HasAnimationSet());
    EXPECT_NEAR(SpriteX(), 20.25f, 1e-4f);
    // The inner one has no set to drop, and still passes the change on.
    controller->NotifyUsers();
    EXPECT_FALSE(outer->HasAnimationSet());
    EXPECT_FALSE(animator->IsBoundNow());
    Step(animator, 0.25f);
    EXPECT_TRUE(animator->IsBoundNow());

    // Two override controllers that override each other hear each other once and end.
    LogCapture log;
    overrides->SetController(outer);
    overrides->AwakeAfterLoad(0); // now a user of the outer one, as the outer one is of it
    EXPECT_FALSE(animator->IsBoundNow());
    controller->NotifyUsers();
    Step(animator, 0.25f);
    EXPECT_FALSE(animator->IsBoundNow());
    EXPECT_TRUE(log.Saw("The override controller overrides itself through other override controllers"));
}

TEST_F(AnimatorOnOverrideControllerTest, TheOverrideControllerDestroyedUnbindsItsAnimators)
{
    MakeScene();
    Animator* animator = AddAnimator(root, overrides);
    Step(animator, 0.25f);
    ASSERT_TRUE(animator->IsBoundNow());
    Object::Delete(overrides);
    EXPECT_FALSE(animator->IsBoundNow());
    Step(animator, 0.25f);
    EXPECT_FALSE(animator->IsBoundNow());
}
