#pragma once
// Camera: the component that looks at the scene. It owns the view and projection of one
// viewpoint, the rectangle of the target it draws into, how that rectangle is cleared, which
// layers it sees and the render path it asks for. Registered with the camera manager while
// enabled and active; the manager renders it once a frame (Cull, then Render). Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class RenderTexture;
class Shader;
class TransientRendererList;
struct RenderLoop;
struct CullOutput;
struct CullRequest;

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

// Bits of the flags passed to Camera::Render, SetupRender and DoRender.
enum CameraRenderFlags : uint32_t
{
    kRenderFlagExplicit = 1,
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontRestoreState = 8,
    kRenderFlagFilterChainOutput = 16,
    kRenderFlagReplacement = 32,
    kRenderFlagKeepIntermediates = 64,
};

// A ray from a screen point into the scene.
struct CameraRay
{
    Vector3f origin;
    Vector3f direction;
};

class Camera : public Behaviour
{
    VANTU_OBJECT_CLASS(Camera, Behaviour)
  public:
    explicit Camera(MemoryLabel label);
    ~Camera() override;

    void Reset() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    // Registration with the camera manager is the camera's part in per-frame work.
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Matrices.
    const Matrix4x4f& GetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    const Matrix4x4f& GetWorldToClipMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    Matrix4x4f BuildProjection(float zNear, float zFar) const;
    Matrix4x4f BuildProjectionWithNear(float zNear) const;
    float GetEffectiveNear();
    float GetEffectiveFar();
    bool IsImplicitWorldToCamera() const { return m_ImplicitWorldToCamera; }
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }

    // Parameters.
    float GetNear() const { return m_Near; }
    float GetFar() const { return m_Far; }
    float GetFieldOfView() const { return m_FieldOfView; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetAspect() const { return m_Aspect; }
    float GetDepth() const { return m_Depth; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    // The face drawn when the target is a cubemap (-1, the default, draws face 0).
    int32_t GetTargetCubeFace() const { return m_TargetCubeFace; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    bool GetHDR() const { return m_HDR; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetNear(float value);
    void SetFar(float value);
    void SetFieldOfView(float value);
    void SetOrthographicSize(float value);
    void SetOrthographic(bool value);
    void SetAspect(float value);
    void ResetAspect();
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    void SetDepth(float depth);
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    void SetTargetCubeFace(int32_t face) { m_TargetCubeFace = face; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    void SetLayerCullDistances(const float distances[32]);
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }

    // Viewport and target size.
    Rectf GetTargetRect(bool zeroOrigin) const;
    Rectf GetScreenViewportRect(bool zeroOrigin) const;
    void RefreshAspect();
    bool CanRender() const;

    // Coordinate conversions. Screen points are pixels of the target, origin lower left.
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr);
    Vector3f ScreenToWorldPoint(const Vector3f& p, bool* ok = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& p);
    Vector3f ScreenToViewportPoint(const Vector3f& p) const;
    Vector3f ViewportToWorldPoint(const Vector3f& p);
    Vector3f ViewportToScreenPoint(const Vector3f& p) const;
    CameraRay ScreenPointToRay(const Vector3f& p);
    Vector3f ViewportToViewSpacePoint(const Vector3f& p);
    float GetFarPlaneWorldWidth();
    // The viewport rectangle's width in world units at the near clip plane.
    float GetViewportWorldWidth();
    Vector3f GetPosition() const;

    // Render targets.
    RenderTexture* GetTargetTexture() const;
    int32_t GetTargetTextureID() const { return m_TargetTexture.GetInstanceID(); }
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetSurfaces(RenderTexture* texture, int count, const RenderSurfaceHandle* colors,
                           RenderSurfaceHandle depth, RenderTexture* buffersTexture);
    RenderTexture* GetCurrentTarget() const;
    void SetCurrentTarget(RenderTexture* texture);
    int GetTargetColorSurfaceCount() const { return m_TargetColorSurfaceCount; }
    const RenderSurfaceHandle* GetTargetColorSurfaces() const { return m_TargetColorSurfaces; }
    RenderSurfaceHandle GetTargetDepthSurface() const { return m_TargetDepthSurface; }

    // The camera's one-frame renderers; emptied after each of its renders.
    TransientRendererList& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }

    // The render path this camera renders with: its own or the player's, lowered to what the
    // device, the projection and render textures allow (0 vertex lit, 1 forward, 2 deferred).
    int32_t CalculateRenderingPath() const;
    // HDR buffers are used when asked for, the device has the format and neither multisampling
    // in the forward path stands in the way; decided at each render set-up.
    bool CalculateUsingHDR() const;
    bool GetUsingHDR() const { return m_UsingHDR; }

    // Every object drawn with the replacement shader (its subshaders picked by the tag's value).
    void SetReplacementShader(Shader* shader, const std::string& tag);
    void ResetReplacementShader();
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }

    // Frame sequence.
    void Cull(CullOutput& output);
    // Culls with a replacement shader (null: the camera's own, when it has one).
    void CullWithReplacement(Shader* shader, const std::string& tag, CullOutput& output);
    // Renders the camera now, outside the camera manager's pass (also while disabled), and puts
    // the device and the current camera back afterwards unless kRenderFlagDontRestoreState.
    void ExplicitRender(uint32_t flags, Shader* replacementShader, const std::string& replacementTag);
    void Render(CullOutput& output, uint32_t flags);
    // Both eyes of a stereo frame: each culled and drawn with its own shifted view and
    // projection; the intermediate renderers live until the second eye is drawn.
    void StereoRender(uint32_t flags);
    bool IsRendering() const { return m_IsRendering; }
    bool IsCulling() const { return m_IsCulling; }
    void SetupRenderForCurrent();

    // Clears the camera's rectangle as its clear flags say; colourOnly keeps the colour bit only.
    static void Clear(Camera& camera, bool colourOnly);
    // Draws the scene's skybox material around the camera when it clears with the skybox; 1 when
    // one was drawn, 0 without a material, otherwise the camera's clear flags.
    static uint32_t RenderSkybox(Camera& camera);

    // Draws one culled frame: "OnPreRender", the render loop, "OnPostRender" (the messages left
    // out under the replacement flag), then the device's winding and the broken shaders reset.
    void DoRender(CullOutput& output, uint32_t flags);

  private:
    friend void SetupRender(Camera& camera, uint32_t flags);
    friend Rectf GetCameraRectInTarget(const Camera& camera);
    friend void UpdateDepthTextures(Camera& camera, const CullOutput& output);

    void CustomCull(const CullRequest& request, CullOutput& output);
    void ReportHDRProblems() const;
    void MarkProjectionDirty();
    bool IsRegisteredWithManager() const;

    Matrix4x4f m_WorldToCamera;
    Matrix4x4f m_Projection;
    Matrix4x4f m_WorldToClip;
    Matrix4x4f m_StoredExplicitProjection;
    std::unique_ptr<TransientRendererList> m_IntermediateRenderers;
    std::unique_ptr<RenderLoop> m_RenderLoop;
    PPtr<RenderTexture> m_TargetTexture;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    RenderSurfaceHandle m_TargetColorSurfaces[4];
    int32_t m_TargetColorSurfaceCount = 1;
    RenderSurfaceHandle m_TargetDepthSurface;
    int32_t m_TargetBuffersTexture = 0;
    int32_t m_CurrentTarget = 0;
    // The depth and depth-normals textures of the render in progress (temporaries, by ID).
    int32_t m_DepthTexture = 0;
    int32_t m_DepthNormalsTexture = 0;
    uint32_t m_TargetDisplay = 0;
    uint32_t m_ClearFlags = kCameraClearSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect{0, 0, 1, 1};
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize = 5;
    float m_FieldOfView = 60;
    float m_Near = 0.3f;
    float m_Far = 1000;
    int32_t m_RenderingPath = -1;
    float m_LayerCullDistances[32] = {};
    float m_Aspect = 1;
    int32_t m_TransparencySortMode = 0;
    int32_t m_TargetCubeFace = -1;
    uint32_t m_DepthTextureMode = 0;
    bool m_DirtyWorldToCamera = true;
    bool m_DirtyProjection = true;
    bool m_DirtyWorldToClip = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_StoredProjectionUnset = true;
    bool m_ImplicitAspect = true;
    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;
    bool m_UsingHDR = false;
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10;
};

// Serialized helpers: the viewport as "Rectf" (version 2) and the culling mask as "BitField".
struct CameraRectTransfer
{
    Rectf& rect;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rect.x, "x");
        transfer.Transfer(rect.y, "y");
        transfer.Transfer(rect.width, "width");
        transfer.Transfer(rect.height, "height");
    }
};

struct CameraBitFieldTransfer
{
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits");
    }
};

struct CameraColorTransfer
{
    ColorRGBAf& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r");
        transfer.Transfer(color.g, "g");
        transfer.Transfer(color.b, "b");
        transfer.Transfer(color.a, "a");
    }
};

template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_TargetTexture, "m_TargetTexture");
        return;
    }
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 0x800);
    CameraColorTransfer color{m_BackGroundColor};
    transfer.Transfer(color, "m_BackGroundColor", 0x800);
    CameraRectTransfer rect{m_NormalizedViewPortRect};
    transfer.Transfer(rect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_Near, "near clip plane");
    transfer.Transfer(m_Far, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    CameraBitFieldTransfer mask{m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

// Class-list stub: registers the class, its transfers and the rename of its old field name.
void RegisterClass_Camera();
