#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

#include "Runtime/Camera/CameraRender.h"

namespace
{
float LinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

void ReportLightError(const char* message, int32_t id)
{
    ReportLogMessage(message, 0, "Runtime/Camera/Light", __LINE__, LogModeError, id, 0);
}
} // namespace

float LightAttenuationCurve(float x)
{
    if (x > 1.0f)
        return 0.0f;
    const float value = 1.0f / (1.0f + 25.0f * x);
    if (x < 0.64f)
        return value;
    return value * (1.0f - (x - 0.64f) / 0.36f);
}

Light::Light(MemoryLabel label) : Behaviour(label) {}

Light::~Light()
{
    GetLightManager().RemoveLight(*this);
    if (m_HaloHandle != 0)
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(m_HaloHandle);
    if (m_FlareHandle != -1)
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->DeleteFlare(m_FlareHandle);
}

void Light::Reset()
{
    Behaviour::Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf{1, 1, 1, 1};
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    m_DrawHalo = false;
    m_RenderMode = kLightRenderAuto;
    m_CullingMask = 0xFFFFFFFFu;
    m_Lightmapping = 1;
    m_CotanHalfSpotAngle = 3.7320508f;
    m_InvCosHalfSpotAngle = 1.0352762f;
}

Texture* Light::GetCookie() const
{
    return ResolveTypedInstanceID<Texture>(m_Cookie.GetInstanceID());
}

void Light::SetCookie(Texture* cookie)
{
    m_Cookie.SetInstanceID(cookie ? cookie->GetInstanceID() : 0);
    Changed();
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (Texture* cookie = GetCookie())
    {
        const bool cube = cookie->GetClassID() == ClassID_Cubemap;
        if ((m_Type == kLightPoint) != cube)
            m_Cookie.SetInstanceID(0);
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ReportLightError("Spotlight cookies must be square (width and height must be equal)",
                             GetInstanceID());
            m_Cookie.SetInstanceID(0);
        }
    }
    m_Range = std::max(m_Range, 0.0f);
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::AwakeAfterLoad(int32_t awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    if (!(awakeMode & 1))
    {
        Vantu::GameObject* go = GetGameObject();
        if (GetEnabled() && go && go->IsActiveInHierarchy())
        {
            RefreshWorldToLight();
            SetupHalo();
            SetupFlare();
        }
    }
    m_DeviceLightValid = false;
    Precompute();
}

void Light::JoinUpdateLists()
{
    RefreshWorldToLight();
    GetLightManager().AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::LeaveUpdateLists()
{
    GetLightManager().RemoveLight(*this);
    if (m_HaloHandle != 0)
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
    if (m_FlareHandle != -1)
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::RefreshWorldToLight()
{
    Vantu::GameObject* go = GetGameObject();
    if (Transform* transform = go ? go->GetTransform() : nullptr)
    {
        m_WorldToLocal = transform->GetWorldToLocalMatrixNoScale();
        m_WorldPosition = transform->GetPosition();
    }
}

void Light::OnTransformChanged()
{
    if (IsInUpdateLists())
    {
        RefreshWorldToLight();
        Precompute();
    }
    m_DeviceLightValid = false;
}

Vector3f Light::GetForward() const
{
    // The inverse of an orthonormal world-to-local matrix has the local axes as its rows.
    return Vector3f(m_WorldToLocal.Get(2, 0), m_WorldToLocal.Get(2, 1), m_WorldToLocal.Get(2, 2));
}

Vector3f Light::GetDirectionToLight() const
{
    return -GetForward();
}

void Light::Precompute()
{
    Texture* cookie = GetCookie();
    switch (m_Type)
    {
    case kLightPoint:
        if (cookie)
            m_LightTexture = cookie->GetInstanceID(), m_KeywordIndex = 4;
        else
        {
            Texture2D* attenuation = GetAttenuationTexture();
            m_LightTexture = attenuation ? attenuation->GetInstanceID() : 0;
            m_KeywordIndex = 3;
        }
        m_MatrixKind = 1;
        break;
    case kLightDirectional:
        m_LightTexture = cookie ? cookie->GetInstanceID() : 0;
        m_MatrixKind = cookie ? 2 : 3;
        m_KeywordIndex = cookie ? 2 : 1;
        break;
    case kLightSpot:
    {
        Texture* spot = cookie;
        if (!spot)
            if (RenderSettings* settings = GetRenderSettings())
                spot = settings->GetDefaultSpotCookie();
        m_LightTexture = spot ? spot->GetInstanceID() : 0;
        m_MatrixKind = 0;
        m_KeywordIndex = 0;
        break;
    }
    default:
        break;
    }
    ColorRGBAf c = m_Color;
    if (GetActiveColorSpace() == 1)
    {
        c.r = LinearChannel(c.r);
        c.g = LinearChannel(c.g);
        c.b = LinearChannel(c.b);
    }
    m_FinalColor =
        ColorRGBAf{c.r * m_Intensity, c.g * m_Intensity, c.b * m_Intensity, m_Color.a * m_Intensity};
    const float h = m_SpotAngle * 0.5f * 3.14159265f / 180.0f;
    m_CotanHalfSpotAngle = std::cos(h) / std::sin(h);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(h);
    SetupHalo();
    SetupFlare();
}

void Light::SetupHalo()
{
    HaloManager* halos = GetHaloManager();
    Vantu::GameObject* go = GetGameObject();
    if (m_DrawHalo && go && go->IsActiveInHierarchy() && GetEnabled() && halos)
    {
        RenderSettings* settings = GetRenderSettings();
        const float s = settings ? settings->GetHaloStrength() : 0.5f;
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        if (m_HaloHandle == 0)
            return;
        auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        const float k = s * m_Intensity * m_Color.a;
        const ColorRGBA color(byte(m_Color.r * k), byte(m_Color.g * k), byte(m_Color.b * k),
                              byte(m_Color.a * k));
        const uint32_t layer = go->GetLayer();
        halos->UpdateHalo(m_HaloHandle, m_WorldPosition, color, s * m_Range, layer < 32 ? 1u << layer : 0u);
        return;
    }
    if (m_HaloHandle != 0 && halos)
        halos->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
}

void Light::SetupFlare()
{
    Flare* flare = ResolveTypedInstanceID<Flare>(m_Flare.instanceID);
    Vantu::GameObject* go = GetGameObject();
    if (flare && go && go->IsActiveInHierarchy() && GetEnabled())
    {
        FlareManager& flares = GetFlareManager();
        const bool directional = m_Type == kLightDirectional;
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        RenderSettings* settings = GetRenderSettings();
        const uint32_t layer = go->GetLayer();
        flares.UpdateFlare(m_FlareHandle, flare, directional ? GetForward() : m_WorldPosition, directional,
                           settings ? settings->GetFlareStrength() : 1.0f, m_FinalColor,
                           settings ? settings->GetFlareFadeSpeed() : 3.0f, layer < 32 ? 1u << layer : 0u,
                           6u);
        return;
    }
    if (m_FlareHandle != -1)
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    Changed();
}

void Light::SetRange(float range)
{
    // Only a positive range is kept: anything else, NaN included, is 0.
    m_Range = range > 0.0f ? range : 0.0f;
    Changed();
}

bool Light::IsValidToRender() const
{
    switch (m_Type)
    {
    case kLightSpot:
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    case kLightPoint:
        return !(m_Range < 1e-8f);
    default:
        return true;
    }
}

int32_t Light::GetShadowResolution() const
{
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    QualitySettings* quality = GetQualitySettings();
    return quality ? quality->GetCurrent().shadowResolution : 0;
}

float Light::GetAttenuation(float squaredDistance) const
{
    return 1.0f / (squaredDistance * CalculateQuadraticAttenuation(m_Range) + 1.0f);
}

void Light::GetDeviceLight(GfxVertexLight& out) const
{
    out.type = m_Type;
    out.color[0] = m_FinalColor.r, out.color[1] = m_FinalColor.g, out.color[2] = m_FinalColor.b;
    out.color[3] = m_FinalColor.a;
    out.range = m_Range;
    const Vector3f forward = GetForward();
    switch (m_Type)
    {
    case kLightSpot:
        out.position[0] = m_WorldPosition.x, out.position[1] = m_WorldPosition.y,
        out.position[2] = m_WorldPosition.z;
        out.spotDirection[0] = forward.x, out.spotDirection[1] = forward.y, out.spotDirection[2] = forward.z;
        out.spotAngle = m_SpotAngle;
        out.quadAtten = CalculateQuadraticAttenuation(m_Range);
        break;
    case kLightDirectional:
        out.position[0] = forward.x, out.position[1] = forward.y, out.position[2] = forward.z;
        out.spotDirection[0] = 1, out.spotDirection[1] = 0, out.spotDirection[2] = 0;
        out.spotAngle = -1;
        out.quadAtten = 0;
        break;
    case kLightPoint:
        out.position[0] = m_WorldPosition.x, out.position[1] = m_WorldPosition.y,
        out.position[2] = m_WorldPosition.z;
        out.spotDirection[0] = 1, out.spotDirection[1] = 0, out.spotDirection[2] = 0;
        out.spotAngle = -1;
        out.quadAtten = CalculateQuadraticAttenuation(m_Range);
        break;
    case kLightArea:
        break;
    default:
        ReportLightError("Unsupported light type", GetInstanceID());
        break;
    }
}

void Light::SetDeviceLight(int index, float scale)
{
    if (!m_DeviceLightValid)
    {
        GetDeviceLight(m_DeviceLight);
        m_DeviceLightValid = true;
    }
    GfxVertexLight record = m_DeviceLight;
    record.color[0] = m_FinalColor.r * scale;
    record.color[1] = m_FinalColor.g * scale;
    record.color[2] = m_FinalColor.b * scale;
    if (GfxDevice* device = GetGfxDevice())
        device->SetLight(index, record);
}

void Light::ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    // A cookie size or range of 0 passes the consistency clamps (they keep values >= 0), and its
    // reciprocal would be infinite: the matrix would then hold infinities and NaNs (inf x 0), and
    // the texture coordinates the shader computes from them would sample the cookie at undefined
    // places. The scale is held to 0 instead, which maps every point to the texture's centre (or
    // its corner) - a defined result.
    Matrix4x4f m;
    switch (m_MatrixKind)
    {
    case 2:
    {
        const float s = m_CookieSize > 0 ? 1.0f / m_CookieSize : 0.0f;
        m.SetScale(Vector3f(s, s, 0));
        m.Get(0, 3) = 0.5f;
        m.Get(1, 3) = 0.5f;
        break;
    }
    case 1:
    {
        const float s = m_Range > 0 ? 1.0f / m_Range : 0.0f;
        m.SetScale(Vector3f(s, s, s));
        break;
    }
    case 0:
    {
        Matrix4x4f projection;
        projection.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        const float s = m_Range > 0 ? 1.0f / m_Range : 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(s, s, s));
        MultiplyMatrices4x4(&projection, &scale, &m);
        break;
    }
    default:
        return;
    }
    MultiplyMatrices4x4(&m, &worldToLight, &out);
}

void Light::SetLightKeyword() const
{
    ShaderKeywordSet& keywords = GetCurrentShaderKeywordSet();
    for (int i = 0; i < 5; ++i)
        keywords.Disable(i);
    keywords.Enable(m_KeywordIndex);
}

void Light::SetLightColorAndTexture(float scale) const
{
    SetShaderVector("_LightColor0", m_FinalColor.r * scale, m_FinalColor.g * scale, m_FinalColor.b * scale,
                    m_FinalColor.a * scale);
    if (Texture* texture = ResolveTypedInstanceID<Texture>(m_LightTexture))
        if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
            globals->SetTexture(FastPropertyName("_LightTexture0").index, texture);
}

namespace
{
void HandleLightTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}

void RegisterLightClass()
{
    RegisterObjectClass<Light>();
    RegisterObjectTransfers<Light>();
}

void InitializeLightClass()
{
    RegisterMessageCallback(ClassID_Light, kOnTransformChanged, &HandleLightTransformChanged, kIntArgument);
}
} // namespace

void RegisterClass_Light()
{
    RegisterClassCallbacks(ClassID_Light, &RegisterLightClass, &InitializeLightClass, nullptr, nullptr);
}
