#pragma once
// A material whose textures the procedural kit generates at run time from a package: the
// package's inputs with their current values, the generated textures (one per selected
// output), the output size and mipmap choice, a loading behaviour and an optional "$time"
// animation. Linking and generation requests go to the engine's procedural material queue;
// the generator fills the textures through it. Also the package asset itself.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/ProceduralMaterialInterface.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/ProceduralTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace Platform
{
namespace ProceduralKit
{
class Handle;
}
} // namespace Platform

// Persistent class IDs of the package and the material, outside the game's class list as the
// procedural texture's.
constexpr int32_t ClassID_SubstanceArchive = 184;
constexpr int32_t ClassID_ProceduralMaterial = 185;

// A procedural package: the kit's package text, and the linked data kept per prototype for
// materials linked alone.
class SubstanceArchive : public NamedObject
{
  public:
    typedef NamedObject Super;
    static constexpr int32_t kClassID = ClassID_SubstanceArchive;
    static const char* GetClassStringStatic() { return "SubstanceArchive"; }
    int32_t GetClassID() const override { return kClassID; }
    explicit SubstanceArchive(MemoryLabel label) : NamedObject(label) {}

    const std::vector<uint8_t>& GetPackageData() const { return m_PackageData; }
    void SetPackageData(const std::string& text) { m_PackageData.assign(text.begin(), text.end()); }
    // Set while a link has this package pushed, with the prototypes pushed.
    bool m_Pushed = false;
    std::set<std::string> m_PushedPrototypes;
    // The package's linked data for the prototype, or null.
    const std::string* GetLinkedData(const std::string& prototype) const;
    bool SaveLinkedData(const std::string& prototype, const std::string& data);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_PackageData);
        transfer.Align();
    }

  private:
    std::vector<uint8_t> m_PackageData;
    std::map<std::string, std::string> m_LinkedData;
};

struct SubstanceValueRecord
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        TRANSFER(texture);
    }
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        TRANSFER(text);
        transfer.Align();
    }
};

struct SubstanceInput
{
    // flags
    static constexpr uint32_t kChanged = 0x2;
    static constexpr uint32_t kSendToKit = 0x8;
    static constexpr uint32_t kClamp = 0x10;

    std::string name, label, group;
    int32_t type = 1;
    SubstanceValueRecord value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0.0f;
    uint32_t flags = kSendToKit;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;
    // The identifier after linking.
    uint32_t linkedIdentifier = 0;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(name);
        transfer.Align();
        TRANSFER(label);
        transfer.Align();
        TRANSFER(group);
        transfer.Align();
        TRANSFER(type);
        TRANSFER(value);
        TRANSFER(internalType);
        TRANSFER(internalIndex);
        TRANSFER(internalIdentifier);
        TRANSFER(componentLabels);
        TRANSFER(minimum);
        TRANSFER(maximum);
        TRANSFER(step);
        TRANSFER(flags);
        TRANSFER(alteredTexturesUID);
        TRANSFER(enumValues);
        if constexpr (TransferFunction::IsReading())
            flags = (flags & ~0xCu) | kSendToKit;
    }
};

struct Hash128Bytes
{
    uint8_t bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

// The record shared by materials linked together.
struct SubstanceLinkedData
{
    std::string data;
    Platform::ProceduralKit::Handle* handle = nullptr;
    int32_t references = 0;
    // The data belongs to the package (a material linked alone keeps it there).
    bool ownedByPackage = false;
};

// Component count of the kit's input types 0..10; -1 for none.
int GetSubstanceComponentCount(int internalType);

class ProceduralMaterial : public Vantu::Material
{
  public:
    typedef Vantu::Material Super;
    static constexpr int32_t kClassID = ClassID_ProceduralMaterial;
    static const char* GetClassStringStatic() { return "ProceduralMaterial"; }
    int32_t GetClassID() const override { return kClassID; }
    enum Flags : uint32_t
    {
        kClearedOnRead = 0x1,
        kAnimated = 0x4,
        kNeedsTextureCopies = 0x8,
        kConstantSizeAndSeed = 0x20,
        kGenerateWhileUnlinked = 0x40,
        kLinkedDataInPackage = 0x80,
        kBroken = 0x800,
        kKeepReadableCopy = 0x1000,
        kForgotten = 0x4000,
        kValueChanged = 0x10000,
    };

    explicit ProceduralMaterial(MemoryLabel label);
    ~ProceduralMaterial() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void AwakeAfterThreadedLoad() override;

    static ProceduralMaterial* NewProceduralMaterial(int32_t awakeMode, MemoryLabel label);
    static ProceduralMaterial* Clone(ProceduralMaterial& source);

    void AwakeDependencies(bool loadedOnly);
    void FixAlphaSourceUIDs();
    void Regenerate();
    void CloneTextures();
    static void ReloadAll(bool unload, bool reload);
    void UpdateAnimation(float time);
    void QueueInputValue(const std::string& name, const float values[4]);
    void ApplyInputValue(const std::string& name, const SubstanceValue& value);
    void ReleaseLinkedHandle();
    static void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
    Platform::ProceduralKit::Handle* GetSubstanceHandle() const;
    SubstanceLinkedData* GetLinkedData() const { return m_LinkedData; }

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    int32_t GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int32_t behavior) { m_LoadingBehavior = behavior; }
    int32_t GetLoadEpoch() const { return m_LoadEpoch; }
    SubstanceArchive* GetPackage() const { return m_Package; }
    void SetPackage(SubstanceArchive* package) { m_SubstancePackage = package; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    // log2 of the output size.
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetSize(int32_t log2Width, int32_t log2Height)
    {
        m_Width = log2Width;
        m_Height = log2Height;
    }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    void SetGenerateMipmaps(bool generate) { m_GenerateMipmaps = generate; }
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t rate) { m_AnimationUpdateRate = rate; }
    std::vector<PPtr<ProceduralTexture>>& GetTextureReferences() { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetTextures() const { return m_ResolvedTextures; }
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    SubstanceInput* FindInput(const std::string& name);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    friend struct ProceduralLinking;

    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_Package = nullptr;
    SubstanceLinkedData* m_LinkedData = nullptr;
    std::string m_PrototypeName;
    int32_t m_Width = 9, m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_ResolvedTextures;
    std::vector<SubstanceInput> m_Inputs;
    Hash128Bytes m_Hash;
    // One record per image input: its resolved texture.
    std::vector<Texture2D*> m_ImageInputs;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    uint32_t m_Flags = 0;
    int32_t m_LoadingBehavior = 1;
    int32_t m_LoadEpoch = 0;
};

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    TRANSFER(m_GenerateMipmaps);
    transfer.Align();
    TRANSFER(m_Textures);
    TRANSFER(m_Flags);
    TRANSFER(m_LoadingBehavior);
    TRANSFER(m_SubstancePackage);
    TRANSFER(m_Inputs);
    TRANSFER(m_PrototypeName);
    transfer.Align();
    TRANSFER(m_AnimationUpdateRate);
    TRANSFER(m_Hash);
    if constexpr (TransferFunction::IsReading())
        m_Flags &= ~uint32_t(kClearedOnRead | kValueChanged);
    else
        m_Flags &= ~uint32_t(kValueChanged);
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
}

// The engine's procedural generation: the queue, a generator thread that links and renders
// through the kit, and the material interface the queue asks. Main thread.
void StartProceduralGeneration();
void StopProceduralGeneration();

void RegisterClass_ProceduralMaterial();
void RegisterClass_ProceduralTexture();
void RegisterClass_SubstanceArchive();
