// Lens flares: the asset's half texel, the flare layer's camera entry, the manager's slots and
// per-camera visibilities, and the sprites of each visible flare in view space.
#include "Runtime/Camera/Flare.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// Keeps a process-wide table of flare slots and, for each camera registered by a flare layer, a
// list of visibilities that runs parallel to it. An owner reserves a slot with AddFlare, refreshes
// it with UpdateFlare and gives it up with DeleteFlare. Drawing a camera first fades its
// visibilities by ray casts, then turns each slot still visible into view-space quads, one per
// flare element. Index i means the same flare in both containers, so they have to grow together.
// The manager is created on first use and freed by DestroyFlareManager, after which the pointer
// here is null again.
FlareManager* g_Manager = nullptr;
// An instance ID rather than a pointer, 0 for none. FlareMaterial resolves it on each call and
// makes a new material when the ID no longer leads to one.
int32_t g_FlareMaterial = 0;

// Written straight into the dynamic vertex chunk, so the order and size of the fields must agree
// with kFlareChannels: position (12 bytes), colour (4), texture coordinate (8), 24 bytes a vertex.
struct FlareVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kFlareChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// Looked up at each use: property IDs are never handed out twice, so an ID kept from before the
// shader system last shut down would name no property.
FastPropertyName FlareTextureProperty()
{
    return FastPropertyName("_FlareTexture");
}

// Made once from "Hidden/Internal-Flare"; looked for again while the shader is missing.
Vantu::Material* FlareMaterial()
{
    if (auto* existing =
            g_FlareMaterial ? dynamic_cast<Vantu::Material*>(Object::IDToPointer(g_FlareMaterial)) : nullptr)
        return existing;
    // Both the mapper and the shader may be missing; the null returned then makes RenderFlares
    // draw nothing, and the next call searches again because no ID was stored.
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Hidden/Internal-Flare") : nullptr;
    if (!shader)
        return nullptr;
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 13);
    g_FlareMaterial = material ? material->GetInstanceID() : 0;
    return material;
}

uint8_t ColorByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The edges are excluded: a point at exactly 0 or 1 counts as outside. Depth is not tested here.
bool InsideViewport(const Vector3f& p)
{
    return p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1;
}

// Whether nothing on the mask lies on the ray; true without a ray cast interface.
bool Unobstructed(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t mask)
{
    IRaycast* raycast = GetRaycastInterface();
    RaycastInterfaceHit hit;
    return !raycast || !raycast->Raycast(origin, direction, distance, mask, hit);
}

} // namespace

// Undoes GetFlareManager by hand: the object was built by placement new, so the destructor is
// called explicitly and the memory goes back under the label it was allocated with. The material
// ID is forgotten even when no manager was ever made. A second call does nothing more.
void DestroyFlareManager()
{
    g_FlareMaterial = 0;
    if (!g_Manager)
        return;
    g_Manager->~FlareManager();
    VANTU_FREE(kMemManager, g_Manager);
    g_Manager = nullptr;
}

// -- The asset and the layer ------------------------------------------------------------------

void Flare::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // -1 marks the half texel as not worked out. Loading can bring another texture, so the cached
    // size must not outlive it; GetHalfTexel computes it again when next asked.
    m_HalfTexel[0] = m_HalfTexel[1] = -1;
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture;
}

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = PPtr<Texture>(texture);
    m_HalfTexel[0] = m_HalfTexel[1] = -1;
}

void Flare::GetHalfTexel(float& x, float& y)
{
    // Only the first component is tested, because both are set and reset together. A texel size of
    // 1/256 gives 1/512. Without a texture the pair becomes 0, which also counts as worked out and
    // stays until SetTexture or AwakeAfterLoad resets it.
    if (m_HalfTexel[0] == -1)
    {
        Texture* texture = GetTexture();
        m_HalfTexel[0] = texture ? 0.5f * texture->GetTexelSizeX() : 0;
        m_HalfTexel[1] = texture ? 0.5f * texture->GetTexelSizeY() : 0;
    }
    x = m_HalfTexel[0];
    y = m_HalfTexel[1];
}

namespace
{
// Null when the behaviour has no game object or the object has no camera; both callers then do
// nothing.
Camera* CameraBeside(Behaviour& behaviour)
{
    Vantu::GameObject* go = behaviour.GetGameObject();
    return go ? static_cast<Camera*>(go->QueryComponentDerivedFrom(ClassID_Camera)) : nullptr;
}
} // namespace

// Goes through GetFlareManager, so the first layer to join creates the manager. The camera's
// visibilities start at 0 and its flares fade in.
void FlareLayer::JoinUpdateLists()
{
    if (Camera* camera = CameraBeside(*this))
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::LeaveUpdateLists()
{
    // Reads the pointer directly instead of calling GetFlareManager, which would build a new
    // manager merely to remove a camera from it, for instance after DestroyFlareManager has run.
    if (Camera* camera = CameraBeside(*this))
        if (g_Manager)
            g_Manager->RemoveCamera(*camera);
}

// -- The manager --------------------------------------------------------------------------------

FlareManager& GetFlareManager()
{
    if (!g_Manager)
    {
        void* memory = VANTU_MALLOC(kMemManager, sizeof(FlareManager));
        g_Manager = new (memory) FlareManager();
    }
    return *g_Manager;
}

FlareManager* GetFlareManagerPtr()
{
    return g_Manager;
}

// Reuses the first free slot before growing the table, and resets that index for each camera so
// that the new flare doesn't inherit the visibility of the old one. A new slot adds one entry to
// each camera's list, which keeps the lists as long as the table. The remaining fields are filled
// by UpdateFlare.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (!m_Slots[i].used)
        {
            m_Slots[i].used = true;
            for (auto& [camera, visibility] : m_Visibility)
                visibility[i] = 0;
            return int(i);
        }
    Slot slot;
    slot.used = true;
    m_Slots.push_back(slot);
    for (auto& [camera, visibility] : m_Visibility)
        visibility.push_back(0);
    return int(m_Slots.size() - 1);
}

void FlareManager::UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional,
                               float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layers,
                               uint32_t ignoreLayers)
{
    if (index < 0 || size_t(index) >= m_Slots.size())
        return;
    Slot& slot = m_Slots[size_t(index)];
    // The asset is kept as an instance ID and resolved again at drawing time; a slot whose ID
    // leads to no flare is passed over there.
    slot.flare = flare ? flare->GetInstanceID() : 0;
    slot.position = position;
    slot.directional = directional;
    slot.brightness = brightness;
    slot.color = color;
    slot.fadeSpeed = fadeSpeed;
    slot.layers = layers;
    slot.ignoreLayers = ignoreLayers;
}

// The table never shrinks, because other owners hold indices into it. With slots 0, 1 and 2 in
// use, deleting 1 leaves 2 where it is, and the next AddFlare returns 1.
void FlareManager::DeleteFlare(int index)
{
    if (index >= 0 && size_t(index) < m_Slots.size())
        m_Slots[size_t(index)].used = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    // Sizes the list to the present slot count with zeros. Adding a camera that is already
    // registered restarts its fading from 0.
    m_Visibility[camera.GetInstanceID()].assign(m_Slots.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_Visibility.erase(camera.GetInstanceID());
}

float FlareManager::GetVisibility(const Camera& camera, int index) const
{
    auto found = m_Visibility.find(camera.GetInstanceID());
    if (found == m_Visibility.end() || index < 0 || size_t(index) >= found->second.size())
        return -1;
    return found->second[size_t(index)];
}

// Moves each visibility towards 1 when the flare is seen and towards 0 when it is not, by a
// limited step per call. RenderFlares calls this before it reads the values, so fading advances
// once for each draw of a registered camera.
void FlareManager::UpdateVisibility(Camera& camera)
{
    auto found = m_Visibility.find(camera.GetInstanceID());
    if (found == m_Visibility.end())
        return;
    std::vector<float>& visibility = found->second;
    TimeManager* time = GetTimeManager();
    // Outside a running simulation a whole second is assumed, so with a fade speed of 3 the steps
    // are 3 up and 1.5 down, and a flare appears or vanishes in a single update.
    const float seconds = IsSimulationRunning() && time ? time->GetDeltaTime() : 1.0f;
    const Vector3f eye = camera.GetPosition();
    for (size_t i = 0; i < m_Slots.size() && i < visibility.size(); ++i)
    {
        const Slot& slot = m_Slots[i];
        // A slot whose layers are all among its ignored layers is not updated and keeps the
        // visibility it had, 0 if it is new.
        if (!slot.used || (slot.layers & ~slot.ignoreLayers) == 0)
            continue;
        float target = 0;
        if (!slot.directional)
        {
            const Vector3f viewport = camera.WorldToViewportPoint(slot.position);
            const Vector3f toFlare = slot.position - eye;
            const float distance = Magnitude(toFlare);
            // Beyond the far distance or outside the viewport the target stays 0 and no ray is
            // cast. The ray ends at the flare, so colliders behind it don't hide it. A distance of
            // 0 is accepted before the division that would normalise the direction.
            if (viewport.z < camera.GetFar() && InsideViewport(viewport))
                target = distance <= 0 || Unobstructed(eye, toFlare / distance, distance, ~slot.ignoreLayers)
                             ? 1.0f
                             : 0.0f;
        }
        else if (InsideViewport(camera.WorldToViewportPoint(eye - slot.position)))
            target =
                Unobstructed(eye, Vector3f(0, 0, 0) - slot.position, 10000, ~slot.ignoreLayers) ? 1.0f : 0.0f;
        // Fading out takes twice as long as fading in: at speed 3 and a frame of 0.02 s the
        // visibility rises by 0.06 but falls by 0.03. The min and max stop it at 1 and 0.
        const float step = slot.fadeSpeed * seconds;
        if (target > visibility[i])
            visibility[i] = std::min(visibility[i] + step, 1.0f);
        else if (target < visibility[i])
            visibility[i] = std::max(visibility[i] - step / 2, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Vantu::Material* material = FlareMaterial();
    CameraManager* cameras = GetCameraManagerPtr();
    Camera* camera = cameras ? cameras->GetCurrentCamera() : nullptr;
    GfxDevice* device = GetGfxDevice();
    if (!material || !material->GetShader() || !camera || !device)
        return;
    // Has to come before the list is read below. It returns silently for a camera without
    // visibilities, which the lookup that follows checks for itself.
    UpdateVisibility(*camera);
    auto found = m_Visibility.find(camera->GetInstanceID());
    if (found == m_Visibility.end())
        return;
    const std::vector<float>& visibility = found->second;

    const Matrix4x4f savedView = device->GetViewMatrix(), savedWorld = device->GetWorldMatrix();
    // The sprites are placed in view space: the camera's projection alone takes them to the
    // screen, whatever the scene's last draw left in the world matrix.
    device->SetViewMatrix(Matrix4x4f());
    device->SetWorldMatrix(Matrix4x4f());
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    Texture* previous = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Slots.size() && i < visibility.size(); ++i)
    {
        const Slot& slot = m_Slots[i];
        Flare* flare = slot.used && visibility[i] > 0 ? ResolveTypedInstanceID<Flare>(slot.flare) : nullptr;
        Texture* texture = flare ? flare->GetTexture() : nullptr;
        if (!texture)
            continue;
        // A directional flare has no place, so it is put against its direction at twice the near
        // distance: with a near plane of 0.3 it lies 0.6 units from the eye. Translation must not
        // touch a direction, hence MultiplyVector3 here and MultiplyPoint3 for a positioned flare.
        const Vector3f view =
            slot.directional
                ? Vector3f(0, 0, 0) - worldToCamera.MultiplyVector3(slot.position * (2 * camera->GetNear()))
                : worldToCamera.MultiplyPoint3(slot.position);
        // The pass is set only when the texture changes, so neighbouring slots with one texture
        // share it. The global texture has to be in place before the hashes are updated and the
        // pass is set. The first flare drawn always gets here, since previous starts as null.
        if (texture != previous)
        {
            if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
                globals->SetTexture(FlareTextureProperty().index, texture);
            material->UpdateHashes();
            channels = material->SetPass(0);
            previous = texture;
        }
        if (channels)
            RenderFlare(*flare, view, visibility[i] * slot.brightness, slot.color, *channels);
    }
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

// Cuts the texture by layout. Layout 0 has image 0 across the top half and a grid of two columns
// below: image 4 gives j = 3, row 1, column 1, so u runs from 0.5 to 1 and y from 0.75 to 1,
// before the half texels. Layout 1 mixes three sizes. Other layouts are square grids.
void GetFlareImageRect(int layout, int i, float hx, float hy, float uv[4])
{
    float& uL = uv[0];
    float& uR = uv[1];
    float& yT = uv[2];
    float& yB = uv[3];
    if (layout == 0)
    {
        if (i == 0)
        {
            uL = hx, uR = 1 - hx, yT = hy, yB = 0.5f - hy;
            return;
        }
        const int j = i - 1, row = j / 2, col = j % 2;
        uL = col / 2.0f + hx, uR = (col + 1) / 2.0f - hx;
        yT = 0.5f + row / 4.0f + hy, yB = 0.5f + (row + 1) / 4.0f - hy;
        return;
    }
    if (layout == 1)
    {
        if (i == 0)
            uL = 0, uR = 1 - hx, yT = 0, yB = 0.5f - hy;
        else if (i == 1)
            uL = 0, uR = 0.5f - hx, yT = 0.5f, yB = 0.75f - hy;
        else if (i == 2)
            uL = 0, uR = 0.5f - hx, yT = 0.75f, yB = 1 - hy;
        else
        {
            // From image 3 on, cells a quarter wide and an eighth high fill the lower right
            // quarter two by two: image 6 gives j = 3, row 1, column 1, so u runs from 0.75 to 1
            // and y from 0.625 to 0.75.
            const int j = i - 3, row = j / 2, col = j % 2;
            uL = 0.5f + col / 4.0f + hx, uR = 0.5f + (col + 1) / 4.0f - hx;
            yT = 0.5f + row / 8.0f + hy, yB = 0.5f + (row + 1) / 8.0f - hy;
        }
        return;
    }
    // Layout 5 gives a 4 by 4 grid, where image 5 is column 1, row 1. The lower bound of 1 keeps a
    // negative layout from dividing by zero or making a negative grid.
    const int n = std::max(layout - 1, 1);
    const int col = i % n, row = i / n;
    uL = float(col) / n + hx, uR = float(col + 1) / n - hx;
    yT = float(row) / n + hy, yB = float(row + 1) / n - hy;
}

void FlareManager::RenderFlare(Flare& flare, const Vector3f& view, float brightness, const ColorRGBAf& light,
                               const ChannelAssigns& channels)
{
    GfxDevice* device = GetGfxDevice();
    const std::vector<FlareElement>& elements = flare.GetElements();
    if (!device || elements.empty())
        return;
    float hx = 0, hy = 0;
    flare.GetHalfTexel(hx, hy);
    Vector3f direction(view.x, view.y, 0);
    const float squared = SqrMagnitude(direction);
    // The direction from the screen centre to the light turns the rotated sprites. With the light
    // almost at the centre it has no usable length, so a fixed axis replaces the division by
    // nearly zero.
    direction = squared <= 1e-5f ? Vector3f(1, 0, 0) : direction / std::sqrt(squared);
    if (flare.GetUseFog())
        if (RenderSettings* settings = GetRenderSettings())
            brightness *= 1 - settings->CalculateFogFactor(-view.z);

    // Four vertices per element and no indices, because the chunk is drawn as quads. The loop
    // below must write exactly this many, since the same count is committed.
    const uint32_t count = uint32_t(elements.size()) * 4;
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* out = nullptr;
    void* indices = nullptr;
    if (!vbo.AcquireChunk(kFlareChannels, count, 0, kDrawQuads, &out, &indices))
        return;
    FlareVertex* v = static_cast<FlareVertex*>(out);
    const int layout = flare.GetTextureLayout();
    for (const FlareElement& element : elements)
    {
        float uv[4];
        GetFlareImageRect(layout, element.imageIndex, hx, hy, uv);
        const float uL = uv[0], uR = uv[1], yT = uv[2], yB = uv[3];
        const float scale = element.zoom ? 0.01f * brightness : 0.01f;
        // Scaling by depth keeps the size on screen independent of distance. In front of the
        // camera view.z is negative, and so is h: size 10 at z = -5 gives -0.5. The corners below
        // count on that sign, so cx - b is the right side.
        float h = element.size * view.z * scale;
        float a = h, b = h;
        if (element.rotate)
        {
            // Turns the square so that one diagonal lies along the flare line. Here h is half a
            // diagonal instead of half a side, hence the factor close to the square root of 2,
            // which keeps the sprite about as large as an unrotated one.
            h *= 1.4f;
            a = direction.y * h;
            b = direction.x * h;
        }
        const float p = element.position;
        // Slides from the light through the screen centre: for view.x = 2, position 0.5 gives 1,
        // position 1 gives 0 and position 2 gives -2, on the far side.
        const float cx = (1 - p) * view.x, cy = (1 - p) * view.y, z = view.z;
        const FlareColor& c = element.color;
        float r = c.r, g = c.g, bl = c.b, al = c.a;
        // The fade flag counts only for elements tinted by the light; an element with its own
        // colour is always scaled by brightness. ColorByte clamps the products afterwards.
        if (!element.useLightColor)
            r *= brightness, g *= brightness, bl *= brightness, al *= brightness;
        else
        {
            r *= light.r, g *= light.g, bl *= light.b, al *= light.a;
            if (element.fade)
                r *= brightness, g *= brightness, bl *= brightness, al *= brightness;
        }
        const uint32_t color =
            ColorRGBA(ColorByte(r), ColorByte(g), ColorByte(bl), ColorByte(al)).GetUInt32();
        *v++ = {cx - b, cy - a, z, color, uR, 1 - yT};
        *v++ = {cx + a, cy - b, z, color, uL, 1 - yT};
        *v++ = {cx + b, cy + a, z, color, uL, 1 - yB};
        *v++ = {cx - a, cy + b, z, color, uR, 1 - yB};
    }
    vbo.CommitChunk(count, 0);
    vbo.DrawChunk(channels);
}

namespace
{
void RegisterFlareClass()
{
    RegisterObjectClass<Flare>();
    RegisterObjectTransfers<Flare>();
}

void RegisterFlareLayerClass()
{
    RegisterObjectClass<FlareLayer>();
    RegisterObjectTransfers<FlareLayer>();
}
} // namespace

void RenderFlareLayerOf(Camera& camera)
{
    Vantu::GameObject* go = camera.GetGameObject();
    FlareLayer* layer =
        go ? static_cast<FlareLayer*>(go->QueryComponentByExactClassID(ClassID_FlareLayer)) : nullptr;
    // Tests the pointer itself, so that rendering a camera doesn't create a manager.
    if (layer && layer->GetEnabled() && g_Manager)
        g_Manager->RenderFlares();
}

void RegisterClass_Flare()
{
    RegisterClassCallbacks(ClassID_Flare, &RegisterFlareClass, nullptr, nullptr, nullptr);
}

void RegisterClass_FlareLayer()
{
    // The flare layer's registration carries the manager's teardown, while the Flare class
    // registers no such callback.
    RegisterClassCallbacks(ClassID_FlareLayer, &RegisterFlareLayerClass, nullptr, nullptr,
                           &DestroyFlareManager);
}
