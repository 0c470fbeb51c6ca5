/*
 * Sets the defaults and valid ranges of a 2D surface's friction and bounciness, and registers the
 * class with its transfer functions.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include <algorithm>

#include "Runtime/Player/Serialize/ObjectTransfers.h"

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = 0.4f;
    m_Bounciness = 0.0f;
}

// NaN fails both comparisons of a plain clamp: it becomes the lower bound.
void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A friction of 200000 becomes 100000 here; the setters store what they get, so the range
    // holds only after this runs.
    m_Friction = m_Friction >= 0.0f ? std::min(m_Friction, 100000.0f) : 0.0f;
    m_Bounciness = m_Bounciness >= 0.0f ? std::min(m_Bounciness, 1.0f) : 0.0f;
}

namespace
{
void RegisterPhysicsMaterial2DClass()
{
    RegisterObjectClass<PhysicsMaterial2D>();
    RegisterObjectTransfers<PhysicsMaterial2D>();
}
} // namespace

void RegisterClass_PhysicsMaterial2D()
{
    RegisterClassCallbacks(ClassID_PhysicsMaterial2D, &RegisterPhysicsMaterial2DClass, nullptr, nullptr,
                           nullptr);
}
