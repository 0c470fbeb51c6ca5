// The halo manager: entries by handle and the one-strip draw of all halos a camera sees.
#include "Runtime/Camera/HaloManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// The instance ID of the material, 0 for none. Keeping the ID means a destroyed material is
// noticed and made again.
int32_t g_HaloMaterial = 0;

// Written straight into the vertex chunk, so its fields must keep the order and sizes of
// kHaloChannels.
struct HaloVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kHaloChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
// One centre, nine pairs of centre and ring vertex, and two closing centres: 1 + 18 + 2. It must
// match what RenderRenderable writes, as it sizes the chunk.
constexpr int kVerticesPerHalo = 21;

Vantu::Material* HaloMaterial()
{
    if (Object* existing = g_HaloMaterial ? Object::IDToPointer(g_HaloMaterial) : nullptr)
        return static_cast<Vantu::Material*>(existing);
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Hidden/Internal-Halo") : nullptr;
    if (!shader)
        return nullptr;
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 13);
    g_HaloMaterial = material ? material->GetInstanceID() : 0;
    return material;
}

// The falloff disc of the scene's render settings, else the built-in one.
void SetHaloFalloff()
{
    RenderSettings* settings = GetRenderSettings();
    Texture2D* texture = settings ? settings->GetHaloTexture() : nullptr;
    if (!texture)
        texture = GetHaloTexture();
    Prismel::PropertySheet* globals = Prismel::GetGlobalProperties();
    // Set as a global property, so the halo material itself stays unchanged.
    if (texture && globals)
        globals->SetTexture(FastPropertyName("_HaloFalloff").index, texture);
}
} // namespace

// Fades a halo out as the camera comes near: full colour from twice its size away, black and clear
// at one size. View z is negative in front of the camera.
ColorRGBA FadeHaloColor(ColorRGBA color, float viewZ, float size)
{
    if (viewZ <= -2 * size)
        return color;
    // Maps the distance from one to two sizes onto 0 to 255. At 1.5 sizes k is 128 and a channel
    // of 255 becomes 255 * 129 >> 8 = 128; at one size k is 0 and every channel becomes 0.
    const int k = int(std::floor(viewZ * -255.0f / size - 255.0f + 0.5f));
    auto scale = [k](uint8_t c) { return uint8_t(std::clamp((int(c) * (k + 1)) >> 8, 0, 255)); };
    return ColorRGBA(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}

// Leaves the camera manager so that it keeps no pointer to a destroyed object. That manager may
// already be gone.
HaloManager::~HaloManager()
{
    if (m_Registered)
        if (CameraManager* manager = GetCameraManagerPtr())
            manager->RemoveRenderable(this);
}

// May run more than once; m_Registered keeps the manager from being added twice.
void HaloManager::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    CameraManager* manager = GetCameraManagerPtr();
    if (manager && !m_Registered)
    {
        manager->AddRenderable(this, 3000);
        m_Registered = true;
    }
}

// The list stays in ascending handle order, so one more than the last is unused by any live halo.
// With 1, 2, 3 and 2 deleted the next is 4. An empty list starts again at 1.
int32_t HaloManager::AddHalo()
{
    Halo halo;
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

// An unknown handle is ignored.
void HaloManager::UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA color, float size,
                             uint32_t layers)
{
    for (Halo& halo : m_Halos)
        if (halo.handle == handle)
        {
            halo.position = position;
            halo.color = color;
            halo.size = size;
            halo.layers = layers;
            return;
        }
}

void HaloManager::DeleteHalo(int32_t handle)
{
    auto found = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const Halo& h) { return h.handle == handle; });
    // erase keeps the order of the rest, on which AddHalo relies.
    if (found != m_Halos.end())
        m_Halos.erase(found);
}

void HaloManager::RenderRenderable(const CullOutput& output)
{
    if (m_Halos.empty() || output.replacementShader)
        return;
    Vantu::Material* material = HaloMaterial();
    GfxDevice* device = GetGfxDevice();
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
    if (!material || !device || !camera)
        return;
    // The limit counts list entries, not visible halos: those skipped below use it up as well.
    const int n = std::min(int(m_Halos.size()), kMaxDrawnHalos);
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* out = nullptr;
    void* indices = nullptr;
    if (!vbo.AcquireChunk(kHaloChannels, uint32_t(n * kVerticesPerHalo), 0, kDrawTriangleStrip, &out, &indices))
        return;
    // Corners are built in view space, where offsets along x and y make each halo face the camera.
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    const uint32_t mask = camera->GetCullingMask();
    HaloVertex* v = static_cast<HaloVertex*>(out);
    int drawn = 0;
    for (int i = 0; i < n; ++i)
    {
        const Halo& halo = m_Halos[size_t(i)];
        const Vector3f p = view.MultiplyPoint3(halo.position);
        const float s = halo.size;
        // Draws only halos at least their own size in front of the camera: with size 2, z -2
        // passes and -1.9 does not. This also keeps FadeHaloColor within its range. The negated
        // form skips a NaN depth.
        if (!(p.z <= -s) || (halo.layers & mask) == 0)
            continue;
        const uint32_t c = FadeHaloColor(halo.color, p.z, s).GetUInt32();
        // The centre is pulled a third of the size towards the camera, which makes the disc a
        // shallow cone.
        const HaloVertex centre{p.x, p.y, p.z + 0.333f * s, c, 0.5f, 0.5f};
        const HaloVertex ring[8] = {{p.x - s, p.y, p.z, c, 0, 0.5f},     {p.x - s, p.y - s, p.z, c, 0, 0},
                                    {p.x, p.y - s, p.z, c, 0.5f, 0},     {p.x + s, p.y - s, p.z, c, 1, 0},
                                    {p.x + s, p.y, p.z, c, 1, 0.5f},     {p.x + s, p.y + s, p.z, c, 1, 1},
                                    {p.x, p.y + s, p.z, c, 0.5f, 1},     {p.x - s, p.y + s, p.z, c, 0, 1}};
        // A fan of eight triangles as a strip, doubled at both ends to join the next halo.
        *v++ = centre;
        // Nine steps for eight ring points: the last returns to the first and closes the fan.
        // Repeating the centre makes every second strip triangle empty, leaving those of two ring
        // points and the centre.
        for (int r = 0; r < 9; ++r)
        {
            *v++ = centre;
            *v++ = ring[r % 8];
        }
        *v++ = centre;
        *v++ = centre;
        ++drawn;
    }
    // Commits only the vertices written, and does so even when no halo was drawn, so the acquired
    // chunk is always closed.
    vbo.CommitChunk(uint32_t(drawn * kVerticesPerHalo), 0);
    // Saved for the end of the draw, since what is drawn afterwards needs the camera's matrices
    // back.
    const Matrix4x4f savedView = device->GetViewMatrix(), savedWorld = device->GetWorldMatrix();
    // The vertices are already in view space, so neither matrix may move them again.
    device->SetViewMatrix(Matrix4x4f());
    device->SetWorldMatrix(Matrix4x4f());
    SetHaloFalloff();
    if (const ChannelAssigns* channels = material->SetPass(0); channels && drawn > 0)
        vbo.DrawChunk(*channels);
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

HaloManager* GetHaloManager()
{
    GameManager* manager = GlobalManagerTable::GetSlot(kHaloManagerSlot);
    // The slot holds a general GameManager, so the class is checked before the cast; an empty slot
    // gives null.
    return manager && manager->IsDerivedFrom(ClassID_HaloManager) ? static_cast<HaloManager*>(manager) : nullptr;
}

namespace
{
void RegisterHaloManagerClass()
{
    RegisterObjectClass<HaloManager>();
    RegisterObjectTransfers<HaloManager>();
}
} // namespace

void RegisterClass_HaloManager()
{
    // Needs no start-up or shutdown hooks: AwakeAfterLoad and the destructor handle the tie to the
    // camera manager.
    RegisterClassCallbacks(ClassID_HaloManager, &RegisterHaloManagerClass, nullptr, nullptr, nullptr);
}
