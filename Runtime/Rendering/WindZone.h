#pragma once
// Wind for vegetation and particles: one global list of wind sources and the force and
// turbulence they put on a box at a given time. A directional source blows along its
// transform's forward axis everywhere; a spherical one pushes away from its position with a
// strength that falls off to nothing at its radius. Both pulse over time. Nothing in the engine
// adds sources yet, so the list stays empty unless a caller links one. Main thread only.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Rendering/AABB.h"

class Transform;

struct Vector4Wind
{
    float x = 0, y = 0, z = 0, w = 0;
};

struct WindSource
{
    enum Mode
    {
        kDirectional = 0,
        kSpherical = 1, // any value but 0
    };
    int mode = kDirectional;
    float radius = 20.0f;
    float windMain = 1.0f;
    float windTurbulence = 1.0f;
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.01f;
    // Gives the position and the forward axis; a source without one blows along +z from the origin.
    Transform* transform = nullptr;

    // The list link, owned by the list.
    WindSource* prev = nullptr;
    WindSource* next = nullptr;
    bool listed = false;
};

// Force (x, y, z) and turbulence (w) of one source on the box at `time`.
Vector4Wind ComputeWindForce(const WindSource& source, const AABB& box, float time);

class WindSourceList
{
  public:
    void Add(WindSource& source);
    void Remove(WindSource& source);
    void Clear();
    WindSource* GetHead() const { return m_Head; }
    // The sum over every listed source at `time`; (0, 0, 0, 0) for an empty list.
    Vector4Wind ComputeTotalWind(const AABB& box, float time) const;
    // The same at the time since the level was loaded (0 without a time manager).
    Vector4Wind ComputeTotalWind(const AABB& box) const;

  private:
    WindSource* m_Head = nullptr;
    WindSource* m_Tail = nullptr;
};

WindSourceList& GetWindSourceList();

// Two-dimensional gradient noise in -1 .. 1, symmetric about both axes, 0 at integer points.
float PerlinNoise(float x, float y);
