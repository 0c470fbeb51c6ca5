#pragma once
// Lens flares: a Flare asset is a set of textured sprites strung along the line from a light's
// screen position through the screen centre. Lights that name a flare keep a slot in the
// process's flare manager; a camera whose game object has an enabled FlareLayer tracks how
// visible each flare is (fading as colliders hide the light or it leaves the view) and draws
// the flares after its scene, with "Hidden/Internal-Flare". Main thread.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class ChannelAssigns;
class Texture;

// A colour of four floats in the stream.
struct FlareColor
{
    float r = 1, g = 1, b = 1, a = 1;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

struct FlareElement
{
    int32_t imageIndex = 0;
    float position = 0; // along the flare line: 0 at the light, 1 at the screen centre
    float size = 10;
    FlareColor color;
    bool useLightColor = true;
    bool rotate = false;
    bool zoom = false;
    bool fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(imageIndex, "m_ImageIndex");
        transfer.Transfer(position, "m_Position");
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(color, "m_Color");
        transfer.Transfer(useLightColor, "m_UseLightColor");
        transfer.Transfer(rotate, "m_Rotate");
        transfer.Transfer(zoom, "m_Zoom");
        transfer.Transfer(fade, "m_Fade");
        transfer.Align();
    }
};

class Flare : public NamedObject
{
    VANTU_OBJECT_CLASS(Flare, NamedObject)
  public:
    explicit Flare(MemoryLabel label) : NamedObject(label) {}
    void AwakeAfterLoad(int32_t awakeMode) override;

    std::vector<FlareElement>& GetElements() { return m_Elements; }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int32_t GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int32_t layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }
    // Half a texel of the texture, worked out once; (0, 0) without a texture.
    void GetHalfTexel(float& x, float& y);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_FlareTexture, "m_FlareTexture");
            return;
        }
        transfer.Transfer(m_Elements, "m_Elements");
        transfer.Transfer(m_FlareTexture, "m_FlareTexture");
        transfer.Transfer(m_TextureLayout, "m_TextureLayout");
        transfer.Transfer(m_UseFog, "m_UseFog");
        transfer.Align();
    }

  private:
    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;
    float m_HalfTexel[2] = {-1, -1};
};

// The camera component that asks for flares: while enabled, its camera has visibilities in the
// flare manager and draws the flares.
class FlareLayer : public Behaviour
{
    VANTU_OBJECT_CLASS(FlareLayer, Behaviour)
  public:
    explicit FlareLayer(MemoryLabel label) : Behaviour(label) {}
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class FlareManager
{
  public:
    struct Slot
    {
        ColorRGBAf color;
        Vector3f position; // a world direction for a directional flare
        int32_t flare = 0;
        uint32_t layers = 0xFFFFFFFFu;
        uint32_t ignoreLayers = 0xFFFFFFFFu; // layers that do not hide the flare
        float brightness = 0;
        float fadeSpeed = 3; // visibility change per second
        bool directional = false;
        bool used = false;
    };

    // The first unused slot, else a new one; its visibility is 0 for every camera.
    int AddFlare();
    // An index out of range changes nothing.
    void UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, uint32_t layers, uint32_t ignoreLayers);
    // The slot is kept for reuse.
    void DeleteFlare(int index);

    // A camera's visibilities, one per slot; a camera without them draws no flares.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // Fades each flare's visibility for the camera towards whether it is seen now.
    void UpdateVisibility(Camera& camera);
    // Draws the flares of the camera manager's current camera.
    void RenderFlares();

    const std::vector<Slot>& GetSlots() const { return m_Slots; }
    // -1 for a camera without visibilities or a slot out of range.
    float GetVisibility(const Camera& camera, int index) const;

  private:
    void RenderFlare(Flare& flare, const Vector3f& viewPosition, float brightness,
                     const ColorRGBAf& lightColor, const ChannelAssigns& channels);

    std::map<int32_t, std::vector<float>> m_Visibility; // by camera instance ID
    std::vector<Slot> m_Slots;
};

// The manager, made on first use.
FlareManager& GetFlareManager();
// The manager when it exists, else null (after the shutdown of the flare classes).
FlareManager* GetFlareManagerPtr();
// Frees the manager and forgets the flare material (the flare layer class's shutdown).
void DestroyFlareManager();
// The camera frame's flare step: the camera's enabled FlareLayer, when it has one, draws.
void RenderFlareLayerOf(Camera& camera);
// The texture rectangle of an image of a flare texture layout: u from uv[0] to uv[1], image y
// (0 at the top) from uv[2] to uv[3], each side pulled in by the half texel.
void GetFlareImageRect(int layout, int image, float halfX, float halfY, float uv[4]);

// The player registers neither class: flare assets and flare layers are not part of its
// content. Tests register them to draw flares.
void RegisterClass_Flare();
void RegisterClass_FlareLayer();
