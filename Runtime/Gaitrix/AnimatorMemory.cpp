/*
 * Builds, fills and frees the blocks an animator runs on: the avatar and controller constants, the
 * per-instance memory, the output and the scratch workspaces. A builder that runs short of memory
 * frees what it had made and returns null, mostly by handing the half-built block to its own
 * destroy function, so pointers must start null and counts must never exceed the arrays behind
 * them. The constants only refer to the skeletons, layers and state machines given to them, while
 * memory and workspaces own their contents. The byte functions at the end repeat the builders'
 * allocations as sums and must change together with them.
 */
#include "Runtime/Gaitrix/AnimatorMemory.h"

#include <algorithm>

namespace gaitrix
{
bool AvatarIsHuman(const AvatarConstant& avatar)
{
    return avatar.IsHuman();
}

// Weaker than AvatarIsHuman, since it only asks whether a human block is attached. The output is
// sized by this test, while the controller memory and the workspaces are sized by AvatarIsHuman.
bool AvatarHasHumanRecord(const AvatarConstant& avatar)
{
    return !avatar.m_Human.IsNull();
}

// The index -1 stands for no root-motion bone; any other value counts as one, with no check
// against the skeleton here.
bool AvatarHasRootMotionBone(const AvatarConstant& avatar)
{
    return avatar.m_RootMotionBoneIndex != -1;
}

// Assigning a fresh value puts every member back to its default, so a member added to MotionOutput
// later is reset without touching this function.
void ResetMotionOutput(MotionOutput& motion)
{
    motion = MotionOutput();
}

namespace
{
// Takes the pointer by reference so the owner's member is null afterwards and cannot be used or
// freed a second time.
template <class T> void Free(T*& block, memory::Allocator& allocator)
{
    if (block)
        allocator.Deallocate(block);
    block = nullptr;
}

// A pose whose elements could not be had is no pose.
SkeletonPose* CreatePose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
    // The pose can exist yet have a count different from the skeleton's. It is then destroyed and
    // reported as null, so callers need only one test and can index the pose by any bone of that
    // skeleton.
    if (pose && pose->m_Count != skeleton.m_Count)
    {
        DestroySkeletonPose(pose, allocator);
        return nullptr;
    }
    return pose;
}

void DestroyPose(SkeletonPose*& pose, memory::Allocator& allocator)
{
    DestroySkeletonPose(pose, allocator);
    pose = nullptr;
}

// The record is initialised right after construction, so no caller sees a pose without
// InitHumanPose applied.
HumanPose* CreatePoseRecord(memory::Allocator& allocator)
{
    HumanPose* pose = allocator.Construct<HumanPose>(16);
    if (pose)
        InitHumanPose(*pose);
    return pose;
}

MotionOutput* CreateMotion(memory::Allocator& allocator)
{
    return allocator.Construct<MotionOutput>(16);
}
} // namespace

// Stores the given parts by reference and allocates only the index maps between skeletons.
// Ownership of the parts stays with the caller, also when null is returned, because the failure
// paths free just the maps and the constant.
AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator)
{
    AvatarConstant* constant = allocator.Construct<AvatarConstant>(16);
    if (!constant)
        return nullptr;
    constant->m_AvatarSkeleton.Reset(skeleton);
    constant->m_AvatarSkeletonPose.Reset(skeletonPose);
    constant->m_DefaultPose.Reset(defaultPose);
    constant->m_Human.Reset(human);
    constant->m_RootMotionSkeleton.Reset(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    const Skeleton* humanSkeleton = human ? human->m_Skeleton.Get() : nullptr;
    // The human maps need both skeletons. One array has an entry per human bone and the other an
    // entry per avatar bone: with 25 human bones and 60 avatar bones the arrays hold 25 and 60
    // entries.
    if (human && humanSkeleton && skeleton)
    {
        const uint32_t humanCount = humanSkeleton->m_Count, fullCount = skeleton->m_Count;
        int32_t* map = allocator.AllocateArray<int32_t>(humanCount);
        int32_t* reverse = allocator.AllocateArray<int32_t>(fullCount);
        // A skeleton without bones may give a null array, so null is an error only when the count
        // is nonzero.
        if ((humanCount && !map) || (fullCount && !reverse))
        {
            allocator.DeallocateArray(map);
            allocator.DeallocateArray(reverse);
            allocator.Deallocate(constant);
            return nullptr;
        }
        if (map)
            SkeletonBuildIndexMap(map, *humanSkeleton, *skeleton);
        // Has to come after the forward map is filled, because that map is an input to the reverse
        // one.
        if (reverse)
            SkeletonReverseIndexMap(reverse, map, *humanSkeleton, *skeleton);
        // The count follows the pointer, so a null map goes with a count of zero and a loop over
        // the count never touches it.
        constant->m_HumanSkeletonIndexCount = map ? humanCount : 0;
        constant->m_HumanSkeletonIndexArray.Reset(map);
        constant->m_HumanSkeletonReverseIndexCount = reverse ? fullCount : 0;
        constant->m_HumanSkeletonReverseIndexArray.Reset(reverse);
    }
    else if (!human && rootMotionBoneIndex != -1 && rootMotionSkeleton && skeleton)
    {
        const uint32_t count = rootMotionSkeleton->m_Count;
        int32_t* map = allocator.AllocateArray<int32_t>(count);
        if (count && !map)
        {
            allocator.Deallocate(constant);
            return nullptr;
        }
        if (map)
            SkeletonBuildIndexMap(map, *rootMotionSkeleton, *skeleton);
        constant->m_RootMotionSkeletonIndexCount = map ? count : 0;
        constant->m_RootMotionSkeletonIndexArray.Reset(map);
    }
    return constant;
}

// Frees the three index maps and the constant itself. The skeletons, poses and human block it
// points to are left alone, matching what CreateAvatarConstant allocated.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    allocator.DeallocateArray(constant->m_HumanSkeletonIndexArray.Get());
    allocator.DeallocateArray(constant->m_HumanSkeletonReverseIndexArray.Get());
    allocator.DeallocateArray(constant->m_RootMotionSkeletonIndexArray.Get());
    allocator.Deallocate(constant);
}

// The IK pass is switched on here, so a layer made through either creation function starts with it
// enabled.
LayerConstant* CreateLayerConstantBlock(memory::Allocator& allocator)
{
    LayerConstant* layer = allocator.Construct<LayerConstant>();
    if (layer)
        layer->m_IKPass = true;
    return layer;
}

LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex,
                                   memory::Allocator& allocator)
{
    LayerConstant* layer = CreateLayerConstantBlock(allocator);
    if (!layer)
        return nullptr;
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    return layer;
}

void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator)
{
    if (layer)
        allocator.Deallocate(layer);
}

// Allocates just the two pointer arrays and the constant; layers, machines, values and defaults
// stay the caller's. It also writes into the given state machines, as the leaf offsets are stored
// in their states, so these cannot be read-only data. No entry of layers may be null, since each
// one is dereferenced below.
ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant* const* layers,
                                             uint32_t stateMachineCount,
                                             StateMachineConstant* const* stateMachines,
                                             ValueArrayConstant* values, ValueArray* defaultValues,
                                             memory::Allocator& allocator)
{
    ControllerConstant* constant = allocator.Construct<ControllerConstant>();
    if (!constant)
        return nullptr;
    OffsetPtr<LayerConstant>* layerArray = allocator.AllocateArray<OffsetPtr<LayerConstant>>(layerCount);
    OffsetPtr<StateMachineConstant>* machineArray =
        allocator.AllocateArray<OffsetPtr<StateMachineConstant>>(stateMachineCount);
    if ((layerCount && !layerArray) || (stateMachineCount && !machineArray))
    {
        allocator.DeallocateArray(layerArray);
        allocator.DeallocateArray(machineArray);
        allocator.Deallocate(constant);
        return nullptr;
    }
    constant->m_LayerCount = layerCount;
    constant->m_LayerArray.Reset(layerArray);
    for (uint32_t i = 0; i < layerCount; ++i)
        layerArray[i].Reset(layers[i]);
    constant->m_StateMachineCount = stateMachineCount;
    constant->m_StateMachineArray.Reset(machineArray);
    for (uint32_t i = 0; i < stateMachineCount; ++i)
        machineArray[i].Reset(stateMachines[i]);

    // Each layer numbers the leaves of its own motion set after those of the layers before it.
    uint32_t offset = 0;
    // Runs in layer order with one running offset. If layer 0 uses a motion set whose two states
    // have 2 and 3 leaves, those states get offsets 0 and 2, and the first state of the next layer
    // starts at 5. Reordering layers therefore renumbers the leaves.
    for (uint32_t i = 0; i < layerCount; ++i)
    {
        const LayerConstant& layer = *layers[i];
        // A layer with no state machine, or with an index past the end, takes no leaf numbers; the
        // offset carries over unchanged to the next layer.
        if (layer.m_StateMachineIndex == LayerConstant::kNoStateMachine ||
            layer.m_StateMachineIndex >= stateMachineCount)
            continue;
        StateMachineConstant* machine = stateMachines[layer.m_StateMachineIndex];
        const uint32_t m = layer.m_StateMachineMotionSetIndex;
        // The machine is tested in the loop condition, so a null entry in the machine array simply
        // contributes no states.
        for (uint32_t s = 0; machine && s < machine->m_StateConstantCount; ++s)
        {
            StateConstant* state = machine->m_StateConstantArray.Get()[s].Get();
            // A state that lacks this motion set is passed over and uses up no numbers, so the
            // numbering has no gaps.
            if (!state || m >= state->m_MotionSetCount)
                continue;
            LeafInfoConstant& info = state->m_LeafInfoArray.Get()[m];
            info.m_IndexOffset = offset;
            offset += info.m_Count;
        }
    }
    constant->m_Values.Reset(values);
    constant->m_DefaultValues.Reset(defaultValues);
    return constant;
}

// Frees the pointer arrays but not the layers and machines they refer to, nor the value blocks;
// those have to be released by whoever made them.
void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    allocator.DeallocateArray(constant->m_LayerArray.Get());
    allocator.DeallocateArray(constant->m_StateMachineArray.Get());
    allocator.Deallocate(constant);
}

AvatarInput* CreateAvatarInput(memory::Allocator& allocator)
{
    return allocator.Construct<AvatarInput>();
}

// The goto requests array belongs to the input although CreateAvatarInput does not allocate it, so
// whoever sets it must use this same allocator.
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (!input)
        return;
    allocator.DeallocateArray(input->m_GotoStateInfos);
    allocator.Deallocate(input);
}

AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator)
{
    return allocator.Construct<AvatarMemory>(16);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    if (memory)
        allocator.Deallocate(memory);
}

// Allocates only the parts this avatar needs. The value array is not made here, yet
// DestroyAvatarOutput frees it, so one attached later becomes the output's property.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, bool hasTransformHierarchy,
                                 memory::Allocator& allocator)
{
    AvatarOutput* output = allocator.Construct<AvatarOutput>();
    if (!output)
        return nullptr;
    const bool humanRecord = AvatarHasHumanRecord(avatar);
    bool ok = true;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    // With a transform hierarchy, an avatar without a human block gets no skeleton pose and the
    // member stays null. A human block forces the pose in either case. An absent or empty skeleton
    // is not an error, so readers must test the pointer.
    if ((!hasTransformHierarchy || humanRecord) && skeleton && skeleton->m_Count > 0)
        ok = (output->m_SkeletonPose = CreatePose(*skeleton, allocator)) != nullptr;
    if (ok && (AvatarHasRootMotionBone(avatar) || humanRecord))
        ok = (output->m_MotionOutput = CreateMotion(allocator)) != nullptr;
    // The second pose is attempted only if the first succeeded. If either is missing the whole
    // output is torn down below.
    if (ok && humanRecord)
        ok = (output->m_BasePose = CreatePoseRecord(allocator)) &&
             (output->m_OutputPose = CreatePoseRecord(allocator));
    if (!ok)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

// Also the cleanup for a partly built output, where members not reached are still null.
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    DestroyValueArray(output->m_Values, allocator);
    DestroyPose(output->m_SkeletonPose, allocator);
    Free(output->m_MotionOutput, allocator);
    Free(output->m_OutputPose, allocator);
    Free(output->m_BasePose, allocator);
    allocator.Deallocate(output);
}

// Holds scratch poses that depend on the avatar alone. Human and root-motion poses exclude each
// other, and an avatar that is neither gets an empty workspace rather than null.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = allocator.Construct<AvatarWorkspace>(16);
    if (!workspace)
        return nullptr;
    bool ok = true;
    if (AvatarIsHuman(avatar))
    {
        if (!avatar.m_AvatarSkeleton.IsNull())
        {
            // The human block and its skeleton are dereferenced without a test, so IsHuman must
            // imply that both are present. The scratch poses have the bone count of the human
            // skeleton, not of the avatar's.
            const Skeleton& human = *avatar.m_Human->m_Skeleton;
            ok = (workspace->m_HumanLocalPose = CreatePose(human, allocator)) &&
                 (workspace->m_HumanGlobalPose = CreatePose(human, allocator)) &&
                 (workspace->m_HumanScratchPose = CreatePose(human, allocator)) &&
                 (workspace->m_ReferencePose = CreatePoseRecord(allocator));
        }
    }
    else if (AvatarHasRootMotionBone(avatar) && !avatar.m_RootMotionSkeleton.IsNull())
    {
        const Skeleton& chain = *avatar.m_RootMotionSkeleton;
        ok = (workspace->m_RootMotionLocalPose = CreatePose(chain, allocator)) &&
             (workspace->m_RootMotionGlobalPose = CreatePose(chain, allocator));
    }
    if (!ok)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    DestroyPose(workspace->m_HumanScratchPose, allocator);
    DestroyPose(workspace->m_HumanGlobalPose, allocator);
    DestroyPose(workspace->m_HumanLocalPose, allocator);
    DestroyPose(workspace->m_RootMotionGlobalPose, allocator);
    DestroyPose(workspace->m_RootMotionLocalPose, allocator);
    Free(workspace->m_ReferencePose, allocator);
    allocator.Deallocate(workspace);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar,
                                         const ValueArrayConstant& values, memory::Allocator& allocator)
{
    ControllerMemory* memory = allocator.Construct<ControllerMemory>();
    if (!memory)
        return nullptr;
    const bool human = AvatarIsHuman(avatar), rootBone = AvatarHasRootMotionBone(avatar);
    bool ok = true;
    const uint32_t machineCount = controller.m_StateMachineCount, layerCount = controller.m_LayerCount;
    OffsetPtr<StateMachineMemory>* machines =
        allocator.AllocateArray<OffsetPtr<StateMachineMemory>>(machineCount);
    // Attached before the success test so that the failure path can find and free the array.
    memory->m_StateMachineMemory.Reset(machines);
    ok = machineCount == 0 || machines;
    if (ok)
        memory->m_StateMachineCount = machineCount;
    // Stops at the first failure, leaving the remaining entries null for the cleanup.
    for (uint32_t i = 0; ok && i < machineCount; ++i)
    {
        machines[i].Reset(CreateStateMachineMemory(controller.StateMachine(i), allocator));
        ok = !machines[i].IsNull();
    }
    BlendingState* states = ok ? allocator.AllocateArray<BlendingState>(layerCount) : nullptr;
    float* weights = ok ? allocator.AllocateArray<float>(layerCount) : nullptr;
    memory->m_InteruptedTransitionsBlendingStateArray.Reset(states);
    memory->m_LayerWeights.Reset(weights);
    // Zero layers succeed even with null arrays; otherwise both arrays are required.
    ok = ok && (layerCount == 0 || (states && weights));
    if (ok)
        memory->m_LayerCount = layerCount;
    for (uint32_t i = 0; ok && i < layerCount; ++i)
    {
        // Storage for the frozen result of an interrupted transition. It is allocated up front for
        // each layer, so an interruption during a frame needs no memory.
        BlendingState& state = states[i];
        state.m_DynamicValuesBlending.Reset(CreateValueArray(values, allocator));
        state.m_DynamicValuesBlendingMask.Reset(CreateValueArrayMask(values, allocator));
        ok = !state.m_DynamicValuesBlending.IsNull() && !state.m_DynamicValuesBlendingMask.IsNull();
        if (ok && (human || rootBone))
        {
            state.m_MotionBlending.Reset(CreateMotion(allocator));
            ok = !state.m_MotionBlending.IsNull();
        }
        if (ok && human)
        {
            state.m_HumanPoseBlending.Reset(CreatePoseRecord(allocator));
            ok = !state.m_HumanPoseBlending.IsNull();
        }
        // A per-instance copy of the default weight, so changing a layer's weight at run time
        // leaves the shared constant as it was.
        weights[i] = controller.Layer(i).m_DefaultWeight;
    }
    if (ok && !controller.m_Values.IsNull())
    {
        memory->m_Values.Reset(CreateValueArray(*controller.m_Values, allocator));
        ok = !memory->m_Values.IsNull();
        // Both arrays must share the layout of controller.m_Values, as the copy is given no
        // mapping between them.
        if (ok && !controller.m_DefaultValues.IsNull())
            ValueArrayCopy(*controller.m_DefaultValues, *memory->m_Values);
    }
    if (!ok)
    {
        // Partly built: the counts cover only what was made, every pointer not made is null.
        memory->m_LayerCount = layerCount;
        memory->m_StateMachineCount = machines ? machineCount : 0;
        if (!states)
            memory->m_LayerCount = 0;
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Accepts full and partly built memory. The contents of each array go before the array itself,
// since the pointers to them are stored inside it.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    BlendingState* states = memory->m_InteruptedTransitionsBlendingStateArray.Get();
    for (uint32_t i = 0; states && i < memory->m_LayerCount; ++i)
    {
        DestroyValueArray(states[i].m_DynamicValuesBlending.Get(), allocator);
        DestroyValueArrayMask(states[i].m_DynamicValuesBlendingMask.Get(), allocator);
        allocator.DeallocateArray(states[i].m_MotionBlending.Get());
        allocator.DeallocateArray(states[i].m_HumanPoseBlending.Get());
    }
    OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get();
    for (uint32_t i = 0; machines && i < memory->m_StateMachineCount; ++i)
        DestroyStateMachineMemory(machines[i].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.DeallocateArray(memory->m_LayerWeights.Get());
    allocator.DeallocateArray(states);
    allocator.DeallocateArray(machines);
    allocator.Deallocate(memory);
}

ClipEventRecord* CreateClipEventRecords(uint32_t count, memory::Allocator& allocator)
{
    return allocator.AllocateArray<ClipEventRecord>(count);
}

void DestroyClipEventRecords(ClipEventRecord* records, memory::Allocator& allocator)
{
    allocator.DeallocateArray(records);
}

namespace
{
// Frees the elements first, then the arrays. The optional motion and pose arrays are null for
// avatars that need neither, so each is tested before it is indexed.
void DestroyLeafOutputSet(LeafOutputSet* set, memory::Allocator& allocator)
{
    if (!set)
        return;
    for (uint32_t i = 0; i < set->m_Count; ++i)
    {
        if (set->m_Values)
            DestroyValueArray(set->m_Values[i], allocator);
        if (set->m_MotionOutputs)
            allocator.DeallocateArray(set->m_MotionOutputs[i]);
        if (set->m_HumanPoses)
            allocator.DeallocateArray(set->m_HumanPoses[i]);
    }
    allocator.DeallocateArray(set->m_Values);
    allocator.DeallocateArray(set->m_MotionOutputs);
    allocator.DeallocateArray(set->m_HumanPoses);
    allocator.DeallocateArray(set->m_Weights);
    allocator.Deallocate(set);
}

// One set of buffers per blend input. Motions are made for human avatars and root-motion bones,
// poses only for human ones.
LeafOutputSet* CreateLeafOutputSet(uint32_t count, bool human, bool rootBone,
                                   const ValueArrayConstant& values, memory::Allocator& allocator)
{
    LeafOutputSet* set = allocator.Construct<LeafOutputSet>();
    // With no blend inputs the empty set itself is returned, so a null result always means
    // failure.
    if (!set || count == 0)
        return set;
    set->m_Values = allocator.AllocateArray<ValueArray*>(count);
    set->m_Weights = allocator.AllocateArray<float>(count);
    if (human || rootBone)
        set->m_MotionOutputs = allocator.AllocateArray<MotionOutput*>(count);
    if (human)
        set->m_HumanPoses = allocator.AllocateArray<HumanPose*>(count);
    bool ok = set->m_Values && set->m_Weights && (set->m_MotionOutputs || !(human || rootBone)) &&
              (set->m_HumanPoses || !human);
    // The count is set before the elements exist, so cleanup after a failure visits all of them.
    // That relies on entries not yet filled being null.
    if (ok)
        set->m_Count = count;
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        ok = (set->m_Values[i] = CreateValueArray(values, allocator)) != nullptr;
        if (ok && set->m_MotionOutputs)
            ok = (set->m_MotionOutputs[i] = CreateMotion(allocator)) != nullptr;
        if (ok && set->m_HumanPoses)
            ok = (set->m_HumanPoses[i] = CreatePoseRecord(allocator)) != nullptr;
    }
    if (!ok)
    {
        DestroyLeafOutputSet(set, allocator);
        return nullptr;
    }
    return set;
}
} // namespace

// Builds the per-frame scratch of one controller. The set's largest blend state count sizes the
// leaf buffers as well as the state machine outputs and workspaces, so the workspace fits only
// that animation set.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller,
                                               const AvatarConstant& avatar, const AnimationSet& set,
                                               const ValueArrayConstant& values, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = allocator.Construct<ControllerWorkspace>();
    if (!workspace)
        return nullptr;
    const bool human = AvatarIsHuman(avatar), rootBone = AvatarHasRootMotionBone(avatar);
    const uint32_t machineCount = controller.m_StateMachineCount;
    const uint32_t capacity = set.m_MaxBlendStateCount;
    workspace->m_StateMachineWorkspace = allocator.AllocateArray<StateMachineWorkspace*>(machineCount);
    workspace->m_StateMachineOutput = allocator.AllocateArray<StateMachineOutput*>(machineCount);
    bool ok = machineCount == 0 || (workspace->m_StateMachineWorkspace && workspace->m_StateMachineOutput);
    // Left at zero unless both arrays exist, because the destroy loop indexes the two of them
    // under this one count.
    if (ok)
        workspace->m_StateMachineCount = machineCount;
    // Sized by the largest machine, not the sum: machines with 1, 3 and 2 motion sets share an
    // array of 3 floats, which holds the weights of one machine at a time.
    uint32_t mostMotionSets = 0;
    for (uint32_t i = 0; i < machineCount; ++i)
        mostMotionSets = std::max(mostMotionSets, controller.StateMachine(i).m_MotionSetCount);
    if (ok && mostMotionSets)
        ok = (workspace->m_MotionSetWeights = allocator.AllocateArray<float>(mostMotionSets)) != nullptr;
    for (uint32_t i = 0; ok && i < machineCount; ++i)
    {
        ok = (workspace->m_StateMachineOutput[i] =
                  CreateStateMachineOutput(controller.StateMachine(i), capacity, allocator)) &&
             (workspace->m_StateMachineWorkspace[i] =
                  CreateStateMachineWorkspace(controller.StateMachine(i), capacity, allocator));
    }
    if (ok)
        ok = (workspace->m_LeafOutputs = CreateLeafOutputSet(capacity, human, rootBone, values, allocator));
    if (ok)
    {
        workspace->m_LayerValues.Reset(CreateValueArray(values, allocator));
        ok = !workspace->m_LayerValues.IsNull();
    }
    if (ok && (human || rootBone))
    {
        workspace->m_LayerMotion.Reset(CreateMotion(allocator));
        ok = !workspace->m_LayerMotion.IsNull();
    }
    if (ok && human)
    {
        workspace->m_LayerPose.Reset(CreatePoseRecord(allocator));
        ok = !workspace->m_LayerPose.IsNull();
    }
    // The chain stops at the first null, so later members keep their null and the destroy function
    // can take them all.
    ok = ok && (workspace->m_StartValues = CreateValueArray(values, allocator)) &&
         (workspace->m_StopValues = CreateValueArray(values, allocator)) &&
         (workspace->m_LeafMask = CreateValueArrayMask(values, allocator)) &&
         (workspace->m_LayerMask = CreateValueArrayMask(values, allocator)) &&
         (workspace->m_FreshMask = CreateValueArrayMask(values, allocator));
    if (ok)
    {
        // Multiplied in 64 bits because the record count is passed on as 32 bits. 3 layers with a
        // capacity of 8 give 24 records; a product above UINT32_MAX yields null and fails the
        // creation instead of wrapping to a small array.
        const uint64_t records = uint64_t(controller.m_LayerCount) * capacity;
        workspace->m_ClipEvents =
            records <= UINT32_MAX ? CreateClipEventRecords(uint32_t(records), allocator) : nullptr;
        ok = records == 0 || workspace->m_ClipEvents;
    }
    if (!ok)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// Uses the stored count for the machine blocks, so it also handles a workspace whose machine
// arrays were never completed.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        DestroyStateMachineOutput(workspace->m_StateMachineOutput[i], allocator);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[i], allocator);
    }
    DestroyLeafOutputSet(workspace->m_LeafOutputs, allocator);
    DestroyValueArray(workspace->m_LayerValues.Get(), allocator);
    allocator.DeallocateArray(workspace->m_LayerMotion.Get());
    allocator.DeallocateArray(workspace->m_LayerPose.Get());
    DestroyClipEventRecords(workspace->m_ClipEvents, allocator);
    allocator.DeallocateArray(workspace->m_MotionSetWeights);
    allocator.DeallocateArray(workspace->m_StateMachineWorkspace);
    allocator.DeallocateArray(workspace->m_StateMachineOutput);
    DestroyValueArray(workspace->m_StartValues, allocator);
    DestroyValueArray(workspace->m_StopValues, allocator);
    DestroyValueArrayMask(workspace->m_LeafMask, allocator);
    DestroyValueArrayMask(workspace->m_LayerMask, allocator);
    DestroyValueArrayMask(workspace->m_FreshMask, allocator);
    allocator.Deallocate(workspace);
}

namespace
{
// What each kind of avatar adds per blend input: a motion for human avatars and root-motion
// bones, a pose for human ones.
struct AvatarRecords
{
    uint64_t motion, pose;
};

// A null avatar means not known yet and is counted as human, the costliest kind, so the estimate
// covers whichever avatar follows. The order of the tests matters: a null pointer makes human true
// and the second dereference is skipped.
AvatarRecords RecordsOf(const AvatarConstant* avatar)
{
    const bool human = !avatar || AvatarIsHuman(*avatar);
    const bool motion = human || AvatarHasRootMotionBone(*avatar);
    return {motion ? sizeof(MotionOutput) : 0, human ? sizeof(HumanPose) : 0};
}
} // namespace

// Mirrors CreateControllerMemory, with AddBytes and BytesOf for the running sums. A new allocation
// there needs a matching term here.
uint64_t ControllerMemoryBytes(const ControllerConstant& controller, const AvatarConstant* avatar,
                               const ValueArrayConstant& values)
{
    using memory::AddBytes;
    using memory::BytesOf;
    const AvatarRecords records = RecordsOf(avatar);
    uint64_t bytes = sizeof(ControllerMemory);
    for (uint32_t i = 0; i < controller.m_StateMachineCount; ++i)
        bytes = AddBytes(bytes, sizeof(OffsetPtr<StateMachineMemory>) +
                                    StateMachineMemoryBytes(controller.StateMachine(i)));
    // The two arrays' elements, the frozen values with their mask, and the optional motion and
    // pose, all for a single layer.
    const uint64_t perLayer = sizeof(BlendingState) + sizeof(float) + ValueArrayBytes(values) +
                              ValueArrayMaskBytes(values) + records.motion + records.pose;
    bytes = AddBytes(bytes, BytesOf(controller.m_LayerCount, perLayer));
    if (const ValueArrayConstant* parameters = controller.m_Values.Get())
        bytes = AddBytes(bytes, ValueArrayBytes(*parameters));
    return bytes;
}

// Mirrors CreateControllerWorkspace and the leaf output set it builds, under the same capacity.
uint64_t ControllerWorkspaceBytes(const ControllerConstant& controller, const AvatarConstant* avatar,
                                  const AnimationSet& set, const ValueArrayConstant& values)
{
    using memory::AddBytes;
    using memory::BytesOf;
    const uint32_t capacity = set.m_MaxBlendStateCount;
    uint64_t bytes = sizeof(ControllerWorkspace);
    uint32_t mostMotionSets = 0;
    for (uint32_t i = 0; i < controller.m_StateMachineCount; ++i)
    {
        const StateMachineConstant& machine = controller.StateMachine(i);
        mostMotionSets = std::max(mostMotionSets, machine.m_MotionSetCount);
        // The two pointers are this machine's entries in the output and workspace arrays.
        bytes = AddBytes(bytes, 2 * sizeof(void*) + StateMachineOutputBytes(machine, capacity));
        bytes = AddBytes(bytes, StateMachineWorkspaceBytes(machine, capacity));
    }
    bytes = AddBytes(bytes, BytesOf(mostMotionSets, sizeof(float)));
    // One blend input per leaf of the capacity.
    const AvatarRecords records = RecordsOf(avatar);
    const uint64_t motion = records.motion, pose = records.pose;
    // Counts the pointer arrays of the leaf set: 3 for a human avatar, 2 for one with just a
    // root-motion bone, 1 otherwise.
    const uint64_t pointers = 1 + (motion ? 1 : 0) + (pose ? 1 : 0);
    const uint64_t perLeaf =
        pointers * sizeof(void*) + sizeof(float) + ValueArrayBytes(values) + motion + pose;
    bytes = AddBytes(bytes, AddBytes(sizeof(LeafOutputSet), BytesOf(capacity, perLeaf)));
    // The layer's values, motion and pose; the start and stop values; three masks.
    bytes = AddBytes(bytes, 3 * ValueArrayBytes(values) + motion + pose + 3 * ValueArrayMaskBytes(values));
    // One event record per layer and leaf.
    return AddBytes(bytes, BytesOf(BytesOf(controller.m_LayerCount, capacity), sizeof(ClipEventRecord)));
}

// Estimates the total for a controller and set before an avatar is chosen, hence the null avatar
// in both calls. The avatar's own skeleton poses and index maps are not part of the sum.
uint64_t AnimatorControllerBytes(const ControllerConstant& controller, const AnimationSet& set)
{
    using memory::AddBytes;
    using memory::BytesOf;
    // Stands in as an empty layout when the set has no bound values; it must outlive the reference
    // taken next.
    ValueArrayConstant none;
    const ValueArrayConstant& values = set.m_BoundValues ? *set.m_BoundValues : none;
    uint64_t bytes = ControllerMemoryBytes(controller, nullptr, values);
    bytes = AddBytes(bytes, ControllerWorkspaceBytes(controller, nullptr, set, values));
    bytes = AddBytes(bytes, AnimationSetMemoryBytes(set));
    // One further value array beyond those in the memory and workspace, with the same layout as
    // the output's animated values.
    bytes = AddBytes(bytes, ValueArrayBytes(values));
    // Room for one goto request per layer, the array that the avatar input holds.
    return AddBytes(bytes, BytesOf(controller.m_LayerCount, sizeof(GotoStateInfo)));
}
} // namespace gaitrix
