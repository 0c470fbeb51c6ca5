#pragma once
// Physics2DSettings: the global manager of the 2D world's gravity, iteration counts, solver
// tuning values, default material and the 32-layer collision matrix. Its class start-up
// creates the 2D physics module and its clean-up destroys it; its awake pushes the values into
// the live world.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

class Physics2DSettings : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(Physics2DSettings, GlobalGameManager)
  public:
    explicit Physics2DSettings(MemoryLabel label);

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;

    // True when the two layers do not collide; layers outside 0..31 are reported and collide.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    // Sets or clears both symmetric bits; layers outside 0..31 are reported and ignored.
    void SetIgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore);
    uint32_t GetLayerCollisionMask(int32_t layer) const;

    const Vector2f& GetGravity() const { return m_Gravity; }
    // Stores and applies to the world (waking bodies as a loaded change does).
    void SetGravity(const Vector2f& gravity);
    PhysicsMaterial2D* GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PhysicsMaterial2D* material)
    {
        m_DefaultMaterial = PPtr<PhysicsMaterial2D>(material);
    }
    int32_t GetVelocityIterations() const { return m_VelocityIterations; }
    int32_t GetPositionIterations() const { return m_PositionIterations; }
    // The most iterations of either kind a step runs: the library's step time grows with the
    // count, and a huge count from content or a script would stall every fixed step.
    static constexpr int32_t kMaxIterations = 100;
    // A count below 1 becomes 1, one above kMaxIterations becomes kMaxIterations.
    void SetVelocityIterations(int32_t count);
    void SetPositionIterations(int32_t count);
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    bool GetDeleteStopsCallbacks() const { return m_DeleteStopsCallbacks; }
    void SetDeleteStopsCallbacks(bool stops) { m_DeleteStopsCallbacks = stops; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void ApplyTuningValues();

    Vector2f m_Gravity{0.0f, -9.81f};
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;
    bool m_RaycastsHitTriggers = true;
    bool m_DeleteStopsCallbacks = true;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        return;
    }
    transfer.Transfer(m_Gravity, "m_Gravity", 0x200000);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_DeleteStopsCallbacks, "m_DeleteStopsCallbacks");
    transfer.Align();
    TransferVector(transfer, m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}

// The settings in their global-manager slot, or null.
Physics2DSettings* GetPhysics2DSettings();

void RegisterClass_Physics2DSettings();
