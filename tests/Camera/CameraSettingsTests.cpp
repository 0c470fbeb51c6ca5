// The serialized forms of the camera, the graphics settings and the scene settings: round
// trips through the binary transfers, the always-included shader list resized by what is read,
// and the scene's baked occlusion bytes kept unchanged without the occlusion kit.
#include "Core/Objects/ObjectTestSupport.h"
#include "Player/Serialize/SerializeTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/SceneSettings.h"

namespace
{
// The registrations happen as this global is initialized, before a test body runs. A call that
// returns false keeps the ones after it from running.
const bool g_CameraSettingsRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_GraphicsSettings, &RegisterClass_GraphicsSettings) &&
    UseRealClassForTests(ClassID_SceneSettings, &RegisterClass_SceneSettings);

struct CameraSettingsTests : ObjectFixture
{
    // The cast is unchecked, so T has to be the class that classID names. Reset puts the defaults
    // in place, giving the fields a known state before a test sets or reads them.
    template <class T> T* MakeReset(int32_t classID)
    {
        T* object = static_cast<T*>(Make(classID));
        object->Reset();
        return object;
    }
};

TEST_F(CameraSettingsTests, ACameraRoundTripsItsSerializedFields)
{
    Camera* source = MakeReset<Camera>(ClassID_Camera);
    source->SetClearFlags(kCameraClearDepthOnly);
    source->SetBackgroundColor(ColorRGBAf{0.25f, 0.5f, 0.75f, 1});
    source->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetNear(2);
    source->SetFar(50);
    source->SetFieldOfView(45);
    source->SetOrthographic(true);
    source->SetOrthographicSize(7);
    source->SetDepth(3);
    source->SetCullingMask(0x0F0F);
    source->SetRenderingPath(2);
    source->SetHDR(true);
    dynamic_array<uint8_t> bytes = WriteToBytes(*source);
    Camera* copy = MakeReset<Camera>(ClassID_Camera);
    // The count read must equal the count written. A field handled differently on the two sides
    // would shift everything after it, and this catches it even where the values happen to agree.
    EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetClearFlags(), kCameraClearDepthOnly);
    EXPECT_FLOAT_EQ(copy->GetBackgroundColor().b, 0.75f);
    EXPECT_EQ(copy->GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(copy->GetNear(), 2);
    EXPECT_FLOAT_EQ(copy->GetFar(), 50);
    EXPECT_FLOAT_EQ(copy->GetFieldOfView(), 45);
    EXPECT_TRUE(copy->GetOrthographic());
    EXPECT_FLOAT_EQ(copy->GetOrthographicSize(), 7);
    EXPECT_FLOAT_EQ(copy->GetDepth(), 3);
    EXPECT_EQ(copy->GetCullingMask(), 0x0F0Fu);
    EXPECT_EQ(copy->GetRenderingPath(), 2);
    EXPECT_TRUE(copy->GetHDR());
    // The last two fields were never set on the source, so these are the defaults from Reset,
    // carried through the round trip.
    EXPECT_TRUE(copy->GetOcclusionCulling());
    EXPECT_FLOAT_EQ(copy->GetStereoSeparation(), 0.022f);
}

TEST_F(CameraSettingsTests, TheAlwaysIncludedShadersAreResizedByWhatIsRead)
{
    GraphicsSettings* empty = MakeReset<GraphicsSettings>(ClassID_GraphicsSettings);
    dynamic_array<uint8_t> emptyBytes = WriteToBytes(*empty);
    GraphicsSettings* two = MakeReset<GraphicsSettings>(ClassID_GraphicsSettings);
    // Null references are enough, because only the length of the list is under test.
    two->SetAlwaysIncludedShaders({PPtr<Shader>(0), PPtr<Shader>(0)});
    dynamic_array<uint8_t> twoBytes = WriteToBytes(*two);

    GraphicsSettings* copy = MakeReset<GraphicsSettings>(ClassID_GraphicsSettings);
    EXPECT_EQ(ReadFromBytes(*copy, twoBytes), twoBytes.size());
    EXPECT_EQ(copy->GetAlwaysIncludedShaders().size(), 2u);
    // Reads into the same object that just held two entries, so the list has to shrink to the
    // stored count. A read that only grew or appended would leave them behind.
    EXPECT_EQ(ReadFromBytes(*copy, emptyBytes), emptyBytes.size());
    EXPECT_TRUE(copy->GetAlwaysIncludedShaders().empty());
}

TEST_F(CameraSettingsTests, SceneOcclusionBytesAreKeptWithoutTheKit)
{
    SceneSettings* source = MakeReset<SceneSettings>(ClassID_SceneSettings);
    dynamic_array<uint8_t> emptyBytes = WriteToBytes(*source);
    // Bytes of a baked scene, as the scene file carries them: a count, the bytes padded to 4,
    // then two empty reference arrays.
    dynamic_array<uint8_t> baked = BytesOf({5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    SceneSettings* copy = MakeReset<SceneSettings>(ClassID_SceneSettings);
    // The 20 bytes are a count of 5, the five data bytes, 3 bytes of padding, and two zero counts
    // of 4 bytes each. The padding must be skipped and must not appear in the data.
    ASSERT_EQ(ReadFromBytes(*copy, baked), baked.size());
    EXPECT_EQ(copy->GetPVSData(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // No occlusion kit: no data object, cameras cull by frustum.
    EXPECT_FALSE(copy->HasOcclusionData());
    // Writing has to give back the same bytes, padding included, or saving a scene without the kit
    // would damage its baked data.
    dynamic_array<uint8_t> written = WriteToBytes(*copy);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
              std::vector<uint8_t>(baked.begin(), baked.end()));
    // An empty scene is three zero counts of 4 bytes, with no data and so no padding.
    EXPECT_EQ(emptyBytes.size(), 12u);
}
} // namespace
