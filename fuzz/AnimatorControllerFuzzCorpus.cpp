// Writes the seed corpus of the animator controller reader's fuzz target: a fresh controller
// and a small one (two layers on one state machine of two states with a transition, an
// any-state transition, a 1D and a 2D blend tree, two parameters, names and the fuzz target's
// two clips), each read plainly and in resource-image mode (the first byte).
#include <cstdio>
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
    for (int variant = 0; variant < 2; ++variant)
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
            WriteObjectToBuffer(controller, bytes, 0);
        }
        const std::string stored(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (char mode : {'\0', '\1'})
            seeds.push_back(mode + stored);
        Object::Delete(&controller);
    }
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
