// The Animator component on small scenes: its manager lists, binding with and without an avatar
// or a usable controller, rebinding after asset changes, culling by the renderers below it, the
// two update passes (poses, visibility, zero and negative steps), animation events in the
// direction played, state control from scripts' calls, clip sampling through the animator, and
// the skinned meshes' bone mapping and matrices.
#include <cmath>
#include <limits>
#include <type_traits>

#include "Animation/AnimatorTestScene.h"
#include "Animation/Gaitrix/HumanTestRig.h"
#include "LogCapture.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics2D/Physics2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Gaitrix/Animator/GaitrixAnimation.h"
#include "Runtime/Mono/Bindings/AnimatorScriptInterface.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"

using animator_scene::NameID;

namespace
{
const bool g_AnimatorComponentRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion) &&
    UseRealClassForTests(ClassID_RuntimeAnimatorController, &RegisterClass_RuntimeAnimatorController) &&
    UseRealClassForTests(ClassID_AnimatorController, &RegisterClass_AnimatorController) &&
    UseRealClassForTests(ClassID_AnimatorOverrideController, &RegisterClass_AnimatorOverrideController) &&
    UseRealClassForTests(ClassID_Avatar, &RegisterClass_Avatar) &&
    UseRealClassForTests(ClassID_Animator, &RegisterClass_Animator) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer) &&
    UseRealClassForTests(ClassID_PhysicsManager, &RegisterClass_PhysicsManager) &&
    UseRealClassForTests(ClassID_Collider, &RegisterClass_Collider) &&
    UseRealClassForTests(ClassID_Rigidbody, &RegisterClass_Rigidbody) &&
    UseRealClassForTests(ClassID_TimeManager, &RegisterClass_TimeManager) &&
    UseRealClassForTests(ClassID_CharacterController, &RegisterClass_CharacterController) &&
    UseRealClassForTests(ClassID_BoxCollider, &RegisterClass_BoxCollider) &&
    UseRealClassForTests(ClassID_Physics2DSettings, &RegisterClass_Physics2DSettings) &&
    UseRealClassForTests(ClassID_Rigidbody2D, &RegisterClass_Rigidbody2D) &&
    UseRealClassForTests(ClassID_Collider2D, &RegisterClass_Collider2D);

struct AnimatorComponentTest : AnimatorSceneFixture
{
    Vantu::GameObject* root = nullptr;
    Vantu::GameObject* sprite = nullptr;
    AnimationClip* clipA = nullptr;
    AnimationClip* clipB = nullptr;

    // A root with a child "sprite" that clip A moves from x 0 to 1 and clip B from 10 to 11.
    void MakeScene()
    {
        root = NewGameObject("root");
        sprite = NewGameObject("sprite", root->GetTransform());
        clipA = NewMovingClip("A", "sprite", 0, 1);
        clipB = NewMovingClip("B", "sprite", 10, 11);
    }
    float SpriteX() const { return sprite->GetTransform()->GetLocalPosition().x; }

    // Every game object and component the test made, for tests that install managers the
    // fixture's own teardown does not know of: their objects go before the managers do.
    static void DeleteSceneObjects()
    {
        for (int32_t classID : {ClassID_GameObject, ClassID_Component})
        {
            dynamic_array<Object*> objects;
            Object::CollectObjectsOfClass(classID, &objects, false);
            for (Object* object : objects)
                Object::Delete(object);
        }
    }
    PhysicsManager* InstallPhysicsManager()
    {
        auto* physics = static_cast<PhysicsManager*>(Make(ClassID_PhysicsManager));
        physics->Reset();
        GlobalManagerTable::SetSlot(kPhysicsManagerSlot, physics);
        physics->AwakeAfterLoad(0);
        return physics;
    }
    static void RemovePhysicsManager(PhysicsManager* physics)
    {
        GlobalManagerTable::SetSlot(kPhysicsManagerSlot, nullptr);
        Object::Delete(physics);
    }

    static AnimatorStateInfoRecord Info(Animator* animator, int32_t layer = 0)
    {
        AnimatorStateInfoRecord info;
        std::memset(&info, 0, sizeof(info));
        animator->GetAnimatorStateInfo(layer, true, info);
        return info;
    }

    // A generic avatar of three nodes with the given path IDs (root first).
    Avatar* NewThreeNodeAvatar(const char* name, uint32_t a, uint32_t b, uint32_t c)
    {
        return NewAvatar(name,
                         [=](gaitrix::memory::Allocator& allocator)
                         {
                             auto* skeleton = allocator.Construct<gaitrix::Skeleton>(4);
                             skeleton->m_Count = 3;
                             auto* nodes = allocator.AllocateArray<gaitrix::Node>(3, 4);
                             nodes[0].m_ParentId = -1;
                             nodes[1].m_ParentId = 0;
                             nodes[2].m_ParentId = 1;
                             skeleton->m_Node.Reset(nodes);
                             auto* ids = allocator.AllocateArray<uint32_t>(3, 4);
                             ids[0] = a;
                             ids[1] = b;
                             ids[2] = c;
                             skeleton->m_ID.Reset(ids);
                             auto* pose = gaitrix::CreateSkeletonPose(*skeleton, allocator);
                             auto* defaults = gaitrix::CreateSkeletonPose(*skeleton, allocator);
                             for (uint32_t i = 0; i < 3; ++i)
                                 defaults->m_X.Get()[i].t = gaitrix::float4{0, float(i), 0, 0};
                             return gaitrix::CreateAvatarConstant(skeleton, pose, defaults, nullptr, nullptr,
                                                                  -1, gaitrix::xform(), allocator);
                         });
    }
};

int BlockCount(const gaitrix::memory::ChainedAllocator& allocator)
{
    int count = 0;
    for (const auto* block = allocator.GetFirstBlock(); block; block = block->next)
        ++count;
    return count;
}

struct RecordedEvent
{
    std::string function;
    float time;
};
std::vector<RecordedEvent> g_Events;

bool AnimatorComponentRecordEvent(AnimationEvent& event, AnimationState*, Object&)
{
    g_Events.push_back({event.functionName, event.time});
    return true;
}

std::vector<std::string> EventNames()
{
    std::vector<std::string> names;
    for (const RecordedEvent& e : g_Events)
        names.push_back(e.function);
    return names;
}
} // namespace

// The four passes are the animator manager's only slots.
static_assert(!std::has_virtual_destructor_v<AnimatorManager>);

// Both update-list managers are counted under the animation label, not under plain new.
TEST_F(AnimatorComponentTest, TheManagersLiveUnderTheAnimationLabel)
{
    MemoryManager& memory = GetProcessAllocator();
    ASSERT_TRUE(memory.IsActive());
    BaseAllocator* animation = memory.GetAllocator(kMemAnimation);
    ASSERT_NE(animation, memory.GetAllocator(kMemNewDelete));
    ASSERT_NE(GetAnimatorManager(), nullptr);
    EXPECT_EQ(memory.GetAllocatorContainingPtr(GetAnimatorManager()), animation);
    const bool ownsLegacy = !GetAnimationManager();
    if (ownsLegacy)
        InitializeAnimationManager();
    EXPECT_EQ(memory.GetAllocatorContainingPtr(GetAnimationManager()), animation);
    if (ownsLegacy)
        CleanupAnimationManager();
}

TEST_F(AnimatorComponentTest, ManagerListsFollowControllerEnabledStateAndUpdateMode)
{
    MakeScene();
    AnimatorController* controller = NewTwoStateController(clipA, clipB);
    AnimatorManager& manager = *GetAnimatorManager();
    const size_t before = manager.GetNormalList().size();

    // Without a controller: never listed, enabled or not.
    Animator* none = AddAnimator(NewGameObject("none"), nullptr);
    EXPECT_EQ(none->GetNormalListIndex(), -1);
    none->SetEnabled(false);
    none->SetEnabled(true);
    EXPECT_EQ(none->GetNormalListIndex(), -1);
    EXPECT_EQ(none->GetFixedListIndex(), -1);

    Animator* first = AddAnimator(NewGameObject("first"), controller);
    Animator* middle = AddAnimator(NewGameObject("middle"), controller);
    Animator* last = AddAnimator(NewGameObject("last"), controller);
    ASSERT_EQ(manager.GetNormalList().size(), before + 3);
    EXPECT_EQ(middle->GetNormalListIndex(), int32_t(before + 1));
    // Removing one from the middle moves the last into its slot.
    middle->SetEnabled(false);
    EXPECT_EQ(middle->GetNormalListIndex(), -1);
    EXPECT_EQ(last->GetNormalListIndex(), int32_t(before + 1));
    EXPECT_EQ(manager.GetNormalList()[before + 1], last);

    // Update mode 1 and awake again: from the normal list to the fixed list.
    first->m_UpdateMode = Animator::kUpdateAnimatePhysics;
    first->AwakeAfterLoad(0);
    EXPECT_EQ(first->GetNormalListIndex(), -1);
    ASSERT_NE(first->GetFixedListIndex(), -1);
    EXPECT_EQ(manager.GetFixedList()[size_t(first->GetFixedListIndex())], first);
    // The only animator of the fixed list removed: empty again.
    const size_t fixedBefore = manager.GetFixedList().size();
    first->GetGameObject()->Deactivate(0);
    EXPECT_EQ(first->GetFixedListIndex(), -1);
    EXPECT_EQ(manager.GetFixedList().size(), fixedBefore - 1);
    // The four player-loop hooks are the manager's.
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    EXPECT_NE(hooks.AnimatorFixedUpdateFirstPass, nullptr);
    EXPECT_NE(hooks.AnimatorFixedUpdateSecondPass, nullptr);
    EXPECT_NE(hooks.AnimatorUpdateFirstPass, nullptr);
    EXPECT_NE(hooks.AnimatorUpdateSecondPass, nullptr);
}

TEST_F(AnimatorComponentTest, BindsWithAnOwnedEmptyAvatarAndStaysUnboundWithoutAUsableController)
{
    MakeScene();
    Animator* animator = AddAnimator(root, NewTwoStateController(clipA, clipB));
    ASSERT_TRUE(animator->IsBound());
    const AnimatorWorkspace& w = animator->GetWorkspace();
    EXPECT_TRUE(w.ownsAvatarConstant);
    ASSERT_NE(w.avatarConstant, nullptr);
    EXPECT_EQ(w.avatarConstant->m_AvatarSkeleton.Get(), nullptr);
    EXPECT_EQ(w.avatarConstant->m_RootMotionBoneIndex, -1);
    EXPECT_FALSE(animator->IsHuman());
    EXPECT_EQ(w.avatarBindings, nullptr);

    // A controller without a constant: listed, never bound, skipped by the passes; script calls
    // answer as unbound without a message.
    Vantu::GameObject* other = NewGameObject("other");
    Animator* unbound = AddAnimator(other, NewController({clipA}, false));
    EXPECT_NE(unbound->GetNormalListIndex(), -1);
    EXPECT_FALSE(unbound->IsBound());
    LogCapture log;
    ScriptAnimatorStateInfo info;
    std::memset(&info, 0, sizeof(info));
    GetAnimatorScriptInterface().GetCurrentStateInfo(*unbound, 0, info);
    GetAnimatorScriptInterface().GotoState(*unbound, 0, int32_t(NameID("A")), 0);
    Step(unbound, 0.1f);
    EXPECT_EQ(info.nameHash, 0);
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(AnimatorComponentTest, AssetChangesDropTheBindingsWhichComeBackOnDemand)
{
    MakeScene();
    Avatar* avatar = NewThreeNodeAvatar("rig", 0, NameID("sprite"), NameID("sprite/none"));
    AnimatorController* controller = NewTwoStateController(clipA, clipB);
    Animator* animator = AddAnimator(root, controller, avatar);
    ASSERT_TRUE(animator->IsBound());
    EXPECT_FALSE(animator->GetWorkspace().ownsAvatarConstant);

    avatar->GetDependents().SendMessage(kOnDidModifyAvatar);
    EXPECT_EQ(animator->GetWorkspace().avatarMemory, nullptr);
    EXPECT_EQ(animator->GetWorkspace().genericBindings, nullptr);
    Transform& transform = *root->GetTransform();
    transform.SetPosition(Vector3f(1, 2, 3));
    transform.SetRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(animator->IsBound());
    const gaitrix::xform& x = animator->GetWorkspace().avatarMemory->m_AvatarX;
    EXPECT_FLOAT_EQ(x.t.x, 1);
    EXPECT_FLOAT_EQ(x.t.z, 3);
    EXPECT_FLOAT_EQ(x.t.w, 0);
    EXPECT_NEAR(x.q.y, 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(x.s.y, 2);
    EXPECT_FLOAT_EQ(x.s.w, 1);
    // The transform-changed handler keeps it up to date.
    transform.SetPosition(Vector3f(4, 0, 0));
    animator->OnTransformChanged(1);
    EXPECT_FLOAT_EQ(animator->GetWorkspace().avatarMemory->m_AvatarX.t.x, 4);

    // The controller goes while animators use it: they let go of its constant first.
    Animator* second = AddAnimator(NewGameObject("second"), controller);
    ASSERT_TRUE(second->IsBound());
    Object::Delete(controller);
    EXPECT_FALSE(animator->IsBoundNow());
    EXPECT_FALSE(second->IsBoundNow());
    Step(animator, 0.1f);
    Step(second, 0.1f);
    EXPECT_FALSE(second->IsBound());
}

TEST_F(AnimatorComponentTest, AClipThatLosesItsConstantIsLeftOutWhenTheAnimatorBindsAgain)
{
    MakeScene();
    AnimatorController* controller = NewTwoStateController(clipA, clipB, false);
    Animator* animator = AddAnimator(root, controller);
    Step(animator, 0.25f);
    ASSERT_TRUE(animator->IsBoundNow());
    EXPECT_NEAR(SpriteX(), 0.25f, 1e-4f);
    // An event added: the animator binds again, to a set built again, and plays on from the start.
    clipA->AddEvent(AnimationEvent());
    EXPECT_FALSE(animator->IsBoundNow());
    Step(animator, 0.25f);
    EXPECT_TRUE(animator->IsBoundNow());
    EXPECT_NEAR(SpriteX(), 0.25f, 1e-4f);
    // Curves cleared drop it: the set is built again without it, and the sprite stays put.
    clipA->ClearCurves();
    EXPECT_FALSE(animator->IsBoundNow());
    sprite->GetTransform()->SetLocalPosition(Vector3f(-5, 0, 0));
    Step(animator, 0.25f);
    ASSERT_TRUE(animator->IsBoundNow());
    EXPECT_EQ(controller->GetAnimationSetBindings()->setConstant->m_Clips[0].m_Clip, nullptr);
    EXPECT_FLOAT_EQ(SpriteX(), -5);
    // So does a clip destroyed.
    Object::Delete(clipB);
    Step(animator, 0.25f);
    ASSERT_TRUE(animator->IsBoundNow());
    EXPECT_EQ(controller->GetAnimationSetBindings()->setConstant->m_Clips[1].m_Clip, nullptr);
}

TEST_F(AnimatorComponentTest, TimesThatAreNotFiniteAreRefusedWithAnError)
{
    MakeScene();
    Animator* animator = AddAnimator(root, NewTwoStateController(clipA, clipB, false));
    Step(animator, 0.25f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const char* refused = Animator::kNonFiniteParameterMessage;
    for (float bad : {nan, infinity, -infinity})
    {
        SCOPED_TRACE(bad);
        LogCapture log;
        animator->Update(bad);
        EXPECT_TRUE(log.Saw(refused));
        EXPECT_NEAR(Info(animator).normalizedTime, 0.25f, 1e-5f);
        EXPECT_NEAR(SpriteX(), 0.25f, 1e-4f);
    }
    for (float bad : {nan, infinity})
    {
        SCOPED_TRACE(bad);
        LogCapture log;
        animator->GotoState(0, NameID("B"), bad, 0, 0);
        EXPECT_TRUE(log.Saw(refused));
        animator->GotoState(0, NameID("B"), 0.5f, bad, 0);
        animator->GotoState(0, NameID("B"), 0.5f, 0, bad);
        EXPECT_EQ(log.GetLines().size(), 3u);
        Step(animator, 0.25f);
        EXPECT_EQ(Info(animator).nameID, NameID("A"));
        EXPECT_FALSE(std::isnan(Info(animator).normalizedTime));
    }
    // Minus infinity is a request of its own: play unless that state plays.
    LogCapture log;
    animator->GotoState(0, NameID("B"), -infinity, 0, 0);
    Step(animator, 0.25f);
    EXPECT_FALSE(log.Saw(refused));
    EXPECT_EQ(Info(animator).nameID, NameID("B"));
    EXPECT_NEAR(Info(animator).normalizedTime, 0.25f, 1e-4f);
    // The scripts' calls come here too.
    GetAnimatorScriptInterface().Update(*animator, nan);
    GetAnimatorScriptInterface().GotoState(*animator, 0, int32_t(NameID("A")), nan);
    EXPECT_EQ(log.GetLines().size(), 2u);
    EXPECT_EQ(Info(animator).nameID, NameID("B"));
}

TEST_F(AnimatorComponentTest, AControllerWhoseBlocksWouldPassTheLimitIsRefused)
{
    MakeScene();
    // Every layer plays one state's simple directional tree of 1,000 leaves, each of which may
    // weigh at once: each animator would keep 2 × 1,000 leaf records per layer.
    auto wide = [&](const char* name, uint32_t layers)
    {
        using namespace gaitrix;
        AnimatorController* controller = NewController({clipA}, false);
        controller->SetName(name);
        GiveDefaultConstant(*controller);
        memory::Allocator& a = controller->GetAllocator();
        const uint32_t leaves = 1000;
        auto* root = a.Construct<BlendTreeNodeConstant>(4);
        root->m_BlendType = kSimpleDirectional2D;
        root->m_ChildCount = leaves;
        auto* children = a.AllocateArray<uint32_t>(leaves, 4);
        auto* data = a.Construct<Blend2dDataConstant>(4);
        data->m_ChildCount = leaves;
        auto* positions = a.AllocateArray<BlendVector2>(leaves, 4);
        auto* nodes = a.AllocateArray<OffsetPtr<BlendTreeNodeConstant>>(leaves + 1, 4);
        nodes[0].Reset(root);
        for (uint32_t l = 0; l < leaves; ++l)
        {
            children[l] = l + 1;
            positions[l] = {float(l), 1};
            auto* leaf = a.Construct<BlendTreeNodeConstant>(4);
            leaf->m_ClipID = NameID("A");
            leaf->m_Duration = 1;
            nodes[l + 1].Reset(leaf);
        }
        root->m_ChildIndices.Reset(children);
        data->m_ChildPositionArray.Reset(positions);
        root->m_Blend2dData.Reset(data);
        auto* tree = a.Construct<BlendTreeConstant>(4);
        tree->m_NodeCount = leaves + 1;
        tree->m_NodeArray.Reset(nodes);
        StateConstant* state = CreateStateConstant(nullptr, 0, 1, false, false, 0, &tree, 1, NameID("Wide"),
                                                   NameID("Base Layer.Wide"), 0, true, a);
        StateMachineConstant* machine = CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, a);
        std::vector<LayerConstant*> layerConstants;
        for (uint32_t l = 0; l < layers; ++l)
            layerConstants.push_back(CreateLayerConstant(0, 0, a));
        auto* values = a.Construct<ValueArrayConstant>();
        auto* constant = const_cast<ControllerConstant*>(controller->GetControllerConstant());
        *constant = *CreateControllerConstant(layers, layerConstants.data(), 1, &machine, values,
                                              CreateValueArray(*values, a), a);
        std::string broken;
        EXPECT_TRUE(ValidateControllerConstant(*constant, broken)) << broken;
        controller->AwakeAfterLoad(0);
        return controller;
    };
    // Ten layers take a few megabytes in each animator: bound and played.
    Animator* small = AddAnimator(NewGameObject("small"), wide("small", 10));
    EXPECT_TRUE(small->IsBound());

    // Seven hundred take more than the limit: refused once, at awake, with its name.
    LogCapture log;
    AnimatorController* big = wide("big", 700);
    EXPECT_EQ(big->GetAnimationSetBindings(), nullptr);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("The animator controller 'big' would take ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" bytes in every animator that plays it, more than the 33554432: it is not used"),
              std::string::npos)
        << lines[0];
    // Its animators stay unbound, step after step, without another word.
    Animator* animator = AddAnimator(root, big);
    for (int frame = 0; frame < 3; ++frame)
        Step(animator, 0.25f);
    EXPECT_FALSE(animator->IsBoundNow());
    EXPECT_FLOAT_EQ(SpriteX(), 0);
    // An override controller of it is refused once too.
    auto* overrides = static_cast<AnimatorOverrideController*>(Make(ClassID_AnimatorOverrideController));
    overrides->SetName("over");
    overrides->SetController(big);
    overrides->AwakeAfterLoad(0);
    Animator* onOverride = AddAnimator(NewGameObject("third"), overrides);
    for (int frame = 0; frame < 3; ++frame)
        Step(onOverride, 0.25f);
    EXPECT_FALSE(onOverride->IsBoundNow());
    const std::vector<std::string> later = log.Take();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].rfind("The animator override controller 'over' would take ", 0), 0u) << later[0];
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(AnimatorComponentTest, PassesPlayTheControllerAndWritePosesOnlyWhenVisible)
{
    MakeScene();
    Animator* animator = AddAnimator(root, NewTwoStateController(clipA, clipB));
    ASSERT_TRUE(animator->IsBound());
    EXPECT_TRUE(animator->IsVisible());
    // No pass has run: nothing moved.
    EXPECT_FLOAT_EQ(SpriteX(), 0);
    for (int frame = 0; frame < 3; ++frame)
        Step(animator, 0.25f);
    AnimatorStateInfoRecord info = Info(animator);
    EXPECT_EQ(info.nameID, NameID("A"));
    EXPECT_EQ(info.pathID, NameID("Base Layer.A"));
    EXPECT_EQ(info.tagID, NameID("Tag"));
    EXPECT_EQ(info.loop, 1);
    EXPECT_FLOAT_EQ(info.length, 1);
    EXPECT_NEAR(info.normalizedTime, 0.75f, 1e-5f);
    EXPECT_NEAR(SpriteX(), 0.75f, 1e-4f);
    EXPECT_FALSE(animator->GetWorkspace().avatarMemory->m_FirstEval);

    // An update of 0 evaluates again without advancing time or changing the first-evaluation flag.
    sprite->GetTransform()->SetLocalPosition(Vector3f(-5, 0, 0));
    animator->Update(0);
    EXPECT_NEAR(Info(animator).normalizedTime, 0.75f, 1e-5f);
    EXPECT_NEAR(SpriteX(), 0.75f, 1e-4f);

    // Past the exit time the state machine moves on to B.
    for (int frame = 0; frame < 3; ++frame)
        Step(animator, 0.25f);
    info = Info(animator);
    EXPECT_EQ(info.nameID, NameID("B"));
    EXPECT_NEAR(SpriteX(), 10 + info.normalizedTime, 1e-3f);

    // Invisible (culling by renderers, none below): pass 1 advances, pass 2 writes nothing.
    animator->m_CullingMode = Animator::kCullBasedOnRenderers;
    animator->InitializeVisibilityCulling();
    EXPECT_FALSE(animator->IsVisible());
    const float x = SpriteX();
    const float before = Info(animator).normalizedTime;
    Step(animator, 0.25f);
    EXPECT_NEAR(Info(animator).normalizedTime, before + 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(SpriteX(), x);
}

TEST_F(AnimatorComponentTest, UnscaledTimeAnimatorsTakeTheUnscaledDeltaAndNothingFromUpdate)
{
    MakeScene();
    Animator* animator =
        AddAnimator(root, NewTwoStateController(clipA, clipB, false), nullptr, Animator::kUpdateUnscaledTime);
    Step(animator, 0.0f, true, true, 0.5f);
    EXPECT_NEAR(Info(animator).normalizedTime, 0.5f, 1e-5f);
    animator->Update(0.25f); // unscaled delta 0
    EXPECT_NEAR(Info(animator).normalizedTime, 0.5f, 1e-5f);
    // A normal animator takes the scaled delta.
    Animator* normal = AddAnimator(NewGameObject("normal"), NewTwoStateController(clipA, clipB, false));
    Step(normal, 0.0f, true, true, 0.5f);
    EXPECT_NEAR(Info(normal).normalizedTime, 0.0f, 1e-5f);
}

TEST_F(AnimatorComponentTest, AnimationEventsFireOnceInTheDirectionPlayed)
{
    MakeScene();
    for (auto [time, name] : {std::pair<float, const char*>{0.5f, "Half"}, {0.9f, "Late"}})
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        clipA->AddEvent(event);
    }
    Animator* animator = AddAnimator(root, NewTwoStateController(clipA, clipB, false));
    SetAnimationEventHandler(&AnimatorComponentRecordEvent);
    struct Row
    {
        float step;
        std::vector<std::string> fired;
    };
    const Row rows[] = {
        {0.25f, {}},       // 0 → 0.25
        {0.5f, {"Half"}},  // 0.25 → 0.75
        {0.5f, {"Late"}},  // 0.75 → 1.25: across the loop point
        {-0.5f, {"Late"}}, // 1.25 → 0.75 backwards, back across the loop point
        {-0.5f, {"Half"}}, // 0.75 → 0.25 backwards
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.step);
        g_Events.clear();
        animator->Update(row.step);
        EXPECT_EQ(EventNames(), row.fired);
    }
    SetAnimationEventHandler(nullptr);
    g_Events.clear();
}

TEST_F(AnimatorComponentTest, StateControlFindsValidatesAndRequestsStates)
{
    MakeScene();
    AnimatorController* controller = NewTwoStateController(clipA, clipB, false, 2);
    Animator* animator = AddAnimator(root, controller);
    ASSERT_TRUE(animator->IsBound());
    EXPECT_EQ(Animator::StringToHash("B"),
              controller->GetControllerConstant()->StateMachine(0).m_StateConstantArray.Get()[1]->m_NameID);
    EXPECT_EQ(Animator::StringToHash(""), 0u);
    Step(animator, 0.25f);
    // A second layer of weight 0 leaves the first layer's pose.
    EXPECT_NEAR(SpriteX(), 0.25f, 1e-4f);
    {
        LogCapture log;
        animator->GotoState(-1, NameID("Nowhere"), 0, 0, 0);
        const std::vector<std::string> lines = log.GetLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind("Animator.GotoState: State could not be found", 0), 0u);
        EXPECT_EQ(lines[1].rfind("Invalid Layer Index", 0), 0u);
    }
    {
        LogCapture log;
        AnimatorStateInfoRecord info;
        std::memset(&info, 0, sizeof(info));
        EXPECT_FALSE(animator->GetAnimatorStateInfo(2, true, info));
        EXPECT_TRUE(log.Saw("Invalid Layer Index"));
        EXPECT_EQ(info.nameID, 0u);
    }
    // Minus infinity on the current state leaves it where it is; on another it starts at 0.
    const float minusInfinity = -std::numeric_limits<float>::infinity();
    animator->GotoState(0, NameID("A"), minusInfinity, 0, 0);
    Step(animator, 0.25f);
    EXPECT_NEAR(Info(animator).normalizedTime, 0.5f, 1e-4f);
    animator->GotoState(0, NameID("Base Layer.B"), minusInfinity, 0, 0);
    Step(animator, 0.25f);
    EXPECT_EQ(Info(animator).nameID, NameID("B"));
    EXPECT_NEAR(Info(animator).normalizedTime, 0.25f, 1e-4f);
    // Hash 0 on layer -1: layer 0's current state, from the time asked.
    animator->GotoState(-1, 0, 0.5f, 0, 0);
    Step(animator, 0.25f);
    EXPECT_EQ(Info(animator).nameID, NameID("B"));
    EXPECT_GE(Info(animator).normalizedTime, 0.5f - 1e-4f);
    EXPECT_LE(Info(animator).normalizedTime, 0.75f + 1e-4f);
    // A synchronized layer takes no request; the search by ID skips it.
    auto* constant = const_cast<gaitrix::ControllerConstant*>(controller->GetControllerConstant());
    constant->m_LayerArray.Get()[1]->m_StateMachineMotionSetIndex = 1;
    LogCapture log;
    animator->GotoState(1, NameID("A"), 0, 0, 0);
    EXPECT_TRUE(log.Saw("Calling Animator.GotoState on Synchronize layer"));
    int32_t layer = -1, state = -1;
    ASSERT_TRUE(Animator::FindLayerAndState(*constant, NameID("A"), layer, state));
    EXPECT_EQ(layer, 0);
    constant->m_LayerArray.Get()[0]->m_StateMachineMotionSetIndex = 1;
    EXPECT_FALSE(Animator::FindLayerAndState(*constant, NameID("A"), layer, state));
    constant->m_LayerArray.Get()[0]->m_StateMachineMotionSetIndex = 0;
}

TEST_F(AnimatorComponentTest, SamplingALegacyClipIsLeftToTheLegacySampler)
{
    MakeScene();
    Animator* animator = AddAnimator(root, NewTwoStateController(clipA, clipB));
    AnimationClip* legacy = NewMoveClip("legacy", MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}), "sprite");
    EXPECT_EQ(animator->SampleClip(*legacy, 0.5f), 0);
    EXPECT_EQ(animator->GetSamplingWorkspace().avatarMemory, nullptr);
    SampleClipOnGameObject(*root, *legacy, 0.5f, 0);
    EXPECT_NEAR(SpriteX(), 0.5f, 1e-4f);
    // A one-key curve is not applied.
    AnimationClip* single = NewMoveClip("single", MakeCurve({{0, 7, 0, 0}}), "sprite");
    SampleClipOnGameObject(*root, *single, 0, 0);
    EXPECT_NEAR(SpriteX(), 0.5f, 1e-4f);
}

TEST_F(AnimatorComponentTest, SamplingAnAnimatorClipPosesThroughTheAnimatorAndKeepsItsState)
{
    MakeScene();
    Animator* animator = AddAnimator(root, NewTwoStateController(clipA, clipB, false));
    Step(animator, 0.25f);
    ASSERT_EQ(animator->SampleClip(*clipB, 0.5f), 1);
    EXPECT_NEAR(SpriteX(), 10.5f, 1e-4f);
    const int blocks = BlockCount(animator->GetSamplingAllocator());
    ASSERT_EQ(animator->SampleClip(*clipA, 0.25f), 1);
    EXPECT_NEAR(SpriteX(), 0.25f, 1e-4f);
    EXPECT_EQ(BlockCount(animator->GetSamplingAllocator()), blocks);
    // The controller goes on from where it was.
    Step(animator, 0.25f);
    EXPECT_NEAR(Info(animator).normalizedTime, 0.5f, 1e-4f);
    EXPECT_NEAR(SpriteX(), 0.5f, 1e-4f);
}

TEST_F(AnimatorComponentTest, BonesMapOnlyWithoutHierarchyAndUnknownOnesAreReported)
{
    MakeScene();
    const uint32_t hip = NameID("hip"), spine = NameID("hip/spine"), head = NameID("hip/spine/head");
    Avatar* avatar = NewThreeNodeAvatar("Rig", hip, spine, head);
    GaitrixAnimation animation;
    uint16_t indices[3] = {7, 7, 7};
    const uint32_t reordered[] = {head, hip};
    {
        LogCapture log;
        Animator* kept = AddAnimator(NewGameObject("kept"), NewTwoStateController(clipA, clipB), avatar);
        EXPECT_FALSE(animation.MapBonesToSkeleton(*kept, reordered, 2, indices));
        EXPECT_TRUE(log.GetLines().empty());
    }
    Animator* optimized = AddAnimator(root, NewTwoStateController(clipA, clipB), avatar, 0, 0, false);
    ASSERT_TRUE(animation.MapBonesToSkeleton(*optimized, reordered, 2, indices));
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 0);
    const uint32_t unknown[] = {spine, 12345, hip};
    indices[2] = 7;
    LogCapture log;
    EXPECT_FALSE(animation.MapBonesToSkeleton(*optimized, unknown, 3, indices));
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 0xFFFF);
    EXPECT_EQ(indices[2], 7) << "the mapping stops at the first unknown bone";
    EXPECT_TRUE(log.Saw("The input bones do not match the skeleton of the Avatar(Rig)."));
    // Without an avatar the empty constant has no skeleton: the first bone is the unknown one.
    Animator* bare = AddAnimator(NewGameObject("bare"), NewTwoStateController(clipA, clipB), nullptr, 0, 0, false);
    indices[0] = 7;
    EXPECT_FALSE(animation.MapBonesToSkeleton(*bare, reordered, 2, indices));
    EXPECT_EQ(indices[0], 0xFFFF);

    // Matrices before any evaluation: the default pose placed at the game object; an index past
    // the pose gives the identity.
    root->GetTransform()->SetPosition(Vector3f(5, 0, 0));
    const uint16_t bones[] = {2, 0xFFFF};
    Matrix4x4f matrices[2];
    ASSERT_TRUE(GetBoneMatrices(*optimized, bones, 2, matrices));
    EXPECT_NEAR(matrices[0].GetPosition().x, 5, 1e-5f);
    EXPECT_NEAR(matrices[0].GetPosition().y, 3, 1e-5f); // 1 + 2 along the chain
    EXPECT_EQ(std::memcmp(matrices[1].m_Data, Matrix4x4f().m_Data, sizeof(float) * 16), 0);
    // Without any avatar constant (an inactive animator without avatar) nothing is written.
    Vantu::GameObject* off = NewGameObject("off");
    Animator* inactive = AddAnimator(off, NewTwoStateController(clipA, clipB));
    off->Deactivate(0);
    matrices[0].SetTranslate(Vector3f(9, 9, 9));
    EXPECT_FALSE(GetBoneMatrices(*inactive, bones, 1, matrices));
    EXPECT_FLOAT_EQ(matrices[0].GetPosition().x, 9);
}

TEST_F(AnimatorComponentTest, SkinnedMeshesBindToTheAnimatorAndDropItWithItsBindings)
{
    MakeScene();
    const uint32_t hip = NameID("hip"), spine = NameID("hip/spine"), head = NameID("hip/spine/head");
    Avatar* avatar = NewThreeNodeAvatar("Rig", hip, spine, head);
    Animator* animator = AddAnimator(root, NewTwoStateController(clipA, clipB), avatar, 0, 0, false);
    Vantu::GameObject* body = NewGameObject("body", root->GetTransform());
    auto* renderer = MakeReset<SkinnedMeshRenderer>(ClassID_SkinnedMeshRenderer);
    body->AddComponentInternal(renderer);
    auto* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
    const Matrix4x4f bindposes[2];
    mesh->SetBindposes(bindposes, 2);
    const uint32_t hashes[] = {spine, head};
    mesh->SetBoneNameHashes(hashes, 1);
    renderer->SetMesh(mesh);
    {
        LogCapture log;
        EXPECT_FALSE(renderer->BindToAnimator());
        EXPECT_TRUE(log.Saw("Bones do not match bindpose."));
    }
    mesh->SetBoneNameHashes(hashes, 2);
    ASSERT_TRUE(renderer->BindToAnimator());
    EXPECT_EQ(renderer->GetBoundAnimator(), animator);
    ASSERT_EQ(renderer->GetSkeletonIndices().size(), 2u);
    EXPECT_EQ(renderer->GetSkeletonIndices()[0], 1);
    EXPECT_EQ(renderer->GetSkeletonIndices()[1], 2);
    // The animator's bindings go: so does the renderer's binding.
    animator->ClearBindings();
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
}

TEST_F(AnimatorComponentTest, CullingFollowsTheRenderersBelow)
{
    MakeScene();
    Animator* animator =
        AddAnimator(root, NewTwoStateController(clipA, clipB), nullptr, 0, Animator::kCullBasedOnRenderers);
    EXPECT_FALSE(animator->IsVisible());
    EXPECT_TRUE(animator->GetRenderers().empty());
    // A renderer added below: the list is rebuilt.
    auto* renderer = MakeReset<SkinnedMeshRenderer>(ClassID_SkinnedMeshRenderer);
    sprite->AddComponentInternal(renderer);
    animator->InitializeVisibilityCulling();
    ASSERT_EQ(animator->GetRenderers().size(), 1u);
    renderer->BecameVisible();
    EXPECT_TRUE(animator->IsVisible());
    renderer->BecameInvisible();
    EXPECT_FALSE(animator->IsVisible());
    renderer->BecameVisible();
    // The last visible renderer destroyed: invisible.
    DestroyObjectChecked(renderer, true);
    EXPECT_TRUE(animator->GetRenderers().empty());
    EXPECT_FALSE(animator->IsVisible());
}

TEST_F(AnimatorComponentTest, ManyAnimatorsEvaluateOnWorkersWhileTransformsAreWrittenOnce)
{
    const bool ownScheduler = GetJobScheduler() == nullptr;
    if (ownScheduler)
        CreateJobScheduler();
    MakeScene();
    std::vector<Animator*> animators;
    std::vector<Transform*> moved;
    for (int i = 0; i < 12; ++i)
    {
        Vantu::GameObject* owner = NewGameObject("owner");
        moved.push_back(NewGameObject("sprite", owner->GetTransform())->GetTransform());
        animators.push_back(AddAnimator(owner, NewTwoStateController(clipA, clipB)));
    }
    // One animator below another's avatar root, moving the transform the outer one moves.
    AnimationClip* self = NewMovingClip("self", "", 5, 6);
    animators.push_back(AddAnimator(root, NewTwoStateController(clipA, clipB)));
    animators.push_back(AddAnimator(sprite, NewTwoStateController(self, self, false)));
    for (int frame = 0; frame < 8; ++frame)
        UpdateAnimators(animators.data(), int32_t(animators.size()), 0.1f, true, true, 0);
    for (Transform* transform : moved)
        EXPECT_NEAR(transform->GetLocalPosition().x, 0.8f, 1e-3f);
    // The inner animator moves its own transform in pass 1; the outer one poses it in pass 2.
    EXPECT_NEAR(SpriteX(), 0.8f, 1e-3f);
    if (ownScheduler)
        DestroyJobScheduler();
}

AnimationClip* NewWalkClip(AnimatorComponentTest& test)
{
    AnimationClip* walk = test.NewClip("walk");
    animator_content::MakeWalkClip(*walk);
    return walk;
}

Avatar* NewWalkerAvatar(AnimatorComponentTest& test)
{
    return test.NewAvatar("walker", &animator_content::MakeWalkerAvatarConstant);
}

// A generic avatar whose root node is the root-motion bone, with a clip whose motion channels
// move 2 units along x over its second: with apply root motion set and no receiver the game
// object takes m_AvatarX, which moves by the clip's displacement per step; without apply root
// motion the game object stays; at scale 2 the displacement doubles.
TEST_F(AnimatorComponentTest, RootMotionWithoutAReceiverMovesTheTransformByTheDelta)
{
    MakeScene();
    AnimatorController* controller = NewTwoStateController(NewWalkClip(*this), clipB, false);
    Avatar* avatar = NewWalkerAvatar(*this);
    Animator* animator = AddAnimator(root, controller, avatar);
    animator->m_ApplyRootMotion = true;
    ASSERT_TRUE(animator->IsBound());
    Transform& transform = *root->GetTransform();
    transform.SetPosition(Vector3f(1, 0, 0));
    Step(animator, 0.25f); // the first step starts the state
    const float start = transform.GetPosition().x;
    Step(animator, 0.25f);
    EXPECT_NEAR(animator->GetDeltaPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(transform.GetPosition().x, start + 0.5f, 1e-4f);
    Step(animator, 0.25f);
    EXPECT_NEAR(transform.GetPosition().x, start + 1.0f, 1e-4f);
    // m_AvatarX follows the transform after the step.
    EXPECT_NEAR(animator->GetWorkspace().avatarMemory->m_AvatarX.t.x, transform.GetPosition().x, 1e-5f);

    // Without apply root motion the game object stays where it is.
    animator->m_ApplyRootMotion = false;
    const Vector3f before = transform.GetPosition();
    Step(animator, 0.25f);
    EXPECT_NEAR(transform.GetPosition().x, before.x, 1e-5f);

    // At scale 2 (m_AvatarX takes the lossy scale) the clip's displacement counts double.
    transform.SetLocalScale(Vector3f(2, 2, 2));
    animator->m_ApplyRootMotion = true;
    const float scaled = transform.GetPosition().x;
    Step(animator, 0.25f);
    EXPECT_NEAR(animator->GetDeltaPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(transform.GetPosition().x, scaled + 1.0f, 1e-4f);
}

// A rigid body on the game object takes the root motion: a kinematic one moves by the delta, the
// record comes back handled and the transform is not set from m_AvatarX.
TEST_F(AnimatorComponentTest, RootMotionGoesToAKinematicRigidBody)
{
    PhysicsManager* physics = InstallPhysicsManager();
    MakeScene();
    root->GetTransform()->SetPosition(Vector3f(1, 0, 0));
    auto* body = static_cast<Rigidbody*>(Make(ClassID_Rigidbody));
    body->Reset();
    body->SetIsKinematic(true);
    root->AddComponentInternal(body);
    Animator* animator =
        AddAnimator(root, NewTwoStateController(NewWalkClip(*this), clipB, false), NewWalkerAvatar(*this));
    animator->m_ApplyRootMotion = true;
    Step(animator, 0.25f);
    const float start = body->GetPosition().x;
    Step(animator, 0.25f);
    EXPECT_NEAR(animator->GetDeltaPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(body->GetPosition().x, start + 0.5f, 1e-4f);
    Step(animator, 0.25f);
    EXPECT_NEAR(body->GetPosition().x, start + 1.0f, 1e-4f);
    // A dynamic body without a frame time (no time manager here) keeps its velocity and still
    // takes the motion as handled: the transform is not set from m_AvatarX.
    body->SetIsKinematic(false);
    body->SetUseGravity(false);
    const Vector3f at = root->GetTransform()->GetPosition();
    Step(animator, 0.25f);
    EXPECT_NEAR(animator->GetDeltaPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(root->GetTransform()->GetPosition().x, at.x, 1e-5f);
    EXPECT_NEAR(body->GetVelocity().x, 0, 1e-6f);
    DeleteSceneObjects();
    RemovePhysicsManager(physics);
}

// A human avatar (the rig of the human tests) below an animator that keeps its transform
// hierarchy: game objects at the rig's paths, a controller without human curves. Pass 2 runs the
// human pass, IK and the write step: every transform of the rig takes the pose the animator
// computed, and the values are finite; without a hierarchy the pose is kept for the renderers.
TEST_F(AnimatorComponentTest, HumanAvatarsArePosedThroughTheHumanPassAndWritten)
{
    MakeScene();
    HumanTestRig rig;
    for (bool hierarchy : {true, false})
    {
        SCOPED_TRACE(hierarchy);
        Vantu::GameObject* character = NewGameObject(hierarchy ? "character" : "flat");
        std::vector<Transform*> nodes(rig.names.size(), nullptr);
        nodes[0] = character->GetTransform();
        if (hierarchy)
            for (size_t i = 1; i < rig.names.size(); ++i)
            {
                const int32_t parent = rig.skeleton->m_Node.Get()[i].m_ParentId;
                nodes[i] = NewGameObject(rig.names[i].c_str(), nodes[size_t(parent)])->GetTransform();
            }
        Avatar* avatar = NewAvatar("human", [&](gaitrix::memory::Allocator&) { return rig.constant; });
        Animator* animator =
            AddAnimator(character, NewTwoStateController(clipA, clipB), avatar, 0, 0, hierarchy);
        ASSERT_TRUE(animator->IsBound());
        EXPECT_TRUE(animator->IsHuman());
        Step(animator, 0.25f);
        // With a hierarchy the pose goes into the transforms and is not offered to renderers.
        EXPECT_EQ(animator->GetSkeletonPoseOutput() == nullptr, hierarchy);
        const gaitrix::SkeletonPose* pose = animator->GetWorkspace().avatarOutput->m_SkeletonPose;
        ASSERT_NE(pose, nullptr);
        ASSERT_EQ(pose->m_Count, rig.skeleton->m_Count);
        for (uint32_t i = 0; i < pose->m_Count; ++i)
        {
            const gaitrix::xform& x = pose->m_X.Get()[i];
            ASSERT_TRUE(std::isfinite(x.t.x) && std::isfinite(x.t.y) && std::isfinite(x.t.z) &&
                        std::isfinite(x.q.x) && std::isfinite(x.q.w))
                << i;
        }
        if (!hierarchy)
            continue;
        // Below the root every bound transform holds the pose's local values.
        int checked = 0, offset = 0;
        for (size_t i = 1; i < nodes.size(); ++i)
        {
            const gaitrix::xform& x = pose->m_X.Get()[i];
            offset += std::fabs(x.t.x) + std::fabs(x.t.y) + std::fabs(x.t.z) > 1e-3f; // made at 0
            const Vector3f t = nodes[i]->GetLocalPosition();
            if (std::fabs(t.x - x.t.x) < 1e-4f && std::fabs(t.y - x.t.y) < 1e-4f &&
                std::fabs(t.z - x.t.z) < 1e-4f)
                ++checked;
        }
        EXPECT_EQ(checked, int(nodes.size()) - 1);
        EXPECT_GT(offset, 10);
    }
}

namespace
{
double g_AnimatorClock = 0;
double AnimatorClock()
{
    return g_AnimatorClock;
}
} // namespace

// The manager's frame passes under the time manager: at time scale 0.5 the normal animators
// advance by the scaled delta and the unscaled-time ones by the unscaled delta; at time scale 0
// an unscaled-time animator advances by the unscaled frame time and the others stay; an animator
// of the physics step moves only in the fixed passes, by the fixed delta.
TEST_F(AnimatorComponentTest, FramePassesFollowTheTimeManager)
{
    g_AnimatorClock = 10;
    SetTimeManagerClock(&AnimatorClock);
    auto* time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
    time->Reset();
    time->AwakeAfterLoad(0);
    GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
    for (int i = 0; i < 3; ++i)
    {
        g_AnimatorClock += 0.1;
        time->Update();
    }
    MakeScene();
    AnimatorController* controller = NewTwoStateController(clipA, clipB, false);
    Animator* scaled = AddAnimator(root, controller);
    Vantu::GameObject* other = NewGameObject("unscaled");
    NewGameObject("sprite", other->GetTransform());
    Animator* unscaled = AddAnimator(other, controller, nullptr, Animator::kUpdateUnscaledTime);
    AnimatorManager& manager = *GetAnimatorManager();
    auto frame = [&](double seconds)
    {
        g_AnimatorClock += seconds;
        time->Update();
        manager.UpdateFirstPass();
        manager.UpdateSecondPass();
    };
    frame(0.1); // both start playing
    const float scaledStart = Info(scaled).normalizedTime, unscaledStart = Info(unscaled).normalizedTime;

    // An ordinary frame at time scale 0.5: the scaled delta and the unscaled one.
    time->SetTimeScale(0.5f);
    frame(0.1);
    EXPECT_NEAR(Info(scaled).normalizedTime, scaledStart + time->GetDeltaTime(), 1e-4f);
    EXPECT_NEAR(Info(unscaled).normalizedTime, unscaledStart + time->GetUnscaledDeltaTime(), 1e-4f);
    // Time scale 0: only the unscaled animator moves, by the unscaled frame time.
    const float scaledAt = Info(scaled).normalizedTime, unscaledAt = Info(unscaled).normalizedTime;
    time->SetTimeScale(0);
    frame(0.1);
    ASSERT_EQ(time->GetDeltaTime(), 0.0f);
    EXPECT_GT(time->GetUnscaledDeltaTime(), 0.0);
    EXPECT_FLOAT_EQ(Info(scaled).normalizedTime, scaledAt);
    EXPECT_NEAR(Info(unscaled).normalizedTime, unscaledAt + time->GetUnscaledDeltaTime(), 1e-4f);

    // An animator of the physics step moves by the fixed delta in the fixed passes only.
    Vantu::GameObject* stepped = NewGameObject("stepped");
    NewGameObject("sprite", stepped->GetTransform());
    Animator* fixed = AddAnimator(stepped, controller, nullptr, Animator::kUpdateAnimatePhysics);
    ASSERT_NE(fixed->GetFixedListIndex(), -1);
    manager.FixedUpdateFirstPass();
    manager.FixedUpdateSecondPass();
    const float fixedStart = Info(fixed).normalizedTime;
    frame(0.1);
    EXPECT_FLOAT_EQ(Info(fixed).normalizedTime, fixedStart);
    manager.FixedUpdateFirstPass();
    manager.FixedUpdateSecondPass();
    EXPECT_NEAR(Info(fixed).normalizedTime, fixedStart + time->GetFixedDeltaTime(), 1e-5f);

    DeleteSceneObjects();
    GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
    SetTimeManagerClock(nullptr);
    Object::Delete(time);
}

// A character controller on the game object takes the root motion: it moves by the delta (no
// gravity weight in a generic clip's motion), stops at a wall, and the transform is not set from
// m_AvatarX.
TEST_F(AnimatorComponentTest, RootMotionGoesToACharacterController)
{
    PhysicsManager* physics = InstallPhysicsManager();
    MakeScene();
    root->GetTransform()->SetPosition(Vector3f(1, 5, 0));
    auto* controller = static_cast<CharacterController*>(Make(ClassID_CharacterController));
    controller->Reset();
    root->AddComponentInternal(controller);
    ASSERT_NE(controller->GetController(), nullptr);
    Animator* animator =
        AddAnimator(root, NewTwoStateController(NewWalkClip(*this), clipB, false), NewWalkerAvatar(*this));
    animator->m_ApplyRootMotion = true;
    Step(animator, 0.25f);
    const Vector3f start = root->GetTransform()->GetPosition();
    Step(animator, 0.25f);
    EXPECT_NEAR(root->GetTransform()->GetPosition().x, start.x + 0.5f, 1e-3f);
    EXPECT_NEAR(root->GetTransform()->GetPosition().y, start.y, 1e-3f);
    Step(animator, 0.25f);
    EXPECT_NEAR(root->GetTransform()->GetPosition().x, start.x + 1.0f, 1e-3f);
    // A wall ahead stops the controller where m_AvatarX alone would have gone through.
    const float x = root->GetTransform()->GetPosition().x;
    Vantu::GameObject* wall = NewGameObject("wall");
    wall->GetTransform()->SetPosition(Vector3f(x + 1.5f, 5, 0));
    auto* box = static_cast<BoxCollider*>(Make(ClassID_BoxCollider));
    box->Reset();
    wall->AddComponentInternal(box);
    box->SetSize(Vector3f(0.2f, 10, 10));
    for (int i = 0; i < 8; ++i)
        Step(animator, 0.25f);
    EXPECT_LT(root->GetTransform()->GetPosition().x, x + 1.5f);
    EXPECT_GT(root->GetTransform()->GetPosition().x, x + 0.5f);
    DeleteSceneObjects();
    RemovePhysicsManager(physics);
}

// The evaluation step's world delta of a human: the clip's motion times the human scale.
TEST_F(AnimatorComponentTest, AHumansDeltaPositionIsScaledByTheHumanScale)
{
    MakeScene();
    HumanTestRig rig;
    AnimationClip* walk = NewWalkClip(*this);
    AnimatorController* controller = NewTwoStateController(walk, clipB, false);
    // The whole body, the root with it.
    auto* constant = const_cast<gaitrix::ControllerConstant*>(controller->GetControllerConstant());
    gaitrix::InitFullHumanPoseMask(constant->m_LayerArray.Get()[0]->m_BodyMask);
    for (float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        rig.human->m_Scale = scale;
        Vantu::GameObject* character = NewGameObject("character");
        Avatar* avatar = NewAvatar("human", [&](gaitrix::memory::Allocator&) { return rig.constant; });
        Animator* animator = AddAnimator(character, controller, avatar, 0, 0, false);
        ASSERT_TRUE(animator->IsHuman());
        Step(animator, 0.25f);
        Step(animator, 0.25f);
        EXPECT_NEAR(animator->GetDeltaPosition().x, 0.5f * scale, 1e-4f);
    }
}

// An animator clip without a muscle constant answers 0 and stands a human in its initial pose.
TEST_F(AnimatorComponentTest, SamplingAClipWithoutAConstantPutsAHumanInItsInitialPose)
{
    MakeScene();
    HumanTestRig rig;
    Vantu::GameObject* character = NewGameObject("character");
    std::vector<Transform*> nodes(rig.names.size(), nullptr);
    nodes[0] = character->GetTransform();
    for (size_t i = 1; i < rig.names.size(); ++i)
        nodes[i] =
            NewGameObject(rig.names[i].c_str(), nodes[size_t(rig.skeleton->m_Node.Get()[i].m_ParentId)])
                ->GetTransform();
    Avatar* avatar = NewAvatar("human", [&](gaitrix::memory::Allocator&) { return rig.constant; });
    Animator* animator = AddAnimator(character, NewTwoStateController(clipA, clipB), avatar);
    AnimationClip* empty = NewClip("empty");
    empty->m_AnimationType = AnimationClip::kGeneric;
    ASSERT_EQ(empty->GetRuntimeAsset(), nullptr);
    for (size_t i = 1; i < nodes.size(); ++i)
        nodes[i]->SetLocalPosition(Vector3f(100, 100, 100));
    EXPECT_EQ(animator->SampleClip(*empty, 0.5f), 0);
    // Zero muscles are the T-pose: every bone below the hips takes the rig's reference place.
    for (size_t i = 2; i < nodes.size(); ++i)
    {
        SCOPED_TRACE(rig.names[i]);
        const Vector3f t = nodes[i]->GetLocalPosition();
        const gaitrix::float4 r = rig.reference->m_X.Get()[i].t;
        EXPECT_NEAR(t.x, r.x, 1e-4f);
        EXPECT_NEAR(t.y, r.y, 1e-4f);
        EXPECT_NEAR(t.z, r.z, 1e-4f);
    }
    const Vector3f hips = nodes[1]->GetLocalPosition();
    EXPECT_TRUE(std::isfinite(hips.x) && std::isfinite(hips.y) && std::isfinite(hips.z));
    EXPECT_NE(hips.x, 100.0f);
}

// A kinematic 2D rigid body on the game object takes the root motion: its body moves by the
// delta and the transform is not set from m_AvatarX.
TEST_F(AnimatorComponentTest, RootMotionGoesToAKinematic2DRigidBody)
{
    DestroyPhysics2DModule();
    CreatePhysics2DModule();
    auto* time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
    time->Reset();
    GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
    auto* settings = MakeReset<Physics2DSettings>(ClassID_Physics2DSettings);
    GlobalManagerTable::SetSlot(kPhysics2DSettingsSlot, settings);
    MakeScene();
    root->GetTransform()->SetPosition(Vector3f(1, 0, 0));
    auto* body = MakeReset<Rigidbody2D>(ClassID_Rigidbody2D);
    root->AddComponentInternal(body);
    body->SetIsKinematic(true);
    ASSERT_NE(body->GetBody(), nullptr);
    Animator* animator =
        AddAnimator(root, NewTwoStateController(NewWalkClip(*this), clipB, false), NewWalkerAvatar(*this));
    animator->m_ApplyRootMotion = true;
    Step(animator, 0.25f);
    const float start = body->GetBody()->GetPosition().x;
    const float transformX = root->GetTransform()->GetPosition().x;
    Step(animator, 0.25f);
    Step(animator, 0.25f);
    EXPECT_NEAR(body->GetBody()->GetPosition().x, start + 1.0f, 1e-4f);
    // The transform follows the body only with the physics step, which does not run here.
    EXPECT_NEAR(root->GetTransform()->GetPosition().x, transformX, 1e-5f);
    DeleteSceneObjects();
    GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
    GlobalManagerTable::SetSlot(kPhysics2DSettingsSlot, nullptr);
    Object::Delete(settings);
    Object::Delete(time);
    DestroyPhysics2DModule();
    CreatePhysics2DModule();
}
