#pragma once
// A rotation curve of an animation clip in packed form: key times in whole 1/100 s steps as
// differences, key values as 32-bit quaternions, slopes in 6 bits each (out slopes only when some
// key's differ from its in slopes), the wrap modes and the bound transform path as they are.
// Times are stored from min(0, first key time): negative times are not representable, unpacked
// times start at 0.
#include <string>

#include "Runtime/Player/Assets/AnimationCurve.h"
#include "Runtime/Rendering/Mesh/PackedBitVector.h"

// A rotation curve bound to a transform path. The hash caches the legacy binding key of the
// record (0 until the binder computes it); it is not stored.
struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuaternion curve;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct CompressedAnimationCurve
{
    CompressedAnimationCurve() {}

    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
    std::string m_Path;

    // Stored as the path, the three vectors and the two wrap modes (internal codes).
    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }

    static void CompressQuaternionCurve(CompressedAnimationCurve& out, const QuaternionCurve& curve);
    // Replaces the curve's keys, wrap modes and path; false (the curve left without keys, with a
    // log line) when the packed vectors disagree with each other.
    static bool DecompressQuaternionCurve(const CompressedAnimationCurve& in, QuaternionCurve& curve);
    static void PackTimes(CompressedAnimationCurve& out, const AnimationCurveQuaternion::Keyframes& keys);
    static bool UnpackTimes(const CompressedAnimationCurve& in,
                            dynamic_array<KeyframeTpl<Quaternionf>>& keys);
};
