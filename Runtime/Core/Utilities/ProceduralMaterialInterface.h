#pragma once
// What the procedural material queue needs of procedural materials and their textures, which
// live higher up with the other materials and textures and implement this interface when they
// exist. The queue only holds pointers to them and asks through here. Until an implementation
// is set, the default answers as if no material were flagged, linked or animated, and does
// nothing when asked to act.
#include <cstdint>
#include <string>

class ProceduralMaterial;
class ProceduralTexture;
// The record shared by materials linked together; it holds their Substance handle.
struct SubstanceLinkedData;

// Bits of a procedural material's m_Flags that the queue reads or sets.
enum ProceduralMaterialFlags : uint32_t
{
    kProceduralMaterialAnimated = 0x4,
    kProceduralMaterialBroken = 0x800,
    kProceduralMaterialUnregistered = 0x4000,
};

// The value of one procedural input; copied whole.
struct SubstanceValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Instance ID of a Texture2D, 0 for none.
    int32_t texture = 0;
};

// One generated texture image. The pixel data is a block under the Substance memory label;
// whoever takes the image from the queue frees it after the upload.
struct GeneratedImage
{
    void* pixelData = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    // 0: the full chain for the image's size.
    uint8_t mipmapCount = 0;
};

class ProceduralMaterialInterface
{
  public:
    virtual ~ProceduralMaterialInterface() = default;

    virtual uint32_t GetFlags(ProceduralMaterial& material) { return 0; }
    // Sets kProceduralMaterialUnregistered in the material's m_Flags.
    virtual void MarkUnregistered(ProceduralMaterial& material) {}
    virtual SubstanceLinkedData* GetSubstanceLinkedData(ProceduralMaterial& material) { return nullptr; }
    // Null while the material is not linked.
    virtual void* GetSubstanceHandle(ProceduralMaterial& material) { return nullptr; }
    // The load epoch the material was stamped with when constructed.
    virtual int32_t GetLoadEpoch(ProceduralMaterial& material) { return 0; }
    // Stores the value into the material's input of that name (under the procedural-material
    // lock); nothing when it has no such input.
    virtual void ApplyInputValue(ProceduralMaterial& material, const std::string& name,
                                 const SubstanceValue& value)
    {
    }
    // Follows the game time; may queue a "$time" input and a regeneration.
    virtual void UpdateAnimation(ProceduralMaterial& material, float time) {}

    // The material that owns the texture, or null.
    virtual ProceduralMaterial* GetOwningMaterial(ProceduralTexture& texture) { return nullptr; }
    // Uploads the image into the texture; the pixel data stays with the caller.
    virtual void UploadGeneratedImage(ProceduralTexture& texture, const GeneratedImage& image) {}
};

// Never null: answers the plain default until an implementation is set.
ProceduralMaterialInterface& GetProceduralMaterialInterface();
// Null restores the default.
void SetProceduralMaterialInterface(ProceduralMaterialInterface* implementation);
