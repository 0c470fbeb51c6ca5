#pragma once
// Cloth: the abstract base of the two cloth components (InteractiveCloth, SkinnedCloth). It
// owns one kit cloth and its cooked cloth mesh, turns a Mesh into the kit's simulation buffers
// (welded vertices, which the kit writes its results straight into) and the buffers the cloth
// is drawn from (the mesh's own vertices when welded duplicates differ in texture coordinates
// or colour), passes the common settings to the kit, keeps pause requests counted, and adds the
// constant and random accelerations each fixed step. ClothRandom is the process-wide generator
// of the random acceleration, reseeded at start-up and after every level load, so a scene
// replays the same accelerations. Main thread only (the skinned cloth's write-back aside).
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/BehaviourListNode.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

// xorshift over four 32-bit words.
class ClothRandom
{
  public:
    static void Seed();
    static uint32_t Next();
    // In [0, 1]; the largest masked value gives exactly 1.
    static float Value();
};

class Cloth : public Behaviour
{
    VANTU_OBJECT_CLASS(Cloth, Behaviour)
  public:
    // Wake-up counter handed to the kit (bits 0x3ECCCCCC).
    static constexpr float kWakeUpCounter = 0.39999998f;

    explicit Cloth(MemoryLabel label);
    ~Cloth() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void Deactivate(int32_t deactivationMode) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    virtual void ProcessSimulationOutput();
    virtual void PauseCloth();
    virtual void ResumeCloth();
    virtual void CreateCloth() = 0;
    virtual void ReleaseCloth();

    void SetThickness(float value);
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetDamping(float value);
    void SetUseGravity(bool value);
    void SetSelfCollision(bool value);
    void ChangeSuspendCount(bool suspend);

    Kit::Cloth* GetKitCloth() const { return m_NxCloth; }
    Kit::Scene* GetClothScene() const { return m_ClothScene; }
    int GetSuspendCount() const { return m_SuspendCount; }
    bool IsSleepRequested() const { return m_SleepRequested; }
    bool NeedsWakeUp() const { return m_NeedsWakeUp; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

    // Serialized settings.
    PPtr<Mesh> m_Mesh;
    float m_BendingStiffness = 0;
    float m_StretchingStiffness = 1;
    float m_Damping = 0;
    float m_Thickness = 0.2f;
    bool m_UseGravity = true;
    bool m_SelfCollision = false;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;

    // Simulation and draw buffers. The kit writes the *FromKit counts when results are fetched.
    uint32_t m_NumVertices = 0;
    uint32_t m_NumVerticesFromKit = 0;
    uint32_t m_NumRenderVertices = 0;
    uint32_t m_NumIndices = 0;
    uint32_t m_NumIndicesFromKit = 0;
    uint32_t m_NumRenderIndices = 0;
    dynamic_array<Vector3f> m_Vertices{kMemPhysics}, m_Normals{kMemPhysics};
    dynamic_array<Vector3f> m_RenderVertices{kMemPhysics}, m_RenderNormals{kMemPhysics};
    dynamic_array<Vector3f>* m_ActiveVertices = &m_Vertices;
    dynamic_array<Vector3f>* m_ActiveNormals = &m_Normals;
    dynamic_array<uint16_t> m_Indices{kMemPhysics}, m_RenderIndices{kMemPhysics};
    dynamic_array<uint16_t>* m_ActiveIndices = &m_Indices;
    dynamic_array<Vector4f> m_Tangents{kMemPhysics};
    dynamic_array<Vector2f> m_UV{kMemPhysics}, m_UV1{kMemPhysics};
    dynamic_array<ColorRGBA> m_Colors{kMemPhysics};
    uint32_t m_NumParentIndicesFromKit = 0;
    dynamic_array<uint16_t> m_ParentIndices{kMemPhysics};
    dynamic_array<uint16_t> m_VertexRemap{kMemPhysics};

  protected:
    // A setting from scene data: not finite is refused (false, nothing stored); below the
    // range it becomes 0 and, where the range ends at 1, above 1 becomes 1, each with the
    // range's message.
    static bool ClampSetting(float& value, bool zeroAllowed, bool atMostOne, int32_t instanceID);
    // The mesh's buffers for the kit; false when the mesh has no collision data.
    bool SetupClothMesh(bool toWorld, bool forSkinning, uint32_t capacityFactor);
    void FillClothMeshData(Kit::ClothDesc& desc);
    Kit::ClothMesh* CookClothMesh(bool tearable);
    void FillClothDesc(Kit::ClothDesc& desc, bool tearable);
    // Sets or clears flag bits of a live kit cloth.
    void SetKitFlag(uint32_t flag, bool on);

    Kit::Cloth* m_NxCloth = nullptr;
    Kit::Scene* m_ClothScene = nullptr;
    int m_SuspendCount = 0;
    bool m_SleepRequested = false;
    bool m_NeedsWakeUp = false;

  private:
    BehaviourListNode m_FixedUpdateNode;
};

// Bits of the kit cloth flags the components use.
constexpr uint32_t kClothFlagHeldStill = Kit::kClothStatic | Kit::kClothDisableCollision;

template <class TransferFunction> void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}

void RegisterClass_Cloth();
