// Procedural materials and their textures on the real generator: a material whose graph is a
// known gradient, its texture's pixels read back from the driver as a placeholder, after
// generation and after a reload from its baked pixels; input values and their conditioning;
// materials that cannot be linked.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/ProceduralMaterialQueue.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Shaders/ProceduralMaterial.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Shaders/Textures/TextureTestSupport.h"

namespace
{
// The initialiser runs these calls before the tests start. The && chain stops at the first call
// that returns false, which would leave the later classes unregistered.
const bool g_ProceduralClassesAreReal =
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_SubstanceArchive, &RegisterClass_SubstanceArchive) &&
    UseRealClassForTests(ClassID_ProceduralMaterial, &RegisterClass_ProceduralMaterial) &&
    UseRealClassForTests(ClassID_ProceduralTexture, &RegisterClass_ProceduralTexture) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader);

// A material's shader with one 2D texture property, so that the material has a property sheet;
// its programs are stand-ins that nothing draws with.
const char* const kTextureShader =
    "Shader \"Test/Procedural\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { "
    "Program \"vp\" { SubProgram \"gles \" { \"void main() {}\" } } "
    "Program \"fp\" { SubProgram \"gles \" { \"void main() {}\" } } } } }";

// The returned pointer is a non-null mark that must not be dereferenced or deleted. Reporting
// support lets the shader parse without compiling its programs.
GpuProgram* StandInProgram(const Prismel::ParserSubProgram&, int, Prismel::ShaderErrors&, bool& supported)
{
    supported = true;
    return reinterpret_cast<GpuProgram*>(uintptr_t(1));
}

// Red rising from 0 at the left to 1 at the right; the second output is the same ramp in blue.
const char* const kRampPackage = "graph ramp\n"
                                 "input 11 $mix 0\n"
                                 "node g gradient horizontal 0 0 0 1 1 0 0 1\n"
                                 "node blue gradient horizontal 0 0 0 1 0 0 1 1\n"
                                 "node m blend g blue $mix\n"
                                 "output 7 m\n";

// Tests wire up a package, a texture, a shader and a material, wake them, wait for the queue, and
// then look at the uploads the device recorded or at the pixels the driver holds. The fixture owns
// the objects listed in m_Objects. A test that destroys one itself must take it off the list, and
// one that receives a new object must add it.
class ProceduralTextureTest : public TextureDeviceTest
{
  protected:
    void SetUp() override
    {
        (void)g_ProceduralClassesAreReal;
        TextureDeviceTest::SetUp();
        // ReadBack needs textures that exist in the driver; recording the uploads would not be
        // enough for it.
        m_Device->uploadsToDriver = true;
        // The factory is global, so the former one is kept for TearDown to put back.
        m_PreviousProgramFactory = Prismel::GetGpuProgramFactory();
        Prismel::SetGpuProgramFactory(&StandInProgram);
        StartProceduralGeneration();
    }
    void TearDown() override
    {
        // Generation stops before the objects go, as at shutdown.
        ProceduralMaterialQueue* queue = GetProceduralMaterialQueue();
        // Work still in flight could touch the objects deleted below, so it has to finish first.
        if (queue)
            queue->WaitForEpoch(nullptr);
        // Reverse order deletes a material before the shader, textures and package made ahead of
        // it, to which it refers.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            Object::Delete(*it);
        m_Objects.clear();
        // The queue has to outlast the objects, because destroying a material or a texture waits
        // on the queue's processing lock.
        StopProceduralGeneration();
        // Materials without a shader of their own looked up the default one.
        Shader::CleanupShaderSystem();
        Prismel::SetGpuProgramFactory(m_PreviousProgramFactory);
        TextureDeviceTest::TearDown();
    }
    Prismel::GpuProgramFactory m_PreviousProgramFactory = nullptr;

    // Creates the object through the class registry, so the cast is right only because the real
    // classes were registered above. The fixture deletes the result, and callers just borrow it.
    template <class T> T* MakeObject()
    {
        Object* object = Object::Produce(T::kClassID, 0, kMemTexture, kCreateObjectDefault);
        object->Reset();
        m_Objects.push_back(object);
        return static_cast<T*>(object);
    }

    // The identifier 11 is the one the package gives in "input 11 $mix", and the two must agree.
    // Callers pass 0 for the red ramp.
    SubstanceInput MixInput(float value)
    {
        SubstanceInput input;
        input.name = "$mix";
        input.internalType = 0;
        input.internalIndex = 0;
        input.internalIdentifier = 11;
        input.value.scalar[0] = value;
        return input;
    }

    // A texture on output 7 of a 4x1 material of the ramp package, not yet woken.
    ProceduralMaterial* MakeRampMaterial(ProceduralTexture*& texture, uint32_t flags,
                                         const std::string& packageData = kRampPackage)
    {
        SubstanceArchive* package = MakeObject<SubstanceArchive>();
        package->SetPackageData(packageData);
        texture = MakeObject<ProceduralTexture>();
        texture->SetName("ramp");
        // The upper 32 bits of the UID hold the output number, here 7, as in "output 7 m".
        texture->SetSubstanceTextureUID(uint64_t(7) << 32);
        texture->SetFormat(1);
        Shader* shader = MakeObject<Shader>();
        EXPECT_TRUE(shader->SetScript(kTextureShader)) << m_Log.Text();
        ProceduralMaterial* material = MakeObject<ProceduralMaterial>();
        material->SetShader(shader);
        material->SetPackage(package);
        material->SetPrototypeName("ramp");
        // The sizes are powers of two: 2 and 0 mean 4x1. Without mipmaps a generated RGBA32
        // texture is then 4 * 1 * 4 = 16 bytes.
        material->SetSize(2, 0);
        material->SetGenerateMipmaps(false);
        material->SetFlags(flags);
        material->GetTextureReferences().push_back(texture);
        material->GetInputs().push_back(MixInput(0.0f));
        return material;
    }

    // The ramp material's texture, both woken and generated once.
    ProceduralMaterial* GenerateRamp(ProceduralTexture*& texture)
    {
        // Flags of 0 keep no readable copy, so a later reload cannot take its pixels from memory.
        ProceduralMaterial* material = MakeRampMaterial(texture, 0);
        // The texture wakes first and gets its placeholder. The material's waking then leads to
        // the generation that replaces it.
        texture->AwakeAfterLoad(0);
        material->AwakeAfterLoad(0);
        WaitForGeneration();
        return material;
    }

    // The top level of the texture as the driver holds it, read through a framebuffer.
    std::vector<uint32_t> ReadBack(Texture& texture, int width, int height)
    {
        // A name of 0 means the driver has no texture under this ID, and nothing read below would
        // mean anything.
        const GLuint name = GLuint(LookupTextureIDMap(texture.GetTextureID()));
        EXPECT_NE(name, 0u);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::vector<uint32_t> pixels = ReadTestPixels(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        // The calls above went to GL directly, so the state the device remembers no longer matches
        // the driver and has to be dropped.
        m_Device->InvalidateState();
        EXPECT_TRUE(GLESTestContext::Get()->MakeFramebuffer(8, 8));
        return pixels;
    }

    // Generation does not finish within the call that asks for it. Upload counts, states and
    // pixels are settled only after this wait.
    void WaitForGeneration() { GetProceduralMaterialQueue()->WaitForEpoch(nullptr); }

    // The ramp runs from 0 to 1 over four texels, so texel i is 255 * i / 3, which gives 0, 85,
    // 170 and 255 with no rounding.
    static std::vector<uint32_t> Ramp(bool blue)
    {
        std::vector<uint32_t> pixels;
        for (uint8_t value : {0, 85, 170, 255})
            pixels.push_back(blue ? RGBA(0, 0, value, 255) : RGBA(value, 0, 0, 255));
        return pixels;
    }
};

TEST_F(ProceduralTextureTest, GradientShowsAfterThePlaceholderAndAgainFromBakedPixels)
{
    ProceduralTexture* texture = nullptr;
    // The readable copy is what the file written later in this test will hold. Without it the
    // reloaded texture would have no baked pixels.
    ProceduralMaterial* material = MakeRampMaterial(texture, ProceduralMaterial::kKeepReadableCopy);
    EXPECT_TRUE(texture->QueryClassFlag()); // as every texture

    texture->AwakeAfterLoad(0);
    EXPECT_EQ(texture->GetUploadState(), kProceduralPlaceholderUploaded);
    ASSERT_FALSE(m_Device->uploads.empty());
    // A first upload has no storage to reuse, so it must ask for new storage.
    EXPECT_TRUE(m_Device->uploads.back().flags & kUploadNewStorage);
    // The placeholder's bytes FF 00 00 FF are one ARGB pixel: opaque blue.
    EXPECT_EQ(ReadBack(*texture, 1, 1), std::vector<uint32_t>{RGBA(0, 0, 255, 255)});

    material->AwakeAfterLoad(0);
    WaitForGeneration();
    ASSERT_NE(material->GetSubstanceHandle(), nullptr) << m_Log.Text();
    ASSERT_EQ(texture->GetUploadState(), kProceduralGeneratedUploaded) << m_Log.Text();
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->GetDataHeight(), 1);
    EXPECT_EQ(ReadBack(*texture, 4, 1), Ramp(false));
    EXPECT_TRUE(m_Device->uploads.back().flags & kUploadNewStorage) << "the placeholder was 1x1";
    ASSERT_EQ(texture->GetBakedData().size(), 16u) << "the readable copy holds the top level";
    EXPECT_EQ(texture->GetBakedParameters().mipLevels, 1);

    // What a file holds of the texture brings the same pixels back without generation.
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*texture, bytes, 0);
    ProceduralTexture* reloaded = MakeObject<ProceduralTexture>();
    ReadObjectFromBuffer(*reloaded, bytes, 0);
    reloaded->AwakeAfterLoad(0);
    EXPECT_EQ(reloaded->GetUploadState(), kProceduralBakedUploaded);
    EXPECT_TRUE(m_Device->uploads.back().flags & kUploadNewStorage);
    EXPECT_TRUE(reloaded->GetBakedData().empty()) << "the baked bytes go once on the device";
    EXPECT_EQ(ReadBack(*reloaded, 4, 1), Ramp(false));

    // An input change regenerates into the same storage.
    const size_t uploads = m_Device->uploads.size();
    const size_t deleted = m_Device->deleted.size();
    // This is the value of $mix and not a colour. A mix of 1 in the first component picks the blue
    // gradient entirely, and the other three are unused by this scalar input.
    const float blue[4] = {1, 0, 0, 0};
    material->QueueInputValue("$mix", blue);
    // Queueing the value starts no work that the test relies on. The new pixels are expected after
    // Regenerate and the wait.
    material->Regenerate();
    WaitForGeneration();
    ASSERT_EQ(m_Device->uploads.size(), uploads + 1);
    EXPECT_EQ(m_Device->deleted.size(), deleted) << "same size and format reuse the storage";
    EXPECT_FALSE(m_Device->uploads.back().flags & kUploadNewStorage);
    EXPECT_EQ(ReadBack(*texture, 4, 1), Ramp(true));
}

TEST_F(ProceduralTextureTest, TextureReloadGeneratesAgainIntoNewStorage)
{
    ProceduralTexture* texture = nullptr;
    GenerateRamp(texture);
    ASSERT_EQ(texture->GetUploadState(), kProceduralGeneratedUploaded) << m_Log.Text();
    const size_t uploads = m_Device->uploads.size();
    const size_t deleted = m_Device->deleted.size();

    // No wait follows this call, so the new pixels must be on the device when it returns. The
    // material kept no readable copy, which means they have to be generated again.
    Texture::ReloadAll(true, true, false);
    ASSERT_EQ(m_Device->uploads.size(), uploads + 1);
    EXPECT_EQ(m_Device->deleted.size(), deleted + 1) << "the remembered size was reset: new storage";
    EXPECT_TRUE(m_Device->uploads.back().flags & kUploadNewStorage);
    EXPECT_EQ(ReadBack(*texture, 4, 1), Ramp(false));
}

TEST_F(ProceduralTextureTest, EveryUploadCarriesTheTexturesUsage)
{
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* material = MakeRampMaterial(texture, ProceduralMaterial::kKeepReadableCopy);
    // Set before the first waking, so that the placeholder, the generated pixels and the baked
    // pixels can all carry it.
    texture->SetLightmapFormat(2);
    // Takes the usage field out of the flags of the latest upload. It must be read straight after
    // the upload in question, before another one is recorded.
    auto usage = [&]
    { return (m_Device->uploads.back().flags & kUploadUsageModeMask) >> kUploadUsageModeShift; };
    texture->AwakeAfterLoad(0);
    ASSERT_EQ(texture->GetUploadState(), kProceduralPlaceholderUploaded);
    EXPECT_EQ(usage(), 2u) << "placeholder";
    material->AwakeAfterLoad(0);
    WaitForGeneration();
    ASSERT_EQ(texture->GetUploadState(), kProceduralGeneratedUploaded) << m_Log.Text();
    EXPECT_EQ(usage(), 2u) << "generated";
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*texture, bytes, 0);
    // The reloaded texture gets no lightmap format from the test. The 2 in its upload must have
    // come through the file.
    ProceduralTexture* reloaded = MakeObject<ProceduralTexture>();
    ReadObjectFromBuffer(*reloaded, bytes, 0);
    reloaded->AwakeAfterLoad(0);
    ASSERT_EQ(reloaded->GetUploadState(), kProceduralBakedUploaded);
    EXPECT_EQ(usage(), 2u) << "baked";
}

TEST_F(ProceduralTextureTest, TheObjectModelsCleanupDeletesTheGeneratedDeviceTexture)
{
    ProceduralTexture* texture = nullptr;
    GenerateRamp(texture);
    ASSERT_EQ(texture->GetUploadState(), kProceduralGeneratedUploaded) << m_Log.Text();
    // The ID is saved because releasing sets the texture's own ID back to 0.
    const TextureID id = texture->GetTextureID();
    // With the record emptied, the comparison below demands exactly one deletion, that of this
    // texture.
    m_Device->deleted.clear();
    // The call goes through the base class, as a caller that knows nothing of textures would make
    // it.
    Object& object = *texture;
    EXPECT_TRUE(object.ReleaseDeviceResources());
    EXPECT_EQ(m_Device->deleted, std::vector<TextureID>{id});
    EXPECT_EQ(Texture::FindTextureByID(id), nullptr);
    EXPECT_EQ(texture->GetTextureID(), 0u);
}

TEST_F(ProceduralTextureTest, TimeUpdatesWithinTheRateQueueOnce)
{
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* material = MakeRampMaterial(texture, 0);
    SubstanceInput time = MixInput(0.0f);
    time.name = "$time";
    material->GetInputs().push_back(time);
    material->SetAnimationUpdateRate(42);
    texture->AwakeAfterLoad(0);
    material->AwakeAfterLoad(0);
    WaitForGeneration();
    ASSERT_EQ(texture->GetUploadState(), kProceduralGeneratedUploaded) << m_Log.Text();

    // Times are measured from the last accepted update. After 1.0, a step of 0.03 is too short for
    // the rate and is dropped, while 1.05 is 0.05 later and passes. Measured from the dropped 1.03
    // it would be just 0.02. Going back to 0.5 also regenerates, so a clock that restarts does not
    // stall the animation.
    struct Step
    {
        float time;
        bool regenerates;
    } steps[] = {{1.0f, true}, {1.03f, false}, {1.05f, true}, {0.5f, true}};
    for (const Step& step : steps)
    {
        const size_t uploads = m_Device->uploads.size();
        material->UpdateAnimation(step.time);
        WaitForGeneration();
        EXPECT_EQ(m_Device->uploads.size(), uploads + (step.regenerates ? 1 : 0)) << step.time;
        // A dropped update must not store its time either. The one such step follows 1.0, which is
        // why that value is written out here.
        EXPECT_FLOAT_EQ(material->FindInput("$time")->value.scalar[0], step.regenerates ? step.time : 1.0f)
            << step.time;
    }
}

TEST_F(ProceduralTextureTest, AnInstanceGeneratesIntoTextureCopiesOfItsOwn)
{
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* material = MakeRampMaterial(texture, 0);
    const FastPropertyName mainTexture("_MainTex");
    // The material has to show the texture by its saved property. Otherwise the instance would
    // have no entry to switch to the copy.
    material->GetSavedProperties().m_TexEnvs[mainTexture].m_Texture.m_InstanceID = texture->GetInstanceID();
    texture->AwakeAfterLoad(0);
    material->AwakeAfterLoad(0);
    WaitForGeneration();
    ASSERT_EQ(texture->GetUploadState(), kProceduralGeneratedUploaded) << m_Log.Text();

    Vantu::Material* instance = Vantu::Material::GetInstantiatedMaterial(material, 4242, true);
    ASSERT_NE(instance, nullptr);
    // The instance was not made by MakeObject, so it is handed to the fixture for deletion.
    m_Objects.push_back(instance);
    ASSERT_EQ(instance->GetClassID(), ClassID_ProceduralMaterial);
    ProceduralMaterial* procedural = static_cast<ProceduralMaterial*>(instance);
    // The flag marks that the instance still refers to the shared texture. The copy is looked for
    // after its first generation.
    EXPECT_TRUE(procedural->GetFlags() & ProceduralMaterial::kNeedsTextureCopies);
    const float blue[4] = {1, 0, 0, 0};
    procedural->QueueInputValue("$mix", blue);
    procedural->Regenerate();
    WaitForGeneration();
    ASSERT_EQ(procedural->GetTextures().size(), 1u);
    ProceduralTexture* copy = procedural->GetTextures()[0];
    ASSERT_NE(copy, nullptr);
    // This must hold before the copy is added to m_Objects. If it were the shared texture,
    // TearDown would delete the same object twice.
    ASSERT_NE(copy, texture);
    m_Objects.push_back(copy);
    EXPECT_EQ(instance->GetTextureInstanceID(mainTexture.index), copy->GetInstanceID())
        << "the instance shows its own copy";
    EXPECT_EQ(ReadBack(*copy, 4, 1), Ramp(true));
    // Reading the first texture after the instance has generated proves that the blue pixels did
    // not go into shared storage.
    EXPECT_EQ(ReadBack(*texture, 4, 1), Ramp(false)) << "the shared material keeps its pixels";
}

TEST_F(ProceduralTextureTest, ACopySwitchesEveryPropertyOfTheSheetThatShowsItsSource)
{
    ProceduralTexture* source = nullptr;
    ProceduralMaterial* material = MakeRampMaterial(source, 0);
    // Uploading the placeholder directly gives the source a device texture without waking the
    // material or generating.
    source->UploadPlaceholder();
    ASSERT_NE(source->GetTextureID(), 0u);
    const int32_t mainTexture = FastPropertyName("_MainTex").index;
    // Set on a property the material never saved: only the sheet holds it.
    const int32_t extra = FastPropertyName("_Extra").index;
    material->SetTexture(mainTexture, source);
    material->SetTexture(extra, source);
    // Confirms the starting point: _Extra has no saved entry, so switching the saved properties
    // alone would miss it.
    ASSERT_EQ(material->GetSavedProperties().m_TexEnvs.count(FastPropertyName("_Extra")), 0u);

    ProceduralTexture* copy = ProceduralTexture::Clone(*source, *material);
    ASSERT_NE(copy, nullptr);
    m_Objects.push_back(copy);
    // Replaces the source by the copy wherever the sheet shows the source, and in the saved entry
    // for _MainTex.
    copy->ApplyToMaterial();
    const Prismel::PropertySheet* sheet = material->GetProperties();
    ASSERT_NE(sheet, nullptr);
    for (int32_t property : {mainTexture, extra})
    {
        const Prismel::TexEnv* env = sheet->GetTexEnv(property);
        ASSERT_NE(env, nullptr) << FastPropertyName::GetName(property);
        // The sheet holds the texture by its TexEnvTexture base, so the cast makes the two
        // pointers comparable at that base.
        EXPECT_EQ(env->m_Texture, static_cast<TexEnvTexture*>(copy)) << FastPropertyName::GetName(property);
    }
    EXPECT_EQ(material->GetTextureInstanceID(mainTexture), copy->GetInstanceID())
        << "the saved entry follows";
    // The request is cleared once it has been carried out, so it is not applied a second time.
    EXPECT_FALSE(copy->GetStateFlags() & ProceduralTexture::kApplyToMaterial);
}

TEST_F(ProceduralTextureTest, InputsThatChangeAnAlphaSourceAlsoChangeTheTexturesItFeeds)
{
    // Output 9 feeds the alpha of the texture on output 7.
    ProceduralTexture* texture = nullptr;
    // Adds an output that the blend does not use, so its number can reach the texture on output 7
    // only through the alpha source.
    ProceduralMaterial* material = MakeRampMaterial(texture, 0, std::string(kRampPackage) + "output 9 g\n");
    texture->SetAlphaSource(1);
    texture->SetAlphaSourceUID(uint64_t(9) << 32);
    // The input starts out naming output 9 alone. Linking must add 7, because the texture there
    // takes its alpha from 9. These are plain output numbers, without the shift that the texture
    // UIDs have.
    material->GetInputs()[0].alteredTexturesUID = {9};
    texture->AwakeAfterLoad(0);
    material->AwakeAfterLoad(0);
    WaitForGeneration();
    ASSERT_NE(material->GetSubstanceHandle(), nullptr) << m_Log.Text();
    EXPECT_EQ(material->GetInputs()[0].alteredTexturesUID, (std::set<uint32_t>{7, 9}));
}

TEST_F(ProceduralTextureTest, BakedPixelsGoToTheDeviceWithTheLayoutTheFileGives)
{
    struct Case
    {
        const char* what;
        TextureParameters layout;
        size_t bytes;
    };
    // The layouts are width, height, mip count and format. 4x1 in RGBA32 is 16 bytes. Three levels
    // of 4x4 would be 64 + 16 + 4 = 84 bytes, of which the second case has the first 16.
    const Case cases[] = {
        {"a stored mip count of 0", {4, 1, 0, kTexFormatRGBA32}, 16},
        // The device uploads what the bytes hold and reads no further.
        {"bytes shorter than their layout", {4, 4, 3, kTexFormatRGBA32}, 16},
    };
    for (const Case& c : cases)
    {
        ProceduralTexture* texture = MakeObject<ProceduralTexture>();
        // The members are set directly, as if a file had been read, so no material or generator
        // takes part.
        texture->m_BakedParameters = c.layout;
        texture->m_BakedData.assign(c.bytes, 0x7F);
        m_Log.Clear();
        texture->UploadBaked();
        ASSERT_FALSE(m_Device->uploads.empty()) << c.what;
        const RecordedUpload& upload = m_Device->uploads.back();
        // The stored count reaches the device as it is. A 0 is not replaced by a count worked out
        // from the size.
        EXPECT_EQ(upload.mipCount, c.layout.mipLevels) << c.what;
        EXPECT_EQ(upload.dataSize, int(c.bytes)) << c.what;
        EXPECT_EQ(texture->GetUploadState(), kProceduralBakedUploaded) << c.what;
        EXPECT_EQ(texture->CountMipmaps(), c.layout.mipLevels) << c.what;
        // Holds for the count of 0 too, so a mip count of 0 must not be read as having no mipmaps.
        EXPECT_TRUE(texture->HasMipMap()) << c.what;
        EXPECT_TRUE(texture->GetBakedData().empty()) << c.what;
        EXPECT_FALSE(m_Log.SawAnywhere("shorter")) << m_Log.Text();
    }
}

TEST_F(ProceduralTextureTest, FormatsOutsideTheRangeReadAsTheFirst)
{
    ProceduralTexture* texture = MakeObject<ProceduralTexture>();
    texture->SetFormat(3);
    EXPECT_EQ(texture->GetUploadFormat(), kTexFormatRGBA32);
    // 7 is past the last format and is stored as 0, so both getters report the first format.
    texture->SetFormat(7);
    EXPECT_EQ(texture->GetFormat(), 0);
    EXPECT_EQ(texture->GetUploadFormat(), kTexFormatPVRTC_RGBA_4BPP);
}

TEST_F(ProceduralTextureTest, MaterialsThatCannotBeLinkedAreBrokenAndNeverQueued)
{
    // This material has no package, so waking it marks it broken at once and the link queue stays
    // empty.
    ProceduralMaterial* empty = MakeObject<ProceduralMaterial>();
    empty->AwakeAfterLoad(0);
    EXPECT_TRUE(empty->GetFlags() & ProceduralMaterial::kBroken);
    EXPECT_EQ(GetProceduralMaterialQueue()->GetLinkQueueCount(), 0);

    // The kit makes no compressed outputs: the first format asks for one.
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* compressed = MakeRampMaterial(texture, 0);
    // Replaces the format MakeRampMaterial chose. It has to happen before the material wakes,
    // since linking reads it.
    texture->SetFormat(0);
    texture->AwakeAfterLoad(0);
    compressed->AwakeAfterLoad(0);
    WaitForGeneration();
    EXPECT_TRUE(compressed->GetFlags() & ProceduralMaterial::kBroken);
    EXPECT_TRUE(m_Log.Saw("Failed to pack substance (ShuffleOutputs, 4)"));
    // The failure leaves the texture on its placeholder, so there is still something to show.
    EXPECT_EQ(texture->GetUploadState(), kProceduralPlaceholderUploaded);
}

TEST_F(ProceduralTextureTest, InputValuesAreConditionedBeforeTheyAreStored)
{
    ProceduralMaterial* material = MakeObject<ProceduralMaterial>();
    material->SetLoadingBehavior(4);
    SubstanceInput clamped;
    clamped.name = "clamped";
    clamped.internalType = 4;
    clamped.minimum = 0;
    clamped.maximum = 10;
    clamped.flags = SubstanceInput::kClamp;
    // Same range of 0 to 10 but without the clamp flag. The range is then ignored, and 12.7 is
    // just rounded to 13.
    SubstanceInput rounded = clamped;
    rounded.name = "rounded";
    rounded.flags = 0;
    // An input limited to listed values. 5 is listed and stays, while 4 is not and is stored as 3.
    SubstanceInput choice;
    choice.name = "choice";
    choice.type = 7;
    choice.internalType = 4;
    choice.enumValues = {{3, "three"}, {5, "five"}};
    for (const SubstanceInput& input : {clamped, rounded, choice})
        material->GetInputs().push_back(input);

    struct Case
    {
        const char* name;
        float given, stored;
    } cases[] = {
        {"clamped", 12.7f, 10.0f}, {"rounded", 12.7f, 13.0f}, {"choice", 5.0f, 5.0f}, {"choice", 4.0f, 3.0f}};
    for (const Case& c : cases)
    {
        SubstanceValue value;
        value.scalar[0] = c.given;
        material->ApplyInputValue(c.name, value);
        EXPECT_EQ(material->FindInput(c.name)->value.scalar[0], c.stored) << c.name << " " << c.given;
    }
    EXPECT_TRUE(material->GetFlags() & ProceduralMaterial::kValueChanged);

    // The same value again changes nothing.
    material->SetFlags(0);
    // Assigning the flags outright clears the changed mark left by the cases above, so a mark
    // found below must come from the next call.
    material->FindInput("clamped")->flags = SubstanceInput::kClamp;
    SubstanceValue same;
    // 10 is what the clamped input already holds, because the earlier 12.7 was cut to it.
    same.scalar[0] = 10.0f;
    material->ApplyInputValue("clamped", same);
    EXPECT_FALSE(material->FindInput("clamped")->flags & SubstanceInput::kChanged);
    EXPECT_EQ(material->GetFlags(), 0u);
}

// Destroying a material, or one of its textures, waits for the generator while the generator
// holds the queue's processing lock; a generator that needs the object registry to finish
// must get it meanwhile. Destroyed as a batch does: registry held, then the destructor.
TEST_F(ProceduralTextureTest, DestructorsLetTheGeneratorTakeTheObjectRegistry)
{
    for (bool throughTexture : {false, true})
    {
        ProceduralTexture* texture = nullptr;
        ProceduralMaterial* material = MakeRampMaterial(texture, 0);
        // Nothing wakes or generates here, so the tie from the texture to its material is made by
        // hand. Destroying the texture needs it to reach its owner.
        texture->SetMaterialIfUnset(*material);
        Object* destroyed = throughTexture ? static_cast<Object*>(texture) : material;
        // The test destroys this object itself. Left in the list, it would be deleted again by
        // TearDown.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), destroyed));

        std::mutex mutex;
        std::condition_variable changed;
        bool processing = false;
        // Written by the generator thread and read here after join, which orders the two, so it
        // needs no lock of its own.
        bool tookRegistry = false;
        // Taken before the thread starts, so the generator is certain to find the registry held
        // when it asks for it.
        LockObjectRegistry();
        std::thread generator(
            [&]
            {
                // Held until the thread's function ends, past its wait for the registry. A
                // destructor that waited for this lock while keeping the registry would leave both
                // threads waiting for each other.
                MutexLock hold(GetProceduralMaterialQueue()->GetProcessingLock());
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    processing = true;
                }
                changed.notify_all();
                LockObjectRegistry();
                tookRegistry = true;
                UnlockObjectRegistry();
            });
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Destruction may not begin before the generator holds the processing lock, or the two
            // might not meet at all. The predicate also covers a notification sent before this
            // wait began.
            changed.wait(lock, [&] { return processing; });
        }
        Object::PreDestroy(destroyed);
        Object::DestroyAndFree(destroyed);
        // The destructor may give up the registry while it waits, but it must hold it again on
        // return, as this call releases it.
        UnlockObjectRegistry();
        generator.join();
        EXPECT_TRUE(tookRegistry) << (throughTexture ? "texture" : "material");
        // The material outlives the call only when the texture was the one destroyed. In the other
        // round the pointer is dangling and must not be read.
        if (throughTexture)
            EXPECT_TRUE(material->GetFlags() & ProceduralMaterial::kForgotten) << "the owner is forgotten";
    }
}
} // namespace
