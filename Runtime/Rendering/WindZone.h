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

struct WindSource;

// A link of the wind source list; each source holds its own and the node points back to it.
struct WindSourceNode
{
    WindSource* source = nullptr;
    WindSourceNode* prev = nullptr;
    WindSourceNode* next = nullptr;
    bool listed = false;
};

// Recorded difference: a wind source is a plain record, not a component. No class ID, stored
// form or registration exists for one (the class-ID table has none, and nothing in the system
// creates sources, which leaves open how they register), so it cannot be an object-model
// component; `transform` stands for the component's transform.
struct WindSource
{
    enum Mode
    {
        kDirectional = 0,
        kSpherical = 1, // any value but 0
    };
    WindSource() { node.source = this; }
    WindSource(const WindSource& other) = delete;
    WindSource& operator=(const WindSource& other) = delete;

    int mode = kDirectional;
    float radius = 20.0f;
    float windMain = 1.0f;
    float windTurbulence = 1.0f;
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.01f;
    // Gives the position and the forward axis; a source without one blows along +z from the origin.
    Transform* transform = nullptr;
    // Owned by the list while listed.
    WindSourceNode node;
};

// Force (x, y, z) and turbulence (w) of one source on the box (centre, extents) at `time`.
Vector4Wind ComputeWindForce(const WindSource& source, const Vector3f& centre, const Vector3f& extents,
                             float time);

class WindSourceList
{
  public:
    WindSourceList() = default;
    WindSourceList(const WindSourceList&) = delete;
    WindSourceList& operator=(const WindSourceList&) = delete;
    // Every node is unlinked, so no source is left pointing into a list that is gone.
    ~WindSourceList() { Clear(); }

    void Add(WindSource& source);
    void Remove(WindSource& source);
    void Clear();
    WindSourceNode* GetHead() const { return m_Head; }

  private:
    WindSourceNode* m_Head = nullptr;
    WindSourceNode* m_Tail = nullptr;
};

// The sum of every listed source's force on the box at the time since the level was loaded (0
// without a time manager); (0, 0, 0, 0) for an empty list.
Vector4Wind ComputeTotalWind(const WindSourceList& list, const AABB& box);

WindSourceList& GetWindSourceList();

// Two-dimensional gradient noise in -1 .. 1, symmetric about both axes, 0 at integer points.
float PerlinNoise(float x, float y);
