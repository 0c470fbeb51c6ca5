/*
 * Keeps particle attributes in parallel arrays, one element per particle, together with two lists
 * of collision events. Resize, CopyParticle, SwapParticles, AppendFrom and UseExternalMemory
 * handle the same set of arrays, so a new attribute belongs in all five. Rotational speed,
 * rotation axis and emit accumulators are optional: flags or a count decide whether those methods
 * touch them, and enabling one fills it to the current particle count. The event lists take turns
 * as the current one.
 */
#include "Runtime/Particles/ParticleBuffer.h"

#include <algorithm>
#include <utility>

namespace
{
// Grows like push_back does: a buffer filled a few particles at a time stays linear.
template <class T> void ResizeArray(dynamic_array<T>& array, size_t n)
{
    // With room for 100, asking for 101 reserves 200, while asking for 500 reserves exactly 500.
    if (n > array.capacity())
        array.reserve(std::max(n, array.capacity() * 2));
    array.resize(n);
}

template <class T> void Fill(dynamic_array<T>& array, size_t n, const T& value)
{
    ResizeArray(array, n);
    std::fill(array.begin(), array.end(), value);
}

// Advances the caller's cursor by the full capacity, not by the particles in use, so the next
// array starts behind this one's last possible element. No padding is added for alignment.
template <class T> T* Carve(uint8_t*& cursor, size_t capacity)
{
    T* p = reinterpret_cast<T*>(cursor);
    cursor += sizeof(T) * capacity;
    return p;
}

template <class T> void View(dynamic_array<T>& array, T* data, size_t capacity)
{
    // Emptied after being attached: the block offers room for capacity elements, and a later
    // Resize sets how many are in use.
    array.assign_external(data, capacity);
    array.resize(0);
}
} // namespace

// Flips first and then clears, so the list just filled survives until the next Advance, when its
// turn comes again.
void ParticleCollisionEvents::Advance()
{
    m_Current = (m_Current + 1) % 2;
    Clear(m_Current);
}

// Puts events of one receiver next to each other. The sort is not stable, so their order within a
// receiver is unspecified.
void ParticleCollisionEvents::SortCurrent()
{
    dynamic_array<ParticleCollisionEvent>& list = m_Lists[m_Current];
    std::sort(list.begin(), list.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
        return a.receiverInstanceID < b.receiverInstanceID;
    });
}

void ParticleCollisionEvents::Clear(int list)
{
    m_Lists[list & 1].clear_dealloc();
}

ParticleBuffer::ParticleBuffer()
    : position(kMemParticles), velocity(kMemParticles), animatedVelocity(kMemParticles),
      axisOfRotation(kMemParticles), rotation(kMemParticles), rotationalSpeed(kMemParticles), size(kMemParticles),
      color(kMemParticles), randomSeed(kMemParticles), lifetime(kMemParticles), startLifetime(kMemParticles),
      emitAccumulator{dynamic_array<float>(kMemParticles), dynamic_array<float>(kMemParticles)}
{
}

// Keeps the enabled arrays at one common length, which the index-based methods below rely on.
// Disabled arrays are skipped and may have a different length.
void ParticleBuffer::Resize(size_t n)
{
    ResizeArray(position, n);
    ResizeArray(velocity, n);
    ResizeArray(animatedVelocity, n);
    if (m_HasAxisOfRotation)
        ResizeArray(axisOfRotation, n);
    ResizeArray(rotation, n);
    if (m_HasRotationalSpeed)
        ResizeArray(rotationalSpeed, n);
    ResizeArray(size, n);
    ResizeArray(color, n);
    ResizeArray(randomSeed, n);
    ResizeArray(lifetime, n);
    ResizeArray(startLifetime, n);
    for (int i = 0; i < m_AccumulatorCount; ++i)
        ResizeArray(emitAccumulator[i], n);
}

void ParticleBuffer::EnableRotationalSpeed()
{
    // A repeated call must not reset speeds already in use.
    if (m_HasRotationalSpeed)
        return;
    m_HasRotationalSpeed = true;
    Fill(rotationalSpeed, GetCount(), 0.0f);
}

void ParticleBuffer::EnableAxisOfRotation()
{
    if (m_HasAxisOfRotation)
        return;
    m_HasAxisOfRotation = true;
    Fill(axisOfRotation, GetCount(), Vector3f(0, 1, 0));
}

// Newly added accumulators start at 0 and existing ones keep their values: going from 1 to 2 fills
// just index 1. Lowering the count leaves the old data in place, and raising it again overwrites
// that with zeros.
void ParticleBuffer::SetAccumulatorCount(int n)
{
    n = std::clamp(n, 0, kMaxAccumulators);
    for (int i = m_AccumulatorCount; i < n; ++i)
        Fill(emitAccumulator[i], GetCount(), 0.0f);
    m_AccumulatorCount = n;
}

void ParticleBuffer::CopyParticle(size_t to, size_t from)
{
    position[to] = position[from];
    velocity[to] = velocity[from];
    animatedVelocity[to] = animatedVelocity[from];
    if (m_HasAxisOfRotation)
        axisOfRotation[to] = axisOfRotation[from];
    rotation[to] = rotation[from];
    if (m_HasRotationalSpeed)
        rotationalSpeed[to] = rotationalSpeed[from];
    size[to] = size[from];
    color[to] = color[from];
    randomSeed[to] = randomSeed[from];
    lifetime[to] = lifetime[from];
    startLifetime[to] = startLifetime[from];
    for (int i = 0; i < m_AccumulatorCount; ++i)
        emitAccumulator[i][to] = emitAccumulator[i][from];
}

void ParticleBuffer::SwapParticles(size_t i, size_t j)
{
    using std::swap;
    swap(position[i], position[j]);
    swap(velocity[i], velocity[j]);
    swap(animatedVelocity[i], animatedVelocity[j]);
    if (m_HasAxisOfRotation)
        swap(axisOfRotation[i], axisOfRotation[j]);
    swap(rotation[i], rotation[j]);
    if (m_HasRotationalSpeed)
        swap(rotationalSpeed[i], rotationalSpeed[j]);
    swap(size[i], size[j]);
    swap(color[i], color[j]);
    swap(randomSeed[i], randomSeed[j]);
    swap(lifetime[i], lifetime[j]);
    swap(startLifetime[i], startLifetime[j]);
    for (int k = 0; k < m_AccumulatorCount; ++k)
        swap(emitAccumulator[k][i], emitAccumulator[k][j]);
}

// Does not grow the buffer: Resize has to make room first. With 3 particles to add to 7, resize to
// 10 and pass at = 7; at = 8 would run past the end, so nothing is copied.
void ParticleBuffer::AppendFrom(const ParticleBuffer& other, size_t at, bool withAxis, bool withAccumulators)
{
    const size_t n = other.GetCount();
    if (n == 0 || at + n > GetCount())
        return;
    std::copy_n(other.position.begin(), n, position.begin() + at);
    std::copy_n(other.velocity.begin(), n, velocity.begin() + at);
    std::copy_n(other.animatedVelocity.begin(), n, animatedVelocity.begin() + at);
    std::copy_n(other.rotation.begin(), n, rotation.begin() + at);
    // This buffer's flags decide what is stored; an attribute the source lacks gets a default, so
    // no stale values remain in the new range.
    if (m_HasRotationalSpeed)
    {
        if (other.m_HasRotationalSpeed)
            std::copy_n(other.rotationalSpeed.begin(), n, rotationalSpeed.begin() + at);
        else
            std::fill_n(rotationalSpeed.begin() + at, n, 0.0f);
    }
    std::copy_n(other.size.begin(), n, size.begin() + at);
    std::copy_n(other.color.begin(), n, color.begin() + at);
    std::copy_n(other.randomSeed.begin(), n, randomSeed.begin() + at);
    std::copy_n(other.lifetime.begin(), n, lifetime.begin() + at);
    std::copy_n(other.startLifetime.begin(), n, startLifetime.begin() + at);
    // With withAxis false, the axes in the new range stay as they were, and the caller has to set
    // them. The same goes for withAccumulators.
    if (withAxis && m_HasAxisOfRotation)
    {
        if (other.m_HasAxisOfRotation)
            std::copy_n(other.axisOfRotation.begin(), n, axisOfRotation.begin() + at);
        else
            std::fill_n(axisOfRotation.begin() + at, n, Vector3f(0, 0, 1));
    }
    if (withAccumulators)
        for (int i = 0; i < m_AccumulatorCount; ++i)
        {
            if (i < other.m_AccumulatorCount)
                std::copy_n(other.emitAccumulator[i].begin(), n, emitAccumulator[i].begin() + at);
            else
                std::fill_n(emitAccumulator[i].begin() + at, n, 0.0f);
        }
}

// Lays the arrays end to end, so the block must hold capacity elements of each enabled one. At
// capacity 100, velocity starts at byte 1200 and rotation at 3600. Set the flags and accumulator
// count beforehand, since an array enabled later has no place in the block. Existing particles are
// not carried over.
void ParticleBuffer::UseExternalMemory(void* block, size_t capacity)
{
    uint8_t* cursor = static_cast<uint8_t*>(block);
    View(position, Carve<Vector3f>(cursor, capacity), capacity);
    View(velocity, Carve<Vector3f>(cursor, capacity), capacity);
    View(animatedVelocity, Carve<Vector3f>(cursor, capacity), capacity);
    View(rotation, Carve<float>(cursor, capacity), capacity);
    if (m_HasRotationalSpeed)
        View(rotationalSpeed, Carve<float>(cursor, capacity), capacity);
    View(size, Carve<float>(cursor, capacity), capacity);
    View(color, Carve<ColorRGBA>(cursor, capacity), capacity);
    View(randomSeed, Carve<uint32_t>(cursor, capacity), capacity);
    View(lifetime, Carve<float>(cursor, capacity), capacity);
    View(startLifetime, Carve<float>(cursor, capacity), capacity);
    if (m_HasAxisOfRotation)
        View(axisOfRotation, Carve<Vector3f>(cursor, capacity), capacity);
    for (int i = 0; i < m_AccumulatorCount; ++i)
        View(emitAccumulator[i], Carve<float>(cursor, capacity), capacity);
}

void ParticleBuffer::SetCollisionEventsEnabled(bool on)
{
    m_CollisionEventsEnabled = on;
    // Both lists go, so events from before the switch are not left to be read; switching on clears
    // nothing.
    if (!on)
    {
        collisionEvents.Clear(0);
        collisionEvents.Clear(1);
    }
}
