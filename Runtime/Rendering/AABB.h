#pragma once
// Boxes shared by the meshes, the renderers and the culling and shadow code: `AABB` (centre and
// half extents, serialized as "m_Center", "m_Extent") and `MinMaxAABB` (corners; the invalid box
// has minimum +infinity and maximum -infinity on every axis).
#include <algorithm>
#include <limits>

#include "Runtime/Core/Math/Vector3.h"

struct MinMaxAABB
{
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    Vector3f m_Min = Vector3f(kInf, kInf, kInf);
    Vector3f m_Max = Vector3f(-kInf, -kInf, -kInf);

    MinMaxAABB() = default;
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    void Encapsulate(const Vector3f& p)
    {
        for (int i = 0; i < 3; ++i)
        {
            m_Min[i] = std::min(m_Min[i], p[i]);
            m_Max[i] = std::max(m_Max[i], p[i]);
        }
    }
    // Neither corner is the invalid value.
    bool IsValid() const
    {
        return !(m_Min == Vector3f(kInf, kInf, kInf)) && !(m_Max == Vector3f(-kInf, -kInf, -kInf));
    }
};

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    // Centre and extents of the box; the invalid box gives the zero box.
    static AABB FromMinMax(const MinMaxAABB& box)
    {
        if (!box.IsValid())
            return AABB();
        AABB out;
        for (int i = 0; i < 3; ++i)
        {
            out.m_Center[i] = (box.m_Min[i] + box.m_Max[i]) * 0.5f;
            out.m_Extent[i] = (box.m_Max[i] - box.m_Min[i]) * 0.5f;
        }
        return out;
    }
    Vector3f GetMin() const
    {
        return Vector3f(m_Center.x - m_Extent.x, m_Center.y - m_Extent.y, m_Center.z - m_Extent.z);
    }
    Vector3f GetMax() const
    {
        return Vector3f(m_Center.x + m_Extent.x, m_Center.y + m_Extent.y, m_Center.z + m_Extent.z);
    }
    bool operator==(const AABB& o) const { return m_Center == o.m_Center && m_Extent == o.m_Extent; }

    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};
