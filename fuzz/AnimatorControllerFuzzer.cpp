// Fuzz target of the animator controller reader: the first byte chooses whether the reader
// starts in resource-image mode, the rest is a controller's binary form, read with the class's
// own transfer (references as instance IDs, so that its clip list can name two live clips). A
// constant that survives its check is then walked the ways the evaluation walks one: every
// layer's state machine and motion set, every state's transitions and conditions, its blend
// trees node by node with their 1D and 2D data, the parameters with their defaults; then its
// bindings are built, a clip it lists changes and it is written back. Whatever the bytes: never
// a crash, an overread, an endless walk or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/ResourceImage.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
AnimationClip** GetClips()
{
    static AnimationClip* clips[2] = {};
    if (!clips[0])
        for (AnimationClip*& clip : clips)
            clip = static_cast<AnimationClip*>(
                Object::Produce(ClassID_AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    return clips;
}

volatile float g_Sink;

void WalkTransition(const gaitrix::TransitionConstant& transition,
                    const gaitrix::StateMachineConstant& machine)
{
    g_Sink = machine.m_StateConstantArray.Get()[transition.m_DestinationState]->m_Speed;
    for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
        g_Sink = transition.m_ConditionConstantArray.Get()[c]->m_EventThreshold;
}

void WalkTree(const gaitrix::BlendTreeConstant& tree)
{
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const gaitrix::BlendTreeNodeConstant& node = *tree.m_NodeArray.Get()[n];
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
        {
            g_Sink = tree.m_NodeArray.Get()[node.m_ChildIndices.Get()[c]]->m_Duration;
            if (node.m_BlendType == gaitrix::kSimple1D)
                g_Sink = node.m_Blend1dData->m_ChildThresholdArray.Get()[c];
            else if (node.m_BlendType <= gaitrix::kFreeformCartesian2D)
            {
                const gaitrix::Blend2dDataConstant& data = *node.m_Blend2dData;
                g_Sink = data.m_ChildPositionArray.Get()[c].x;
                if (node.m_BlendType == gaitrix::kSimpleDirectional2D)
                    continue;
                if (node.m_BlendType == gaitrix::kFreeformDirectional2D)
                    g_Sink = data.m_ChildMagnitudeArray.Get()[c];
                for (uint32_t j = 0; j < node.m_ChildCount; ++j)
                    g_Sink = data.m_ChildPairVectorArray.Get()[c + j * node.m_ChildCount].y +
                             data.m_ChildPairAvgMagInvArray.Get()[c + j * node.m_ChildCount];
                const gaitrix::MotionNeighborList& neighbors = data.m_ChildNeighborListArray.Get()[c];
                for (uint32_t k = 0; k < neighbors.m_Count; ++k)
                    g_Sink = data.m_ChildPositionArray.Get()[neighbors.m_NeighborArray.Get()[k]].y;
            }
        }
    }
}

void Walk(const gaitrix::ControllerConstant& constant)
{
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const gaitrix::LayerConstant& layer = constant.Layer(l);
        if (const gaitrix::SkeletonMask* mask = layer.m_SkeletonMask.Get())
            for (uint32_t e = 0; e < mask->m_Count; ++e)
                g_Sink = mask->m_Data.Get()[e].m_Weight;
        if (layer.m_StateMachineIndex == gaitrix::LayerConstant::kNoStateMachine)
            continue;
        const gaitrix::StateMachineConstant& machine = constant.StateMachine(layer.m_StateMachineIndex);
        g_Sink = machine.m_StateConstantArray.Get()[machine.m_DefaultState]->m_Speed;
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const gaitrix::StateConstant& state = *machine.m_StateConstantArray.Get()[s];
            const int32_t tree =
                state.m_BlendTreeConstantIndexArray.Get()[layer.m_StateMachineMotionSetIndex];
            g_Sink = float(state.m_LeafInfoArray.Get()[layer.m_StateMachineMotionSetIndex].m_Count);
            if (tree >= 0)
                WalkTree(*state.m_BlendTreeConstantArray.Get()[tree]);
            for (uint32_t t = 0; t < state.m_TransitionConstantCount; ++t)
                WalkTransition(*state.m_TransitionConstantArray.Get()[t], machine);
        }
        for (uint32_t t = 0; t < machine.m_AnyStateTransitionConstantCount; ++t)
            WalkTransition(*machine.m_AnyStateTransitionConstantArray.Get()[t], machine);
    }
    // The animator's parameters: a value array laid out by the constant, set to the defaults.
    gaitrix::memory::ChainedAllocator scratch(4096);
    if (gaitrix::ValueArray* values = gaitrix::CreateValueArray(*constant.m_Values, scratch))
        gaitrix::ValueArrayCopy(*constant.m_DefaultValues, *values);
    gaitrix::FindValueIndex(constant.m_Values.Get(), 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
    AnimationClip** clips = GetClips();
    if (size < 1)
        return 0;
    const bool resourceImageMode = data[0] & 1;
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(ClassID_AnimatorController, 0, kMemAnimation, kCreateObjectDefault));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    {
        MemoryCacheReader source(bytes);
        BinaryReadTransfer transfer(0);
        BlockReader& reader = transfer.GetReader();
        reader.InitRead();
        reader.Begin(source, 0, source.GetLength());
        ResourceImage image("fuzz.resS", true);
        ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, &image};
        if (resourceImageMode)
        {
            reader.SetResourceImages(images);
            reader.SetActiveResourceImage(&image);
        }
        controller->TransferRead(transfer);
        reader.End();
    }
    if (const gaitrix::ControllerConstant* constant = controller->GetControllerConstant())
        Walk(*constant);
    controller->AwakeAfterLoad(0);
    controller->AwakeAfterLoad(0);
    controller->StringFromID(1);
    controller->GetAnimationSetBindings();
    clips[0]->ClipWasModified(false);
    WriteObjectToBuffer(*controller, bytes, 0);
    Object::Delete(controller);
    return 0;
}
