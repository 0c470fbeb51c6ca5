/*
 * Samples, edits and loads keyframe curves of floats, vectors and rotations, working on packed
 * float components. Sampling finds the two keys around a time, turns them into a cubic and keeps
 * it in a cache, so that later times in the same segment skip the search. The unclamped and the
 * clamped evaluation have separate caches, and code that changes keys or wrap modes must
 * invalidate both. The searches are binary, so keys have to stay in rising time order. A slope of
 * positive infinity marks a stepped segment, which holds its left value. The last functions
 * describe a key to the type tree and read whole key arrays from a stream.
 */
#include "Runtime/Player/Assets/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// Serves as the step marker in slopes and as the open bound of cache intervals and of the empty
// range.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Segments shorter than this are widened for the power-form coefficients, so that two keys
// almost at one time do not divide by (almost) zero.
constexpr float kMinimumSegmentLength = 0.0001f;
// A constant cache before the first key reaches this far back.
constexpr float kClampCacheReach = 1000.0f;

// The three value types are packed floats; every curve operation works per component.
template <class T> constexpr int kComponents = int(sizeof(T) / sizeof(float));
// Components hands out a pointer that is indexed as an array, which holds only while the types are
// nothing but these floats, with no padding or extra members.
static_assert(kComponents<float> == 1 && kComponents<Vector3f> == 3 && kComponents<Quaternionf> == 4);

template <class T> float* Components(T& value)
{
    // The branch must be resolved at compile time, because a float has no member x.
    if constexpr (std::is_same_v<T, float>)
        return &value;
    else
        return &value.x;
}
template <class T> const float* Components(const T& value)
{
    if constexpr (std::is_same_v<T, float>)
        return &value;
    else
        return &value.x;
}

// Zeroes the components one by one rather than relying on the type's constructor. For a rotation
// this gives four zeros, not the identity.
template <class T> T ZeroValue()
{
    T value{};
    float* c = Components(value);
    for (int i = 0; i < kComponents<T>; ++i)
        c[i] = 0.0f;
    return value;
}

// Evaluates the cubic by nested multiplication, with coeff[0] as the cubic term and coeff[3] as
// the constant. Time counts from the cache's start: with coefficients -2, 3, 0, 0 and u = 0.5 the
// result is 0.5 * (0 + 0.5 * (3 - 1)) = 0.5.
template <class T, class Cache> T EvaluateSegment(const Cache& cache, float time)
{
    const float u = time - cache.time;
    T result = ZeroValue<T>();
    float* out = Components(result);
    const float* a = Components(cache.coeff[0]);
    const float* b = Components(cache.coeff[1]);
    const float* c = Components(cache.coeff[2]);
    const float* d = Components(cache.coeff[3]);
    for (int i = 0; i < kComponents<T>; ++i)
        out[i] = d[i] + u * (c[i] + u * (b[i] + u * a[i]));
    return result;
}

// Repeat and ping-pong over a curve whose keys share one time have no period: every time maps
// onto that time.
float RepeatTime(float x, float first, float range)
{
    if (range == 0.0f)
        return first;
    // Here x is the distance from the first key, not a curve time. With first 1 and range 2, x =
    // 2.5 gives 1 + 2.5 - 2 = 1.5; floor also brings negative distances into the range, so x =
    // -0.5 gives 1 - 0.5 + 2 = 2.5.
    return first + x - range * std::floor(x / range);
}
float PingPongTime(float x, float first, float range)
{
    if (range == 0.0f)
        return first;
    // The full period is twice the range, and the absolute value folds its second half back. With
    // first 1 and range 2, x = 2.5 is half a unit past the end and gives 1 + 2 - 0.5 = 2.5.
    return first + range - std::fabs(x - 2.0f * range * std::floor(x / (2.0f * range)) - range);
}
} // namespace

template <class T>
KeyframeTpl<T>::KeyframeTpl()
    : time(0.0f), value(ZeroValue<T>()), inSlope(ZeroValue<T>()), outSlope(ZeroValue<T>())
{
}

template <class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(ZeroValue<T>()), outSlope(ZeroValue<T>())
{
}

// Leaves an interval that starts at plus infinity and ends at minus infinity, so the hit test in
// the evaluators fails for any time. Index 0 remains as a search hint, which the search checks
// against the key count.
template <class T> void AnimationCurveTpl<T>::Cache::Invalidate()
{
    index = 0;
    time = kInfinity;
    timeEnd = -kInfinity;
    for (T& c : coeff)
        c = ZeroValue<T>();
}

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_Curve(kMemAnimation), m_PreInfinity(kCurveWrapClamp), m_PostInfinity(kCurveWrapClamp)
{
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

// The reverse of InternalWrapMode for the values 2, 4 and 8. Any other script value is stored as
// clamp and so reads back as 8: setting 1 returns 8.
template <class T> int AnimationCurveTpl<T>::ScriptWrapMode(int32_t internalMode)
{
    switch (internalMode)
    {
    case kCurveWrapRepeat:
        return 2;
    case kCurveWrapPingPong:
        return 4;
    default:
        return 8;
    }
}

template <class T> int32_t AnimationCurveTpl<T>::InternalWrapMode(int scriptValue)
{
    switch (scriptValue)
    {
    case 2:
        return kCurveWrapRepeat;
    case 4:
        return kCurveWrapPingPong;
    default:
        return kCurveWrapClamp;
    }
}

// The cache may hold a segment built for a time before the first key under the old mode, so it has
// to go when the mode changes. The same holds for the post mode.
template <class T> void AnimationCurveTpl<T>::SetPreWrapMode(int scriptValue)
{
    m_PreInfinity = InternalWrapMode(scriptValue);
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::SetPostWrapMode(int scriptValue)
{
    m_PostInfinity = InternalWrapMode(scriptValue);
    InvalidateCache();
}

template <class T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The inverted range of an empty curve leaves a running minimum and maximum over several
    // curves unchanged.
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve.back().time};
}

// Returns the keys on both sides of the time, the left one at or before it and the right one after
// it. The curve must not be empty. The cached index is tried first, since successive samples tend
// to lie close together; only then is the whole curve searched.
template <class T>
std::pair<int, int> AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float time) const
{
    const int n = int(m_Curve.size());
    int i = cache.index;
    // The keys may have been replaced since the cache was filled: a stale index is not a hint.
    if (i != -1 && i >= 0 && i < n)
    {
        if (m_Curve[i].time < time)
        {
            // Looks at up to three segments ahead. With keys at 0, 1, 2, 3, hint 0 and time 2.5,
            // the third step finds key 3 later than the time and returns the pair 2, 3.
            for (int k = 0; k < 3; ++k)
            {
                const int j = i + k + 1;
                if (j < n && m_Curve[j].time > time)
                    return {i + k, std::min(j, n - 1)};
            }
        }
        else
        {
            // The first step tests the hinted key itself, which matches only when its time equals
            // the sampled one; the next two go back one key at a time.
            for (int k = 0; k < 3; ++k, --i)
            {
                if (i >= 0 && m_Curve[i].time <= time)
                    return {i, std::min(i + 1, n - 1)};
            }
        }
    }
    // Finds the first key strictly later than the time, so a time exactly on a key starts the
    // segment to its right: with keys at 0, 1, 2, time 1 gives the pair 1, 2. At the last key's
    // time both indices are the last key, and the callers then get its value.
    const Keyframe* p = std::upper_bound(m_Curve.begin(), m_Curve.end(), time,
                                         [](float t, const Keyframe& key) { return t < key.time; });
    const int position = int(p - m_Curve.begin());
    // A wrapped time may round to just below the first key: it samples the first segment.
    return {std::max(position - 1, 0), std::min(position, n - 1)};
}

// Converts a pair of keys with their slopes into cubic coefficients over time measured from the
// left key. The offset moves only the cache's interval, not the shape, so one segment can stand
// for its copy in another period.
template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;

    const float dx = std::max(right.time - left.time, kMinimumSegmentLength);
    const float* p0 = Components(left.value);
    const float* p1 = Components(right.value);
    const float* outSlope = Components(left.outSlope);
    const float* inSlope = Components(right.inSlope);
    // A rotation cannot step in one component only: any stepped component steps all four.
    bool stepAll = false;
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        for (int i = 0; i < kComponents<T>; ++i)
            stepAll = stepAll || outSlope[i] == kInfinity || inSlope[i] == kInfinity;
    }
    float* a = Components(cache.coeff[0]);
    float* b = Components(cache.coeff[1]);
    float* c = Components(cache.coeff[2]);
    float* d = Components(cache.coeff[3]);
    for (int i = 0; i < kComponents<T>; ++i)
    {
        d[i] = p0[i];
        // With the three upper coefficients at zero the segment stays at d, the left key's value,
        // until the right key begins. It also keeps infinity out of the products below, where it
        // would lead to NaN.
        if (stepAll || outSlope[i] == kInfinity || inSlope[i] == kInfinity)
        {
            a[i] = b[i] = c[i] = 0.0f;
            continue;
        }
        const float m1 = outSlope[i] * dx;
        const float m2 = inSlope[i] * dx;
        const float dy = p1[i] - p0[i];
        // Slopes are per unit of time, so m1 and m2 are scaled to the segment first. From value 0
        // at time 0 to value 1 at time 2 with flat slopes, a = -2 / 8 = -0.25 and b = 3 / 4 =
        // 0.75; at u = 2 that gives -2 + 3 = 1, the right value.
        a[i] = (m1 + m2 - 2.0f * dy) / (dx * dx * dx);
        b[i] = (3.0f * dy - 2.0f * m1 - m2) / (dx * dx);
        c[i] = outSlope[i];
    }
}

// Leaves the cache's index alone, so the last real segment remains the hint for the next search.
template <class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, float time, float timeEnd, const T& value) const
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = ZeroValue<T>();
    cache.coeff[3] = value;
}

template <class T> T AnimationCurveTpl<T>::Evaluate(float time)
{
    // The interval is half open: a time equal to timeEnd belongs to the next segment. No key is
    // looked at here, so a cache left over from old keys would be returned as it is.
    if (m_Cache.time <= time && time < m_Cache.timeEnd)
        return EvaluateSegment<T>(m_Cache, time);
    const int n = int(m_Curve.size());
    if (n == 0)
        return ZeroValue<T>();
    // One key has no segment and no period, so its value holds at all times whatever the wrap
    // modes.
    if (n == 1)
        return m_Curve[0].value;

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (time >= last || time < first)
    {
        // A time equal to the last key's counts as past the end, so a repeating curve gives its
        // first value there: keys at 0 and 2, time 2 wraps to 0.
        const bool after = time >= last;
        const int32_t mode = after ? m_PostInfinity : m_PreInfinity;
        if (mode == kCurveWrapRepeat)
        {
            // The segment's copy in this time's own period: later times in it hit the cache.
            const float wrapped = RepeatTime(time - first, first, last - first);
            const std::pair<int, int> segment = FindIndexForSampling(m_Cache, wrapped);
            // The difference between real and wrapped time is a whole number of periods, apart
            // from rounding. With keys at 1 and 3, time 5.5 wraps to 1.5, so the offset is 4 and
            // the cache covers 5 to 7.
            CalculateCacheData(m_Cache, segment.first, segment.second, time - wrapped);
        }
        else if (mode == kCurveWrapClamp)
        {
            // The start of a constant cache must be finite: EvaluateSegment multiplies the
            // distance from it by zero coefficients, and an infinite distance would make that NaN.
            // For time -5 before a first key at 0, the cache covers -1005 up to 0.
            if (after)
                SetConstantCache(m_Cache, last, kInfinity, m_Curve[n - 1].value);
            else
                SetConstantCache(m_Cache, time - kClampCacheReach, first, m_Curve[0].value);
        }
        else
            return EvaluateWithoutCache(time);
    }
    else
    {
        const std::pair<int, int> segment = FindIndexForSampling(m_Cache, time);
        CalculateCacheData(m_Cache, segment.first, segment.second, 0.0f);
    }
    return EvaluateSegment<T>(m_Cache, time);
}

// Maps any time onto the span of the keys, both ends included; an empty curve returns it
// unchanged. With keys at 0 and 2 in ping-pong mode, time 3 gives 0 + 2 - |3 - 0 - 2| = 1.
template <class T> float AnimationCurveTpl<T>::WrapTime(float time) const
{
    if (m_Curve.empty())
        return time;
    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    if (time >= first && time <= last)
        return time;
    const bool after = time > last;
    const int32_t mode = after ? m_PostInfinity : m_PreInfinity;
    const float x = time - first;
    const float range = last - first;
    switch (mode)
    {
    case kCurveWrapRepeat:
        return RepeatTime(x, first, range);
    case kCurveWrapPingPong:
        return PingPongTime(x, first, range);
    default:
        // Clamp, and any number a file may hold that is no mode.
        return after ? last : first;
    }
}

// Vectors and rotations sample the wrapped time through a segment of their own: the float
// curve's Hermite form below is kept for its exact results.
template <class T> T AnimationCurveTpl<T>::EvaluateWithoutCache(float time) const
{
    const int n = int(m_Curve.size());
    if (n == 0)
        return ZeroValue<T>();
    if (n == 1)
        return m_Curve[0].value;
    const float wrapped = WrapTime(time);
    const std::pair<int, int> segment = FindIndexForSampling(m_Cache, wrapped);
    // The coefficients go into a local cache because the method is const; the member cache is only
    // read, for its index as a hint.
    Cache local;
    CalculateCacheData(local, segment.first, segment.second, 0.0f);
    return EvaluateSegment<T>(local, wrapped);
}

// Works on a position from 0 to 1 within the segment and weighs both values and both scaled slopes
// with the Hermite polynomials, instead of going through power-form coefficients.
template <> float AnimationCurveTpl<float>::EvaluateWithoutCache(float time) const
{
    const int n = int(m_Curve.size());
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return m_Curve[0].value;
    const float wrapped = WrapTime(time);
    const std::pair<int, int> segment = FindIndexForSampling(m_Cache, wrapped);
    const Keyframe& left = m_Curve[segment.first];
    const Keyframe& right = m_Curve[segment.second];
    if (left.outSlope == kInfinity || right.inSlope == kInfinity)
        return left.value;
    const float dx = right.time - left.time;
    float u = 0.0f, m1 = 0.0f, m2 = 0.0f;
    // The two keys are the same one when the wrapped time is the last key's. The position then
    // stays 0, where the first weight is 1 and the others are 0, so the result is that key's
    // value.
    if (dx != 0.0f)
    {
        u = (wrapped - left.time) / dx;
        m1 = dx * left.outSlope;
        m2 = dx * right.inSlope;
    }
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (2.0f * u3 - 3.0f * u2 + 1.0f) * left.value + (u3 - 2.0f * u2 + u) * m1 +
           (-2.0f * u3 + 3.0f * u2) * right.value + (u3 - u2) * m2;
}

// Ignores the wrap modes and holds the end values outside the keys. It needs a cache of its own:
// outside the keys the same time can have another value in Evaluate, and a shared interval would
// return the wrong one. A single key needs no special case, since the search then returns it for
// both ends.
template <class T> T AnimationCurveTpl<T>::EvaluateClamped(float time)
{
    if (m_ClampCache.time <= time && time < m_ClampCache.timeEnd)
        return EvaluateSegment<T>(m_ClampCache, time);
    const int n = int(m_Curve.size());
    if (n == 0)
        return ZeroValue<T>();
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (time > last)
        SetConstantCache(m_ClampCache, last, kInfinity, m_Curve[n - 1].value);
    else if (time < first)
        SetConstantCache(m_ClampCache, time - kClampCacheReach, first, m_Curve[0].value);
    else
    {
        const std::pair<int, int> segment = FindIndexForSampling(m_ClampCache, time);
        CalculateCacheData(m_ClampCache, segment.first, segment.second, 0.0f);
    }
    return EvaluateSegment<T>(m_ClampCache, time);
}

// Returns the left key of the segment that holds the time, or -1 with fewer than two keys or at or
// beyond either end. A time exactly on an inner key belongs to the segment before it: keys at 0,
// 1, 2 and time 1 give 0.
template <class T> int AnimationCurveTpl<T>::FindIndex(float time) const
{
    const int n = int(m_Curve.size());
    if (n < 2 || time <= m_Curve[0].time || time >= m_Curve[n - 1].time)
        return -1;
    const Keyframe* p = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                         [](const Keyframe& key, float t) { return key.time < t; });
    return std::clamp(int(p - m_Curve.begin()) - 1, 0, n - 2);
}

// Unlike the version without a hint, a time outside the keys gives the first or last segment, and
// -1 means only that there are fewer than two keys.
template <class T> int AnimationCurveTpl<T>::FindIndex(int hintIndex, float time) const
{
    const int n = int(m_Curve.size());
    if (n < 2)
        return -1;
    const int i = hintIndex;
    if (i >= 0 && i < n)
    {
        // The walk is tried only if three more keys exist on that side, which keeps the indices in
        // the loop within the array. Near the ends the binary search does the work.
        if (time > m_Curve[i].time && i + 3 < n)
        {
            for (int j = 0; j < 3; ++j)
            {
                if (time < m_Curve[i + j + 1].time)
                    return i + j;
            }
        }
        else if (time <= m_Curve[i].time && i - 3 >= 0)
        {
            for (int j = 0; j < 3; ++j)
            {
                if (time > m_Curve[i - 1 - j].time)
                    return i - j - 1;
            }
        }
    }
    const Keyframe* p = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                         [](const Keyframe& key, float t) { return key.time < t; });
    return std::clamp(int(p - m_Curve.begin()) - 1, 0, n - 2);
}

// Inserts in time order and returns the new key's index. Returns -1, with the keys unchanged, if a
// key has exactly this time or the array cannot grow.
template <class T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    const Keyframe* p = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                         [](const Keyframe& k, float t) { return k.time < t; });
    const int position = int(p - m_Curve.begin());
    if (p != m_Curve.end() && p->time == key.time)
        return -1;
    // Growing may move the array, so the place is kept as an index and the pointer p is not used
    // from here on.
    if (!m_Curve.push_back(key))
        return -1;
    // Moves the appended key into place and shifts the later ones by one: adding 3 to 0, 2, 4
    // gives 0, 2, 4, 3 and then, rotated from index 2, 0, 2, 3, 4.
    std::rotate(m_Curve.begin() + position, m_Curve.end() - 1, m_Curve.end());
    return position;
}

// Removes the half-open range from first to last and returns the number of keys left. Both bounds
// are clamped, and a last below first removes nothing. With five keys, the range 1 to 3 moves keys
// 3 and 4 down to 1 and 2 and leaves three.
template <class T> int AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    const int n = int(m_Curve.size());
    first = std::clamp(first, 0, n);
    last = std::clamp(last, first, n);
    std::move(m_Curve.begin() + last, m_Curve.end(), m_Curve.begin() + first);
    m_Curve.resize(size_t(n - (last - first)));
    InvalidateCache();
    return int(m_Curve.size());
}

// Takes the keys as they come, without sorting or looking for equal times; the caller has to
// supply them in time order.
template <class T> void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

// Slopes are value per time, so they shrink as time stretches: factor 2 turns a slope of 3 into
// 1.5, and the curve keeps its shape. Infinite slopes stay infinite, so steps survive. The factor
// must be above zero, as a negative one would reverse the order of the keys.
template <class T> void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        float* in = Components(key.inSlope);
        float* out = Components(key.outSlope);
        for (int i = 0; i < kComponents<T>; ++i)
        {
            in[i] /= factor;
            out[i] /= factor;
        }
    }
    InvalidateCache();
}

// Gives the index of the first key at or after the time, which equals the key count when all keys
// are earlier. Callers must check for that before indexing.
template <class T> int KeyframeLowerBound(const dynamic_array<KeyframeTpl<T>>& keys, float time)
{
    const KeyframeTpl<T>* p = std::lower_bound(
        keys.begin(), keys.end(), time, [](const KeyframeTpl<T>& key, float t) { return key.time < t; });
    return int(p - keys.begin());
}

namespace
{
// Segments at most this long have no slope that a division could give.
constexpr float kMinimumSlopeSpan = 1.7453293e-7f;
// InterpolateKey uses this in place of the quotient when a segment is too short to divide by.
constexpr float kSteepSlope = 5729578.0f;
// Also the distance within which MoveKey treats two keys as being at one time.
constexpr float kSmoothSpan = 0.00001f;

float SlopeBetween(float v0, float t0, float v1, float t1)
{
    const float dt = t1 - t0;
    return std::fabs(dt) > kSmoothSpan ? (v1 - v0) / dt : 0.0f;
}

// The slope of key i through its neighbours prev and next, per component.
template <class T>
void SmoothKey(dynamic_array<KeyframeTpl<T>>& keys, int i, int prev, int next, float weight, bool interior)
{
    // For an end key, prev or next is the key itself. That works because only slopes are written
    // and only times and values are read.
    KeyframeTpl<T>& key = keys[size_t(i)];
    const KeyframeTpl<T>& p = keys[size_t(prev)];
    const KeyframeTpl<T>& n = keys[size_t(next)];
    const float* vp = Components(p.value);
    const float* vk = Components(key.value);
    const float* vn = Components(n.value);
    float* in = Components(key.inSlope);
    float* out = Components(key.outSlope);
    for (int c = 0; c < kComponents<T>; ++c)
    {
        float slope;
        if (interior)
        {
            const float left = SlopeBetween(vp[c], p.time, vk[c], key.time);
            const float right = SlopeBetween(vk[c], key.time, vn[c], n.time);
            // Weight 0 averages both sides, 1 takes only the left slope and -1 only the right.
            // With slopes 2 and 4, weight 0 gives 3 and weight 0.5 gives 0.75 * 2 + 0.25 * 4 =
            // 2.5.
            slope = (1.0f + weight) * 0.5f * left + (1.0f - weight) * 0.5f * right;
        }
        else
        {
            // An end key shares its time with its neighbour only in a broken curve; the division
            // would give an infinite or NaN slope, so that key gets a flat one.
            const float dt = n.time - p.time;
            slope = dt != 0.0f ? (vn[c] - vp[c]) / dt : 0.0f;
        }
        // Both sides get the same slope, so a step marker on this key is overwritten.
        in[c] = out[c] = slope;
    }
}
} // namespace

// Returns -1 only for an empty curve. A time halfway between two keys goes to the earlier one.
template <class T> int AnimationCurveTpl<T>::FindNearestKey(float time) const
{
    const int n = int(m_Curve.size());
    if (n == 0)
        return -1;
    const int lower = KeyframeLowerBound(m_Curve, time);
    if (lower >= n)
        return n - 1;
    if (lower == 0)
        return 0;
    const float before = time - m_Curve[size_t(lower - 1)].time;
    const float after = m_Curve[size_t(lower)].time - time;
    return before <= after ? lower - 1 : lower;
}

template <class T>
typename AnimationCurveTpl<T>::Keyframe AnimationCurveTpl<T>::InterpolateKey(const Keyframe& k0,
                                                                             const Keyframe& k1, float time)
{
    // Gives the key that lies on the segment at this time, with the segment's own slope there, so
    // that inserting it leaves the curve's shape as it was.
    const float span = k1.time - k0.time;
    // Two keys at one time have no segment between them: the left key holds (the division would
    // give an infinite or NaN position on the segment).
    const float s = span != 0.0f ? (time - k0.time) / span : 0.0f;
    Keyframe key(time, ZeroValue<T>());
    // Outside the segment, beyond a little room for rounding, the nearer end's value is held with
    // flat slopes. MergeComponent relies on this for times past the ends of a curve.
    if (s < -0.00001f || s > 1.00001f)
    {
        key.value = s < 0 ? k0.value : k1.value;
        return key;
    }
    const float s2 = s * s, s3 = s2 * s;
    const float* p0 = Components(k0.value);
    const float* p1 = Components(k1.value);
    const float* out0 = Components(k0.outSlope);
    const float* in1 = Components(k1.inSlope);
    float* value = Components(key.value);
    float* slope = Components(key.inSlope);
    for (int c = 0; c < kComponents<T>; ++c)
    {
        // The new key is marked as a step on both sides, so both halves of a split step still hold
        // the left value.
        if (out0[c] == kInfinity || in1[c] == kInfinity)
        {
            value[c] = p0[c];
            slope[c] = kInfinity;
            continue;
        }
        const float m0 = span * out0[c], m1 = span * in1[c];
        value[c] = (2 * s3 - 3 * s2 + 1) * p0[c] + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * p1[c] +
                   (s3 - s2) * m1;
        // The derivative is taken over the position s, so dividing by the span turns it into a
        // slope over time. From value 0 at time 0 to 1 at time 2 with flat slopes, time 1 gives d
        // = 1.5 and a slope of 0.75.
        const float d = (6 * s2 - 6 * s) * p0[c] + (3 * s2 - 4 * s + 1) * m0 + (6 * s - 6 * s2) * p1[c] +
                        (3 * s2 - 2 * s) * m1;
        slope[c] = span > kMinimumSlopeSpan ? d / span : kSteepSlope;
    }
    key.outSlope = key.inSlope;
    return key;
}

// An end key takes the slope of its only segment, and the weight has no effect there. An index out
// of range or a curve of fewer than two keys is left alone.
template <class T> void AnimationCurveTpl<T>::SmoothTangents(int index, float weight)
{
    const int n = int(m_Curve.size());
    if (n < 2 || index < 0 || index >= n)
        return;
    if (index == 0)
        SmoothKey(m_Curve, 0, 0, 1, weight, false);
    else if (index == n - 1)
        SmoothKey(m_Curve, index, index - 1, index, weight, false);
    else
        SmoothKey(m_Curve, index, index - 1, index + 1, weight, true);
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::SmoothTangentsLooped(int index, float weight)
{
    const int n = int(m_Curve.size());
    if (n < 2 || index < 0 || index >= n)
        return;
    // The last key is taken as a repeat of the first, so the neighbours skip over it: with four
    // keys, key 0 and key 3 both use keys 2 and 1. Both ends go through the interior formula, so
    // the weight counts there too.
    const int prev = index == 0 ? n - 2 : index - 1;
    const int next = index == n - 1 ? 1 : index + 1;
    SmoothKey(m_Curve, index, prev, next, weight, true);
    InvalidateCache();
}

template <> int AnimationCurveTpl<float>::AddKeySmoothed(float time, float value)
{
    const int index = AddKey(Keyframe(time, value));
    if (index < 0)
        return -1;
    // The neighbours' slopes depended on the keys that were adjacent before, so they are computed
    // again along with the new key's own.
    if (index > 0)
        SmoothTangents(index - 1, 0.0f);
    SmoothTangents(index, 0.0f);
    if (index + 1 < GetKeyCount())
        SmoothTangents(index + 1, 0.0f);
    return index;
}

// Replaces a key and returns its new index, which may differ from the old one. The old key is
// removed first so that it cannot collide with itself; the searches after that see the curve
// without it.
template <> int AnimationCurveTpl<float>::MoveKey(int index, const Keyframe& key)
{
    if (index < 0 || index >= GetKeyCount())
        return -1;
    const float oldTime = m_Curve[size_t(index)].time;
    RemoveKeys(index, index + 1);
    Keyframe moved = key;
    const int segment = FindIndex(key.time);
    if (segment != -1)
    {
        const int n = GetKeyCount();
        auto near = [&](int i)
        { return i >= 0 && i < n && std::fabs(m_Curve[size_t(i)].time - key.time) <= kSmoothSpan; };
        // A move to within the tolerance of another key keeps the old time but still takes the new
        // value and slopes. With other keys at 0, 1 and 2, a move to 1.000005 stays at its old
        // time.
        if (near(segment - 1) || near(segment) || near(segment + 1) || near(n - 1))
            moved.time = oldTime;
    }
    const int inserted = AddKey(moved);
    if (inserted >= 0 || moved.time == oldTime)
        return inserted;
    // Onto the exact time of the first or last key: the key stays where it was, never lost.
    moved.time = oldTime;
    return AddKey(moved);
}

// Copies a stretch of the source with its times counted from begin. When it returns false, the
// destination is unchanged.
template <class T>
bool AnimationCurveTpl<T>::CutRange(const AnimationCurveTpl& source, AnimationCurveTpl& destination,
                                    float begin, float end)
{
    const Keyframes& keys = source.m_Curve;
    const int n = int(keys.size());
    if (n < 2)
        return false;
    const float first = keys[0].time, last = keys[size_t(n - 1)].time;
    const float a = std::clamp(begin, first, last), b = std::clamp(end, first, last);
    // A reversed range would give keys out of time order.
    if (std::fabs(b - a) < 0.001f || b < a)
        return false;
    // A key within 0.001 of the cut is taken whole, with its own time and slopes; otherwise one is
    // made on the segment around the cut.
    auto keyAt = [&](float time)
    {
        const int nearest = source.FindNearestKey(time);
        if (std::fabs(keys[size_t(nearest)].time - time) < 0.001f)
            return keys[size_t(nearest)];
        const int lhs = std::clamp(KeyframeLowerBound(keys, time) - 1, 0, n - 2);
        return InterpolateKey(keys[size_t(lhs)], keys[size_t(lhs + 1)], time);
    };
    // The keys are gathered in a separate array, so the source is no longer needed when the
    // destination is assigned and the two may be the same curve.
    Keyframes cut(kMemAnimation);
    const Keyframe startKey = keyAt(a), endKey = keyAt(b);
    cut.push_back(startKey);
    // Keys within 0.001 of either end key are left out, so the ends do not get near duplicates
    // beside them.
    for (const Keyframe& key : keys)
        if (key.time > startKey.time + 0.001f && key.time < endKey.time - 0.001f)
            cut.push_back(key);
    cut.push_back(endKey);
    for (Keyframe& key : cut)
        key.time -= begin;
    // The shift uses the requested begin, not the clamped one, which keeps a gap before the first
    // key: begin -1 on a curve starting at 0 puts the first key at 1.
    destination.Assign(cut.begin(), cut.end());
    return true;
}

// Repeats the first key at the given time and smooths both ends as a loop. The time should lie
// after the last key, because the second smoothing goes to whichever key is last.
template <class T> void AnimationCurveTpl<T>::CloseLoop(float time)
{
    if (m_Curve.size() < 2)
        return;
    Keyframe key = m_Curve[0];
    key.time = time;
    key.inSlope = key.outSlope = m_Curve[0].outSlope;
    AddKey(key);
    SmoothTangentsLooped(0, 0.0f);
    SmoothTangentsLooped(GetKeyCount() - 1, 0.0f);
}

// A rotation and its negation are the same rotation, but blending components between opposite
// signs takes the long way round. Keys whose dot product with the one before is negative are
// therefore negated, and the slopes are rebuilt to fit the new signs.
template <> void AnimationCurveTpl<Quaternionf>::EnsureContinuity()
{
    if (m_Curve.empty())
        return;
    // Starting from the last key also lines the first key up with the end of the curve.
    Quaternionf previous = m_Curve.back().value;
    for (Keyframe& key : m_Curve)
    {
        if (Dot(key.value, previous) < 0)
            key.value = Quaternionf(-key.value.x, -key.value.y, -key.value.z, -key.value.w);
        previous = key.value;
    }
    for (int i = 0; i < GetKeyCount(); ++i)
        SmoothTangents(i, 0.0f);
    InvalidateCache();
}

template <> void AnimationCurveTpl<Quaternionf>::EnsureLastKeyContinuity()
{
    const int n = GetKeyCount();
    if (n < 2)
        return;
    Quaternionf& last = m_Curve[size_t(n - 1)].value;
    if (Dot(last, m_Curve[size_t(n - 2)].value) < 0)
        last = Quaternionf(-last.x, -last.y, -last.z, -last.w);
    // This call also invalidates the caches, which is needed because the last value was changed in
    // place above.
    SmoothTangentsLooped(n - 1, 0.0f);
}

// Writes a float curve into one component of a wider curve. The destination first gains the
// source's key times that it lacks, then all its keys take that component from the source; the
// other components keep their course through interpolated keys.
template <class T>
void AnimationCurveTpl<T>::MergeComponent(const AnimationCurveTpl<float>& source, int component,
                                          AnimationCurveTpl& destination)
{
    if (component < 0 || component >= kComponents<T>)
        return;
    // Component 0 alone decides the wrap modes; those of the other source curves are ignored.
    if (component == 0)
        destination.SetInfinity(source.GetPreInfinity(), source.GetPostInfinity());
    constexpr float kSameTime = 0.000002f;
    const auto& floatKeys = source.GetKeys();
    Keyframes& keys = destination.m_Curve;
    if (keys.empty())
    {
        // The first curve merged brings its keys over directly, with the other components at zero
        // until their own curves are merged.
        for (const KeyframeTpl<float>& key : floatKeys)
        {
            Keyframe made(key.time, ZeroValue<T>());
            Components(made.value)[component] = key.value;
            Components(made.inSlope)[component] = key.inSlope;
            Components(made.outSlope)[component] = key.outSlope;
            keys.push_back(made);
        }
        destination.InvalidateCache();
        return;
    }
    for (const KeyframeTpl<float>& key : floatKeys)
    {
        // The count is read again on each pass, since AddKey below makes the destination grow.
        const int n = int(keys.size());
        if (n < 2)
        {
            // One key: nothing to interpolate between; a time within the tolerance of it is
            // that key, any other takes its value.
            if (std::fabs(keys[0].time - key.time) <= kSameTime)
                continue;
            Keyframe copy = keys[0];
            copy.time = key.time;
            destination.AddKey(copy);
            continue;
        }
        const int lower = KeyframeLowerBound(keys, key.time);
        const bool nearLower = lower < n && std::fabs(keys[size_t(lower)].time - key.time) <= kSameTime;
        const bool nearBefore = lower > 0 && std::fabs(keys[size_t(lower - 1)].time - key.time) <= kSameTime;
        if (nearLower || nearBefore)
            continue;
        const int lhs = std::clamp(lower - 1, 0, n - 2);
        // Past the ends this holds the end value with flat slopes: with keys at 0 and 1, a source
        // key at 3 gets the value of key 1.
        destination.AddKey(InterpolateKey(keys[size_t(lhs)], keys[size_t(lhs + 1)], key.time));
    }
    const int m = int(floatKeys.size());
    for (Keyframe& key : keys)
    {
        // Remains at zero with flat slopes when the source has no keys, which clears the
        // component.
        KeyframeTpl<float> sample(key.time, 0.0f);
        if (m == 1)
            sample.value = floatKeys[0].value;
        else if (m >= 2)
        {
            const int lower = KeyframeLowerBound(floatKeys, key.time);
            // A matching source key is copied whole, which keeps its separate in and out slopes;
            // an interpolated key has one slope for both sides.
            if (lower < m && std::fabs(floatKeys[size_t(lower)].time - key.time) <= kSameTime)
                sample = floatKeys[size_t(lower)];
            else if (lower > 0 && std::fabs(floatKeys[size_t(lower - 1)].time - key.time) <= kSameTime)
                sample = floatKeys[size_t(lower - 1)];
            else
            {
                const int lhs = std::clamp(lower - 1, 0, m - 2);
                sample = AnimationCurveTpl<float>::InterpolateKey(floatKeys[size_t(lhs)],
                                                                  floatKeys[size_t(lhs + 1)], key.time);
            }
        }
        Components(key.value)[component] = sample.value;
        Components(key.inSlope)[component] = sample.inSlope;
        Components(key.outSlope)[component] = sample.outSlope;
    }
    destination.InvalidateCache();
}

template int KeyframeLowerBound(const dynamic_array<KeyframeTpl<float>>& keys, float time);
template int KeyframeLowerBound(const dynamic_array<KeyframeTpl<Vector3f>>& keys, float time);
template int KeyframeLowerBound(const dynamic_array<KeyframeTpl<Quaternionf>>& keys, float time);
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
// The member bodies are in this source file, so these instantiations let other files link to them.
// They must come after the specialisations above.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

void TransferKeyframeTypeTree(Keyframe& key, TypeTreeTransfer& transfer)
{
    transfer.Transfer(key.time, "time");
    transfer.Transfer(key.value, "value");
    transfer.Transfer(key.inSlope, "inSlope");
    transfer.Transfer(key.outSlope, "outSlope");
}

void TransferKeyframeArrayRead(dynamic_array<Keyframe>& keys, BinaryReadTransfer& transfer)
{
    // The stream holds the keys as they lie in memory (four little-endian floats).
    static_assert(sizeof(Keyframe) == 16 && std::is_trivially_copyable_v<Keyframe>);
    BlockReader& reader = transfer.GetReader();
    // Cleared before anything is read, so the early returns below leave no old keys behind. If the
    // array belongs to a curve, that curve's caches have to be invalidated afterwards.
    keys.clear();
    uint32_t count = 0;
    if (reader.GetActiveResourceImage())
    {
        uint32_t offset = 0;
        reader.Read4(&count);
        reader.Read4(&offset);
        // Computed in 64 bits because a count of 0x10000000 times 16 is 2^32, which would wrap to
        // 0 in 32 bits and pass the size check.
        const uint64_t bytes = uint64_t(count) * sizeof(Keyframe);
        // Copied out of the image rather than referring to it: the curve outlives the image,
        // which goes when its file is closed. A range outside the image is reported and reads
        // as no keys.
        const uint8_t* image =
            bytes <= UINT32_MAX ? reader.GetResourceImageData(offset, uint32_t(bytes)) : nullptr;
        if (image && bytes > 0 && ResizeSerializeArray(keys, count))
            memcpy(keys.data(), image, size_t(bytes));
        // The image applies to this one array. It is reset even when nothing was copied, so that
        // later reads do not take this branch.
        reader.SetActiveResourceImage(nullptr);
        return;
    }
    reader.Read4(&count);
    // A count that the rest of the object cannot hold is reported by CanRead and reads as no keys.
    if (reader.IsOutOfBounds() || count == 0 || !reader.CanRead(uint64_t(count) * sizeof(Keyframe)))
        return;
    if (ResizeSerializeArray(keys, count))
        reader.ReadBulk(keys.data(), uint32_t(count * sizeof(Keyframe)));
}
