// The scene's render settings: defaults, the repairs of loaded values, the fog they publish
// (and the fog mode passes with global fog follow), the ambient colour handed to the device and
// the fog factor of flares, and their round trip through the binary transfers.
#include <cmath>

#include "Core/Objects/ObjectTestSupport.h"
#include "Player/Serialize/SerializeTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "GfxDevice/GLESTestContext.h"

namespace
{
const bool g_RenderSettingsRealClasses =
    UseRealClassForTests(ClassID_RenderSettings, &RegisterClass_RenderSettings);

struct RenderSettingsTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        settings = static_cast<RenderSettings*>(Make(ClassID_RenderSettings));
        settings->Reset();
    }
    float GlobalFloat(const char* name)
    {
        int source = 0;
        return Prismel::ResolveFloatProperty(nullptr, FastPropertyName(name).index, source);
    }
    RenderSettings* settings = nullptr;
};

TEST_F(RenderSettingsTests, LoadedValuesAreKeptInRange)
{
    EXPECT_FLOAT_EQ(settings->GetAmbientLight().r, 0.2f);
    EXPECT_EQ(settings->GetFogMode(), 3);
    EXPECT_FLOAT_EQ(settings->GetHaloStrength(), 0.5f);
    EXPECT_FLOAT_EQ(settings->GetFlareFadeSpeed(), 3);
    for (float density : {2.5f, -0.5f})
    {
        settings->SetFogDensity(density);
        settings->CheckConsistency();
        EXPECT_FLOAT_EQ(settings->GetFogDensity(), density > 0 ? 1.0f : 0.0f);
    }
}

TEST_F(RenderSettingsTests, FogOffPublishesFarAwayFogAndNoGlobalMode)
{
    InitializeShaderSystem();
    settings->SetFogMode(1);
    settings->SetLinearFogStart(5);
    settings->SetLinearFogEnd(50);
    settings->SetUseFog(false);
    EXPECT_EQ(GetGlobalFogMode(), 0);
    EXPECT_FLOAT_EQ(GlobalFloat("vantu_FogStart"), 10000);
    EXPECT_FLOAT_EQ(GlobalFloat("vantu_FogEnd"), 20000);
    EXPECT_FLOAT_EQ(GlobalFloat("vantu_FogDensity"), 0);
    EXPECT_FLOAT_EQ(settings->CalculateFogFactor(100), 0);
    settings->SetUseFog(true);
    EXPECT_EQ(GetGlobalFogMode(), 1);
    EXPECT_FLOAT_EQ(GlobalFloat("vantu_FogStart"), 5);
    EXPECT_FLOAT_EQ(GlobalFloat("vantu_FogEnd"), 50);
    // The exponential-squared form whatever the mode.
    EXPECT_NEAR(settings->CalculateFogFactor(100), 1 - std::exp(-1.0f), 1e-6f);
    settings->SetUseFog(false);
    ShutdownShaderSystem();
}

TEST_F(RenderSettingsTests, TheAmbientReachesTheDeviceHalved)
{
    GLESTestContext* context = GLESTestContext::Get();
    ASSERT_NE(context, nullptr) << GLESTestContext::Error();
    InitializeBuiltinShaderParamNames();
    GetGraphicsCaps().ResetToDefaults();
    SetGLESQueries(nullptr);
    std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES());
    SetGfxDevice(device.get());
    settings->SetAmbientLight(ColorRGBAf{1, 1, 1, 1});
    settings->SetupAmbient();
    const ShaderVector4& ambient =
        device->GetBuiltinParamValues().GetVectorParam(kShaderVecLightModelAmbient);
    EXPECT_FLOAT_EQ(ambient.x, 0.5f);
    EXPECT_FLOAT_EQ(ambient.w, 0.5f);
    SetGfxDevice(nullptr);
    device.reset();
    CleanupBuiltinShaderParamNames();
    GetGraphicsCaps().ResetToDefaults();
}

TEST_F(RenderSettingsTests, RoundTripsThroughTheBinaryTransfers)
{
    settings->SetFogMode(2);
    settings->SetFogDensity(0.25f);
    settings->SetAmbientLight(ColorRGBAf{0.1f, 0.2f, 0.3f, 1});
    settings->SetUseFog(true);
    dynamic_array<uint8_t> bytes = WriteToBytes(*settings);
    RenderSettings* copy = static_cast<RenderSettings*>(Make(ClassID_RenderSettings));
    copy->Reset();
    EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
    EXPECT_TRUE(copy->GetUseFog());
    EXPECT_EQ(copy->GetFogMode(), 2);
    EXPECT_FLOAT_EQ(copy->GetFogDensity(), 0.25f);
    EXPECT_FLOAT_EQ(copy->GetAmbientLight().b, 0.3f);
    settings->SetUseFog(false);
}
} // namespace
