/*
 * Draws one picture per prepared tree prototype into a shared strip texture, from which far trees
 * are then drawn. The constructor sizes the strip with ComputeTreeImposterLayout and makes the
 * texture and a hidden camera; a failure there leaves the renderer disabled. UpdateImposters turns
 * that camera with the main one, clears the strip and lets RenderPrototype draw each tree into its
 * rectangle, but only when the view turned enough or the texture needs drawing again.
 * GetBillboardFade works from the pitch of that last render. Rectangle i belongs to prepared
 * record i, so both must keep the same order.
 */
#include "Runtime/Terrain/TreeImposterRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Terrain/TreeInstanceStore.h"

namespace
{
// A tenth of a degree, in radians: smaller turns keep the strip.
constexpr float kRerenderAngle = 0.0017453292f;
constexpr float kPi = 3.14159265358979f;

// Brings an angle in radians into (-pi, pi], so that a difference across the full turn counts as
// small: going from 359.95 to 0.02 degrees is -359.93 raw and wraps to 0.07.
float WrapAngle(float a)
{
    a = std::fmod(a, 2 * kPi);
    if (a > kPi)
        a -= 2 * kPi;
    else if (a <= -kPi)
        a += 2 * kPi;
    return a;
}

bool LinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

// Whether a pass of this light mode draws in the render path (0 vertex lit, 1 forward, 2
// deferred) when a tree is drawn once into the strip: no shadow passes and no added lights;
// the deferred path draws forward passes too, for shaders that have no others.
bool PassUsedByPath(Prismel::PassLightMode mode, int32_t path)
{
    switch (mode)
    {
    case Prismel::kPassAlways:
        return true;
    case Prismel::kPassVertex:
    case Prismel::kPassVertexLM:
    case Prismel::kPassVertexLMRGBM:
        return path == 0;
    case Prismel::kPassForwardBase:
        return path >= 1;
    case Prismel::kPassPrePassBase:
    case Prismel::kPassPrePassFinal:
        return path == 2;
    default:
        return false;
    }
}

// False for a material without a shader or an active subshader and for a pass number out of range,
// so the draw loop needs no checks of its own.
bool MaterialPassUsed(const Vantu::Material& material, int pass, int32_t path)
{
    const Shader* shader = material.GetShader();
    const Prismel::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    if (!runtime || runtime->m_ActiveSubShader < 0 ||
        size_t(runtime->m_ActiveSubShader) >= runtime->m_SubShaders.size())
        return false;
    const Prismel::SubShader& sub = *runtime->m_SubShaders[size_t(runtime->m_ActiveSubShader)];
    if (pass < 0 || size_t(pass) >= sub.GetPassCount())
        return false;
    return PassUsedByPath(sub.GetPass(size_t(pass))->GetLightMode(), path);
}
} // namespace

TreeImposterLayout ComputeTreeImposterLayout(const std::vector<float>& aspects, int32_t imageHeight,
                                             int32_t largestWidth)
{
    TreeImposterLayout layout;
    // Each prototype asks for its picture width plus one texel, at most square: aspects 0.5 and 1
    // at height 256 give 129 + 257 = 386.
    for (float aspect : aspects)
        layout.sum += float(imageHeight) * std::min(aspect, 1.0f) + 1;
    const int32_t e = int32_t(layout.sum + 0.5f);
    // The power of two nearest to e: the next one at or above it, or half that when nearer.
    int32_t f = 1;
    // The loop also stops at largestWidth when e is larger. The f >= e test below then fails and
    // the strip keeps that width.
    while (f < e && f < largestWidth)
        f *= 2;
    int32_t g = f;
    // One square tree gives e = 257 and f = 512: 256 is 1 away and 512 is 255 away, so the strip
    // is 256 wide. For e = 386 the distances are 130 and 126, and 512 stays.
    if (f >= e && e - f / 2 < f - e)
        g = f / 2;
    layout.width = e <= 0 ? 0 : std::min(g, largestWidth);
    float before = 0;
    for (float aspect : aspects)
    {
        // Shares are fractions of the sum, so they fit whichever width was chosen. For one square
        // tree the share is 256/257 = 0.9961 and a texel 1/256 = 0.0039, giving a rectangle at
        // 0.0039 with width 0.9883.
        const float share = layout.sum > 0 ? float(imageHeight) * std::min(aspect, 1.0f) / layout.sum : 0;
        const float texel = layout.width > 0 ? 1.0f / float(layout.width) : 0;
        layout.rectangles.emplace_back(texel + before, 0.0f, share - 2 * texel, 1.0f);
        before += share;
    }
    return layout;
}

TreeImposterRenderer::TreeImposterRenderer(TreeInstanceStore* store)
    : m_Store(store), m_LastPitch(std::numeric_limits<float>::infinity()),
      m_LastYaw(std::numeric_limits<float>::infinity())
{
    // Each early return in this constructor leaves m_Enabled false, and UpdateImposters then does
    // nothing.
    if (!GetGraphicsCaps().hasRenderToTexture)
        return;
    // A missing record still takes a square place, so that rectangle numbers match prototype
    // numbers.
    std::vector<float> aspects;
    if (store)
        for (const auto& prepared : store->prepared)
            aspects.push_back(prepared ? prepared->aspect : 1.0f);
    const TreeImposterLayout layout = ComputeTreeImposterLayout(aspects, m_ImageHeight, m_LargestWidth);
    m_Rectangles = layout.rectangles;
    // Without prototypes the layout width is 0, and the texture is made 1 texel wide instead.
    RenderTexture* texture = CreateImposterTexture(std::max(layout.width, 1), m_ImageHeight);
    if (!texture)
        return;
    m_Texture = texture->GetInstanceID();

    // Hidden and not saved; it draws only when asked, and sees no scene object.
    Vantu::GameObject* go = CreateGameObjectWithHideFlags("Imposter Camera", 1, 13, "Camera", nullptr);
    Camera* camera = go ? static_cast<Camera*>(go->QueryComponentDerivedFrom(ClassID_Camera)) : nullptr;
    // The texture made above stays in this case; the destructor destroys it through m_Texture.
    if (!camera)
    {
        if (go)
            DestroyObjectChecked(go, true);
        return;
    }
    m_Camera = camera->GetInstanceID();
    camera->SetTargetTexture(texture);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf{0.2f, 0.2f, 0.2f, 0});
    camera->SetOrthographic(true);
    // With no layer to draw, ExplicitRender just clears and binds the strip. The trees are drawn
    // by hand in RenderPrototype.
    camera->SetCullingMask(0);
    camera->SetEnabled(false);
    m_Enabled = true;
}

TreeImposterRenderer::~TreeImposterRenderer()
{
    // An object that is already gone resolves to null and is skipped. The camera goes first
    // because it still targets the texture.
    if (Camera* camera = GetCamera())
        if (Vantu::GameObject* go = camera->GetGameObject())
            DestroyObjectChecked(go, true);
    if (RenderTexture* texture = GetTexture())
        DestroyObjectChecked(texture, true);
}

RenderTexture* TreeImposterRenderer::GetTexture() const
{
    return ResolveTypedInstanceID<RenderTexture>(m_Texture);
}

Camera* TreeImposterRenderer::GetCamera() const
{
    return ResolveTypedInstanceID<Camera>(m_Camera);
}

// Makes a strip texture owned by the caller, or returns null when none could be produced. The sRGB
// setting is taken from the present colour space, which is why UpdateImposters makes a new texture
// when that changes.
RenderTexture* TreeImposterRenderer::CreateImposterTexture(int32_t width, int32_t height)
{
    Object* object = Object::Produce(ClassID_RenderTexture, 0, kMemTexture, kCreateObjectDefault);
    RenderTexture* texture = dynamic_cast<RenderTexture*>(object);
    if (!texture)
    {
        if (object)
            Object::Delete(object);
        return nullptr;
    }
    texture->Reset();
    texture->SetHideFlags(4);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(kRTFormatARGB32);
    texture->SetDepthFormat(1);
    texture->SetSRGBReadWrite(LinearColorSpace());
    texture->SetName("Tree Imposter Texture");
    texture->SetMipMap(true);
    // A negative bias selects finer mip levels, which keeps distant trees sharper.
    texture->GetSettings().m_MipBias = -1;
    texture->AwakeAfterLoad(4);
    return texture;
}

bool TreeImposterRenderer::UpdateImposters(Camera& mainCamera)
{
    Camera* camera = GetCamera();
    RenderTexture* texture = GetTexture();
    if (!m_Enabled || !camera || !texture)
        return false;
    bool recreated = false;
    if (texture->GetSRGBReadWrite() != LinearColorSpace())
    {
        // When no new texture can be made, the old one stays in use. Otherwise the camera is moved
        // to the new one before the old one is destroyed.
        RenderTexture* fresh = CreateImposterTexture(texture->GetWidth(), texture->GetHeight());
        if (fresh)
        {
            camera->SetTargetTexture(fresh);
            DestroyObjectChecked(texture, true);
            texture = fresh;
            m_Texture = fresh->GetInstanceID();
            recreated = true;
        }
    }
    Transform* mainTransform =
        mainCamera.GetGameObject() ? mainCamera.GetGameObject()->GetTransform() : nullptr;
    Transform* transform = camera->GetGameObject() ? camera->GetGameObject()->GetTransform() : nullptr;
    // From here on each return passes on recreated, because the caller must take the new texture
    // even when nothing was drawn.
    if (!mainTransform || !transform)
        return recreated;
    const Vector3f euler = QuaternionToEuler(mainTransform->GetRotation());
    const float x = euler.x, y = euler.y;
    // Turns are measured from the last render, not the last call, so slow turning adds up: at 0.04
    // degrees per call the third call draws again (0.12). The infinite start values force the
    // first render.
    if (texture->IsCreated() && std::isfinite(m_LastPitch) && std::isfinite(m_LastYaw) &&
        std::fabs(WrapAngle(x - m_LastPitch)) < kRerenderAngle &&
        std::fabs(WrapAngle(y - m_LastYaw)) < kRerenderAngle)
        return recreated;
    m_LastPitch = x;
    m_LastYaw = y;
    // The angles are in radians and the transform takes degrees.
    transform->SetLocalEulerAngles(Vector3f(x * 57.2957764f, y * 57.2957764f, 0));
    // Taken after the turn, but before RenderPrototype moves the camera from tree to tree.
    m_ViewMatrix = camera->GetWorldToCameraMatrix();

    // The whole strip cleared to the background, then each prototype into its rectangle.
    CameraManager* manager = GetCameraManagerPtr();
    // Kept as an ID and put back at the end, so that the imposter camera does not stay the current
    // one.
    const int32_t previous = manager ? manager->GetCurrentCameraID() : 0;
    // RenderPrototype leaves its own rectangle and clear mode on the camera; without this reset a
    // later update would not clear the whole strip.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->ExplicitRender(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreState, nullptr, std::string());
    if (m_Store)
    {
        const auto& prepared = m_Store->prepared;
        for (size_t i = 0; i < prepared.size() && i < m_Rectangles.size(); ++i)
            if (prepared[i])
                RenderPrototype(m_Rectangles[i], *prepared[i]);
    }
    if (manager)
        manager->SetCurrentCamera(ResolveTypedInstanceID<Camera>(previous));
    return recreated;
}

// Draws one tree standing at the world origin, framed by the sizes from
// PreparedTreePrototype::SetSizes. It adds to the strip without clearing, so UpdateImposters must
// have cleared it first.
void TreeImposterRenderer::RenderPrototype(const Rectf& rectangle, const PreparedTreePrototype& prototype)
{
    Mesh* mesh = prototype.mesh;
    Camera* camera = GetCamera();
    if (prototype.billboardMaterials.empty() || !mesh || !camera || !camera->GetGameObject())
        return;
    Transform* transform = camera->GetGameObject()->GetTransform();
    const float h = prototype.height, w = prototype.width;
    // Far enough back along the view to see the whole tree, aimed at its middle.
    const Vector3f forward = transform->TransformDirection(Vector3f(0, 0, 1));
    // For height 10, top 10 and width 6 the camera aims at y = 5 from 32 units away.
    transform->SetPosition(Vector3f(0, prototype.top - h / 2, 0) - forward * (2 * (h + w)));
    camera->SetClearFlags(kCameraClearNothing);
    camera->SetNormalizedViewportRect(rectangle);
    camera->SetAspect(std::min(prototype.aspect, 1.0f));
    // The frame is as tall as the larger of height and width. A tree 8 tall and 12 wide gets a 12
    // by 12 frame with 2 units empty above and below it; TreeLayerRenderer::FillBillboardMesh
    // gives its quads the same margin.
    camera->SetOrthographicSize(std::max(h, w) / 2);
    // Sets the rectangle and projection up on the device. As the state is not restored, they stay
    // in force for the mesh draws below.
    camera->ExplicitRender(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreState, nullptr, std::string());
    // A camera that could not render (a tree of no size, a strip the device could not make)
    // leaves another target bound: draw nothing there.
    RenderTexture* texture = GetTexture();
    if (!texture || RenderTexture::GetActive() != texture || !(std::max(h, w) > 0))
        return;

    const int32_t path = camera->CalculateRenderingPath();
    const FastPropertyName color("_Color"), halfOverCutoff("_HalfOverCutoff"),
        bendTree("_TerrainEngineBendTree");
    const Matrix4x4f identity;
    for (size_t i = 0; i < prototype.billboardMaterials.size(); ++i)
    {
        Vantu::Material* material = prototype.billboardMaterials[i];
        if (!material)
            continue;
        const ColorRGBAf c = i < prototype.colours.size() ? prototype.colours[i] : ColorRGBAf{1, 1, 1, 1};
        material->SetColor(color.index, MaterialColor{c.r, c.g, c.b, c.a});
        material->SetFloat(halfOverCutoff.index,
                           i < prototype.inverseCutoffs.size() ? prototype.inverseCutoffs[i] : 1.0f);
        // An identity bend pictures the tree upright and without wind, the pose that DrawMeshTree
        // fades to at the mesh limit.
        material->SetMatrix(bendTree.index, identity.GetPtr());
        const int passes = material->GetPassCount();
        for (int pass = 0; pass < passes; ++pass)
        {
            if (!MaterialPassUsed(*material, pass, path))
                continue;
            // Without channels from SetPass the pass is skipped. Material i is drawn with submesh
            // i.
            if (const ChannelAssigns* channels = material->SetPass(pass))
                DrawUtil::DrawMeshAtPosition(*channels, *mesh, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1),
                                             int(i));
        }
    }
}

std::pair<float, float> TreeImposterRenderer::GetBillboardFade() const
{
    // Before the first render there is no pitch: level.
    float p = std::isfinite(m_LastPitch) ? m_LastPitch * 360.0f / (2 * kPi) : 0.0f;
    // A pitch given as 350 degrees becomes -10, so that the size of p is the angle away from
    // level.
    if (p > 90)
        p -= 360;
    // 0 when level, 0.5 at 60 degrees, 1 straight up or down.
    const float first = 1 - std::cos(p * kPi / 180.0f);
    float s = 0;
    if (std::fabs(p) >= 40)
    {
        // A smoothstep from 40 to 90 degrees: at 65, q is 0.5 and s is 0.5. Just above 40 the
        // curve is still below 0.1, and the floor in the return wins, so there is no jump.
        const float q = std::clamp((std::fabs(p) - 40) / 50, 0.0f, 1.0f);
        s = 3 * q * q - 2 * q * q * q;
    }
    return {first, std::max(s, 0.1f)};
}
