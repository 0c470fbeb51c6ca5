/*
 * Sets, repairs and evaluates gradients whose colour and alpha keys share one array but have their
 * own times and counts. The setters turn floats into bytes and 16-bit times, sort the keys and
 * make sure there are at least two; FindSegment relies on that ascending order. Evaluate looks up
 * a segment for colour and another for alpha and blends each by its own weight. The optimized
 * table is made by evaluating at each distinct key time.
 */
#include "Runtime/Player/Assets/Gradient.h"

#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr uint32_t kMaxTime = 65535;

// Clamped to 0 … 1; not-a-number counts as 0.
float Clamp01(float x)
{
    // Written as a negation because comparisons with not-a-number are false: testing x <= 0 would
    // let it through.
    if (!(x > 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

// Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
uint8_t ToByte(float x)
{
    return uint8_t(Clamp01(x) * 255.0f + 0.5f);
}

// The end fits exactly: 1 gives 65535.5, cut to 65535.
uint16_t ToFixedTime(float t)
{
    return uint16_t(Clamp01(t) * float(kMaxTime) + 0.5f);
}

// Exchange sort that swaps only strictly out-of-order neighbours and steps back after a swap:
// keys with equal times keep their order.
template <class Swap> void SortByTime(const uint16_t* times, int count, Swap swap)
{
    int i = 0;
    while (i + 1 < count)
    {
        // The times are read again after each swap, so the callback must exchange the times as
        // well as the keys; otherwise the same pair stays out of order and the loop never ends.
        if (times[i] > times[i + 1])
        {
            swap(i, i + 1);
            if (i > 0)
                --i;
        }
        else
            ++i;
    }
}

// The key i whose segment [times[i − 1], times[i]] holds v (clamped to the keys), and the
// 0 … 256 weight of v in it.
void FindSegment(const uint16_t* times, int count, uint32_t t, int& index, uint32_t& weight)
{
    // The counts are public fields: whatever a caller left there stays inside the arrays.
    count = std::clamp(count, 2, GradientNEW::kMaxKeys);
    // A time before the first key takes that key's time and ends with weight 0; one past the last
    // key ends with weight 256, the whole of the last key.
    uint32_t v = std::max(t, uint32_t(times[0]));
    v = std::min(v, uint32_t(times[count - 1]));
    index = count - 1;
    for (int i = 1; i < count; ++i)
    {
        if (times[i] >= v)
        {
            index = i;
            break;
        }
    }
    uint32_t span = uint32_t(times[index]) - uint32_t(times[index - 1]);
    // With sorted times this happens only when the first two are equal, as later duplicates stop
    // at the earlier key. The difference below is then 0, and the first key's value is used.
    if (span == 0)
        span = 1;
    // The product fits 32 bits: at most 65535 × 65536 = 4294901760. In a segment from 0 to 65535,
    // v = 16384 gives f = 16384 and weight 64, a quarter.
    const uint32_t f = ((v - uint32_t(times[index - 1])) * 65536u) / span;
    weight = f / 256u;
}

// Blends the four bytes as two pairs, each pair 16 bits apart so that products have room; the
// masks cut off what spills over. A byte going from 100 to 200 at weight 128 gets 100 × 128 / 256
// = 50 added. The second pair is moved down 8 bits first and the multiplication moves it back up,
// so it needs no shift afterwards.
uint32_t BlendColor(uint32_t k0, uint32_t k1, uint32_t w)
{
    const uint32_t rb = (k0 & 0x00FF00FFu) + ((((k1 & 0x00FF00FFu) - (k0 & 0x00FF00FFu)) * w) >> 8);
    const uint32_t ga = (k0 & 0xFF00FF00u) + ((((k1 >> 8) & 0x00FF00FFu) - ((k0 & 0xFF00FF00u) >> 8)) * w);
    return (rb & 0x00FF00FFu) | (ga & 0xFF00FF00u);
}

// A key count from a file or a caller, limited to what the arrays hold.
int KeyCount(int count)
{
    return std::clamp(count, 0, GradientNEW::kMaxKeys);
}
} // namespace

GradientNEW::GradientNEW()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA();
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = m_Keys[1] = ColorRGBA(255, 255, 255, 255);
    m_ColorTimes[1] = m_AlphaTimes[1] = uint16_t(kMaxTime);
    m_NumColorKeys = m_NumAlphaKeys = 2;
}

// Both ends get the colour of key 0. When no keys were given, that is the colour key 0 held
// before. The a bytes are left alone, as they belong to the alpha keys.
void GradientNEW::MakeTwoColorKeys()
{
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = uint16_t(kMaxTime);
}

void GradientNEW::MakeTwoAlphaKeys()
{
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = uint16_t(kMaxTime);
}

void GradientNEW::SetColorKeys(const GradientColorKey* keys, int count)
{
    const int n = keys ? KeyCount(count) : 0;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = ToByte(keys[i].color.r);
        m_Keys[i].g = ToByte(keys[i].color.g);
        m_Keys[i].b = ToByte(keys[i].color.b);
        m_ColorTimes[i] = ToFixedTime(keys[i].time);
    }
    m_NumColorKeys = uint8_t(n);
    SortByTime(m_ColorTimes, n,
               [this](int i, int j)
               {
                   // The channels are swapped one by one because the a byte in the same slot
                   // belongs to an alpha key with its own time and order.
                   std::swap(m_Keys[i].r, m_Keys[j].r);
                   std::swap(m_Keys[i].g, m_Keys[j].g);
                   std::swap(m_Keys[i].b, m_Keys[j].b);
                   std::swap(m_ColorTimes[i], m_ColorTimes[j]);
               });
    // A single key loses its time: red at 0.5 becomes red at 0 and at 65535.
    if (n < 2)
        MakeTwoColorKeys();
}

void GradientNEW::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    const int n = keys ? KeyCount(count) : 0;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = ToByte(keys[i].alpha);
        m_AlphaTimes[i] = ToFixedTime(keys[i].time);
    }
    m_NumAlphaKeys = uint8_t(n);
    SortByTime(m_AlphaTimes, n,
               [this](int i, int j)
               {
                   std::swap(m_Keys[i].a, m_Keys[j].a);
                   std::swap(m_AlphaTimes[i], m_AlphaTimes[j]);
               });
    if (n < 2)
        MakeTwoAlphaKeys();
}

void GradientNEW::SetKeys(const GradientColorKey* colorKeys, int colorCount,
                          const GradientAlphaKey* alphaKeys, int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

// Transfer calls this after reading, so both counts lie between 2 and 8 before anything is
// evaluated: a stored 200 becomes 8, and a stored 1 spreads key 0 over both ends.
void GradientNEW::RepairKeyCounts()
{
    // More keys than the arrays hold cannot be evaluated: the surplus is dropped.
    m_NumColorKeys = uint8_t(KeyCount(m_NumColorKeys));
    m_NumAlphaKeys = uint8_t(KeyCount(m_NumAlphaKeys));
    if (m_NumColorKeys < 2)
        MakeTwoColorKeys();
    if (m_NumAlphaKeys < 2)
        MakeTwoAlphaKeys();
}

ColorRGBA GradientNEW::Evaluate(float time) const
{
    const uint32_t t = uint32_t(Clamp01(time) * float(kMaxTime) + 0.5f);

    int index;
    uint32_t w;
    FindSegment(m_ColorTimes, m_NumColorKeys, t, index, w);
    const uint32_t color = BlendColor(m_Keys[index - 1].GetUInt32(), m_Keys[index].GetUInt32(), w);

    // Overwrites index and w, so the colour has to be blended before this call.
    FindSegment(m_AlphaTimes, m_NumAlphaKeys, t, index, w);
    const uint32_t a0 = m_Keys[index - 1].a;
    const uint32_t a1 = m_Keys[index].a;
    // The unsigned difference may wrap: from 200 to 100 at weight 128 the sum is 150 + 2^24, and
    // the cast to a byte leaves 150.
    const uint32_t alpha = a0 + (((a1 - a0) * w) >> 8);

    ColorRGBA result = ColorRGBA::FromUInt32(color);
    // Replaces the alpha that BlendColor mixed with the colour keys' weight.
    result.a = uint8_t(alpha);
    return result;
}

void GradientNEW::BuildOptimizedGradient(OptimizedGradient& out) const
{
    uint16_t times[OptimizedGradient::kMaxEntries];
    int count = 0;
    for (int i = 0; i < KeyCount(m_NumColorKeys); ++i)
        times[count++] = m_ColorTimes[i];
    for (int i = 0; i < KeyCount(m_NumAlphaKeys); ++i)
        times[count++] = m_AlphaTimes[i];

    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count;)
        {
            // The last time fills the gap and j stays, so that the moved one is tested too. 0,
            // 65535, 0, 65535 shrinks to 0, 65535. This loses the order, hence the sort
            // afterwards.
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }
    SortByTime(times, count, [&times](int i, int j) { std::swap(times[i], times[j]); });

    out.count = count;
    for (int j = 0; j < count; ++j)
    {
        out.times[j] = times[j];
        // Evaluate's rounding undoes this division, so the colour is taken exactly at the key's
        // time.
        out.colors[j] = Evaluate(float(times[j]) / float(kMaxTime));
    }
    out.factors[0] = 0;
    for (int j = 1; j < count; ++j)
    {
        uint32_t span = out.times[j] - out.times[j - 1];
        if (span == 0)
            span = 1;
        // 16777216 is 2^24. The added 1 makes up for the truncated division, so span × factor
        // never falls short of 2^24: a span of 65535 gives 256 + 1 = 257.
        out.factors[j] = 16777216u / span + 1u;
    }
}

// The Transfer template is instantiated here, where the transfer classes, only declared in the
// header, are defined.
void GradientNEW::TransferTypeTree(TypeTreeTransfer& transfer)
{
    Transfer(transfer);
}

void GradientNEW::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void GradientNEW::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}
