// Lens flares: the manager's slots and their reuse, the fading of each camera's visibilities as
// a collider hides a light, the image rectangles of the texture layouts, the light's slot, and
// a flare drawn on Mesa at its light's screen position (on the 2.0 and the 3.0 device).
#include <fstream>
#include <sstream>

#include "Rendering/RendererTestSupport.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
const bool g_FlareRealClasses = UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
                                UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                                UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                                UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
                                UseRealClassForTests(ClassID_ScriptMapper, &RegisterClass_ScriptMapper) &&
                                UseRealClassForTests(ClassID_Light, &RegisterClass_Light) &&
                                UseRealClassForTests(ClassID_Flare, &RegisterClass_Flare) &&
                                UseRealClassForTests(ClassID_FlareLayer, &RegisterClass_FlareLayer) &&
                                UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
                                UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D);

std::string ContentShader(const char* file)
{
    std::ifstream in(std::string(VANTU_CONTENT_SOURCES) + "/Shaders/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every ray hits while it is installed.
struct BlockingRaycast : IRaycast
{
    bool Raycast(const Vector3f&, const Vector3f&, float, uint32_t, RaycastInterfaceHit&) override
    {
        return true;
    }
};

class FlareTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_FlareRealClasses);
        RendererDrawFixture::SetUp();
        if (!m_Started)
            return;
        m_HadManager = GetFlareManagerPtr() != nullptr;
        m_Raycast = GetRaycastInterface();
        ScriptMapper* mapper = static_cast<ScriptMapper*>(Make(ClassID_ScriptMapper));
        GlobalManagerTable::SetSlot(kScriptMapperSlot, mapper);
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        ASSERT_TRUE(shader->SetScript(ContentShader("Internal-Flare.shader"))) << m_Log.Text();
        mapper->AddShader(shader, "Hidden/Internal-Flare");
    }
    void TearDown() override
    {
        SetRaycastInterface(m_Raycast);
        GlobalManagerTable::SetSlot(kScriptMapperSlot, nullptr);
        RendererDrawFixture::TearDown();
        if (!m_HadManager)
            DestroyFlareManager();
    }

    // One white sprite of the whole texture at the light, half a unit wide at the camera's
    // distance of 5 (size x distance x 0.01 on each side of the centre).
    Flare* NewFlare()
    {
        Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                texture->SetPixel(0, x, y, ColorRGBAf{1, 1, 1, 1});
        texture->Apply(false, false);
        Flare* flare = MakeReset<Flare>(ClassID_Flare);
        flare->SetTexture(texture);
        flare->SetTextureLayout(2); // one image: the whole texture
        FlareElement element;
        element.size = 5;
        flare->GetElements().push_back(element);
        return flare;
    }

    // The fixture's camera with a flare layer.
    Camera* NewFlareCamera()
    {
        Camera* camera = NewCamera();
        camera->GetGameObject()->AddComponentInternal(MakeReset<FlareLayer>(ClassID_FlareLayer));
        return camera;
    }

    IRaycast* m_Raycast = nullptr;
    bool m_HadManager = false;
};

TEST_F(FlareTests, SlotsAreReusedWithTheirVisibilityReset)
{
    Camera* camera = NewFlareCamera();
    FlareManager& flares = GetFlareManager();
    const size_t before = flares.GetSlots().size();
    const int first = flares.AddFlare();
    const int second = flares.AddFlare();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(flares.GetVisibility(*camera, second), 0);
    flares.UpdateFlare(first, NewFlare(), Vector3f(0, 0, 0), false, 1, ColorRGBAf{1, 1, 1, 1}, 3, 1, 6);
    flares.UpdateVisibility(*camera);
    EXPECT_EQ(flares.GetVisibility(*camera, first), 1);
    flares.DeleteFlare(first);
    EXPECT_EQ(flares.AddFlare(), first);
    EXPECT_EQ(flares.GetVisibility(*camera, first), 0);
    EXPECT_EQ(flares.GetSlots().size(), before + 2);
    flares.DeleteFlare(first);
    flares.DeleteFlare(second);
    // A camera without a flare layer has no visibilities.
    Camera* plain = NewCamera();
    EXPECT_EQ(flares.GetVisibility(*plain, first), -1);
}

TEST_F(FlareTests, AHiddenFlareFadesOutTwiceAsSlowlyAsItFadesIn)
{
    Camera* camera = NewFlareCamera();
    FlareManager& flares = GetFlareManager();
    const int index = flares.AddFlare();
    // Outside play mode a step is the fade speed itself: 0.25 a frame at 0.25.
    flares.UpdateFlare(index, NewFlare(), Vector3f(1, 1, 0), false, 1, ColorRGBAf{1, 1, 1, 1}, 0.25f, 1, 6);
    for (int frame = 0; frame < 4; ++frame)
        flares.UpdateVisibility(*camera);
    EXPECT_EQ(flares.GetVisibility(*camera, index), 1);
    BlockingRaycast wall;
    SetRaycastInterface(&wall);
    for (int frame = 0; frame < 7; ++frame)
        flares.UpdateVisibility(*camera);
    EXPECT_FLOAT_EQ(flares.GetVisibility(*camera, index), 0.125f);
    flares.UpdateVisibility(*camera);
    EXPECT_EQ(flares.GetVisibility(*camera, index), 0);
    SetRaycastInterface(m_Raycast);
    // Outside the view it is hidden without a ray.
    flares.UpdateVisibility(*camera);
    EXPECT_EQ(flares.GetVisibility(*camera, index), 0.25f);
    flares.UpdateFlare(index, NewFlare(), Vector3f(9, 0, 0), false, 1, ColorRGBAf{1, 1, 1, 1}, 0.25f, 1, 6);
    flares.UpdateVisibility(*camera);
    EXPECT_EQ(flares.GetVisibility(*camera, index), 0.125f);
    flares.DeleteFlare(index);
}

TEST(FlareImageTests, LayoutsCutTheTextureIntoImages)
{
    struct Case
    {
        int layout, image;
        float uL, uR, yT, yB;
    } cases[] = {
        {0, 0, 0, 1, 0, 0.5f},     // the large image on top
        {0, 3, 0, 0.5f, 0.75f, 1}, // the small ones below, two a row: the second row
        {1, 2, 0, 0.5f, 0.75f, 1},
        {1, 4, 0.75f, 1, 0.5f, 0.625f},
        {3, 3, 0.5f, 1, 0.5f, 1}, // a 2 x 2 grid: the bottom-right quarter
        {4, 4, 1 / 3.0f, 2 / 3.0f, 1 / 3.0f, 2 / 3.0f},
    };
    for (const Case& c : cases)
    {
        float uv[4];
        GetFlareImageRect(c.layout, c.image, 0, 0, uv);
        EXPECT_FLOAT_EQ(uv[0], c.uL) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(uv[1], c.uR) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(uv[2], c.yT) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(uv[3], c.yB) << c.layout << " " << c.image;
    }
    // The half texel pulls each side in.
    float uv[4];
    GetFlareImageRect(3, 0, 0.125f, 0.25f, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.125f);
    EXPECT_FLOAT_EQ(uv[1], 0.375f);
    EXPECT_FLOAT_EQ(uv[2], 0.25f);
    EXPECT_FLOAT_EQ(uv[3], 0.25f);
}

TEST_F(FlareTests, ALightHoldsAFlareSlotWhileItIsEnabled)
{
    Flare* flare = NewFlare();
    Light* light = NewLight(kLightPoint, Vector3f(1, 1, 0));
    EXPECT_EQ(light->GetFlareHandle(), -1);
    light->SetFlare(flare->GetInstanceID());
    const int index = light->GetFlareHandle();
    ASSERT_GE(index, 0);
    const FlareManager::Slot& slot = GetFlareManager().GetSlots()[size_t(index)];
    EXPECT_TRUE(slot.used);
    EXPECT_EQ(slot.flare, flare->GetInstanceID());
    EXPECT_EQ(slot.position.x, 1);
    EXPECT_EQ(slot.ignoreLayers, 6u);
    light->SetEnabled(false);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    EXPECT_FALSE(GetFlareManager().GetSlots()[size_t(index)].used);
    light->SetEnabled(true);
    EXPECT_GE(light->GetFlareHandle(), 0);
    light->SetFlare(0);
    EXPECT_EQ(light->GetFlareHandle(), -1);
}

class FlareDrawTests : public FlareTests
{
};

TEST_F(FlareDrawTests, AFlareIsDrawnAtItsLightsScreenPosition)
{
    Camera* camera = NewFlareCamera();
    Light* light = NewLight(kLightPoint, Vector3f(1, 1, 0));
    light->SetFlare(NewFlare()->GetInstanceID());
    DrawFrame();
    const uint32_t white = RGBA(255, 255, 255, 255), black = RGBA(0, 0, 0, 255);
    // A square of half a unit about (1, 1); nothing at the centre or the far corner.
    EXPECT_EQ(At(1, 1), white);
    EXPECT_EQ(At(1.2f, 0.8f), white);
    EXPECT_EQ(At(1.4f, 1), black);
    EXPECT_EQ(At(0, 0), black);
    EXPECT_EQ(At(-1, -1), black);

    // Without the flare layer nothing is drawn.
    static_cast<Behaviour*>(camera->GetGameObject()->QueryComponentByExactClassID(ClassID_FlareLayer))
        ->SetEnabled(false);
    DrawFrame();
    EXPECT_EQ(At(1, 1), black);
}
} // namespace
