// Writes the seed corpus of the animator controller reader's fuzz target: a fresh controller
// and a small one (two layers on one state machine of two states with a transition, an
// any-state transition, a 1D and a 2D blend tree, two parameters, names and the fuzz target's
// two clips), each read plainly and in resource-image mode (the first byte). Then the shapes
// that once hung, overflowed or swamped the reader, or carried NaN into a pose: a tree whose
// nodes share children (the count grew like the Fibonacci numbers), a deep chain of one-child
// nodes, a wide tree in a state machine of many motion sets whose per-animator blocks pass the
// limit, and the small
// controller with a speed, a transition duration, an exit time, a 2D position or a leaf
// duration that is not finite.
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

using namespace gaitrix;

namespace
{
template <class T>
void Fill(memory::Allocator& a, uint32_t& count, OffsetPtr<T>& array, std::vector<T> values)
{
    count = uint32_t(values.size());
    array.Reset(a.AllocateArray<T>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array.Get()[i] = values[i];
}

template <class T>
void Point(memory::Allocator& a, uint32_t& count, OffsetPtr<OffsetPtr<T>>& array, std::vector<T*> records)
{
    count = uint32_t(records.size());
    array.Reset(a.AllocateArray<OffsetPtr<T>>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        array.Get()[i].Reset(records[i]);
}

// A blend tree of a root over two leaves, 1D or freeform directional 2D.
BlendTreeConstant* Tree(memory::Allocator& a, uint32_t type)
{
    auto* root = a.Construct<BlendTreeNodeConstant>();
    root->m_BlendType = type;
    root->m_BlendEventID = 101;
    Fill<uint32_t>(a, root->m_ChildCount, root->m_ChildIndices, {1, 2});
    auto* data1d = a.Construct<Blend1dDataConstant>();
    Fill<float>(a, data1d->m_ChildCount, data1d->m_ChildThresholdArray, {0, 1});
    root->m_Blend1dData.Reset(data1d);
    auto* data2d = a.Construct<Blend2dDataConstant>();
    Fill<BlendVector2>(a, data2d->m_ChildCount, data2d->m_ChildPositionArray, {{1, 0}, {0, 1}});
    Fill<float>(a, data2d->m_ChildMagnitudeCount, data2d->m_ChildMagnitudeArray, {1, 1});
    Fill<BlendVector2>(a, data2d->m_ChildPairCount, data2d->m_ChildPairVectorArray, {{}, {1, 1}, {1, 1}, {}});
    Fill<float>(a, data2d->m_ChildPairAvgMagInvCount, data2d->m_ChildPairAvgMagInvArray, {0, 1, 1, 0});
    MotionNeighborList first, second;
    Fill<uint32_t>(a, first.m_Count, first.m_NeighborArray, {1});
    Fill<uint32_t>(a, second.m_Count, second.m_NeighborArray, {0});
    Fill<MotionNeighborList>(a, data2d->m_ChildNeighborListCount, data2d->m_ChildNeighborListArray,
                             {first, second});
    root->m_Blend2dData.Reset(data2d);
    std::vector<BlendTreeNodeConstant*> nodes{root};
    for (uint32_t clip : {1u, 2u})
    {
        auto* leaf = a.Construct<BlendTreeNodeConstant>();
        leaf->m_ClipID = clip;
        nodes.push_back(leaf);
    }
    auto* tree = a.Construct<BlendTreeConstant>();
    Point(a, tree->m_NodeCount, tree->m_NodeArray, nodes);
    return tree;
}

StateConstant* State(memory::Allocator& a, uint32_t type, uint32_t destination)
{
    auto* state = a.Construct<StateConstant>();
    auto* transition = a.Construct<TransitionConstant>();
    transition->m_DestinationState = destination;
    auto* condition = a.Construct<ConditionConstant>();
    condition->m_ConditionMode = kConditionGreater;
    condition->m_EventID = 101;
    Point(a, transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, {condition});
    Point(a, state->m_TransitionConstantCount, state->m_TransitionConstantArray, {transition});
    uint32_t indexCount = 0;
    Fill<int32_t>(a, indexCount, state->m_BlendTreeConstantIndexArray, {0});
    LeafInfoConstant leaves;
    Fill<uint32_t>(a, leaves.m_Count, leaves.m_IDArray, {1, 2});
    Fill<LeafInfoConstant>(a, state->m_MotionSetCount, state->m_LeafInfoArray, {leaves});
    Point(a, state->m_BlendTreeCount, state->m_BlendTreeConstantArray, {Tree(a, type)});
    return state;
}

// Node i weighs nodes i + 1 and i + 2 (simple directional 2D); the last two are leaves.
BlendTreeConstant* SharedChildrenTree(memory::Allocator& a, uint32_t count)
{
    std::vector<BlendTreeNodeConstant*> nodes;
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* node = a.Construct<BlendTreeNodeConstant>();
        if (i + 2 < count)
        {
            node->m_BlendType = kSimpleDirectional2D;
            node->m_BlendEventID = node->m_BlendEventYID = 101;
            Fill<uint32_t>(a, node->m_ChildCount, node->m_ChildIndices, {i + 1, i + 2});
            auto* data = a.Construct<Blend2dDataConstant>();
            Fill<BlendVector2>(a, data->m_ChildCount, data->m_ChildPositionArray, {{1, 0}, {0, 1}});
            node->m_Blend2dData.Reset(data);
        }
        else
            node->m_ClipID = i;
        nodes.push_back(node);
    }
    auto* tree = a.Construct<BlendTreeConstant>();
    Point(a, tree->m_NodeCount, tree->m_NodeArray, nodes);
    return tree;
}

// A chain of one-child 1D nodes down to one leaf.
BlendTreeConstant* ChainTree(memory::Allocator& a, uint32_t count)
{
    std::vector<BlendTreeNodeConstant*> nodes;
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* node = a.Construct<BlendTreeNodeConstant>();
        if (i + 1 < count)
        {
            Fill<uint32_t>(a, node->m_ChildCount, node->m_ChildIndices, {i + 1});
            auto* data = a.Construct<Blend1dDataConstant>();
            Fill<float>(a, data->m_ChildCount, data->m_ChildThresholdArray, {0});
            node->m_Blend1dData.Reset(data);
        }
        else
            node->m_ClipID = 1;
        nodes.push_back(node);
    }
    auto* tree = a.Construct<BlendTreeConstant>();
    Point(a, tree->m_NodeCount, tree->m_NodeArray, nodes);
    return tree;
}

// A simple directional root over leaves that may all weigh at once.
BlendTreeConstant* WideTree(memory::Allocator& a, uint32_t leaves)
{
    auto* root = a.Construct<BlendTreeNodeConstant>();
    root->m_BlendType = kSimpleDirectional2D;
    std::vector<uint32_t> children;
    std::vector<BlendVector2> positions;
    std::vector<BlendTreeNodeConstant*> nodes{root};
    for (uint32_t l = 0; l < leaves; ++l)
    {
        children.push_back(l + 1);
        positions.push_back({float(l), 1});
        auto* leaf = a.Construct<BlendTreeNodeConstant>();
        leaf->m_ClipID = 1 + l % 2;
        leaf->m_Duration = 1;
        nodes.push_back(leaf);
    }
    Fill<uint32_t>(a, root->m_ChildCount, root->m_ChildIndices, children);
    auto* data = a.Construct<Blend2dDataConstant>();
    Fill<BlendVector2>(a, data->m_ChildCount, data->m_ChildPositionArray, positions);
    root->m_Blend2dData.Reset(data);
    auto* tree = a.Construct<BlendTreeConstant>();
    Point(a, tree->m_NodeCount, tree->m_NodeArray, nodes);
    return tree;
}

// The first state of the filled controller plays the tree; with motion sets, its state machine
// has that many (the others play nothing), and each animator keeps leaf records for each.
void PlayTree(AnimatorController& controller, BlendTreeConstant* tree, uint32_t motionSets = 0)
{
    auto* constant = const_cast<ControllerConstant*>(controller.GetControllerConstant());
    memory::Allocator& a = controller.GetAllocator();
    StateMachineConstant& machine = *constant->m_StateMachineArray.Get()[0];
    machine.m_StateConstantArray.Get()[0]->m_BlendTreeConstantArray.Get()[0].Reset(tree);
    if (motionSets == 0)
        return;
    machine.m_MotionSetCount = motionSets;
    for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
    {
        StateConstant& state = *machine.m_StateConstantArray.Get()[s];
        std::vector<int32_t> trees(motionSets, -1);
        trees[0] = 0;
        uint32_t indexCount = 0;
        Fill<int32_t>(a, indexCount, state.m_BlendTreeConstantIndexArray, trees);
        Fill<LeafInfoConstant>(a, state.m_MotionSetCount, state.m_LeafInfoArray,
                               std::vector<LeafInfoConstant>(motionSets));
    }
}

void FillController(AnimatorController& controller)
{
    auto* constant = const_cast<ControllerConstant*>(controller.GetControllerConstant());
    memory::Allocator& a = controller.GetAllocator();
    auto* base = a.Construct<LayerConstant>();
    auto* mask = a.Construct<SkeletonMask>();
    Fill<SkeletonMaskElement>(a, mask->m_Count, mask->m_Data, {{5, 1}});
    base->m_SkeletonMask.Reset(mask);
    auto* additive = a.Construct<LayerConstant>();
    additive->m_LayerBlendingMode = kLayerBlendingAdditive;
    Point(a, constant->m_LayerCount, constant->m_LayerArray, {base, additive});
    auto* machine = a.Construct<StateMachineConstant>();
    machine->m_MotionSetCount = 1;
    Point(a, machine->m_StateConstantCount, machine->m_StateConstantArray,
          {State(a, kSimple1D, 1), State(a, kFreeformDirectional2D, 0)});
    auto* any = a.Construct<TransitionConstant>();
    Point(a, machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray, {any});
    Point(a, constant->m_StateMachineCount, constant->m_StateMachineArray, {machine});
    const uint32_t types[] = {kFloatType, kTriggerType};
    ValueArrayConstant* values = CreateValueArrayConstantFromTypes(types, 2, a);
    values->m_ValueArray.Get()[0].m_ID = 101;
    constant->m_Values.Reset(values);
    constant->m_DefaultValues.Reset(CreateValueArray(*values, a));
    controller.GetTOS()[101] = "Speed";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: AnimatorControllerFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    // Made in the fuzz target's order, so the IDs are theirs.
    AnimationClip* clips[2];
    for (AnimationClip*& clip : clips)
        clip = static_cast<AnimationClip*>(
            Object::Produce(ClassID_AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    std::vector<std::string> seeds;
    for (int variant = 0; variant < 11; ++variant)
    {
        auto& controller = *static_cast<AnimatorController*>(
            Object::Produce(ClassID_AnimatorController, 0, kMemAnimation, kCreateObjectDefault));
        controller.SetName("seed");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(controller, bytes, 0); // makes the default constant
        if (variant > 0)
        {
            FillController(controller);
            controller.m_AnimationClips = {PPtr<AnimationClip>(clips[0]), PPtr<AnimationClip>(clips[1]),
                                           PPtr<AnimationClip>(clips[0])};
            auto* constant = const_cast<ControllerConstant*>(controller.GetControllerConstant());
            memory::Allocator& a = controller.GetAllocator();
            StateConstant& state = *constant->m_StateMachineArray.Get()[0]->m_StateConstantArray.Get()[0];
            BlendTreeNodeConstant& root = *state.m_BlendTreeConstantArray.Get()[0]->m_NodeArray.Get()[0];
            const float nan = std::numeric_limits<float>::quiet_NaN();
            switch (variant)
            {
            case 2:
                PlayTree(controller, SharedChildrenTree(a, 40));
                break;
            case 3:
                PlayTree(controller, ChainTree(a, 800));
                break;
            case 4:
                PlayTree(controller, WideTree(a, 400), 800);
                break;
            case 5:
                state.m_Speed = nan;
                break;
            case 6:
                state.m_TransitionConstantArray.Get()[0]->m_TransitionDuration =
                    std::numeric_limits<float>::infinity();
                break;
            case 7:
            {
                ConditionConstant& condition =
                    *state.m_TransitionConstantArray.Get()[0]->m_ConditionConstantArray.Get()[0];
                condition.m_ConditionMode = kConditionExitTime;
                condition.m_ExitTime = nan;
                break;
            }
            case 8:
                root.m_Blend1dData->m_ChildThresholdArray.Get()[0] = nan;
                break;
            case 9:
            {
                // The second state's tree is the 2D one.
                StateConstant& second =
                    *constant->m_StateMachineArray.Get()[0]->m_StateConstantArray.Get()[1];
                second.m_BlendTreeConstantArray.Get()[0]
                    ->m_NodeArray.Get()[0]
                    ->m_Blend2dData->m_ChildPositionArray.Get()[1]
                    .x = nan;
                break;
            }
            case 10:
                state.m_BlendTreeConstantArray.Get()[0]->m_NodeArray.Get()[1]->m_Duration = nan;
                break;
            default:
                break;
            }
            WriteObjectToBuffer(controller, bytes, 0);
        }
        const std::string stored(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (char mode : {'\0', '\1'})
            seeds.push_back(mode + stored);
        Object::Delete(&controller);
    }
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
