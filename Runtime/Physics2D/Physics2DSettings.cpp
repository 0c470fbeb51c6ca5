#include "Runtime/Physics2D/Physics2DSettings.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <algorithm>

#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
constexpr int32_t kMaxLayer = 31;

bool IsLayer(int32_t layer)
{
    return layer >= 0 && layer <= kMaxLayer;
}

float ClampSetting(float value)
{
    return value >= 0.0001f ? std::min(value, 1000000.0f) : 0.0001f;
}

int32_t ClampIterations(int32_t count)
{
    return std::clamp(count, int32_t(1), Physics2DSettings::kMaxIterations);
}
} // namespace

Physics2DSettings::Physics2DSettings(MemoryLabel label) : GlobalGameManager(label)
{
    m_LayerCollisionMatrix.assign(32, 0xFFFFFFFFu);
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_RaycastsHitTriggers = true;
    m_DeleteStopsCallbacks = true;
    ApplyTuningValues();
    m_LayerCollisionMatrix.assign(32, 0xFFFFFFFFu);
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_VelocityIterations = ClampIterations(m_VelocityIterations);
    m_PositionIterations = ClampIterations(m_PositionIterations);
    for (float* value :
         {&m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection, &m_MaxTranslationSpeed,
          &m_MaxRotationSpeed, &m_BaumgarteScale, &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,
          &m_LinearSleepTolerance, &m_AngularSleepTolerance})
        *value = ClampSetting(*value);
    // A short matrix from content would make layer lookups read past its end.
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
}

void Physics2DSettings::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    SetGravity(m_Gravity);
    ApplyTuningValues();
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Gravity = gravity;
    b2World* world = GetPhysics2DWorld();
    if (!world)
        return;
    world->SetGravity(b2Vec2(gravity.x, gravity.y));
    if (gravity.x == 0.0f && gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);
}

// The platform's 2D physics library (Debian's Box2D 2.4.1, linked as a shared library) cannot
// hold run-time tuning values: the maximum linear and angular corrections, the maximum
// translation and rotation and their squares, the two position correction factors, the time to
// sleep and the two sleep tolerances are preprocessor constants of its headers
// (b2_maxLinearCorrection ... b2_angularSleepTolerance), compiled into the library's solver,
// so no value set here reaches it. Only the velocity threshold is a run-time value there (a
// fixture's restitution threshold), and the colliders hand it to each fixture they build. The
// other values are kept for the content and the scripts.
void Physics2DSettings::ApplyTuningValues() {}

void Physics2DSettings::SetVelocityIterations(int32_t count)
{
    m_VelocityIterations = ClampIterations(count);
}

void Physics2DSettings::SetPositionIterations(int32_t count)
{
    m_PositionIterations = ClampIterations(count);
}

bool Physics2DSettings::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    if (!IsLayer(layerA) || !IsLayer(layerB))
    {
        ErrorString(
            FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kMaxLayer)
                .c_str());
        return false;
    }
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

void Physics2DSettings::SetIgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore)
{
    if (!IsLayer(layerA) || !IsLayer(layerB))
    {
        ErrorString(
            FormatString("Failed IgnoreLayerCollision : layer numbers must be between 0 and %d", kMaxLayer)
                .c_str());
        return;
    }
    if (ignore)
    {
        m_LayerCollisionMatrix[layerA] &= ~(1u << layerB);
        m_LayerCollisionMatrix[layerB] &= ~(1u << layerA);
    }
    else
    {
        m_LayerCollisionMatrix[layerA] |= 1u << layerB;
        m_LayerCollisionMatrix[layerB] |= 1u << layerA;
    }
}

uint32_t Physics2DSettings::GetLayerCollisionMask(int32_t layer) const
{
    return IsLayer(layer) ? m_LayerCollisionMatrix[layer] : 0u;
}

Physics2DSettings* GetPhysics2DSettings()
{
    return static_cast<Physics2DSettings*>(GlobalManagerTable::GetSlot(kPhysics2DSettingsSlot));
}

namespace
{
void RegisterPhysics2DSettingsClass()
{
    RegisterObjectClass<Physics2DSettings>();
    RegisterObjectTransfers<Physics2DSettings>();
}
} // namespace

void RegisterClass_Physics2DSettings()
{
    RegisterClassCallbacks(ClassID_Physics2DSettings, &RegisterPhysics2DSettingsClass, &CreatePhysics2DModule,
                           nullptr, &DestroyPhysics2DModule);
}
