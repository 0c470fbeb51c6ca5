#pragma once
// ParticleBuffer: one particle system's particles as parallel arrays, index i of every array
// being particle i. Modules run tight loops over whole index ranges of one or two arrays; the
// optional arrays (axis of rotation, rotational speed, birth sub-emitter accumulators) cost
// nothing until a feature asks for them. Killing a particle moves the last one into its slot,
// so the order is not stable. One thread at a time: the system's job or the main thread.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

// One "OnParticleCollision" event; the receiving component's instance ID is the last field,
// the one the lists are sorted by.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID = 0;
    int32_t receiverInstanceID = 0;

    ParticleCollisionEvent() = default;
    ParticleCollisionEvent(const Vector3f& point, const Vector3f& n, const Vector3f& v, int32_t collider,
                           int32_t receiver)
        : intersection(point), normal(n), velocity(v), colliderInstanceID(collider), receiverInstanceID(receiver)
    {
    }
};

// Two lists: the collision module fills the current one while the other holds last frame's.
class ParticleCollisionEvents
{
  public:
    void Add(const ParticleCollisionEvent& event) { m_Lists[m_Current].push_back(event); }
    // The other list becomes current and is emptied.
    void Advance();
    void SortCurrent();
    void Clear(int list);
    int GetCurrentIndex() const { return m_Current; }
    const dynamic_array<ParticleCollisionEvent>& GetList(int list) const { return m_Lists[list & 1]; }
    const dynamic_array<ParticleCollisionEvent>& GetCurrent() const { return m_Lists[m_Current]; }

  private:
    dynamic_array<ParticleCollisionEvent> m_Lists[2] = {dynamic_array<ParticleCollisionEvent>(kMemParticles),
                                                        dynamic_array<ParticleCollisionEvent>(kMemParticles)};
    int m_Current = 0;
};

class ParticleBuffer
{
  public:
    static constexpr int kMaxAccumulators = 2;

    ParticleBuffer();

    size_t GetCount() const { return position.size(); }
    // Every existing array gets length n; new elements are uninitialised.
    void Resize(size_t n);
    void EnableRotationalSpeed();
    void EnableAxisOfRotation();
    bool HasRotationalSpeed() const { return m_HasRotationalSpeed; }
    bool HasAxisOfRotation() const { return m_HasAxisOfRotation; }
    void SetAccumulatorCount(int n);
    int GetAccumulatorCount() const { return m_AccumulatorCount; }
    void CopyParticle(size_t to, size_t from);
    void SwapParticles(size_t i, size_t j);
    // Copies all of other's particles into [at, at + other count); this buffer is long enough.
    void AppendFrom(const ParticleBuffer& other, size_t at, bool withAxis, bool withAccumulators);
    // All arrays of one particle, optional ones and two accumulators included.
    static constexpr size_t GetBytesPerParticle() { return 84; }
    // Every array becomes a view of capacity elements inside block (which it never frees), in
    // the order position, velocity, animatedVelocity, rotation, rotationalSpeed, size, color,
    // randomSeed, lifetime, startLifetime, axisOfRotation, accumulators. Lengths become 0.
    void UseExternalMemory(void* block, size_t capacity);
    void SetCollisionEventsEnabled(bool on);
    bool GetCollisionEventsEnabled() const { return m_CollisionEventsEnabled; }

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotation;
    dynamic_array<float> rotationalSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime;
    dynamic_array<float> startLifetime;
    dynamic_array<float> emitAccumulator[kMaxAccumulators];
    ParticleCollisionEvents collisionEvents;

  private:
    bool m_HasAxisOfRotation = false;
    bool m_HasRotationalSpeed = false;
    bool m_CollisionEventsEnabled = false;
    int32_t m_AccumulatorCount = 0;
};
