#pragma once
// The precompiled form of a clip made for the animator: streamed, dense and constant curve data,
// the value binding table, the delta pose, start and stop transforms and the loop settings. The
// clip only keeps and stores it; the animator evaluates it.
//
// A clip keeps its constant in its chained allocator: when the constant is read with that
// allocator as the transfer's user data, the elements of every array are placed in the same
// block, where the arrays refer to them without owning them. An array changed afterwards moves
// to engine memory of its own. The arrays hold addresses rather than offsets, so the block is not
// copied as raw bytes. The stored form is the block's: offset arrays as a count and the
// elements, fixed-capacity arrays as their full capacity.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Gaitrix/ConstantTransfer.h"
#include "Runtime/Gaitrix/HumanPose.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
// An array of the constant: read with an allocator as the transfer's user data, its elements
// come from that allocator and the array refers to them without owning them; otherwise it is an
// ordinary engine array.
template <class TransferFunction, class T>
void TransferBlockArray(TransferFunction& transfer, dynamic_array<T>& array, const char* name)
{
    if constexpr (TransferFunction::IsReading() && requires { transfer.GetUserData(); })
    {
        if (TransferAllocator(transfer))
        {
            uint32_t count = uint32_t(array.size());
            OffsetPtr<T> elements;
            elements.Reset(array.data());
            TransferCountedArray(transfer, count, elements, name, 4);
            if (elements.Get() != array.data() || count != array.size())
            {
                if (count == 0 || elements.IsNull())
                    array.clear_dealloc();
                else
                    array.assign_external(elements.Get(), count);
            }
            return;
        }
    }
    transfer.Transfer(array, name);
}

// The clip's value binding table, stored as a value-array constant.
struct ClipBindingConstant
{
    dynamic_array<ValueConstant> m_ValueArray{kMemAnimation};
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlockArray(transfer, m_ValueArray, "m_ValueArray");
    }
};

struct ValueDelta
{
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
    dynamic_array<uint32_t> data{kMemAnimation};
    uint32_t curveCount = 0;
    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlockArray(transfer, data, "data");
        TRANSFER(curveCount);
    }
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0, m_BeginTime = 0;
    dynamic_array<float> m_SampleArray{kMemAnimation};
    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FrameCount);
        TRANSFER(m_CurveCount);
        TRANSFER(m_SampleRate);
        TRANSFER(m_BeginTime);
        TransferBlockArray(transfer, m_SampleArray, "m_SampleArray");
    }
};

struct ConstantClip
{
    dynamic_array<float> data{kMemAnimation};
    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlockArray(transfer, data, "data");
    }
};

// A reference to a part of the constant, stored as its target ("data").
template <class T> struct OffsetPtrField
{
    T& target;
    static const char* GetTypeString() { return "OffsetPtr"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(target, "data");
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    ClipBindingConstant m_Binding;
    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StreamedClip);
        TRANSFER(m_DenseClip);
        TRANSFER(m_ConstantClip);
        OffsetPtrField<ClipBindingConstant> binding{m_Binding};
        transfer.Transfer(binding, "m_Binding");
    }
};

struct ClipMuscleConstant
{
    static constexpr int kIndexCount = 134;

    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX, m_LeftFootStartX, m_RightFootStartX, m_MotionStartX, m_MotionStopX;
    float4 m_AverageSpeed;
    Clip m_Clip;
    float m_StartTime = 0, m_StopTime = 1, m_OrientationOffsetY = 0, m_Level = 0, m_CycleOffset = 0,
          m_AverageAngularSpeed = 0;
    staticvector<int32_t, kIndexCount> m_IndexArray;
    dynamic_array<ValueDelta> m_ValueArrayDelta{kMemAnimation};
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
        OffsetPtrField<Clip> clip{m_Clip};
        transfer.Transfer(clip, "m_Clip");
        TRANSFER(m_StartTime);
        TRANSFER(m_StopTime);
        TRANSFER(m_OrientationOffsetY);
        TRANSFER(m_Level);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_AverageAngularSpeed);
        TRANSFER(m_IndexArray);
        TransferBlockArray(transfer, m_ValueArrayDelta, "m_ValueArrayDelta");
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
