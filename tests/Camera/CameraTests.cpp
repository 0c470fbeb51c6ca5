// The camera component and its manager: defaults and repairs of loaded values, the cameras
// that cannot render, matrices and point conversions, the depth order and the deferred list
// changes, and frames drawn on Mesa (clears of cameras over one another, a camera rendering into
// a render texture, a camera destroyed during its own frame).
#include <cmath>
#include <memory>
#include <string>

#include "Core/Objects/GameObjectTestSupport.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelGrabPass.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
// The constant exists for its initialiser: the registrations run during static initialisation,
// before a test can create an object. The && chain stops at the first call that returns false, so
// the classes after it would keep what the test support gives them by default.
const bool g_RealCameraClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
    UseRealClassForTests(ClassID_RenderTexture, &RegisterClass_RenderTexture) &&
    UseRealClassForTests(ClassID_OcclusionPortal, &RegisterClass_OcclusionPortal);

using Vantu::GameObject;

// Common ground for the camera tests: a fresh camera manager for each test and a 32 x 32 window,
// so a normalized coordinate of 0.5 is pixel 16. Cameras come from NewCamera, which activates
// them, and the tests then read the manager's lists of instance IDs.
class CameraTests : public GameObjectFixture
{
  protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // Each test starts from a manager of its own; the class's start-up made the first.
        DestroyCameraManager();
        CreateCameraManager();
        // The implicit aspect and the screen coordinates in the tests come from this rectangle.
        // The drawing tests read pixels from a framebuffer of the same size, so the two sizes have
        // to change together.
        Manager().SetWindowRect(Rectf(0, 0, 32, 32));
    }
    void TearDown() override
    {
        // The base goes first: objects still alive can then leave the manager's lists while there
        // is a manager. Destroying the manager earlier would leave the cameras with nothing to
        // unregister from.
        GameObjectFixture::TearDown();
        DestroyCameraManager();
    }

    // Dereferences the global pointer without a check, so it may be called only between SetUp and
    // TearDown.
    static CameraManager& Manager() { return *GetCameraManagerPtr(); }

    // Builds the camera on a game object that starts inactive and activates it last. Position and
    // depth are thus already in place when the camera registers, and the manager sorts it by its
    // final depth at once. A test that needs a change after registration makes it on the returned
    // camera.
    Camera* NewCamera(const char* name, float depth = 0, const Vector3f& position = Vector3f::zero)
    {
        GameObject* go = NewGameObject(name, nullptr, {}, false);
        Camera* camera = MakeReset<Camera>(ClassID_Camera);
        go->AddComponentInternal(camera);
        go->GetTransform()->SetPosition(position);
        camera->SetDepth(depth);
        go->Activate();
        return camera;
    }

    // The manager's lists hold instance IDs, not pointers, so the expected order is turned into
    // IDs before it is compared.
    std::vector<int32_t> IDs(std::initializer_list<Camera*> cameras)
    {
        std::vector<int32_t> ids;
        for (Camera* c : cameras)
            ids.push_back(c->GetInstanceID());
        return ids;
    }

    // Collects what is logged during a test, so a test can demand a message as well as silence.
    LogCapture m_Log;
};

TEST_F(CameraTests, ResetGivesTheDefaults)
{
    Camera* camera = NewCamera("camera");
    // Colours are stored as floats, and the defaults are whole byte values divided by 255.
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().r, 49 / 255.0f);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().g, 77 / 255.0f);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().b, 121 / 255.0f);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().a, 5 / 255.0f);
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 1000);
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 60);
    EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 5);
    EXPECT_EQ(camera->GetClearFlags(), kCameraClearSkybox);
    EXPECT_EQ(camera->GetCullingMask(), 0xFFFFFFFFu);
    // -1 is no path of its own: it leaves the choice to the player settings, and
    // CalculateRenderingPath resolves it.
    EXPECT_EQ(camera->GetRenderingPath(), -1);
    EXPECT_FLOAT_EQ(camera->GetStereoSeparation(), 0.022f);
    EXPECT_FLOAT_EQ(camera->GetStereoConvergence(), 10);
    // The aspect follows the 32 x 32 window once the camera is registered.
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1);
    EXPECT_TRUE(camera->IsImplicitAspect());
}

// Plants bad values through the setters and lets CheckConsistency repair them. Near is raised to
// at least 0.01, far is kept at least 0.01 beyond near, and the path is clamped to -1..2.
TEST_F(CameraTests, CheckConsistencyRepairsLoadedValues)
{
    struct Case
    {
        float zNear, zFar;
        int32_t path;
        float expectNear, expectFar;
        int32_t expectPath;
    };
    // In the second row near 0.5 is legal and stays, so far 0.005 becomes 0.5 + 0.01 = 0.51. In
    // the third both are too small: near becomes 0.01 first and far is then measured from the
    // repaired value, giving 0.02. Repairing far before near would give another result. Paths 7
    // and -5 land on the nearest ends, 2 and -1.
    const Case cases[] = {{0.001f, 1000, 7, 0.01f, 1000, 2},
                          {0.5f, 0.005f, -5, 0.5f, 0.51f, -1},
                          {0.001f, 0.005f, 1, 0.01f, 0.02f, 1}};
    Camera* camera = NewCamera("camera");
    for (const Case& c : cases)
    {
        camera->SetNear(c.zNear);
        camera->SetFar(c.zFar);
        camera->SetRenderingPath(c.path);
        camera->CheckConsistency();
        EXPECT_FLOAT_EQ(camera->GetNear(), c.expectNear);
        EXPECT_FLOAT_EQ(camera->GetFar(), c.expectFar);
        EXPECT_EQ(camera->GetRenderingPath(), c.expectPath);
    }
}

// Each case spoils a camera in one way that would lead to an empty viewport or a division by zero
// or an overflow in the projection. CanRender has to refuse it, and Cull has to return without
// marking the output as culled and without logging.
TEST_F(CameraTests, ACameraThatCannotRenderNeitherCullsNorMakesNaNMatricesAndIsSkippedSilently)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(Camera&);
    };
    // The viewport cases leave nothing to draw on: a height of 0.00001 is 0.00032 pixels of 32,
    // and a rectangle starting at x = 1 begins at pixel 32, just past the target. Near 2000 lies
    // beyond the default far of 1000.
    const Case cases[] = {
        {"zero width", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, 0, 0, 1)); }},
        {"tiny height", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, 0, 1, 0.00001f)); }},
        {"off the target", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(1, 0, 1, 1)); }},
        {"near at far", [](Camera& c) { c.SetFar(c.GetNear()); }},
        {"near beyond far", [](Camera& c) { c.SetNear(2000); }},
        {"field of view 0", [](Camera& c) { c.SetFieldOfView(0); }},
        {"field of view 180", [](Camera& c) { c.SetFieldOfView(180); }},
        {"orthographic size 0",
         [](Camera& c)
         {
             c.SetOrthographic(true);
             c.SetOrthographicSize(0);
         }},
        {"orthographic view overflowing",
         [](Camera& c)
         {
             // The size alone still fits a float, whose largest value is about 3.4e38. Only the
             // half width, size times aspect = 1e39, overflows, so a check of the size by itself
             // would miss this case.
             c.SetOrthographic(true);
             c.SetOrthographicSize(1e38f);
             c.SetAspect(10);
         }},
    };
    for (const Case& c : cases)
    {
        // A new camera for each case keeps one broken setting from hiding the next.
        Camera* camera = NewCamera(c.what);
        c.apply(*camera);
        EXPECT_FALSE(camera->CanRender()) << c.what;
        CullOutput output;
        // Culling twice with the same output shows that a repeated call stays silent too and does
        // not turn the output into a culled one.
        camera->Cull(output);
        camera->Cull(output);
        EXPECT_FALSE(output.culled) << c.what;
        EXPECT_EQ(m_Log.Take(), std::vector<std::string>()) << c.what;
    }
    // The control: an untouched camera can render, so the refusals above come from the settings
    // and not from the fixture.
    Camera* fine = NewCamera("fine");
    EXPECT_TRUE(fine->CanRender());
}

TEST_F(CameraTests, PointsConvertBetweenWorldScreenAndViewport)
{
    // At z = -10 looking down +z, over the 32 x 32 window.
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    bool ok = false;
    Vector3f s = camera->WorldToScreenPoint(Vector3f(0, 0, 0), &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(s.x, 16, 1e-4f);
    EXPECT_NEAR(s.y, 16, 1e-4f);
    // The z of a screen point is the distance along the view axis from the camera itself, not from
    // the near plane: the origin is 10 units in front of z = -10.
    EXPECT_NEAR(s.z, 10, 1e-4f);
    // Pixel (24, 8) is 24/32 = 0.75 and 8/32 = 0.25 of the window, the values the viewport
    // conversion has to give below. Going there and back also checks that the two conversions are
    // inverses at the same depth.
    const Vector3f world = camera->ScreenToWorldPoint(Vector3f(24, 8, 10));
    const Vector3f back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 24, 1e-3f);
    EXPECT_NEAR(back.y, 8, 1e-3f);
    EXPECT_NEAR(back.z, 10, 1e-3f);
    const Vector3f viewport = camera->WorldToViewportPoint(world);
    EXPECT_NEAR(viewport.x, 0.75f, 1e-4f);
    EXPECT_NEAR(viewport.y, 0.25f, 1e-4f);
    const CameraRay ray = camera->ScreenPointToRay(Vector3f(16, 16, 0));
    EXPECT_NEAR(ray.direction.z, 1, 1e-5f);
    // The ray starts on the near plane, not at the camera: -10 + 0.3 = -9.7.
    EXPECT_NEAR(ray.origin.z, -10 + camera->GetNear(), 1e-4f);

    // Orthographic: a point 2.5 units right of the axis is at three quarters of the width.
    camera->SetOrthographic(true);
    // The orthographic size 5 is half the height, and at aspect 1 half the width as well. So 2.5
    // is half way from the centre to the right edge: 16 + 0.5 * 16 = 24.
    s = camera->WorldToScreenPoint(Vector3f(2.5f, 0, 0));
    EXPECT_NEAR(s.x, 24, 1e-4f);
    EXPECT_NEAR(camera->ScreenToWorldPoint(Vector3f(24, 16, 4)).x, 2.5f, 1e-4f);
    // Depth still counts from the camera in an orthographic view: -10 + 4 = -6.
    EXPECT_NEAR(camera->ScreenToWorldPoint(Vector3f(24, 16, 4)).z, -6, 1e-4f);
}

TEST_F(CameraTests, TheViewportWorldWidthIsMeasuredAtTheNearPlane)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    camera->SetNear(0.5f);
    // The width at distance n is 2 * n * tan(fov / 2) * aspect, and 0.017453292 turns degrees into
    // radians. With near 0.5, 60 degrees and aspect 1 that is 2 * 0.5 * tan(30) = 0.577.
    EXPECT_NEAR(camera->GetViewportWorldWidth(),
                2 * 0.5f * std::tan(camera->GetFieldOfView() * 0.5f * 0.017453292f), 1e-4f);
    // A half-width viewport halves the aspect, and with it the width.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    EXPECT_NEAR(camera->GetViewportWorldWidth(),
                std::tan(camera->GetFieldOfView() * 0.5f * 0.017453292f) * 0.5f, 1e-4f);
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    // A projection set by hand is what is measured: 90 degrees gives twice the near distance.
    Matrix4x4f wide;
    // tan(45) is 1, so the width is 2 * 0.5 * 1 = 1. The camera's own field of view of 60 would
    // give 0.577, which tells the two sources apart.
    wide.SetPerspective(90, 1, 0.5f, 100);
    camera->SetProjectionMatrix(wide);
    EXPECT_NEAR(camera->GetViewportWorldWidth(), 1.0f, 1e-4f);
    // Without the reset the matrix set by hand would still be the one measured, and the
    // orthographic switch below would not show.
    camera->ResetProjectionMatrix();
    camera->SetOrthographic(true);
    // The size is half the height, so at aspect 1 the width is 2 * 5 = 10, whatever the near
    // distance.
    EXPECT_NEAR(camera->GetViewportWorldWidth(), 2 * camera->GetOrthographicSize(), 1e-4f);
}

TEST_F(CameraTests, TheViewportIsClippedToTheTargetAndGivesTheAspect)
{
    Camera* camera = NewCamera("camera");
    camera->SetNormalizedViewportRect(Rectf(0.5f, -0.5f, 1, 1));
    // Unclipped, the rectangle is 32 x 32 pixels at (16, -16). Cut to the window it keeps x 16..32
    // and y 0..16, so a negative start has to shorten the size and not just move the corner.
    EXPECT_EQ(camera->GetScreenViewportRect(true), Rectf(16, 0, 16, 16));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1);
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 0.5f));
    // The viewport is 32 x 16 pixels, hence 2: the aspect is that of the viewport and not of the
    // window.
    EXPECT_FLOAT_EQ(camera->GetAspect(), 2);
    // A window of height 0 gives aspect 1; an aspect set by hand stays through window changes.
    Manager().SetWindowRect(Rectf(0, 0, 32, 0));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1);
    // From here the aspect is explicit. An implicit one would follow the next window to 64 / 16 =
    // 4, as the viewport still covers half the height.
    camera->SetAspect(3);
    Manager().SetWindowRect(Rectf(0, 0, 64, 32));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 3);
}

// Element (0, 2) is the sideways shift of a perspective matrix and is zero when the view is
// centred. Setting an off-centre matrix leaves the previously stored centred one as the source for
// BuildProjectionWithNear.
TEST_F(CameraTests, AnExplicitProjectionIsStoredOnlyWhenCentred)
{
    Camera* camera = NewCamera("camera");
    Matrix4x4f centred;
    centred.SetPerspective(90, 1, 1, 100);
    camera->SetProjectionMatrix(centred);
    EXPECT_FALSE(camera->IsImplicitProjection());
    Matrix4x4f offCentre = centred;
    // Get returns a reference, so this writes into the copy; the centred matrix stays intact for
    // the comparisons.
    offCentre.Get(0, 2) = 0.5f;
    camera->SetProjectionMatrix(offCentre);
    // The stored centred one rebuilds the projection for another near plane.
    camera->SetNear(1);
    const Matrix4x4f rebuilt = camera->BuildProjectionWithNear(2);
    // The horizontal scale is 1 / tan(45) = 1 and does not depend on the near plane, so it has to
    // survive the rebuild from near 1 to near 2. A zero at (0, 2) shows that the shifted matrix
    // was not the one used.
    EXPECT_NEAR(rebuilt.Get(0, 0), centred.Get(0, 0), 1e-5f);
    EXPECT_NEAR(rebuilt.Get(0, 2), 0, 1e-5f);
    EXPECT_NEAR(camera->GetEffectiveNear(), 1, 1e-6f);
}

TEST_F(CameraTests, CamerasAreOrderedByDepthAndEqualDepthsKeepTheirOrder)
{
    Camera* a = NewCamera("a", 0);
    Camera* b = NewCamera("b", -1);
    Camera* c = NewCamera("c", 0);
    Camera* d = NewCamera("d", 5);
    // Lower depths render first. The cameras a and c share depth 0 and stay in the order they
    // registered in, so the sort has to keep ties stable.
    EXPECT_EQ(Manager().GetOnscreenCameras(), IDs({b, a, c, d}));
    // A new depth re-sorts the camera.
    a->SetDepth(10);
    EXPECT_EQ(Manager().GetOnscreenCameras(), IDs({b, c, d, a}));
    // Disabling leaves the list; destroying leaves no entry.
    c->SetEnabled(false);
    EXPECT_EQ(Manager().GetOnscreenCameras(), IDs({b, d, a}));
    // Destroying the game object takes its camera component along, and the camera has to drop its
    // ID from the list on the way. A stale ID would stand between b and a here.
    DestroyObjectChecked(d->GetGameObject(), true);
    EXPECT_EQ(Manager().GetOnscreenCameras(), IDs({b, a}));
}

// The current camera never stays on one that left the lists: the first camera of the onscreen
// order takes over, and when none is left the current camera is null.
TEST_F(CameraTests, RemovingTheCurrentCameraMakesTheFirstOnscreenCameraCurrent)
{
    Camera* a = NewCamera("a", 0);
    Camera* b = NewCamera("b", 1);
    Manager().SetCurrentCamera(b);
    b->SetEnabled(false);
    EXPECT_EQ(Manager().GetCurrentCamera(), a);
    Manager().SetCurrentCamera(a);
    a->SetEnabled(false);
    EXPECT_EQ(Manager().GetCurrentCamera(), nullptr);
}

// The target texture decides which of the two lists holds the camera, and changing it on a
// registered camera moves the entry. The count of 1 at the end shows that the moves left no second
// entry behind.
TEST_F(CameraTests, ACameraWithATargetTextureIsOffscreen)
{
    Camera* a = NewCamera("a");
    RenderTexture* texture = static_cast<RenderTexture*>(Make(ClassID_RenderTexture));
    texture->Reset();
    a->SetTargetTexture(texture);
    EXPECT_TRUE(Manager().GetOnscreenCameras().empty());
    EXPECT_EQ(Manager().GetOffscreenCameras(), IDs({a}));
    a->SetTargetTexture(nullptr);
    EXPECT_EQ(Manager().GetOnscreenCameras(), IDs({a}));
    EXPECT_EQ(Manager().GetCameraCount(), 1);
}

// Entries are ordered by queue number first and by registration within a queue. The same
// renderable may be registered at several queues, and a removal takes away all its entries.
TEST_F(CameraTests, RenderablesAtOneQueueKeepTheOrderOfRegistration)
{
    struct Nothing : Renderable
    {
        void RenderRenderable(const CullOutput&) override {}
    } first, second;
    Manager().AddRenderable(&second, 3001);
    Manager().AddRenderable(&first, 3000);
    Manager().AddRenderable(&second, 3000);
    std::vector<Renderable*> order;
    for (const auto& entry : Manager().GetRenderables())
        order.push_back(entry.second);
    // The one at 3001 was added first and still comes last; at 3000 first precedes second because
    // it was added before it.
    EXPECT_EQ(order, (std::vector<Renderable*>{&first, &second, &second}));
    Manager().RemoveRenderable(&second);
    EXPECT_EQ(Manager().GetRenderables().size(), 1u);
}

// The closed flag counts only on an active game object. A portal without one, or on an inactive
// one, reports open, so it does not block the view in those states.
TEST_F(CameraTests, APortalIsOpenUnlessItsActiveGameObjectClosesIt)
{
    OcclusionPortal* loose = static_cast<OcclusionPortal*>(Make(ClassID_OcclusionPortal));
    loose->SetOpen(false);
    EXPECT_EQ(IsOcclusionPortalOpen(*loose), 1) << "no game object";
    GameObject* go = NewGameObject("portal", nullptr, {}, false);
    OcclusionPortal* portal = static_cast<OcclusionPortal*>(Make(ClassID_OcclusionPortal));
    go->AddComponentInternal(portal);
    portal->SetOpen(false);
    EXPECT_EQ(IsOcclusionPortalOpen(*portal), 1) << "inactive game object";
    go->Activate();
    EXPECT_EQ(IsOcclusionPortalOpen(*portal), 0);
    portal->SetOpen(true);
    EXPECT_EQ(IsOcclusionPortalOpen(*portal), 1);
}

TEST_F(CameraTests, TheClearFlagsMapToDeviceBits)
{
    EXPECT_EQ(ClearFlagsToDeviceBits(1), 7u);
    EXPECT_EQ(ClearFlagsToDeviceBits(2), 7u);
    EXPECT_EQ(ClearFlagsToDeviceBits(3), 6u);
    EXPECT_EQ(ClearFlagsToDeviceBits(4), 0u);
    // 9 is outside the four known values and gets the same bits as a full clear.
    EXPECT_EQ(ClearFlagsToDeviceBits(9), 7u);
    int rect[4];
    // The far edge is rounded and the corner subtracted: 0.4 + 10.3 = 10.7 gives 11, less 0 is a
    // width of 11, while 10.3 rounded on its own would give 10. SetViewportFromRect, tested
    // further down, rounds the sizes the other way.
    RectToIntRect(Rectf(0.4f, 0.6f, 10.3f, 9.9f), rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{0, 1, 11, 10}));
}

// A requested path is lowered to what the device can do. Path 2 needs prepass lighting, a
// perspective camera and render-to-texture, and falls to 1 if one is missing. Shader level 10
// lowers both 1 and 2 to 0, and a request for 0 is not raised.
TEST_F(CameraTests, TheRenderPathAndHDRFollowWhatTheDeviceAllows)
{
    struct Case
    {
        int32_t path;
        bool prepass, orthographic, renderToTexture;
        int shaderLevel;
        int32_t expected;
    };
    // Without player settings -1 is forward.
    const Case cases[] = {
        {-1, true, false, true, 30, 1}, {2, true, false, true, 30, 2},  {2, false, false, true, 30, 1},
        {2, true, true, true, 30, 1},   {2, true, false, false, 30, 1}, {2, false, false, true, 10, 0},
        {1, true, false, true, 10, 0},  {0, true, false, true, 30, 0},
    };
    Camera* camera = NewCamera("camera");
    // This is the global capability record, not a copy. The edits would reach other code and later
    // tests, hence the calls to ResetToDefaults after the table and at the end.
    GraphicsCapabilities& caps = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "path " << c.path << " prepass " << c.prepass << " ortho " << c.orthographic << " rt "
                     << c.renderToTexture << " level " << c.shaderLevel);
        caps.supportsPrePassLighting = c.prepass;
        caps.hasRenderToTexture = c.renderToTexture;
        caps.shaderCapsLevel = c.shaderLevel;
        camera->SetRenderingPath(c.path);
        camera->SetOrthographic(c.orthographic);
        EXPECT_EQ(camera->CalculateRenderingPath(), c.expected);
    }
    caps.ResetToDefaults();

    // HDR needs the format; without it, loading says so.
    camera->SetRenderingPath(1);
    camera->SetOrthographic(false);
    camera->SetHDR(true);
    caps.supportsRenderTextureFormat[9] = false;
    EXPECT_FALSE(camera->CalculateUsingHDR());
    // The camera keeps its HDR setting on a device without the format. Only the result of
    // CalculateUsingHDR changes, and the load step logs the warning.
    camera->AwakeAfterLoad(0);
    EXPECT_TRUE(
        m_Log.Saw("HDR RenderTexture format is not supported on this platform. This camera will render "
                  "without HDR buffers."))
        << m_Log.Text();
    caps.supportsRenderTextureFormat[9] = true;
    EXPECT_TRUE(camera->CalculateUsingHDR());
    camera->SetHDR(false);
    EXPECT_FALSE(camera->CalculateUsingHDR());
    caps.ResetToDefaults();
}

// Frames on Mesa with the device the context asks for (2.0 or 3.0).
class CameraDrawTests : public CameraTests
{
  protected:
    // Has to equal the window size the base fixture gives the manager; otherwise viewport pixels
    // and framebuffer pixels would no longer match.
    static constexpr int kSize = 32;

    void SetUp() override
    {
        CameraTests::SetUp();
        m_Context = GLESTestContext::Get();
        ASSERT_NE(m_Context, nullptr) << GLESTestContext::Error();
        ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
        InitializeBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        SetGLESQueries(nullptr);
        // MakeDevice is virtual, so a derived fixture can supply another device. That works
        // because SetUp runs on the fully built fixture, where the call reaches the override.
        m_Device.reset(MakeDevice());
        SetGfxDevice(m_Device.get());
        // The screen is the tests' framebuffer, bound as it is: no back-buffer surface whose size
        // the window would follow.
        m_BackBufferColor = m_Device->GetBackBufferColorSurface();
        m_BackBufferDepth = m_Device->GetBackBufferDepthSurface();
        m_Device->SetBackBufferColorSurface(RenderSurfaceHandle());
        m_Device->SetBackBufferDepthSurface(RenderSurfaceHandle());
    }
    void TearDown() override
    {
        // The render textures go with the objects, while the device is still there.
        CameraTests::TearDown();
        m_Device->SetBackBufferColorSurface(m_BackBufferColor);
        m_Device->SetBackBufferDepthSurface(m_BackBufferDepth);
        // The global pointer is cleared before the device is deleted, so it does not point to a
        // dead device in between.
        SetGfxDevice(nullptr);
        m_Device.reset();
        CleanupBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
    }
    virtual GfxDevice* MakeDevice() { return CreateGfxDeviceGLES(); }

    // A camera that leaves one flat colour in its viewport, so that a single pixel tells which
    // camera drew there last. The viewport is in normalized units: Rectf(0.5f, 0, 0.5f, 1) covers
    // x 16..31 of the 32 pixels.
    Camera* SolidCamera(const char* name, float depth, const Rectf& viewport, float r, float g, float b,
                        uint32_t clearFlags = kCameraClearSolidColor)
    {
        Camera* camera = NewCamera(name, depth);
        camera->SetNormalizedViewportRect(viewport);
        camera->SetBackgroundColor(ColorRGBAf{r, g, b, 1});
        camera->SetClearFlags(clearFlags);
        return camera;
    }

    // Renders one frame, with the texture targets before the screen. It calls the render pipeline
    // directly, without the device's BeginFrame and EndFrame; a test that needs those adds them
    // itself.
    void RenderFrame()
    {
        GetRenderPipelineInterface().RenderOffscreenCameras();
        GetRenderPipelineInterface().RenderOnscreenCameras();
    }
    // Reads from the framebuffer bound at the time of the call. While a render texture is active
    // the coordinates refer to that texture and not to the screen.
    uint32_t Pixel(int x, int y) const { return m_Context->ReadPixel(x, y); }

    // Shared and not owned by the fixture, unlike the device below, which is made and destroyed
    // for each test.
    GLESTestContext* m_Context = nullptr;
    std::unique_ptr<GfxDevice> m_Device;
    RenderSurfaceHandle m_BackBufferColor, m_BackBufferDepth;
};

// The pixel at x = 8 is covered by the back camera alone, the one at x = 24 by both. Comparing the
// two shows who drew last and what a weaker clear lets through.
TEST_F(CameraDrawTests, CamerasClearTheirViewportsInDepthOrder)
{
    const uint32_t red = RGBA(255, 0, 0, 255), green = RGBA(0, 255, 0, 255), blue = RGBA(0, 0, 255, 255);
    Camera* back = SolidCamera("back", 0, Rectf(0, 0, 1, 1), 1, 0, 0);
    Camera* front = SolidCamera("front", 1, Rectf(0.5f, 0, 0.5f, 1), 0, 1, 0);
    RenderFrame();
    EXPECT_EQ(Pixel(8, 16), red);
    EXPECT_EQ(Pixel(24, 16), green);

    // Depth only and nothing keep the colour below.
    back->SetBackgroundColor(ColorRGBAf{0, 0, 1, 1});
    front->SetClearFlags(kCameraClearDepthOnly);
    RenderFrame();
    EXPECT_EQ(Pixel(24, 16), blue);
    front->SetClearFlags(kCameraClearNothing);
    back->SetBackgroundColor(ColorRGBAf{1, 0, 0, 1});
    RenderFrame();
    EXPECT_EQ(Pixel(24, 16), red);

    // Drawn first, the narrow camera is covered by the wide one.
    front->SetClearFlags(kCameraClearSolidColor);
    // The new depth takes effect without registering the camera again: at -1 it sorts before the
    // back camera at 0.
    front->SetDepth(-1);
    RenderFrame();
    EXPECT_EQ(Pixel(24, 16), red);

    // A disabled camera does not render.
    back->SetEnabled(false);
    // The new blue would show at x = 8 if the disabled camera still rendered. The red seen there
    // is left over from the previous frame, since nothing else covers that pixel.
    back->SetBackgroundColor(ColorRGBAf{0, 0, 1, 1});
    RenderFrame();
    EXPECT_EQ(Pixel(8, 16), red);
    EXPECT_EQ(Pixel(24, 16), green);
}

TEST_F(CameraDrawTests, OcclusionFlaggedForRebuildingIsRebuiltBeforeAnOnscreenCamera)
{
    // A registry may already exist. Only one made here is destroyed at the end, so the test leaves
    // that state as it found it.
    const bool own = GetSceneRegistryPtr() == nullptr;
    if (own)
        CreateSceneRegistry();
    SceneRegistry& registry = *GetSceneRegistryPtr();
    registry.RequestOcclusionInit();
    // Off-screen cameras leave the request alone.
    Camera* offscreen = SolidCamera("offscreen", 0, Rectf(0, 0, 1, 1), 1, 0, 0);
    RenderTexture* texture = static_cast<RenderTexture*>(Make(ClassID_RenderTexture));
    texture->Reset();
    texture->SetWidth(8);
    texture->SetHeight(8);
    offscreen->SetTargetTexture(texture);
    GetRenderPipelineInterface().RenderOffscreenCameras();
    // Puts the output back on the screen. The offscreen pass leaves its texture active, and the
    // pixel read below has to come from the screen.
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(registry.IsOcclusionInitRequested());
    SolidCamera("onscreen", 0, Rectf(0, 0, 1, 1), 0, 1, 0);
    GetRenderPipelineInterface().RenderOnscreenCameras();
    EXPECT_FALSE(registry.IsOcclusionInitRequested());
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 255));
    if (own)
        DestroySceneRegistry();
}

// Renders one frame and reads back the vectors that the camera's set-up published for shaders. The
// viewport is half the window, 16 x 32, so values taken from the window instead would differ.
TEST_F(CameraDrawTests, TheRenderSetUpDescribesTheCameraToShaders)
{
    InitializeShaderSystem();
    Camera* camera = SolidCamera("camera", 0, Rectf(0, 0, 0.5f, 1), 1, 0, 0);
    camera->SetNear(0.5f);
    camera->SetFar(50);
    RenderFrame();
    auto vector = [](const char* name)
    {
        int source = 0;
        // A name that does not resolve gives an empty vector, so the comparison fails with a
        // readable difference instead of reading through null.
        const float* v = Prismel::ResolveVectorProperty(nullptr, FastPropertyName(name).index, source);
        return v ? std::vector<float>(v, v + 4) : std::vector<float>();
    };
    // No clock: the delta time is held at its lower bound.
    EXPECT_EQ(vector("vantu_DeltaTime"), (std::vector<float>{0.005f, 200, 0.005f, 200}));
    // The viewport's width and height, then 1 + 1 / width and 1 + 1 / height.
    EXPECT_EQ(vector("_ScreenParams"), (std::vector<float>{16, 32, 1 + 1 / 16.0f, 1 + 1 / 32.0f}));
    // With near 0.5 and far 50, far / near is 100. The values are 1 - 100 = -99 and 100, then both
    // divided by far: -1.98 and 2.
    EXPECT_EQ(vector("_ZBufferParams"), (std::vector<float>{-99, 100, -99 / 50.0f, 2}));
    ShutdownShaderSystem();
}

// The set-up sets the viewport for the main display only: a camera on another display (for
// which this platform has no surface) leaves the device's viewport as it was.
TEST_F(CameraDrawTests, OnlyACameraOnTheMainDisplaySetsTheViewport)
{
    Camera* camera = SolidCamera("camera", 0, Rectf(0, 0, 0.5f, 1), 1, 0, 0);
    for (uint32_t display : {1u, 0u})
    {
        camera->SetTargetDisplay(display);
        // An odd rectangle no camera would produce. Set again in each round, it shows whether
        // SetupRender touched the viewport.
        m_Device->SetViewport(1, 2, 3, 4);
        SetupRender(*camera, kRenderFlagSetRenderTarget);
        int viewport[4];
        m_Device->GetViewport(viewport);
        EXPECT_EQ(std::vector<int>(viewport, viewport + 4),
                  display == 0 ? (std::vector<int>{0, 0, 16, 32}) : (std::vector<int>{1, 2, 3, 4}))
            << display;
    }
}

// The viewport and matrix helpers of the loops, shadows and GUI. These devices ask for no
// half-pixel offsets, so the pixel and unit projections are the plain orthographic ones.
TEST_F(CameraDrawTests, TheViewportAndMatrixHelpersPlaceWhatFollows)
{
    auto same = [](const Matrix4x4f& a, const Matrix4x4f& b) { return CompareApproximately(a, b, 1e-6f); };
    // Corner and sizes rounded each on their own (the far edge would give a width of 11).
    SetViewportFromRect(Rectf(0.4f, 0.6f, 10.2f, 9.9f));
    int viewport[4];
    m_Device->GetViewport(viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{0, 1, 10, 10}));

    Matrix4x4f expected, ortho;
    // A rectangle is corner and size, while SetOrtho takes edges: 10 + 100 = 110 and 20 + 50 = 70.
    expected.SetOrtho(10, 110, 20, 70, -1, 100);
    SetOrthoFromRect(Rectf(10, 20, 100, 50), ortho);
    EXPECT_TRUE(same(ortho, expected));
    Matrix4x4f offset = ortho;
    ApplyHalfPixelOffset(true, offset);
    EXPECT_TRUE(same(offset, ortho));

    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(1, 2, 3));
    // The view is set to a translation in each round because the call replaces it with the
    // identity. Flipping y makes no difference to the matrices on these devices.
    for (bool flipY : {false, true})
    {
        m_Device->SetViewMatrix(moved);
        LoadPixelMatrix(Rectf(10, 20, 100, 50), *m_Device, true, flipY);
        EXPECT_TRUE(same(m_Device->GetProjectionMatrix(), expected));
        EXPECT_TRUE(same(m_Device->GetViewMatrix(), Matrix4x4f()));
    }
    m_Device->SetViewMatrix(moved);
    // With the third argument false only the projection is loaded, and the view set just before
    // stays.
    LoadPixelMatrix(Rectf(10, 20, 100, 50), *m_Device, false, false);
    EXPECT_TRUE(same(m_Device->GetViewMatrix(), moved));

    // The view and projection come back with the state; the world does not.
    Matrix4x4f unit;
    unit.SetOrtho(0, 1, 0, 1, -1, 100);
    m_Device->SetWorldMatrix(moved);
    {
        // Saves view and projection here and puts them back when the block ends. The state saved
        // is the moved view and the pixel projection loaded just above, which are the values
        // checked after the block.
        const DeviceViewProjState saved(*m_Device);
        for (bool noOffset : {false, true})
        {
            m_Device->SetWorldMatrix(moved);
            LoadOrtho(-1, 100, noOffset, *m_Device);
            EXPECT_TRUE(same(m_Device->GetProjectionMatrix(), unit));
            EXPECT_TRUE(same(m_Device->GetViewMatrix(), Matrix4x4f()));
            EXPECT_TRUE(same(m_Device->GetWorldMatrix(), Matrix4x4f()));
        }
    }
    EXPECT_TRUE(same(m_Device->GetViewMatrix(), moved));
    EXPECT_TRUE(same(m_Device->GetProjectionMatrix(), expected));
    // LoadOrtho also sets the world matrix to the identity. The saved state does not cover it, so
    // code that needs its world matrix afterwards has to set it again.
    EXPECT_TRUE(same(m_Device->GetWorldMatrix(), Matrix4x4f()));
}

// A camera's clear is timed into the device's clear-time statistic; a camera that clears
// nothing adds nothing.
TEST_F(CameraDrawTests, ClearsAddTheirTimeToTheDevicesStatistic)
{
    Camera* camera = SolidCamera("camera", 0, Rectf(0, 0, 1, 1), 1, 0, 0);
    for (uint32_t flags : {kCameraClearNothing, kCameraClearSolidColor})
    {
        camera->SetClearFlags(flags);
        // The statistic adds up over a frame, so it is reset in each round to leave only the one
        // clear below.
        m_Device->GetFrameStats().ResetFrame();
        Camera::Clear(*camera, false);
        if (flags == kCameraClearNothing)
            EXPECT_EQ(m_Device->GetFrameStats().GetClearTime(), 0u);
        else
            EXPECT_GT(m_Device->GetFrameStats().GetClearTime(), 0u);
    }
    EXPECT_EQ(Pixel(16, 16), RGBA(255, 0, 0, 255));
}

// The broken camera has the higher depth and the whole screen, so green would win if it were not
// skipped. It is registered like the other and dropped only at render time.
TEST_F(CameraDrawTests, ACameraThatCannotRenderLeavesThePixels)
{
    SolidCamera("back", 0, Rectf(0, 0, 1, 1), 1, 0, 0);
    Camera* broken = SolidCamera("broken", 1, Rectf(0, 0, 1, 1), 0, 1, 0);
    broken->SetFieldOfView(180);
    RenderFrame();
    EXPECT_EQ(Pixel(16, 16), RGBA(255, 0, 0, 255));
}

TEST_F(CameraDrawTests, ACameraWithATargetTextureRendersIntoItInTheOffscreenPass)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Make(ClassID_RenderTexture));
    texture->Reset();
    texture->SetWidth(16);
    texture->SetHeight(16);
    // Depth 5 does not hold it back: the two passes have separate lists, and depth sorts only
    // within one. The viewport is measured on its 16 x 16 target, so it covers x 0..7.
    Camera* offscreen = SolidCamera("offscreen", 5, Rectf(0, 0, 0.5f, 1), 0, 0, 1);
    offscreen->SetTargetTexture(texture);
    Camera* screen = SolidCamera("screen", 0, Rectf(0, 0, 1, 1), 1, 0, 0);
    GetRenderPipelineInterface().RenderOffscreenCameras();
    // The test only sets the size; the device-side texture is made when the camera first renders
    // into it.
    ASSERT_TRUE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    // The left half of the texture is the offscreen camera's viewport.
    EXPECT_EQ(Pixel(4, 8), RGBA(0, 0, 255, 255));
    EXPECT_EQ(Manager().GetOnscreenCameras(), IDs({screen}));
    RenderTexture::SetActive(nullptr);
}

// A camera whose target is a cubemap draws into its target face; without one, into face 0.
TEST_F(CameraDrawTests, ACubemapTargetIsDrawnAtTheCamerasFace)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Make(ClassID_RenderTexture));
    texture->Reset();
    texture->SetWidth(16);
    texture->SetHeight(16);
    texture->SetDimension(kTexDimCUBE);
    Camera* camera = SolidCamera("cube", 0, Rectf(0, 0, 1, 1), 0, 0, 1);
    camera->SetTargetTexture(texture);
    // Reads the centre of one cube face through a temporary framebuffer. The GL face constants are
    // consecutive, so adding the index to the first selects the face. The earlier binding is
    // restored, so the read does not change where the next camera draws.
    auto facePixel = [&](int face)
    {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                               GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                               GLuint(LookupTextureIDMap(texture->GetTextureID())), 0);
        uint32_t pixel = 0;
        glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        glDeleteFramebuffers(1, &framebuffer);
        return pixel;
    };
    const uint32_t blue = RGBA(0, 0, 255, 255), red = RGBA(255, 0, 0, 255);
    // -1 means that no face was chosen, and the draw below then goes to face 0.
    EXPECT_EQ(camera->GetTargetCubeFace(), -1);
    GetRenderPipelineInterface().RenderOffscreenCameras();
    ASSERT_TRUE(texture->IsCreated());
    EXPECT_EQ(facePixel(0), blue);
    camera->SetTargetCubeFace(3);
    camera->SetBackgroundColor(ColorRGBAf{1, 0, 0, 1});
    GetRenderPipelineInterface().RenderOffscreenCameras();
    EXPECT_EQ(facePixel(3), red);
    // Face 0 keeps the blue of the first pass, so the second one drew into face 3 without touching
    // it.
    EXPECT_EQ(facePixel(0), blue);
    RenderTexture::SetActive(nullptr);
}

TEST_F(CameraDrawTests, AGrabPassCopiesTheCurrentCamerasRectangle)
{
    InitializeShaderSystem();
    const bool hadPool = GetTemporaryRenderTexturePool() != nullptr;
    if (!hadPool)
        CreateTemporaryRenderTexturePool();
    // Drops grab textures that may be left from before, so that the count of taken pool textures
    // checked below starts clean.
    Prismel::ResetGrabTextures();
    SolidCamera("back", 0, Rectf(0, 0, 1, 1), 1, 0, 0);
    Camera* camera = SolidCamera("camera", 1, Rectf(0.5f, 0, 0.5f, 1), 0, 1, 0);
    RenderFrame();
    // The frame is over, and the material pass is set by hand below. This makes the camera's
    // set-up current again, so the grab takes this camera's rectangle.
    camera->SetupRenderForCurrent();

    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(shader->SetScript("Shader \"Test/Grab\" { SubShader { GrabPass { } } }"));
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
    // The material does not come from Make, so its ID is added by hand to the fixture's list of
    // created objects.
    created.push_back(material->GetInstanceID());
    // Setting the pass is what performs the copy; nothing is drawn. The result is published as the
    // global texture _GrabTexture, which is looked up next.
    material->SetPass(0);
    const Prismel::TexEnv* env =
        Prismel::GetGlobalProperties()->GetTexEnv(FastPropertyName("_GrabTexture").index);
    ASSERT_NE(env, nullptr);
    RenderTexture* grab = dynamic_cast<RenderTexture*>(env->m_Texture);
    ASSERT_NE(grab, nullptr);
    // The camera's own pixels, the right half of the screen: green, not the red beside it.
    EXPECT_EQ(grab->GetWidth(), kSize / 2);
    EXPECT_EQ(grab->GetHeight(), kSize);
    // Read from the texture itself, through a framebuffer of the test's own.
    auto pixel = [&](int x, int y)
    {
        GLuint framebuffer = 0;
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               GetGLTextureNameGLES(grab->GetTextureID()), 0);
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        glDeleteFramebuffers(1, &framebuffer);
        return RGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
    };
    // Two opposite corners, (2, 2) and (14, 30). A copy that started at the screen's left edge
    // would be red at both, and one that was too small would miss the second.
    EXPECT_EQ(pixel(2, 2), RGBA(0, 255, 0, 255));
    EXPECT_EQ(pixel(kSize / 2 - 2, kSize - 2), RGBA(0, 255, 0, 255));

    // The camera's next frame hands the grab back to the pool.
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 1);
    RenderFrame();
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);
    // The grab textures are let go before the pool they came from may be destroyed.
    Prismel::ResetGrabTextures();
    if (!hadPool)
        DestroyTemporaryRenderTexturePool();
    ShutdownShaderSystem();
}

// ExplicitRender draws a camera at once, outside the manager's passes, so the camera does not have
// to be enabled. By default it restores the viewport and the current camera afterwards;
// kRenderFlagDontRestoreState leaves the drawn camera current.
TEST_F(CameraDrawTests, AnExplicitRenderDrawsADisabledCameraAndPutsTheStateBack)
{
    Camera* screen = SolidCamera("screen", 0, Rectf(0, 0, 1, 1), 1, 0, 0);
    Camera* extra = SolidCamera("extra", 1, Rectf(0, 0, 0.5f, 1), 0, 0, 1);
    extra->SetEnabled(false);
    // Inside the player's frame, as a script's call would be.
    m_Device->BeginFrame();
    RenderFrame();
    EXPECT_EQ(Pixel(8, 16), RGBA(255, 0, 0, 255));
    Manager().SetCurrentCamera(screen);
    // A rectangle neither camera uses, so finding it again after the call proves that it was put
    // back.
    m_Device->SetViewport(1, 2, 3, 4);

    extra->ExplicitRender(0, nullptr, std::string());
    EXPECT_EQ(Pixel(8, 16), RGBA(0, 0, 255, 255));
    // The right half lies outside the extra camera's viewport and keeps the earlier red: the clear
    // is limited to the viewport.
    EXPECT_EQ(Pixel(24, 16), RGBA(255, 0, 0, 255));
    int viewport[4];
    m_Device->GetViewport(viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Manager().GetCurrentCamera(), screen);

    // Without restoring, the camera stays current.
    extra->SetBackgroundColor(ColorRGBAf{0, 1, 0, 1});
    extra->ExplicitRender(kRenderFlagDontRestoreState, nullptr, std::string());
    EXPECT_EQ(Pixel(8, 16), RGBA(0, 255, 0, 255));
    EXPECT_EQ(Manager().GetCurrentCamera(), extra);
    m_Device->EndFrame();
}

// A device that destroys a game object when it clears: a script destroying its camera from
// inside the camera's frame.
class DestroyingDevice : public GfxDeviceGLES20
{
  public:
    void Clear(uint32_t flags, const float color[4], float depth, int stencil) override
    {
        GfxDeviceGLES20::Clear(flags, color, depth, stencil);
        // The real clear comes first, so the victim's colour is on screen before it goes. A
        // victimID of 0 or one whose object is gone destroys nothing.
        if (Object* victim = Object::IDToPointer(victimID))
        {
            // Reset before the destruction, so that a later clear, or one triggered by the
            // destruction itself, does not destroy a second time.
            victimID = 0;
            DestroyObjectChecked(victim, true);
        }
    }
    int32_t victimID = 0;
};

class CameraDestroyedDuringItsFrameTests : public CameraDrawTests
{
  protected:
    // The fixture's unique_ptr takes ownership. The type is fixed here, which the test relies on
    // when it casts the device back.
    GfxDevice* MakeDevice() override { return new DestroyingDevice(); }
};

// The first camera's game object is destroyed during its own clear. The render loop has to go on
// without using the dead camera, drop its ID from the list and still reach the second camera.
TEST_F(CameraDestroyedDuringItsFrameTests, LeavesNoEntryAndTheOtherCamerasRender)
{
    Camera* first = SolidCamera("first", 0, Rectf(0, 0, 1, 1), 1, 0, 0);
    Camera* second = SolidCamera("second", 1, Rectf(0.5f, 0, 0.5f, 1), 0, 1, 0);
    static_cast<DestroyingDevice*>(m_Device.get())->victimID = first->GetGameObject()->GetInstanceID();
    RenderFrame();
    EXPECT_EQ(Manager().GetOnscreenCameras(), IDs({second}));
    EXPECT_EQ(Manager().GetCurrentCameraID(), second->GetInstanceID());
    // Red here proves that the first camera had started its frame; it was not merely removed
    // before drawing.
    EXPECT_EQ(Pixel(8, 16), RGBA(255, 0, 0, 255));
    EXPECT_EQ(Pixel(24, 16), RGBA(0, 255, 0, 255));
    // A further frame with the victim already gone shows that nothing of it is left in the lists
    // to trip over.
    RenderFrame();
    EXPECT_EQ(Pixel(24, 16), RGBA(0, 255, 0, 255));
}
} // namespace
