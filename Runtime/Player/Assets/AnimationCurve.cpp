#include "Runtime/Player/Assets/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Segments shorter than this are widened for the power-form coefficients, so that two keys
// almost at one time do not divide by (almost) zero.
constexpr float kMinimumSegmentLength = 0.0001f;
// A constant cache before the first key reaches this far back.
constexpr float kClampCacheReach = 1000.0f;

// The three value types are packed floats; every curve operation works per component.
template <class T> constexpr int kComponents = int(sizeof(T) / sizeof(float));
static_assert(kComponents<float> == 1 && kComponents<Vector3f> == 3 && kComponents<Quaternionf> == 4);

template <class T> float* Components(T& value)
{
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

template <class T> T ZeroValue()
{
    T value{};
    float* c = Components(value);
    for (int i = 0; i < kComponents<T>; ++i)
        c[i] = 0.0f;
    return value;
}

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
    return first + x - range * std::floor(x / range);
}
float PingPongTime(float x, float first, float range)
{
    if (range == 0.0f)
        return first;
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
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve.back().time};
}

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
            for (int k = 0; k < 3; ++k)
            {
                const int j = i + k + 1;
                if (j < n && m_Curve[j].time > time)
                    return {i + k, std::min(j, n - 1)};
            }
        }
        else
        {
            for (int k = 0; k < 3; ++k, --i)
            {
                if (i >= 0 && m_Curve[i].time <= time)
                    return {i, std::min(i + 1, n - 1)};
            }
        }
    }
    const Keyframe* p = std::upper_bound(m_Curve.begin(), m_Curve.end(), time,
                                         [](float t, const Keyframe& key) { return t < key.time; });
    const int position = int(p - m_Curve.begin());
    // A wrapped time may round to just below the first key: it samples the first segment.
    return {std::max(position - 1, 0), std::min(position, n - 1)};
}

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
        if (stepAll || outSlope[i] == kInfinity || inSlope[i] == kInfinity)
        {
            a[i] = b[i] = c[i] = 0.0f;
            continue;
        }
        const float m1 = outSlope[i] * dx;
        const float m2 = inSlope[i] * dx;
        const float dy = p1[i] - p0[i];
        a[i] = (m1 + m2 - 2.0f * dy) / (dx * dx * dx);
        b[i] = (3.0f * dy - 2.0f * m1 - m2) / (dx * dx);
        c[i] = outSlope[i];
    }
}

template <class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, float time, float timeEnd, const T& value) const
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = ZeroValue<T>();
    cache.coeff[3] = value;
}

template <> float AnimationCurveTpl<float>::Evaluate(float time)
{
    typedef float T;
    if (m_Cache.time <= time && time < m_Cache.timeEnd)
        return EvaluateSegment<T>(m_Cache, time);
    const int n = int(m_Curve.size());
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return m_Curve[0].value;

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (time >= last || time < first)
    {
        const bool after = time >= last;
        const int32_t mode = after ? m_PostInfinity : m_PreInfinity;
        if (mode == kCurveWrapRepeat)
        {
            // The segment's copy in this time's own period: later times in it hit the cache.
            const float wrapped = RepeatTime(time - first, first, last - first);
            const std::pair<int, int> segment = FindIndexForSampling(m_Cache, wrapped);
            CalculateCacheData(m_Cache, segment.first, segment.second, time - wrapped);
        }
        else if (mode == kCurveWrapClamp)
        {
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

template <class T> int AnimationCurveTpl<T>::FindIndex(float time) const
{
    const int n = int(m_Curve.size());
    if (n < 2 || time <= m_Curve[0].time || time >= m_Curve[n - 1].time)
        return -1;
    const Keyframe* p = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                                         [](const Keyframe& key, float t) { return key.time < t; });
    return std::clamp(int(p - m_Curve.begin()) - 1, 0, n - 2);
}

template <class T> int AnimationCurveTpl<T>::FindIndex(int hintIndex, float time) const
{
    const int n = int(m_Curve.size());
    if (n < 2)
        return -1;
    const int i = hintIndex;
    if (i >= 0 && i < n)
    {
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

template <class T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    const Keyframe* p = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                         [](const Keyframe& k, float t) { return k.time < t; });
    const int position = int(p - m_Curve.begin());
    if (p != m_Curve.end() && p->time == key.time)
        return -1;
    if (!m_Curve.push_back(key))
        return -1;
    std::rotate(m_Curve.begin() + position, m_Curve.end() - 1, m_Curve.end());
    return position;
}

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

template <class T> void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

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

template <> void AnimationCurveTpl<float>::SmoothTangents(int index, float weight)
{
    const int n = int(m_Curve.size());
    if (n < 2 || index < 0 || index >= n)
        return;
    Keyframe& key = m_Curve[size_t(index)];
    auto slopeBetween = [](const Keyframe& a, const Keyframe& b) { return (b.value - a.value) / (b.time - a.time); };
    float slope;
    if (index == 0)
        slope = slopeBetween(m_Curve[0], m_Curve[1]);
    else if (index == n - 1)
        slope = slopeBetween(m_Curve[size_t(n - 2)], key);
    else
    {
        // A neighbour at (almost) the same time has no slope to give.
        const Keyframe& previous = m_Curve[size_t(index - 1)];
        const Keyframe& next = m_Curve[size_t(index + 1)];
        const float left = std::fabs(key.time - previous.time) > 0.00001f ? slopeBetween(previous, key) : 0.0f;
        const float right = std::fabs(next.time - key.time) > 0.00001f ? slopeBetween(key, next) : 0.0f;
        slope = (1.0f + weight) * 0.5f * left + (1.0f - weight) * 0.5f * right;
    }
    key.inSlope = key.outSlope = slope;
    InvalidateCache();
}

template <> int AnimationCurveTpl<float>::AddKeySmooth(float time, float value)
{
    const int index = AddKey(Keyframe(time, value));
    if (index < 0)
        return -1;
    if (index > 0)
        SmoothTangents(index - 1, 0.0f);
    SmoothTangents(index, 0.0f);
    if (index + 1 < GetKeyCount())
        SmoothTangents(index + 1, 0.0f);
    return index;
}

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
        auto near = [&](int i) { return i >= 0 && i < n && std::fabs(m_Curve[size_t(i)].time - key.time) < 0.00001f; };
        if (near(segment - 1) || near(segment) || near(segment + 1) || near(n - 1))
            moved.time = oldTime;
    }
    return AddKey(moved);
}

template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
