#pragma once
// The precompiled form of a clip made for the animator: streamed, dense and constant curve data,
// the value binding table, the delta pose, start and stop transforms and the loop settings. The
// clip only keeps and stores it; the animator evaluates it.
//
// The constant is one position-independent block: its Clip, the Clip's binding table and every
// array are reached through OffsetPtr (a distance from the reference to its target), so the
// block can be copied or moved as a whole. A clip keeps it in its chained allocator, which the
// transfer carries as its user data: reading places every array, and any missing Clip or binding
// table, in that allocator. The stored form: offset arrays as a count and the elements,
// fixed-capacity arrays as their full capacity, a reference as its target's fields.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Gaitrix/ConstantTransfer.h"
#include "Runtime/Gaitrix/HumanPose.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
struct ValueDelta
{
    static constexpr uint64_t kSerializedSize = 8;
    float m_Start = 0, m_Stop = 0;
    static const char* GetTypeString() { return "ValueDelta"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Start);
        TRANSFER(m_Stop);
    }
};

struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;
    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, dataSize, data, "data", 4);
        TRANSFER(curveCount);
    }
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0, m_BeginTime = 0;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;
    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FrameCount);
        TRANSFER(m_CurveCount);
        TRANSFER(m_SampleRate);
        TRANSFER(m_BeginTime);
        TransferCountedArray(transfer, m_SampleArraySize, m_SampleArray, "m_SampleArray", 4);
    }
};

struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;
    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, dataSize, data, "data", 4);
    }
};

// A new Clip is all zero: every array empty, every count 0, no binding table.
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StreamedClip);
        TRANSFER(m_DenseClip);
        TRANSFER(m_ConstantClip);
        TransferOffsetPtrObject(transfer, m_Binding, "m_Binding", 4);
    }
};

struct ClipMuscleConstant
{
    static constexpr int kIndexCount = 134;

    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX, m_LeftFootStartX, m_RightFootStartX, m_MotionStartX, m_MotionStopX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0, m_StopTime = 1, m_OrientationOffsetY = 0, m_Level = 0, m_CycleOffset = 0,
          m_AverageAngularSpeed = 0;
    staticvector<int32_t, kIndexCount> m_IndexArray;
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false, m_LoopTime = false, m_LoopBlend = false, m_LoopBlendOrientation = false,
         m_LoopBlendPositionY = false, m_LoopBlendPositionXZ = false, m_KeepOriginalOrientation = false,
         m_KeepOriginalPositionY = true, m_KeepOriginalPositionXZ = false, m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_DeltaPose);
        TRANSFER(m_StartX);
        TRANSFER(m_LeftFootStartX);
        TRANSFER(m_RightFootStartX);
        TRANSFER(m_MotionStartX);
        TRANSFER(m_MotionStopX);
        TRANSFER(m_AverageSpeed);
        TransferOffsetPtrObject(transfer, m_Clip, "m_Clip", 4);
        TRANSFER(m_StartTime);
        TRANSFER(m_StopTime);
        TRANSFER(m_OrientationOffsetY);
        TRANSFER(m_Level);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_AverageAngularSpeed);
        TRANSFER(m_IndexArray);
        TransferCountedArray(transfer, m_ValueArrayDeltaCount, m_ValueArrayDelta, "m_ValueArrayDelta", 4);
        TRANSFER(m_Mirror);
        TRANSFER(m_LoopTime);
        TRANSFER(m_LoopBlend);
        TRANSFER(m_LoopBlendOrientation);
        TRANSFER(m_LoopBlendPositionY);
        TRANSFER(m_LoopBlendPositionXZ);
        TRANSFER(m_KeepOriginalOrientation);
        TRANSFER(m_KeepOriginalPositionY);
        TRANSFER(m_KeepOriginalPositionXZ);
        TRANSFER(m_HeightFromFeet);
        transfer.Align();
    }
};

// The constant's Clip; an all-zero one for a constant that has none yet (one made in memory and
// never transferred).
const Clip& GetClip(const ClipMuscleConstant& constant);

// The most curves a muscle clip may hold (streamed, dense and constant together). The animator
// routes a clip's curves to its values through 16-bit positions (32,767 at most) and the muscle
// index entries; a clip of twice that is no clip it could play, and each animator keeps a key
// cache and an output per curve of every clip (24 bytes a curve).
constexpr uint64_t kMaxClipCurveCount = 65536;

// Whether the animator can play the muscle clip: start, stop and cycle times finite, the curve
// counts within kMaxClipCurveCount, and a dense part with curves has frames, samples for every
// frame of every curve and a finite rate and begin time (its curves would read 0 otherwise).
// False with the first broken field.
bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, std::string& brokenField);
} // namespace gaitrix

using gaitrix::ClipMuscleConstant;
