// The animator's binding sets: an animation set merged from several clips (order, kinds,
// constants, per-clip index maps, layer masks, parameters), and controller bindings on a small
// hierarchy (what is bound, the scene defaults, writes, and targets that are destroyed).
#include <cmath>
#include <cstring>
#include <random>

#include "Animation/AnimatorTestSupport.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Gaitrix/AnimatorMemory.h"
#include "Runtime/Gaitrix/Human.h"
#include "Runtime/Gaitrix/Skeleton.h"

using namespace AnimatorBindings;

namespace
{
const bool g_AnimatorBindingsRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion);

constexpr uint16_t kTransform = ClassID_Transform;
// Asked for when a test runs, not at start-up: the value ID tests make the first call from
// several threads.
uint32_t GravityWeightID()
{
    return gaitrix::GetWellKnownValueID(gaitrix::kGravityWeightValue);
}

struct AnimatorBindingsTest : AnimatorFixture
{
    // Sets and bindings come from this allocator and are destroyed one by one, with the same
    // allocator passed back.
    gaitrix::memory::GaitrixAllocator allocator{kMemAnimation};
    // Controllers and avatars are built here and the tests do not free them singly. They must
    // outlive the bindings made from them, so they share the fixture's lifetime.
    gaitrix::memory::ChainedAllocator constants{4096};
};

// Reads count entries without a check, so the tests assert the mask's own count before they call
// it.
std::vector<bool> Flags(const OffsetPtr<bool>& flags, uint32_t count)
{
    return std::vector<bool>(flags.Get(), flags.Get() + count);
}

// A generic avatar over a skeleton of one ID and parent per node, its default pose all identity.
gaitrix::AvatarConstant& MakeAvatar(gaitrix::memory::Allocator& allocator, const std::vector<uint32_t>& ids,
                                    const std::vector<int32_t>& parents, int32_t rootMotionBone)
{
    // The IDs and parents run in parallel, one entry per node, and a parent is an index into the
    // same arrays, with −1 for the root. Both lists must have the same length.
    auto* skeleton = allocator.Construct<gaitrix::Skeleton>(4);
    skeleton->m_Count = uint32_t(ids.size());
    auto* nodes = allocator.AllocateArray<gaitrix::Node>(ids.size(), 4);
    auto* nodeIDs = allocator.AllocateArray<uint32_t>(ids.size(), 4);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        nodes[i].m_ParentId = parents[i];
        nodeIDs[i] = ids[i];
    }
    skeleton->m_Node.Reset(nodes);
    skeleton->m_ID.Reset(nodeIDs);
    gaitrix::SkeletonPose* pose = gaitrix::CreateSkeletonPose(*skeleton, allocator);
    gaitrix::SkeletonPose* defaults = gaitrix::CreateSkeletonPose(*skeleton, allocator);
    // One skeleton fills both skeleton arguments. The result points into the allocator's memory,
    // so the reference is good for as long as the allocator keeps it.
    return *gaitrix::CreateAvatarConstant(skeleton, pose, defaults, nullptr, skeleton, rootMotionBone,
                                          gaitrix::xform(), allocator);
}

// One entry per binding slot of that kind in the merged set. The value is the clip's first curve
// for the slot, or −1 when the clip has none.
std::vector<int16_t> Map(const gaitrix::AnimationSetClip& clip, int map)
{
    return std::vector<int16_t>(clip.m_IndexMaps[map], clip.m_IndexMaps[map] + clip.m_IndexMapSizes[map]);
}
} // namespace

TEST_F(AnimatorBindingsTest, AnimationSetMergesTheClipsBindings)
{
    // The first argument is the class, the second the path and the third the attribute. The small
    // numbers stand in for path hashes, which the merge just compares.
    const GenericBinding pos9 = Binding(kTransform, 9, AnimatorBindings::kBindPosition),
                         pos4 = Binding(kTransform, 4, AnimatorBindings::kBindPosition),
                         rot4 = Binding(kTransform, 4, AnimatorBindings::kBindRotation),
                         rendererFloat = Binding(25, 9, GravityWeightID()),
                         parameterCurve = Binding(ClassID_Animator, 0, 66),
                         parameter = Binding(ClassID_Animator, 0, 55, 8), sprite = Binding(212, 0, 5, 20, 1);
    // Curves: pos9 0-2 (animated), the renderer float 3 (among the constant ones, yet animated),
    // pos4 4-6 and rot4 7-10 constant, the two animator curves 11 and 12.
    AnimationClip* first =
        NewAnimatorClip("first", {pos9, rendererFloat, pos4, rot4, parameterCurve, parameter}, 3,
                        {0, 1, 2, 3, 0, 0, 0, 1, 0, 0});
    // pos4 holds the same constant here, rot4 another: rot4 becomes animated.
    // Its 21 curves: pos4 0-2, rot4 3-6, the sprite 7 and the muscle channel 5's curve 20.
    std::vector<float> secondCurves = {1, 2, 3, 0, 0, 0.6f, 0.8f};
    // Fills curves 7 to 20 with zeros. The sprite's constant at 7 is one of them.
    secondCurves.resize(21);
    AnimationClip* second = NewAnimatorClip("second", {pos4, rot4, sprite}, 0, secondCurves);
    // Written straight into the clip's runtime data. Slot 5 of the index array now names curve 20,
    // the last of the 21.
    const_cast<ClipMuscleConstant*>(second->GetRuntimeAsset())->m_IndexArray[5] = 20;
    AnimationClip* legacy = NewClip("legacy");

    // Layer 0 has an empty mask; layer 1 weighs path 9 with 1 and path 4 with 0. The controller
    // has two parameters, 66 and 99, of which only 66 has a curve.
    const gaitrix::ControllerConstant& controller =
        *animator_test::MakeControllerConstant(constants, {{}, {{9, 1.0f}, {4, 0.0f}}}, {66, 99});

    AnimationSetBindings* set = CreateAnimationSet(
        controller, {PPtr<AnimationClip>(first), PPtr<AnimationClip>(), PPtr<AnimationClip>(legacy), second},
        allocator);
    // A fatal check, since the lines below dereference the set.
    ASSERT_NE(set, nullptr);

    // Animated transforms by attribute then path, then the constant ones.
    ASSERT_EQ(set->transformBindingCount, 3);
    // Entries 0 and 1 are animated, and the constant ones start at 2. Code that skips the
    // constants relies on this split.
    EXPECT_EQ(set->firstConstantTransformBinding, 2);
    const std::pair<uint32_t, int32_t> transforms[] = {{9, AnimatorBindings::kBindPosition},
                                                       {4, AnimatorBindings::kBindRotation},
                                                       {4, AnimatorBindings::kBindPosition}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(set->transformBindings[i].pathHash, transforms[i].first) << i;
        EXPECT_EQ(set->transformBindings[i].kind, transforms[i].second) << i;
    }
    // Three floats are left, the x, y and z of path 4. Its rotation is (0, 0, 0, 1) in one clip
    // and (0, 0, 0.6, 0.8) in the other, so it cannot be kept as one shared constant.
    ASSERT_EQ(set->constantValueCount, 3);
    EXPECT_EQ(std::vector<float>(set->constantValues, set->constantValues + 3),
              (std::vector<float>{1, 2, 3}));
    // Floats by class; the parameter binding has no slot; the sprite is an object binding.
    ASSERT_EQ(set->floatBindingCount, 2);
    EXPECT_EQ(set->floatBindings[0].classID, 25);
    EXPECT_EQ(set->floatBindings[1].attribute, 66u);
    ASSERT_EQ(set->objectBindingCount, 1);
    EXPECT_EQ(set->objectBindings[0].classID, 212);

    const gaitrix::AnimationSet& constant = *set->setConstant;
    // The missing clip and the legacy clip keep their places with a null clip, so an index into
    // the list passed in is also an index here.
    ASSERT_EQ(constant.m_ClipCount, 4u);
    EXPECT_EQ(constant.m_MaxBlendStateCount, 2u); // no state machines
    EXPECT_EQ(constant.m_IntegerStride, 1);
    EXPECT_EQ(constant.m_Clips[1].m_Clip, nullptr); // missing
    EXPECT_EQ(constant.m_Clips[2].m_Clip, nullptr); // no muscle constant
    EXPECT_EQ(constant.m_Clips[3].m_ClipIndex, 3);
    const gaitrix::AnimationSetClip& a = constant.m_Clips[0];
    // The slots follow the merged order, path 9 and then path 4, which start at curves 0 and 4 of
    // this clip.
    EXPECT_EQ(Map(a, gaitrix::kPositionMap), (std::vector<int16_t>{0, 4}));
    EXPECT_EQ(Map(a, gaitrix::kRotationMap), (std::vector<int16_t>{7}));
    // The animator curve at 11 has a slot, but the parameter at 12 has none and so does not
    // appear.
    EXPECT_EQ(Map(a, gaitrix::kFloatMap), (std::vector<int16_t>{3, 11}));
    EXPECT_EQ(Map(a, gaitrix::kObjectMap), (std::vector<int16_t>{-1}));
    // 3 + 1 + 3 + 4 + 1 + 1 curves for the six bindings, in the order in which they were listed.
    EXPECT_EQ(a.m_BoundCurveCount, 13);
    const gaitrix::AnimationSetClip& b = constant.m_Clips[3];
    // This clip has nothing for path 9, so that slot holds −1, and its own first curve goes to the
    // second slot.
    EXPECT_EQ(Map(b, gaitrix::kPositionMap), (std::vector<int16_t>{-1, 0}));
    EXPECT_EQ(Map(b, gaitrix::kRotationMap), (std::vector<int16_t>{3}));
    EXPECT_EQ(Map(b, gaitrix::kObjectMap), (std::vector<int16_t>{7}));
    EXPECT_EQ(b.m_BoundCurveCount, 21); // from its index array: only its sprite curve is animated

    // The value-array constant: floats, objects, transforms numbered within their kind.
    const ValueConstant expected[] = {
        {GravityWeightID(), 0, 1, 0}, {66, 0, 1, 1}, {5, 0, 3, 0}, {9, 0, 6, 0}, {4, 0, 7, 0}, {4, 0, 6, 1}};
    // Two floats, one object and three transforms.
    ASSERT_EQ(constant.m_BoundValues->m_Count, 6u);
    const ValueConstant* values = constant.m_BoundValues->m_ValueArray.Get();
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(values[i].m_ID, expected[i].m_ID) << i;
        EXPECT_EQ(values[i].m_Type, expected[i].m_Type) << i;
        // The index restarts for each kind: path 4's position is number 1 because path 9's
        // position is number 0, although a rotation stands between them in the array.
        EXPECT_EQ(values[i].m_Index, expected[i].m_Index) << i;
    }
    ASSERT_EQ(constant.m_LayerCount, 2u);
    // The masks as a value array lays the values out: floats, objects as integers, positions,
    // rotations.
    for (int layer = 0; layer < 2; ++layer)
    {
        SCOPED_TRACE(layer);
        const gaitrix::ValueArrayMask& mask = *constant.m_LayerMasks[layer];
        ASSERT_EQ(mask.m_FloatCount, 2u);
        ASSERT_EQ(mask.m_IntCount, 1u);
        ASSERT_EQ(mask.m_PositionCount, 2u);
        ASSERT_EQ(mask.m_QuaternionCount, 1u);
        EXPECT_EQ(mask.m_ScaleCount, 0u);
        // On layer 1, path 9 passes and path 4 does not. The sprite's path 0 is not listed and is
        // blocked, while the animator curve on the same path still passes: the floats are true on
        // both layers.
        const bool all = layer == 0;
        EXPECT_EQ(Flags(mask.m_FloatValues, 2), (std::vector<bool>{true, true}));
        EXPECT_EQ(Flags(mask.m_IntValues, 1), (std::vector<bool>{all}));
        EXPECT_EQ(Flags(mask.m_PositionValues, 2), (std::vector<bool>{true, all}));
        EXPECT_EQ(Flags(mask.m_QuaternionValues, 1), (std::vector<bool>{all}));
    }
    ASSERT_EQ(constant.m_ValueCount, 2u);
    // Parameter 66 is driven by float slot 1. Parameter 99 has no curve in the clips and gets −1.
    EXPECT_EQ(constant.m_ValueMap[0], 1);
    EXPECT_EQ(constant.m_ValueMap[1], -1);
    EXPECT_EQ(constant.m_GravityWeightIndex, 0); // the renderer float carries the gravity weight's ID
    DestroyAnimationSet(set, allocator);
}

// Curve indices the clip does not hold route nothing and bind nothing: its bindings name one
// curve more than it has, and a muscle channel points past its curves.
TEST_F(AnimatorBindingsTest, CurvePositionsPastTheClipRouteNothing)
{
    const GenericBinding pos4 = Binding(kTransform, 4, AnimatorBindings::kBindPosition),
                         sprite = Binding(212, 0, 5, 20, 1);
    // The position takes curves 0 to 2, so the sprite would need curve 3, which does not exist.
    AnimationClip* clip = NewAnimatorClip("short", {pos4, sprite}, 0, {1, 2, 3});
    const_cast<ClipMuscleConstant*>(clip->GetRuntimeAsset())->m_IndexArray[5] = 40;
    const gaitrix::ControllerConstant& controller = *animator_test::MakeControllerConstant(constants, {{}});
    AnimationSetBindings* set = CreateAnimationSet(controller, {PPtr<AnimationClip>(clip)}, allocator);
    ASSERT_NE(set, nullptr);
    const gaitrix::AnimationSetClip& entry = set->setConstant->m_Clips[0];
    EXPECT_EQ(Map(entry, gaitrix::kPositionMap), (std::vector<int16_t>{0}));
    // The sprite keeps its slot in the set, but the clip feeds nothing into it.
    EXPECT_EQ(Map(entry, gaitrix::kObjectMap), (std::vector<int16_t>{-1}));
    // The count stays at the three curves the clip has. Taking the index 40 at its word would make
    // it 41 and lead to reads past the curves.
    EXPECT_EQ(entry.m_BoundCurveCount, 3);
    DestroyAnimationSet(set, allocator);
}

TEST_F(AnimatorBindingsTest, ControllerBindingsWriteTheSceneAndForgetDestroyedTargets)
{
    Vantu::GameObject* root = NewGameObject("root");
    Vantu::GameObject* arm = NewGameObject("arm", root->GetTransform());
    Vantu::GameObject* hand = NewGameObject("hand", arm->GetTransform());
    // Paths start below the root, whose own name is left out; the root itself is path 0 in the
    // bindings below.
    const uint32_t armPath = GenericBindingHash("arm"), handPath = GenericBindingHash("arm/hand");
    // Equal to the scale constant in the clip, so the first comparison further down finds a match.
    hand->GetTransform()->SetLocalScale(Vector3f(2, 2, 2));
    const GenericBinding active = Binding(ClassID_GameObject, handPath, GenericBindingHash("m_IsActive"));
    // A path that no object in this hierarchy has, to get a binding without a target.
    const GenericBinding nowhere = Binding(ClassID_GameObject, 0xFFFFFFFEu, GenericBindingHash("m_IsActive"));
    // Positions of the root and the arm animated; the hand's rotation and scale constant.
    AnimationClip* clip =
        NewAnimatorClip("clip",
                        {Binding(kTransform, 0, AnimatorBindings::kBindPosition),
                         Binding(kTransform, armPath, AnimatorBindings::kBindPosition),
                         Binding(kTransform, handPath, AnimatorBindings::kBindRotation),
                         Binding(kTransform, handPath, AnimatorBindings::kBindScale), active, nowhere},
                        6, {0, 0, 0, 1, 2, 2, 2});
    const gaitrix::ControllerConstant& controller = *animator_test::MakeControllerConstant(constants, {{}});
    AnimationSetBindings* set = CreateAnimationSet(controller, {PPtr<AnimationClip>(clip)}, allocator);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->firstConstantTransformBinding, 2);

    // The scene already holds both constants: only the animated bindings are bound.
    ControllerBindings* matching =
        CreateControllerBindings(*set, *root->GetTransform(), nullptr, controller, true, allocator);
    EXPECT_TRUE(matching->allConstantsMatch);
    // The two animated positions. The constant rotation and scale need no writes while the scene
    // already holds them.
    EXPECT_EQ(matching->transformCount, 2);
    DestroyControllerBindings(matching, allocator);
    hand->GetTransform()->SetLocalScale(Vector3f(1, 1, 1));
    ControllerBindings* compared =
        CreateControllerBindings(*set, *root->GetTransform(), nullptr, controller, true, allocator);
    EXPECT_FALSE(compared->allConstantsMatch);
    // One differing constant brings back both: the rotation still matches, yet it is bound
    // together with the changed scale.
    EXPECT_EQ(compared->transformCount, 4);
    DestroyControllerBindings(compared, allocator);

    // Distinct values, so that the defaults read further down can be told from zeros and from one
    // another.
    arm->GetTransform()->SetLocalPosition(Vector3f(5, 6, 7));
    ControllerBindings* bindings =
        CreateControllerBindings(*set, *root->GetTransform(), nullptr, controller, false, allocator);
    ASSERT_NE(bindings, nullptr);
    EXPECT_EQ(bindings->changeMask, 1 | 2 | 8);
    EXPECT_TRUE(HasRootBindings(*bindings));
    EXPECT_EQ(bindings->rootPosition, 0);
    // The clip moves the root but has no rotation for it, and −1 marks the part that is absent.
    EXPECT_EQ(bindings->rootRotation, -1);
    ASSERT_EQ(bindings->floatCount, 2);
    EXPECT_EQ(bindings->floatEntries[0].kind, GenericBoundCurve::kGameObjectActive);
    // The binding without a target keeps its entry, so float entry i still goes with float value
    // i.
    EXPECT_EQ(bindings->floatEntries[1].kind, GenericBoundCurve::kUnbound);
    // The scene's values are the defaults.
    gaitrix::ValueArray& values = bindings->state->values;
    ASSERT_EQ(values.m_PositionCount, 2);
    EXPECT_EQ(values.m_PositionValues.Get()[1].y, 6.0f);
    // The hand is active, and the flag is read into the float value as 1.
    EXPECT_EQ(values.m_FloatValues.Get()[0], 1.0f);

    values.m_PositionValues.Get()[0] = {1, 0, 0, 0};
    values.m_PositionValues.Get()[1] = {0, 3, 0, 0};
    // A rotation of length 2 on purpose: the write has to normalise it, as the check for w = 1
    // shows.
    values.m_QuaternionValues.Get()[0] = {0, 0, 0, 2};
    values.m_FloatValues.Get()[0] = 0;
    // The root is passed as the transform to leave out; its motion is applied separately by
    // WriteRootTransform.
    WriteTransforms(*bindings, values, root->GetTransform());
    SetFloatValues(*bindings, values);
    EXPECT_EQ(root->GetTransform()->GetLocalPosition().x, 0.0f); // excluded
    EXPECT_EQ(arm->GetTransform()->GetLocalPosition().y, 3.0f);
    EXPECT_NEAR(hand->GetTransform()->GetLocalRotation().w, 1.0f, 1e-5f);
    EXPECT_FALSE(hand->IsActive());
    WriteRootTransform(*bindings, values, *root->GetTransform());
    EXPECT_EQ(root->GetTransform()->GetLocalPosition().x, 1.0f);

    // A destroyed target is forgotten; the next writes skip it.
    DestroyGameObjectHierarchy(*hand);
    // Entry 2 is the hand's rotation, after the positions of the root and the arm. Left in place,
    // the pointer would dangle once the hand is gone.
    EXPECT_EQ(bindings->transformEntries[2].targetObject, nullptr);
    EXPECT_EQ(bindings->floatEntries[0].kind, GenericBoundCurve::kUnbound);
    // With null no transform is left out, so the root is written here too, and the entries of the
    // destroyed hand must be passed over.
    WriteTransforms(*bindings, values, nullptr);
    SetFloatValues(*bindings, values);
    // The bindings were made from the set, so they are destroyed before it.
    DestroyControllerBindings(bindings, allocator);
    DestroyAnimationSet(set, allocator);
}

TEST_F(AnimatorBindingsTest, SkeletonBindingsBindTheRequiredNodesAndWriteTheirPoses)
{
    Vantu::GameObject* root = NewGameObject("root");
    Vantu::GameObject* hips = NewGameObject("hips", root->GetTransform());
    Vantu::GameObject* spine = NewGameObject("spine", hips->GetTransform());
    NewGameObject("head", spine->GetTransform());
    Vantu::GameObject* leg = NewGameObject("leg", hips->GetTransform());
    // The last path has no object in the scene, so its node cannot be bound even when it is
    // required.
    const std::vector<uint32_t> ids = {0,
                                       GenericBindingHash("hips"),
                                       GenericBindingHash("hips/spine"),
                                       GenericBindingHash("hips/spine/head"),
                                       GenericBindingHash("hips/leg"),
                                       GenericBindingHash("hips/tail")};
    const std::vector<int32_t> parents = {-1, 0, 1, 2, 1, 1};
    // A generic avatar needs its root-motion bone (the spine) with its ancestors, nothing else.
    const gaitrix::AvatarConstant& avatar = MakeAvatar(constants, ids, parents, 2);
    SkeletonBindings* bindings = CreateSkeletonBindings(*root->GetTransform(), avatar, allocator);
    ASSERT_NE(bindings, nullptr);
    // The array covers the whole skeleton, with null for unbound nodes, so that a node's index is
    // also its index in a pose.
    ASSERT_EQ(bindings->nodeCount, 6);
    const Transform* expected[] = {root->GetTransform(), hips->GetTransform(), spine->GetTransform(),
                                   nullptr, nullptr, nullptr};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bindings->nodeTransforms[i], expected[i]) << i;
    EXPECT_EQ(bindings->changeBits, 3);
    DestroySkeletonBindings(bindings, allocator);

    // A human's human nodes: the first (the leg) with its ancestors, the others alone; the head
    // is not human, the tail not in the scene.
    gaitrix::AvatarConstant& human = MakeAvatar(constants, ids, parents, -1);
    // Giving the generic avatar a human part is what turns it into a human one. The human reuses
    // the avatar's own skeleton, so node numbers mean the same in both.
    human.m_Human.Reset(constants.Construct<gaitrix::Human>(16));
    human.m_Human->m_Skeleton.Reset(human.m_AvatarSkeleton.Get());
    ASSERT_TRUE(human.IsHuman());
    int32_t* humanNodes = constants.AllocateArray<int32_t>(3, 4);
    // The order matters: node 4, the leg, stands first and brings in the hips and the root. Node 2
    // is the spine, and node 5 is the tail, which has no object.
    humanNodes[0] = 4;
    humanNodes[1] = 2;
    humanNodes[2] = 5;
    human.m_HumanSkeletonIndexCount = 3;
    human.m_HumanSkeletonIndexArray.Reset(humanNodes);
    bindings = CreateSkeletonBindings(*root->GetTransform(), human, allocator);
    ASSERT_NE(bindings, nullptr);
    const Transform* expectedHuman[] = {root->GetTransform(),  hips->GetTransform(),
                                        spine->GetTransform(), nullptr,
                                        leg->GetTransform(),   nullptr};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bindings->nodeTransforms[i], expectedHuman[i]) << i;

    gaitrix::xform pose[6];
    pose[0].t = {9, 9, 9, 0}; // the root's own node is never written
    pose[2].t = {0, 1, 0, 0};
    // Length 2 again, so the skeleton write must normalise rotations as well.
    pose[2].q = {0, 0, 0, 2};
    WriteSkeletonPose(*bindings, pose, 6);
    EXPECT_EQ(root->GetTransform()->GetLocalPosition().x, 0.0f);
    EXPECT_EQ(spine->GetTransform()->GetLocalPosition().y, 1.0f);
    EXPECT_NEAR(spine->GetTransform()->GetLocalRotation().w, 1.0f, 1e-5f);

    DestroyGameObjectHierarchy(*leg);
    // The slot becomes null and the array keeps its length. The next write goes through the same
    // six poses and has to skip this one.
    EXPECT_EQ(bindings->nodeTransforms[4], nullptr);
    WriteSkeletonPose(*bindings, pose, 6);
    DestroySkeletonBindings(bindings, allocator);

    // Neither human nor with a root-motion bone: nothing to write.
    SkeletonBindings* empty =
        CreateSkeletonBindings(*root->GetTransform(), MakeAvatar(constants, ids, parents, -1), allocator);
    EXPECT_EQ(empty->changeBits, 0);
    DestroySkeletonBindings(empty, allocator);
}

TEST_F(AnimatorBindingsTest, WithoutAHierarchyOnlyDirectChildrenAreExposedAndTheDefaultPoseStandsForTheScene)
{
    Vantu::GameObject* root = NewGameObject("root");
    // The exposed set needs both conditions: the prop is a direct child and listed in the
    // skeleton, its child is listed but too deep, and the last object is a direct child but not
    // listed.
    Vantu::GameObject* prop = NewGameObject("prop", root->GetTransform());
    NewGameObject("child", prop->GetTransform());
    NewGameObject("unlisted", root->GetTransform());
    const uint32_t propPath = GenericBindingHash("prop");
    // The skeleton's paths are the exposed ones; the child is not a direct child of the root.
    gaitrix::AvatarConstant& avatar =
        MakeAvatar(constants, {0, propPath, GenericBindingHash("prop/child")}, {-1, 0, 1}, -1);
    // A default pose that differs from the scene, so the checks below can tell which of the two
    // was read.
    avatar.m_DefaultPose->m_X.Get()[1].t = {4, 5, 6, 0};

    SkeletonBindings* exposed = CreateExposedBindings(*root->GetTransform(), avatar, allocator);
    ASSERT_NE(exposed, nullptr);
    EXPECT_EQ(exposed->nodeCount, 0);
    ASSERT_EQ(exposed->exposedCount, 1);
    EXPECT_EQ(exposed->exposed[0].transform, prop->GetTransform());
    // The index of the prop's node in the skeleton, not its place in the exposed list, which is 0.
    // The write uses it to pick the pose.
    EXPECT_EQ(exposed->exposed[0].nodeIndex, 1);
    gaitrix::xform global[2];
    global[1].t = {1, 2, 3, 0};
    WriteExposedTransforms(*exposed, global, 2);
    EXPECT_EQ(prop->GetTransform()->GetPosition().z, 3.0f);
    DestroySkeletonBindings(exposed, allocator);

    // The prop's position is constant at its default pose; its active flag is animated.
    AnimationClip* clip =
        NewAnimatorClip("clip",
                        {Binding(kTransform, propPath, AnimatorBindings::kBindPosition),
                         Binding(ClassID_GameObject, propPath, GenericBindingHash("m_IsActive"))},
                        0, {4, 5, 6, 1});
    const gaitrix::ControllerConstant& controller = *animator_test::MakeControllerConstant(constants, {});
    AnimationSetBindings* set = CreateAnimationSet(controller, {PPtr<AnimationClip>(clip)}, allocator);
    ASSERT_NE(set, nullptr);
    ControllerBindings* bindings =
        CreateOptimizedControllerBindings(*set, *root->GetTransform(), avatar, controller, true, allocator);
    ASSERT_NE(bindings, nullptr);
    // The prop was just moved to (1, 2, 3), so the constants (4, 5, 6) do not match the scene.
    // They match the default pose, which is what they are compared with here.
    EXPECT_TRUE(bindings->allConstantsMatch);
    EXPECT_EQ(bindings->transformCount, 0);
    ASSERT_EQ(bindings->floatCount, 1);
    EXPECT_EQ(bindings->floatEntries[0].targetObject, prop);
    // Also from the default pose; the scene would have given 2.
    EXPECT_EQ(bindings->state->values.m_PositionValues.Get()[0].y, 5.0f);
    DestroyControllerBindings(bindings, allocator);
    DestroyAnimationSet(set, allocator);
}

TEST_F(AnimatorBindingsTest, LayerRootFlagsFollowTheRootMotionBoneAndSkeletonMapsTheBoundNodes)
{
    Vantu::GameObject* root = NewGameObject("root");
    Vantu::GameObject* hips = NewGameObject("hips", root->GetTransform());
    const uint32_t hipsPath = GenericBindingHash("hips"), otherPath = GenericBindingHash("other");
    AnimationClip* clip = NewAnimatorClip(
        "clip", {Binding(kTransform, hipsPath, AnimatorBindings::kBindPosition)}, 0, {1, 2, 3});
    // The mask of layer 0 lets the hips through, layer 1 weighs them 0, layer 2 lists another path.
    const gaitrix::ControllerConstant& controller = *animator_test::MakeControllerConstant(
        constants, {{{hipsPath, 1.0f}}, {{hipsPath, 0.0f}}, {{otherPath, 1.0f}}});
    AnimationSetBindings* set = CreateAnimationSet(controller, {PPtr<AnimationClip>(clip)}, allocator);
    ASSERT_NE(set, nullptr);
    struct Row
    {
        // An index into the avatar's two nodes. The rows try a valid bone, no bone and an index
        // out of range, which must act like no bone.
        int32_t rootMotionBone;
        std::vector<uint8_t> flags;
    } rows[] = {{1, {1, 0, 0}}, {-1, {0, 0, 0}}, {7, {0, 0, 0}}}; // 7 lies outside the skeleton
    for (const Row& row : rows)
    {
        const gaitrix::AvatarConstant& avatar = MakeAvatar(constants, {0, hipsPath}, {-1, 0}, row.rootMotionBone);
        ControllerBindings* bindings =
            CreateControllerBindings(*set, *root->GetTransform(), &avatar, controller, false, allocator);
        ASSERT_NE(bindings, nullptr);
        const AnimatorValueState& state = *bindings->state;
        ASSERT_EQ(state.layerCount, 3);
        // A layer's flag is 1 when its mask lets the root-motion bone through. With the hips as
        // the bone that is layer 0 alone: layer 1 weighs it 0 and layer 2 does not list it.
        EXPECT_EQ(std::vector<uint8_t>(state.layerFlags, state.layerFlags + 3), row.flags) << row.rootMotionBone;
        ASSERT_EQ(state.nodeCount, 2);
        EXPECT_EQ(state.nodePositionIndex[0], -1);
        // Node 1 reads position value 0. Node 0, the root, has no position in the clip and gets
        // −1.
        EXPECT_EQ(state.nodePositionIndex[1], 0);
        EXPECT_EQ(bindings->transformEntries[0].targetObject, hips->GetTransform());
        // Bindings are made anew for each row while the set serves them all, so the set is
        // destroyed after the loop.
        DestroyControllerBindings(bindings, allocator);
    }
    DestroyAnimationSet(set, allocator);
}

TEST(AnimatorBindingsRotation, NormalisedRotationsHaveUnitLength)
{
    // Unit rotations come back unchanged, and any other length to within a float's rounding.
    const gaitrix::float4 halfTurn = AnimatorBindings::NormalizeRotation(gaitrix::float4{0, 0, 1, 0});
    EXPECT_TRUE(halfTurn.x == 0 && halfTurn.y == 0 && halfTurn.z == 1 && halfTurn.w == 0);
    // A fixed seed makes the generator repeat its sequence, so a failing index can be run again
    // with the same library.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> lane(-2, 2);
    for (int i = 0; i < 1000; ++i)
    {
        // Inside braces the arguments are evaluated from left to right, so the lanes are drawn in
        // the order x, y, z, w.
        const gaitrix::float4 q =
            AnimatorBindings::NormalizeRotation(gaitrix::float4{lane(random), lane(random), lane(random), lane(random)});
        // Floats just above 1 lie about 1.2e-7 apart, so the tolerance allows some three steps,
        // including the rounding in this check's own sum and root.
        EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1.0f, 4e-7f) << i;
    }
}
