#pragma once
// The light component (class 108): type, colour, intensity, range, spot cone, cookie, shadow
// settings and lightmapping role of a light source, plus the values derived from them that light
// culling, light selection and the light constants read (world-to-light matrix, final colour,
// light texture, keyword, fixed-function record). Listed in the light manager while enabled on
// an active game object. Main thread.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

struct ShadowSettings
{
    int32_t m_Type = 0;
    int32_t m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", 0x800);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

// The light's flare asset, kept as an instance ID.
struct FlareReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Flare>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t newInstanceID = 0;
        if (TransferInstanceIDReference(instanceID, newInstanceID, transfer))
            instanceID = newInstanceID;
    }
};

class Light : public Behaviour
{
    VANTU_OBJECT_CLASS(Light, Behaviour)
  public:
    explicit Light(MemoryLabel label);
    ~Light() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Membership of the light manager.
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The derived values again, after a change of the fields or the transform.
    void Precompute();
    // The "OnTransformChanged" handler: a listed light takes its new world-to-light matrix and
    // position and recomputes; the fixed-function record is rebuilt at its next use.
    void OnTransformChanged();

    int32_t GetType() const { return m_Type; }
    void SetType(int32_t type)
    {
        m_Type = type;
        Changed();
    }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color)
    {
        m_Color = color;
        Changed();
    }
    float GetIntensity() const { return m_Intensity; }
    // Scripts' setters: intensity clamped to [0, 8], range to at least 0.
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle)
    {
        m_SpotAngle = angle;
        Changed();
    }
    float GetCookieSize() const { return m_CookieSize; }
    ShadowSettings& GetShadows() { return m_Shadows; }
    const ShadowSettings& GetShadows() const { return m_Shadows; }
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    int32_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode) { m_RenderMode = mode; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    int32_t GetLightmapping() const { return m_Lightmapping; }
    void SetLightmapping(int32_t mode) { m_Lightmapping = mode; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool baked) { m_ActuallyLightmapped = baked; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw)
    {
        m_DrawHalo = draw;
        Changed();
    }
    // The light's entry in the scene's halo manager: kept in step while the light draws a halo
    // and is enabled on an active game object, deleted otherwise.
    void SetupHalo();
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    // The light's flare and its slot in the flare manager: kept in step while the flare
    // resolves and the light is enabled on an active game object, deleted otherwise (-1).
    void SetFlare(int32_t flareInstanceID)
    {
        m_Flare.instanceID = flareInstanceID;
        Changed();
    }
    void SetupFlare();
    int32_t GetFlareHandle() const { return m_FlareHandle; }

    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The world direction of the light's local -Z (where a directional light shines to the
    // origin from) and of its local +Z (where it points).
    Vector3f GetDirectionToLight() const;
    Vector3f GetForward() const;
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    int32_t GetLightTextureID() const { return m_LightTexture; }
    int32_t GetMatrixKind() const { return m_MatrixKind; }
    int32_t GetKeywordIndex() const { return m_KeywordIndex; }

    bool IsValidToRender() const;
    int32_t GetShadowResolution() const;
    float GetAttenuation(float squaredDistance) const;
    void GetDeviceLight(GfxVertexLight& out) const;
    void SetDeviceLight(int index, float scale);
    // M x worldToLight for the light's texture; nothing written for a directional light without
    // cookie.
    void ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    void SetLightKeyword() const;
    void SetLightColorAndTexture(float scale) const;

    // Intrusive list links of the light manager; null while not listed.
    Light* m_NextLight = nullptr;
    Light* m_PreviousLight = nullptr;

  private:
    // World-to-light matrix and position from the transform.
    void RefreshWorldToLight();
    void Changed()
    {
        m_DeviceLightValid = false;
        Precompute();
    }

    int32_t m_Type = kLightPoint;
    ColorRGBAf m_Color{1, 1, 1, 1};
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    FlareReference m_Flare;
    int32_t m_RenderMode = kLightRenderAuto;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_Lightmapping = 1;

    Matrix4x4f m_WorldToLocal;
    Vector3f m_WorldPosition;
    ColorRGBAf m_FinalColor{1, 1, 1, 1};
    float m_CotanHalfSpotAngle = 3.7320508f;
    float m_InvCosHalfSpotAngle = 1.0352762f;
    int32_t m_LightTexture = 0;
    int32_t m_MatrixKind = 1;
    int32_t m_KeywordIndex = 1;
    GfxVertexLight m_DeviceLight;
    bool m_DeviceLightValid = false;
    int32_t m_HaloHandle = 0;   // 0: no halo entry
    int32_t m_FlareHandle = -1; // -1: no flare slot
};

struct LightBitFieldTransfer
{
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits");
    }
};

struct LightColorTransfer
{
    ColorRGBAf& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r", 1);
        transfer.Transfer(color.g, "g", 1);
        transfer.Transfer(color.b, "b", 1);
        transfer.Transfer(color.a, "a", 1);
    }
};

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Cookie, "m_Cookie");
        transfer.Transfer(m_Flare, "m_Flare");
        return;
    }
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", 0x800);
    LightColorTransfer color{m_Color};
    transfer.Transfer(color, "m_Color", 0x800 | 0x200000);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", 0x800);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", 0x800);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", 0x800);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", 0x800000);
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    LightBitFieldTransfer mask{m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}

// 1 / (1 + 25 x) below x = 0.64, then falling linearly to 0 at x = 1 (x: squared distance over
// squared range); what the attenuation texture holds.
float LightAttenuationCurve(float x);
inline float CalculateQuadraticAttenuation(float range)
{
    return 25.0f / (range * range);
}

// Places the light's volume in the world: the inverse of its world-to-light matrix, identity
// when that matrix cannot be inverted.
inline Matrix4x4f LightToWorld(const Light& light)
{
    Matrix4x4f m;
    if (!light.GetWorldToLocalMatrix().Invert(m))
        m.SetIdentity();
    return m;
}

// Class-list stub: registers the class and its transfers.
void RegisterClass_Light();
