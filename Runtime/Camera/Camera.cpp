#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
struct Vector4Like
{
    float x, y, z, w;
};

Vector4Like Multiply(const Matrix4x4f& m, float x, float y, float z, float w)
{
    Vector4Like r;
    r.x = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 2) * z + m.Get(0, 3) * w;
    r.y = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 2) * z + m.Get(1, 3) * w;
    r.z = m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 2) * z + m.Get(2, 3) * w;
    r.w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 2) * z + m.Get(3, 3) * w;
    return r;
}

Transform* CameraTransform(const Camera& camera)
{
    Vantu::GameObject* go = camera.GetGameObject();
    return go ? go->GetTransform() : nullptr;
}

Rectf RectToIntRectF(const Rectf& r)
{
    const float x = std::floor(r.x + 0.5f), y = std::floor(r.y + 0.5f);
    return Rectf(x, y, std::trunc(r.x + r.width + 0.5f) - x, std::trunc(r.y + r.height + 0.5f) - y);
}
} // namespace

// The target surfaces name the back buffer by null handles: the platform layer replaces the
// device's back-buffer surfaces (new display, resize), and a copied handle would dangle.
Camera::Camera(MemoryLabel label)
    : Behaviour(label), m_IntermediateRenderers(std::make_unique<TransientRendererList>()),
      m_RenderLoop(std::make_unique<RenderLoop>(*this))
{
    m_BackGroundColor = ColorRGBAf{0.19215687f, 0.3019608f, 0.4745098f, 0.019607844f};
}

Camera::~Camera()
{
    // A camera destroyed while registered (for instance from a script during its own frame)
    // leaves no entry behind.
    if (CameraManager* manager = GetCameraManagerPtr())
        if (manager->IsRegistered(*this) || manager->GetCurrentCameraID() == GetInstanceID())
            manager->RemoveCamera(*this);
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_BackGroundColor = ColorRGBAf{0.19215687f, 0.3019608f, 0.4745098f, 0.019607844f};
    m_Depth = 0;
    m_Near = 0.3f;
    m_Far = 1000;
    m_RenderingPath = -1;
    m_Aspect = 1;
    m_Orthographic = false;
    m_HDR = false;
    m_TransparencySortMode = 0;
    m_OrthographicSize = 5;
    m_FieldOfView = 60;
    m_ClearFlags = kCameraClearSkybox;
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    m_TargetDisplay = 0;
}

void Camera::AwakeAfterLoad(int32_t awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    if (!(awakeMode & 1) && IsInUpdateLists())
        if (CameraManager* manager = GetCameraManagerPtr())
        {
            manager->RemoveCamera(*this);
            manager->AddCamera(*this);
        }
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    if (m_ImplicitAspect)
        RefreshAspect();
    if (m_HDR)
        ReportHDRProblems();
}

namespace
{
constexpr int kHDRRenderTextureFormat = 9;

int32_t QualityAntiAliasing()
{
    QualitySettings* quality = GetQualitySettings();
    return quality ? quality->GetCurrent().antiAliasing : 0;
}
} // namespace

int32_t Camera::CalculateRenderingPath() const
{
    int32_t path = m_RenderingPath;
    if (path == -1)
    {
        PlayerSettings* player = GetPlayerSettingsPtr();
        path = player ? player->GetRenderingPath() : 1;
    }
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (path == 2 && !(caps.supportsPrePassLighting && !m_Orthographic && caps.hasRenderToTexture))
        path = 1;
    if (path == 1 && caps.shaderCapsLevel < 20)
        path = 0;
    return path;
}

bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR || !GetGraphicsCaps().supportsRenderTextureFormat[kHDRRenderTextureFormat])
        return false;
    return QualityAntiAliasing() == 0 || CalculateRenderingPath() == 2;
}

void Camera::ReportHDRProblems() const
{
    if (QualityAntiAliasing() > 0 && CalculateRenderingPath() == 1)
        ReportLogMessage(
            "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
            "to use HDR.",
            0, "Runtime/Camera/Camera", __LINE__, LogModeWarning, GetInstanceID(), 0);
    if (!GetGraphicsCaps().supportsRenderTextureFormat[kHDRRenderTextureFormat])
        ReportLogMessage(
            "HDR RenderTexture format is not supported on this platform. This camera will render "
            "without HDR buffers.",
            0, "Runtime/Camera/Camera", __LINE__, LogModeWarning, GetInstanceID(), 0);
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = PPtr<Shader>(shader);
    m_ReplacementTag = tag;
}

void Camera::ResetReplacementShader()
{
    m_ReplacementShader = PPtr<Shader>();
    m_ReplacementTag.clear();
}

Shader* Camera::GetReplacementShader() const
{
    return m_ReplacementShader;
}

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 2);
    if (!m_Orthographic && m_Near < 0.01f)
        m_Near = 0.01f;
    if (m_Far < m_Near + 0.01f)
        m_Far = m_Near + 0.01f;
}

void Camera::JoinUpdateLists()
{
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->AddCamera(*this);
    if (m_ImplicitAspect)
        RefreshAspect();
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f::zero;
    // This platform has the main display only.
    if (m_TargetDisplay >= 1)
        SetEnabled(false);
}

void Camera::LeaveUpdateLists()
{
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->RemoveCamera(*this);
}

bool Camera::IsRegisteredWithManager() const
{
    CameraManager* manager = GetCameraManagerPtr();
    return manager && manager->IsRegistered(*this);
}

Vector3f Camera::GetPosition() const
{
    Transform* transform = CameraTransform(*this);
    return transform ? transform->GetPosition() : Vector3f::zero;
}

// Matrices.

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    // The view follows the transform: rebuilt on every read, so no transform change is missed.
    if (m_ImplicitWorldToCamera)
    {
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        Transform* transform = CameraTransform(*this);
        const Matrix4x4f worldToLocal = transform ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f();
        MultiplyMatrices4x4(&flip, &worldToLocal, &m_WorldToCamera);
        m_DirtyWorldToClip = true;
    }
    m_DirtyWorldToCamera = false;
    return m_WorldToCamera;
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_ImplicitProjection && m_DirtyProjection)
        m_Projection = BuildProjection(m_Near, m_Far);
    m_DirtyProjection = false;
    return m_Projection;
}

Matrix4x4f Camera::BuildProjection(float zNear, float zFar) const
{
    Matrix4x4f m;
    if (m_Orthographic)
        m.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                   m_OrthographicSize, zNear, zFar);
    else
        m.SetPerspective(m_FieldOfView, m_Aspect, zNear, zFar);
    return m;
}

Matrix4x4f Camera::BuildProjectionWithNear(float zNear) const
{
    if (m_StoredProjectionUnset)
        return BuildProjection(zNear, m_Far);
    const Matrix4x4f& m = m_StoredExplicitProjection;
    const float n = m_Near, s = zNear / n;
    const float right = s * (2 * n / m.Get(0, 0)) * (m.Get(0, 2) + 1) / 2;
    const float left = s * (2 * n / m.Get(0, 0)) * ((m.Get(0, 2) + 1) / 2 - 1);
    const float top = s * (2 * n / m.Get(1, 1)) * (m.Get(1, 2) + 1) / 2;
    const float bottom = s * (2 * n / m.Get(1, 1)) * ((m.Get(1, 2) + 1) / 2 - 1);
    Matrix4x4f out;
    out.SetFrustum(left, right, bottom, top, zNear, m_Far);
    return out;
}

Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f inverse;
    GetWorldToCameraMatrix().Invert(inverse);
    return inverse;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    const Matrix4x4f& view = GetWorldToCameraMatrix();
    const Matrix4x4f& projection = GetProjectionMatrix();
    if (m_DirtyWorldToClip)
        MultiplyMatrices4x4(&projection, &view, &m_WorldToClip);
    m_DirtyWorldToClip = false;
    return m_WorldToClip;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCamera = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    if (matrix.Get(0, 2) == 0 && matrix.Get(1, 2) == 0)
    {
        m_StoredExplicitProjection = matrix;
        m_StoredProjectionUnset = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    m_StoredProjectionUnset = true;
    MarkProjectionDirty();
}

float Camera::GetEffectiveNear()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || m.Get(0, 1) != 0 || m.Get(0, 2) != 0 || m.Get(1, 0) != 0 ||
        m.Get(1, 2) != 0 || m.Get(2, 0) != 0 || m.Get(2, 1) != 0)
        return m_Near;
    const Vector3f n(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(n);
}

float Camera::GetEffectiveFar()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || m.Get(0, 1) != 0 || m.Get(0, 2) != 0 || m.Get(1, 0) != 0 ||
        m.Get(1, 2) != 0 || m.Get(2, 0) != 0 || m.Get(2, 1) != 0)
        return m_Far;
    const Vector3f f(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(f);
}

// Parameters.

void Camera::MarkProjectionDirty()
{
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::SetNear(float value)
{
    m_Near = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_Far = value;
    MarkProjectionDirty();
}

void Camera::SetFieldOfView(float value)
{
    m_FieldOfView = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    MarkProjectionDirty();
}

void Camera::SetAspect(float value)
{
    m_Aspect = value;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    RefreshAspect();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        RefreshAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    Vantu::GameObject* go = GetGameObject();
    if (go && go->IsActiveInHierarchy() && GetEnabled())
        if (CameraManager* manager = GetCameraManagerPtr())
        {
            manager->RemoveCamera(*this);
            manager->AddCamera(*this);
        }
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

// Viewport and target size.

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

RenderTexture* Camera::GetCurrentTarget() const
{
    return ResolveTypedInstanceID<RenderTexture>(m_CurrentTarget);
}

void Camera::SetCurrentTarget(RenderTexture* texture)
{
    m_CurrentTarget = texture ? texture->GetInstanceID() : 0;
}

Rectf Camera::GetTargetRect(bool zeroOrigin) const
{
    if (RenderTexture* texture = GetTargetTexture())
        return Rectf(0, 0, float(texture->GetWidth()), float(texture->GetHeight()));
    const RenderSurfaceHandle& color = m_TargetColorSurfaces[0];
    if (color.object && !color.object->isBackBuffer)
        return Rectf(0, 0, float(color.object->width), float(color.object->height));
    // Displays other than the main one report no surface on this platform.
    CameraManager* manager = GetCameraManagerPtr();
    Rectf window = manager ? manager->GetWindowRect() : Rectf(0, 0, 128, 128);
    if (zeroOrigin)
        window.x = window.y = 0;
    return window;
}

Rectf Camera::GetScreenViewportRect(bool zeroOrigin) const
{
    const Rectf target = GetTargetRect(zeroOrigin);
    const Rectf& n = m_NormalizedViewPortRect;
    const float x = n.x * target.width + target.x, y = n.y * target.height + target.y;
    Rectf r;
    r.x = std::max(x, target.x);
    r.y = std::max(y, target.y);
    r.width = std::max(0.0f, std::min(x + n.width * target.width, target.x + target.width) - r.x);
    r.height = std::max(0.0f, std::min(y + n.height * target.height, target.y + target.height) - r.y);
    return r;
}

void Camera::RefreshAspect()
{
    const Rectf r = GetScreenViewportRect(true);
    m_Aspect = r.height != 0 ? r.width / r.height : 1.0f;
    MarkProjectionDirty();
    m_ImplicitAspect = true;
}

bool Camera::CanRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    if (!(r.width > 0.00001f && r.height > 0.00001f))
        return false;
    if (!(r.x < 1 && r.x + r.width > 0 && r.y < 1 && r.y + r.height > 0))
        return false;
    if (!(m_Near < m_Far))
        return false;
    if (m_Orthographic)
    {
        if (!(std::fabs(m_OrthographicSize) >= 0.000001f))
            return false;
    }
    else
    {
        // A field of view of 180 degrees (or a multiple) has no finite projection either.
        const float fov = std::fabs(std::fmod(m_FieldOfView, 360.0f));
        if (!(m_Near > 0 && fov >= 0.000001f && std::fabs(fov - 180.0f) >= 0.000001f))
            return false;
    }
    // Values that are each fine may still overflow the projection (a loaded far plane of 1e38):
    // such a camera renders nothing rather than handing the device infinities and NaNs.
    if (!std::isfinite(m_Aspect) || m_Aspect == 0)
        return false;
    if (m_ImplicitProjection)
    {
        const Matrix4x4f projection = BuildProjection(m_Near, m_Far);
        for (int i = 0; i < 16; ++i)
            if (!std::isfinite(projection[i]))
                return false;
    }
    return true;
}

// Coordinate conversions.

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok)
{
    const Rectf v = RectToIntRectF(GetScreenViewportRect(true));
    const Vector4Like clip = Multiply(GetWorldToClipMatrix(), p.x, p.y, p.z, 1);
    if (std::fabs(clip.w) <= 1e-7f)
    {
        if (ok)
            *ok = false;
        return Vector3f::zero;
    }
    if (ok)
        *ok = true;
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const Vector3f position = cameraToWorld.GetPosition();
    return Vector3f(v.x + v.width * (clip.x / clip.w + 1) * 0.5f,
                    v.y + v.height * (clip.y / clip.w + 1) * 0.5f, Dot(forward, p - position));
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& p, bool* ok)
{
    if (ok)
        *ok = false;
    const Rectf v = RectToIntRectF(GetScreenViewportRect(true));
    Matrix4x4f inverse;
    if (v.width == 0 || v.height == 0 || !GetWorldToClipMatrix().Invert(inverse))
        return Vector3f::zero;
    const Vector4Like q4 =
        Multiply(inverse, (p.x - v.x) * 2 / v.width - 1, (p.y - v.y) * 2 / v.height - 1, 0.95f, 1);
    if (std::fabs(q4.w) <= 1e-7f)
        return Vector3f::zero;
    const Vector3f q(q4.x / q4.w, q4.y / q4.w, q4.z / q4.w);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const Vector3f position = cameraToWorld.GetPosition();
    const float t = Dot(forward, q - position);
    if (std::fabs(t) < 1e-6f)
        return Vector3f::zero;
    if (ok)
        *ok = true;
    const bool orthographic =
        inverse.Get(3, 0) == 0 && inverse.Get(3, 1) == 0 && inverse.Get(3, 2) == 0 && inverse.Get(3, 3) == 1;
    if (orthographic)
        return q + forward * (p.z - t);
    return position + (q - position) * (p.z / t);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p)
{
    const Vector3f s = WorldToScreenPoint(p);
    return ScreenToViewportPoint(s);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf r = GetScreenViewportRect(true);
    return Vector3f((p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& p) const
{
    const Rectf r = GetScreenViewportRect(true);
    return Vector3f(r.width * p.x + r.x, r.height * p.y + r.y, p.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p)
{
    return ScreenToWorldPoint(ViewportToScreenPoint(p));
}

CameraRay Camera::ScreenPointToRay(const Vector3f& p)
{
    bool okA = false, okB = false;
    const Vector3f a = ScreenToWorldPoint(Vector3f(p.x, p.y, m_Near), &okA);
    const Vector3f b = ScreenToWorldPoint(Vector3f(p.x, p.y, m_Near + 1), &okB);
    if (!okA || !okB || SqrMagnitude(b - a) == 0)
        return CameraRay{GetPosition(), Vector3f(0, 0, 1)};
    return CameraRay{a, Normalize(b - a)};
}

Vector3f Camera::ViewportToViewSpacePoint(const Vector3f& p)
{
    Matrix4x4f inverse;
    GetProjectionMatrix().Invert(inverse);
    const float d = (p.z - m_Near) / m_Far;
    const Vector4Like r = Multiply(inverse, 2 * p.x - 1, 2 * p.y - 1, 2 * d - 1, 1);
    if (std::fabs(r.w) <= 1e-7f)
        return Vector3f(0, 0, p.z);
    return Vector3f(r.x / r.w, r.y / r.w, p.z);
}

float Camera::GetFarPlaneWorldWidth()
{
    const Rectf r = GetScreenViewportRect(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_Far));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_Far));
    return Magnitude(b - a);
}

float Camera::GetViewportWorldWidth()
{
    const Rectf r = GetScreenViewportRect(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_Near));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_Near));
    return Magnitude(b - a);
}

// Render targets.

void Camera::SetTargetSurfaces(RenderTexture* texture, int count, const RenderSurfaceHandle* colors,
                               RenderSurfaceHandle depth, RenderTexture* buffersTexture)
{
    count = std::clamp(count, 1, 4);
    RenderTexture* current = GetTargetTexture();
    if (texture && texture == current)
        return;
    if (!texture && !current && count == m_TargetColorSurfaceCount &&
        depth.object == m_TargetDepthSurface.object)
    {
        bool same = true;
        for (int i = 0; i < count; ++i)
            same = same && colors[i].object == m_TargetColorSurfaces[i].object;
        if (same)
            return;
    }
    m_TargetTexture.SetInstanceID(texture ? texture->GetInstanceID() : 0);
    for (int i = 0; i < 4; ++i)
        m_TargetColorSurfaces[i] = i < count ? colors[i] : RenderSurfaceHandle();
    m_TargetColorSurfaceCount = count;
    m_TargetDepthSurface = depth;
    m_TargetBuffersTexture = buffersTexture ? buffersTexture->GetInstanceID() : 0;
    if (IsRegisteredWithManager())
    {
        CameraManager* manager = GetCameraManagerPtr();
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
    }
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceHandle color, depth;
    if (texture)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    SetTargetSurfaces(texture, 1, &color, depth, texture);
}

namespace
{
void RegisterCameraClass()
{
    RegisterObjectClass<Camera>();
    RegisterObjectTransfers<Camera>();
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
}
} // namespace

void RegisterClass_Camera()
{
    RegisterClassCallbacks(ClassID_Camera, &RegisterCameraClass, nullptr, nullptr, nullptr);
}
