/*
 * Packs a rotation curve into bit vectors and rebuilds it. Compression writes times, values and
 * slopes as three parallel vectors whose item counts are the only record of the layout.
 * Decompression therefore compares those counts before it allocates or reads, and it must use the
 * same slope scaling as packing.
 */
#include "Runtime/Rendering/Mesh/CompressedAnimationCurve.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"

void CompressedAnimationCurve::PackTimes(CompressedAnimationCurve& out,
                                         const AnimationCurveQuaternion::Keyframes& keys)
{
    // Starting from 0 means only negative times shift the curve: a first key at -1 moves every key
    // 1 s later.
    float smallest = 0.0f;
    for (const auto& key : keys)
        smallest = std::min(smallest, key.time);
    std::vector<uint32_t> steps(keys.size());
    uint32_t previous = 0;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const float scaled = (keys[i].time - smallest) * 100.0f;
        // The cap is the largest float below 2^32, since converting a larger one to uint32_t is
        // undefined. The fraction is cut off, and a NaN becomes 0.
        const uint32_t c = scaled > 0 ? uint32_t(std::min(scaled, 4294967040.0f)) : 0u;
        // Differences are taken between rounded times, so rounding errors do not add up. Times 0,
        // 0.5 and 1.25 become 0, 50, 125 and are stored as 0, 50, 75.
        steps[i] = c - previous;
        previous = c;
    }
    out.m_Times.Pack(steps.data(), int(steps.size()));
}

bool CompressedAnimationCurve::UnpackTimes(const CompressedAnimationCurve& in,
                                           dynamic_array<KeyframeTpl<Quaternionf>>& keys)
{
    std::vector<uint32_t> steps(in.m_Times.m_NumItems);
    if (!in.m_Times.Unpack(steps.data()))
        return false;
    keys.resize(steps.size());
    uint32_t sum = 0;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        sum += steps[i];
        // A float product would lose whole steps once the sum passes 2^24.
        keys[i].time = float(double(sum) * 0.01);
    }
    return true;
}

void CompressedAnimationCurve::CompressQuaternionCurve(CompressedAnimationCurve& out,
                                                       const QuaternionCurve& curve)
{
    const AnimationCurveQuaternion::Keyframes& keys = curve.curve.GetKeys();
    const size_t n = keys.size();
    PackTimes(out, keys);
    std::vector<Quaternionf> values(n);
    std::vector<float> slopes(8 * n);
    bool sameSlopes = true;
    for (size_t i = 0; i < n; ++i)
    {
        values[i] = keys[i].value;
        const Quaternionf& in = keys[i].inSlope;
        const Quaternionf& outSlope = keys[i].outSlope;
        const float inParts[4] = {in.x, in.y, in.z, in.w},
                    outParts[4] = {outSlope.x, outSlope.y, outSlope.z, outSlope.w};
        for (int k = 0; k < 4; ++k)
        {
            // All in slopes come first and all out slopes follow from item 4 * n, so the second
            // half can be left out when both are equal.
            slopes[4 * i + size_t(k)] = inParts[k];
            slopes[4 * (n + i) + size_t(k)] = outParts[k];
            sameSlopes = sameSlopes && inParts[k] == outParts[k];
        }
    }
    out.m_Values.Pack(values.data(), int(n));
    out.m_Slopes.Pack(slopes.data(), 1, 4, int(sameSlopes ? 4 * n : 8 * n), 6, false,
                      PackedFloatScaling::kDivision);
    out.m_PreInfinity = curve.curve.GetPreInfinity();
    out.m_PostInfinity = curve.curve.GetPostInfinity();
    out.m_Path = curve.path;
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(const CompressedAnimationCurve& in,
                                                         QuaternionCurve& curve)
{
    dynamic_array<KeyframeTpl<Quaternionf>> keys(kMemAnimation);
    const uint32_t n = in.m_Times.m_NumItems;
    const uint32_t slopeItems = in.m_Slopes.m_NumItems;
    // Every count is checked against the values, which take 4 bytes each, before anything is made.
    bool sound = in.m_Values.IsConsistent() && in.m_Values.m_NumItems == n &&
                 (slopeItems == 4 * uint64_t(n) || slopeItems == 8 * uint64_t(n));
    // An unsound curve gets empty vectors, and the short-circuit below then keeps them from being
    // unpacked into.
    std::vector<Quaternionf> values(sound ? n : 0);
    std::vector<float> slopes(sound ? slopeItems : 0);
    sound =
        sound && UnpackTimes(in, keys) && in.m_Values.Unpack(values.data()) &&
        (slopeItems == 0 || in.m_Slopes.Unpack(slopes.data(), 1, 4, 0, -1, PackedFloatScaling::kDivision));
    // Only the keys are dropped on refusal; the path is left as it was.
    if (!sound)
    {
        ErrorString("A compressed rotation curve is refused: its times, values and slopes disagree");
        curve.curve.Assign(nullptr, nullptr);
        return false;
    }
    const bool separateOut = slopeItems == 8 * uint64_t(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        keys[i].value = values[i];
        const float* inSlope = &slopes[4 * size_t(i)];
        // With a single stored set, both slopes of a key come from the same four floats.
        const float* outSlope = separateOut ? &slopes[4 * (size_t(n) + i)] : inSlope;
        keys[i].inSlope = Quaternionf(inSlope[0], inSlope[1], inSlope[2], inSlope[3]);
        keys[i].outSlope = Quaternionf(outSlope[0], outSlope[1], outSlope[2], outSlope[3]);
    }
    curve.curve.Assign(keys.begin(), keys.end());
    // The stored modes are the internal codes, as every stored curve keeps them.
    curve.curve.SetInfinity(in.m_PreInfinity, in.m_PostInfinity);
    curve.path = in.m_Path;
    return true;
}
