#pragma once
// Keyframed cubic Hermite curves of floats (`AnimationCurve`), vectors (`AnimationCurveVector3`)
// and rotations (`AnimationCurveQuaternion`), with wrap modes before the first and after the
// last key, and two segment caches that make sampling inside one segment a single cubic.
//
// The caches are accelerators only: every key or wrap-mode change resets both. Evaluating
// writes a cache, so a curve must not be evaluated from two threads at once. The wrapping
// evaluation uses the first cache and the clamped one the second, so one curve sampled
// alternately by a wrapping and a clamping user keeps both segments.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class BinaryReadTransfer;
class TypeTreeTransfer;

// One key: its time, its value and the tangents arriving at and leaving it. A slope of
// +infinity is a stepped tangent: the segment holds the left key's value.
template <class T> struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl();
    KeyframeTpl(float inTime, const T& inValue);

    // Serialized as "Keyframe": "time", "value", "inSlope", "outSlope".
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<T, float> && std::is_same_v<TransferFunction, TypeTreeTransfer>)
            TransferKeyframeTypeTree(*this, transfer);
        else
        {
            // Vector and rotation values are flagged as such; floats carry no flag.
            constexpr uint32_t kValueFlags = std::is_same_v<T, float> ? 0 : 0x200000;
            transfer.Transfer(time, "time");
            transfer.Transfer(value, "value", kValueFlags);
            transfer.Transfer(inSlope, "inSlope", kValueFlags);
            transfer.Transfer(outSlope, "outSlope", kValueFlags);
        }
    }
};

// A float key's nodes: "time", "value", "inSlope" and "outSlope", each a "float".
void TransferKeyframeTypeTree(KeyframeTpl<float>& key, TypeTreeTransfer& transfer);
// A float curve's keys: an int32 count, then the keys, 16 bytes each, in one block. While the
// reader has an active resource image, the count and a byte offset into that image instead;
// the image is then no longer active.
void TransferKeyframeArrayRead(dynamic_array<KeyframeTpl<float>>& keys, BinaryReadTransfer& transfer);

// Internal wrap modes as they are stored; scripts see other numbers (SetPreWrapMode).
enum CurveWrapMode : int32_t
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1,
    kCurveWrapClamp = 2,
};

template <class T> class AnimationCurveTpl
{
  public:
    typedef KeyframeTpl<T> Keyframe;
    typedef dynamic_array<Keyframe> Keyframes;

    // One segment in power form: the value at time s in [time, timeEnd) is
    // d + u·(c + u·(b + u·a)) with u = s − time.
    struct Cache
    {
        int32_t index;
        float time;
        float timeEnd;
        T coeff[4]; // a, b, c, d

        void Invalidate();
    };

    AnimationCurveTpl();

    // Wrap-aware evaluation through the first cache. No keys give zero, one key gives its
    // value.
    T Evaluate(float time);
    // The same without touching the cache: used for ping-pong.
    T EvaluateWithoutCache(float time) const;
    // Clamped evaluation through the second cache. A curve without keys gives zero.
    T EvaluateClamped(float time);

    // Index of the inserted key, or −1 when a key has exactly that time (nothing inserted).
    int AddKey(const Keyframe& key);
    // Removes the keys in [first, last); the new key count.
    int RemoveKeys(int first, int last);
    // (first key time, last key time); (+infinity, −infinity) without keys.
    std::pair<float, float> GetRange() const;
    void InvalidateCache();

    // Scripts' wrap-mode numbers: 2 is repeat, 4 ping-pong, anything else clamp (read as 8).
    void SetPreWrapMode(int scriptValue);
    void SetPostWrapMode(int scriptValue);
    int GetPreWrapMode() const { return ScriptWrapMode(m_PreInfinity); }
    int GetPostWrapMode() const { return ScriptWrapMode(m_PostInfinity); }
    // The internal codes as they are stored; an unknown code reads as clamp when sampled.
    int32_t GetPreInfinity() const { return m_PreInfinity; }
    int32_t GetPostInfinity() const { return m_PostInfinity; }
    void SetInfinity(int32_t pre, int32_t post)
    {
        m_PreInfinity = pre;
        m_PostInfinity = post;
        InvalidateCache();
    }

    // −1 when time is at or outside the first and last key (always with fewer than two keys);
    // otherwise the left key of the segment holding time.
    int FindIndex(float time) const;
    // The same search, first looking near hintIndex.
    int FindIndex(int hintIndex, float time) const;
    // The time wrapped into [first, last] by the wrap mode of its side.
    float WrapTime(float time) const;

    // Maps a curve over 0 … 1 onto 0 … factor: times multiplied, slopes divided.
    void ScaleTime(float factor);

    // Key editing. Keys stay sorted by time; every change resets the caches.
    // The index of the key nearest to time (a tie goes to the earlier key); −1 without keys.
    int FindNearestKey(float time) const;
    // The key at time between two neighbouring keys: the Hermite value and slope (as both
    // tangents); a stepped segment holds k0's value with slope +infinity; a time clearly outside
    // the segment takes the nearer key's value with flat tangents.
    static Keyframe InterpolateKey(const Keyframe& k0, const Keyframe& k1, float time);
    // Gives key index the slope through its neighbours (weight −1 … 1 leans towards the next or
    // the previous one) as both tangents; nothing with fewer than two keys.
    void SmoothTangents(int index, float weight);
    // The same on a curve that loops: key 0's previous key is the one before the last, the last
    // key's next is key 1.
    void SmoothTangentsLooped(int index, float weight);
    // Inserts (time, value) and smooths it and its neighbours; −1 when a key has that time.
    int AddKeySmoothed(float time, float value);
    // Replaces key index by key; a new time within 1e-5 of a neighbour keeps the old time, and
    // so does a time that another key already has. The key's new index, −1 for a bad index.
    int MoveKey(int index, const Keyframe& key);
    // The part of source between begin and end (clamped to its keys), shifted to start at 0,
    // with keys made at both ends unless a key lies within 0.001 there. False (destination
    // untouched) for fewer than two keys or a range shorter than 0.001 or reversed.
    static bool CutRange(const AnimationCurveTpl& source, AnimationCurveTpl& destination, float begin,
                         float end);
    // Adds a key at time that repeats key 0, then smooths both ends as a loop.
    void CloseLoop(float time);
    // Rotations only: values turned to the sign of their predecessor (key 0 to the last key's),
    // then every key smoothed.
    void EnsureContinuity();
    // Rotations only: the last key turned to the sign of the key before it, then smoothed as a loop.
    void EnsureLastKeyContinuity();
    // Writes a float curve into one component of this curve (a vector or rotation curve): keys
    // are added at the float curve's times, and every key's component takes the float curve's
    // value and slopes there. Component 0 also takes its wrap modes. A component the value does
    // not have changes nothing.
    static void MergeComponent(const AnimationCurveTpl<float>& source, int component,
                               AnimationCurveTpl& destination);

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    const Keyframes& GetKeys() const { return m_Curve; }
    // Replaces every key at once; the caller keeps them sorted by time.
    void Assign(const Keyframe* begin, const Keyframe* end);
    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    // Serialized as "AnimationCurve" version 2: "m_Curve", "m_PreInfinity", "m_PostInfinity"
    // (the internal wrap modes).
    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        if constexpr (std::is_same_v<T, float> && std::is_same_v<TransferFunction, BinaryReadTransfer>)
            TransferKeyframeArrayRead(m_Curve, transfer);
        else
            TRANSFER(m_Curve);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
        if (transfer.IsReading())
            InvalidateCache();
    }

  private:
    static int ScriptWrapMode(int32_t internalMode);
    static int32_t InternalWrapMode(int scriptValue);
    // The keys (lhs, rhs) around time, searching near the cache's index first.
    std::pair<int, int> FindIndexForSampling(const Cache& cache, float time) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    void SetConstantCache(Cache& cache, float time, float timeEnd, const T& value) const;

    Cache m_Cache;
    Cache m_ClampCache;
    Keyframes m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
};

// Float curves keep a Hermite form of their own for the uncached wrap-aware evaluation.
template <> float AnimationCurveTpl<float>::EvaluateWithoutCache(float time) const;
template <> int AnimationCurveTpl<float>::AddKeySmoothed(float time, float value);
template <> int AnimationCurveTpl<float>::MoveKey(int index, const Keyframe& key);
template <> void AnimationCurveTpl<Quaternionf>::EnsureContinuity();
template <> void AnimationCurveTpl<Quaternionf>::EnsureLastKeyContinuity();

// The index of the first key whose time is not less than time (binary search).
template <class T> int KeyframeLowerBound(const dynamic_array<KeyframeTpl<T>>& keys, float time);

typedef KeyframeTpl<float> Keyframe;
typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVector3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuaternion;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
