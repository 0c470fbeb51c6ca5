// Camera textures over the capture stand-in: the device list and its names, device lookup,
// the preset and frame-rate choices, frames reaching the texture as CPU copies (readable) and
// as shared platform textures (not readable), a capture size change while playing, the
// readable switch, the rotation angle, and frames on the stand-in's own clock.
#include <string>
#include <vector>

#include "Audio/VideoTestSupport.h"
#include "Platform/GL/TextureCache.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/MyAVController.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Shaders/Textures/ScreenManager.h"

namespace
{
// The name is passed through unchanged, duplicates included; making names unique is left to
// WebCamTexture::GetDevices.
Platform::CaptureDeviceDescription Camera(const std::string& name,
                                          int32_t position = Platform::kCaptureDevicePositionBack)
{
    Platform::CaptureDeviceDescription description;
    description.localizedName = name;
    description.position = position;
    return description;
}

// The platform layer's cache functions over the texture cache stand-in (which only keeps its
// context, so any non-null one serves).
Platform::GLContext* FakeContext()
{
    // Static, so the address stays valid after the return. It serves only as a non-null token.
    static int token = 0;
    return reinterpret_cast<Platform::GLContext*>(&token);
}

// Each void* handle here holds a TextureCacheObject pointer. Every cast has to pass through that
// base in both directions, because void* forgets the type and a direct cast to a derived class
// could give a wrong address. The fixture's TearDown removes the services, so each test that needs
// them installs them itself.
void InstallTestCache()
{
    VideoTextureCacheServices services;
    services.isSupported = [] { return true; };
    services.createCache = []() -> void*
    {
        int32_t status = 0;
        return static_cast<Platform::TextureCacheObject*>(
            Platform::TextureCache::Create(FakeContext(), status));
    };
    services.flushCache = [](void* cache)
    { static_cast<Platform::TextureCache*>(static_cast<Platform::TextureCacheObject*>(cache))->Flush(); };
    services.createTextureFromPixelBuffer = [](void* cache, void* buffer, int32_t width, int32_t height,
                                               int32_t format, int32_t internalFormat, int32_t type) -> void*
    {
        int32_t status = 0;
        auto* texture =
            static_cast<Platform::TextureCache*>(static_cast<Platform::TextureCacheObject*>(cache))
                ->CreateTexture(
                    *static_cast<Platform::PixelBuffer*>(static_cast<Platform::TextureCacheObject*>(buffer)),
                    uint32_t(width), uint32_t(height), uint32_t(format), uint32_t(internalFormat),
                    uint32_t(type), status);
        // Failure is reported by the null result alone; the status is dropped.
        return texture ? static_cast<Platform::TextureCacheObject*>(texture) : nullptr;
    };
    services.getTextureName = [](void* texture)
    {
        return static_cast<Platform::CacheTexture*>(static_cast<Platform::TextureCacheObject*>(texture))
            ->GetName();
    };
    // Any non-null texture counts as flipped, in line with the mirrored state the unreadable-frame
    // test expects while a frame is shared.
    services.isTextureFlipped = [](void* texture) { return texture != nullptr; };
    services.release = [](void* object)
    { Platform::ReleaseTextureCacheObject(static_cast<Platform::TextureCacheObject*>(object)); };
    SetVideoTextureCacheServices(&services);
}

class WebCamTextureTest : public VideoTextureTest
{
};

TEST_F(WebCamTextureTest, DevicesGetUniqueNamesAndTheirFacing)
{
    Platform::SetVideoCaptureDevices({Camera("Cam"), Camera("Cam", Platform::kCaptureDevicePositionFront),
                                      Camera("Cam"), Camera("Other")});
    // The stale entry must be gone afterwards: GetDevices replaces the list and does not append to
    // it.
    std::vector<WebCamDevice> devices = {{"stale", 0}};
    WebCamTexture::GetDevices(devices);
    ASSERT_EQ(devices.size(), 4u);
    // The second Cam becomes Cam 1. The third clashes with that name as well, and the next number
    // is added to the suffixed name, giving Cam 1 2 and not Cam 2.
    const char* names[] = {"Cam", "Cam 1", "Cam 1 2", "Other"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(devices[i].name, names[i]);
    EXPECT_EQ(devices[0].isFrontFacing, 0);
    EXPECT_EQ(devices[1].isFrontFacing, 1);

    EXPECT_EQ(WebCamTexture::FindDevice("Cam 1 2"), 2);
    // An empty name means the first device, while an unknown name gives -1 and a message.
    EXPECT_EQ(WebCamTexture::FindDevice(""), 0);
    EXPECT_EQ(WebCamTexture::FindDevice("Nope"), -1);
    EXPECT_TRUE(m_Log.Saw("Cannot find webcam device Nope."));

    Platform::SetVideoCaptureDevices({});
    // With no devices even the empty name has nothing to fall back on.
    EXPECT_EQ(WebCamTexture::FindDevice(""), -1);
    EXPECT_TRUE(
        m_Log.Saw("No available webcams are found. Either there is no webcam connected, or they are all "
                  "in use by other applications (like Skype)."));

    Platform::SetCaptureAvailable(false);
    // The vector still holds the four entries from the first call, so this also shows that an
    // unavailable capture empties it.
    WebCamTexture::GetDevices(devices);
    EXPECT_TRUE(devices.empty());
    EXPECT_TRUE(m_Log.Saw(
        "Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer"));
}

TEST_F(WebCamTextureTest, PresetIsTheClosestWidthTheSessionTakes)
{
    // Closeness is the absolute difference in width among the presets the camera accepts. A
    // request for 1000 is 280 from 1280 and 360 from 640, but a limit of 640 rules out the nearer
    // one. A request for 200 is 8 from the low preset's 192.
    struct Case
    {
        int requested, maxPresetWidth, preset;
    } cases[] = {
        {1000, 1920, Platform::kCaptureSessionPreset1280x720}, // 280 beats 360
        {200, 1920, Platform::kCaptureSessionPresetLow},
        {0, 1920, Platform::kCaptureSessionPresetLow},
        {5000, 1920, Platform::kCaptureSessionPreset1920x1080},
        {1000, 640, Platform::kCaptureSessionPreset640x480},
    };
    for (const Case& c : cases)
    {
        Platform::CaptureDeviceDescription camera = Camera("Cam");
        camera.maxPresetWidth = c.maxPresetWidth;
        // The device list must be in place before Play, which looks the camera up.
        Platform::SetVideoCaptureDevices({camera});
        WebCamTexture* texture = MakeCamera();
        texture->SetRequestedWidth(c.requested);
        texture->Play();
        ASSERT_NE(texture->GetController(), nullptr);
        EXPECT_EQ(texture->GetController()->captureSession()->GetSessionPreset(), c.preset) << c.requested;
        EXPECT_TRUE(texture->GetController()->captureOutput()->GetAlwaysDiscardsLateVideoFrames());
        texture->Stop();
    }
}

TEST_F(WebCamTextureTest, FrameRateRangeNearestTheRequestSetsTheDurations)
{
    Platform::CaptureDeviceDescription camera = Camera("Cam");
    // Each range lists the lowest and highest rate, then the shortest and longest frame duration,
    // so the shortest duration is one over the highest rate.
    camera.frameRateRanges = {
        {2, 15, 1.0 / 15, 0.5}, {24, 60, 1.0 / 60, 1.0 / 24}, {30, 30, 1.0 / 30, 1.0 / 30}};
    Platform::SetVideoCaptureDevices({camera});
    WebCamTexture* texture = MakeCamera();
    texture->SetRequestedFPS(30.0f); // the second range takes 30 exactly; the third is no closer
    texture->Play();
    const auto& device = Platform::GetVideoCaptureDevices()[0];
    // The durations are those of the whole chosen range, not 1/30 for both. That also tells the
    // second range from the third, which matches 30 equally well but comes later.
    EXPECT_DOUBLE_EQ(device->GetActiveVideoMinFrameDuration(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(device->GetActiveVideoMaxFrameDuration(), 1.0 / 24);
    // Setting the durations needs the configuration lock, and it must be released again
    // afterwards.
    EXPECT_FALSE(device->IsLockedForConfiguration());
}

TEST_F(WebCamTextureTest, ReadableFramesAreCopiedUpsideDownAndUploaded)
{
    // Full support means no padding, so the texture is exactly 192 x 144 and can be read back at
    // that size.
    GetGraphicsCaps().npotSupport = 2;
    WebCamTexture* texture = MakeCamera();
    texture->SetRequestedWidth(100); // the low preset: 192 x 144
    texture->Play();
    MyAVController* controller = texture->GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(texture->IsReadable());
    // The first frame only tells the texture its size; the next one is copied.
    controller->captureSession()->EmitFrame(); // frame 0
    // A fresh module for every update is enough, because the walk over the textures depends on
    // nothing kept in the module between calls.
    AudioModule().UpdateVideoTextures();
    controller->captureSession()->EmitFrame(); // frame 1: the one shown
    AudioModule().UpdateVideoTextures();
    ASSERT_EQ(texture->GetDataWidth(), 192);
    ASSERT_EQ(texture->GetDataHeight(), 144);
    EXPECT_FALSE(texture->IsVideoVerticallyMirrored());

    // The read-back begins at the bottom row, so y = 0 is compared with capture row 143 and y =
    // 143 with row 0.
    const std::vector<uint32_t> read = ReadTexture(texture->GetTextureID(), 192, 144);
    // The capture's top row is the texture's last row.
    for (int y : {0, 1, 77, 143})
        for (int x : {0, 5, 191})
            EXPECT_EQ(read[size_t(y) * 192 + x], PatternRGBA(1, x, 143 - y)) << x << "," << y;

    // No new frame: nothing is uploaded again.
    AudioModule().UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());
}

TEST_F(WebCamTextureTest, CaptureSizeChangeNeverWritesIntoTheOldBuffer)
{
    // Without support the buffer is padded, so a wrong stride after a size change would show up in
    // the pixels.
    GetGraphicsCaps().npotSupport = 0;
    WebCamTexture* texture = MakeCamera();
    texture->SetRequestedWidth(100);
    texture->Play();
    // The session outlives the size changes, so this pointer stays good for the whole test. The
    // pixel buffer does not, and is fetched again after each change.
    Platform::CaptureSession* session = texture->GetController()->captureSession();
    session->EmitFrame();
    AudioModule().UpdateVideoTextures();
    ASSERT_EQ(texture->GetPaddedWidth(), 193);

    // A bigger frame arrives for the 193 x 145 buffer: it must not be copied there.
    session->SetSessionPreset(Platform::kCaptureSessionPreset640x480);
    session->EmitFrame(); // frame 1
    AudioModule().UpdateVideoTextures();
    // The update that meets the mismatched frame only allocates for the new size. That frame's
    // pixels are lost, and it takes the next frame to fill the buffer.
    EXPECT_EQ(texture->GetDataWidth(), 640);
    EXPECT_EQ(texture->GetPaddedWidth(), 641);
    EXPECT_EQ(texture->GetGLWidth(), 1024);

    session->EmitFrame(); // frame 2, copied into the new buffer
    AudioModule().UpdateVideoTextures();
    const uint32_t* pixels = texture->GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    // Capture row 10 lands in buffer row 469 because the copy is upside down, so x = 0 is at index
    // 469 * 641 = 300629. Both sides are BGRA, so no channels are swapped.
    for (int x : {0, 639})
        EXPECT_EQ(pixels[size_t(479 - 10) * 641 + x], Platform::TestPatternPixel(2, x, 10)) << x;

    // And back to a smaller size.
    session->SetSessionPreset(Platform::kCaptureSessionPresetLow);
    session->EmitFrame();
    AudioModule().UpdateVideoTextures();
    session->EmitFrame(); // frame 4
    AudioModule().UpdateVideoTextures();
    EXPECT_EQ(texture->GetDataWidth(), 192);
    // Buffer row 0 is the last capture row, 143. Frame 3 only brought the size back to 192.
    EXPECT_EQ(texture->GetImageBuffer()[0], Platform::TestPatternPixel(4, 0, 143));
}

TEST_F(WebCamTextureTest, UnreadableFramesAreSharedThroughTheTextureCache)
{
    // Has to come before SetReadable(false), as the switch is refused while no texture cache is
    // supported.
    InstallTestCache();
    WebCamTexture* texture = MakeCamera();
    texture->SetReadable(false);
    ASSERT_FALSE(texture->IsReadable());
    texture->SetRequestedWidth(100);
    texture->Play();
    Platform::CaptureSession* session = texture->GetController()->captureSession();
    // The first frame makes the texture cache; the next one becomes a texture of it.
    for (int frame = 0; frame < 2; ++frame)
    {
        // The order matters: the emit queues the frame, running the main-thread calls delivers it,
        // and the update then shows it.
        session->EmitFrame();
        Platform::RunMainThreadCalls(); // unreadable frames come on the main queue
        AudioModule().UpdateVideoTextures();
    }
    // Shared frames never pass through the CPU, so there is no buffer to read.
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    EXPECT_TRUE(texture->IsVideoVerticallyMirrored());
    void* shared = texture->GetController()->GetTextureCacheTexture();
    ASSERT_NE(shared, nullptr);
    // The texture's ID now maps straight to the GL name of the cache texture, so drawing uses the
    // shared image without a copy.
    EXPECT_EQ(
        LookupTextureIDMap(texture->GetTextureID()),
        intptr_t(static_cast<Platform::CacheTexture*>(static_cast<Platform::TextureCacheObject*>(shared))
                     ->GetName()));

    const std::vector<uint32_t> read = ReadTexture(texture->GetTextureID(), 192, 144);
    // Rows are compared without a flip, unlike the readable path's 143 - y. The mirrored flag is
    // what tells users of the texture about this.
    for (int y : {0, 143})
        for (int x : {0, 100})
            EXPECT_EQ(read[size_t(y) * 192 + x], PatternRGBA(1, x, y)) << x << "," << y;

    texture->Stop();
    // Stop must unmap the ID, otherwise draws would still reach a cache texture the controller no
    // longer holds.
    EXPECT_EQ(LookupTextureIDMap(texture->GetTextureID()), 0);
    EXPECT_FALSE(texture->IsVideoVerticallyMirrored());
}

TEST_F(WebCamTextureTest, ReadableStateChangesOnlyWhenAllowed)
{
    WebCamTexture* texture = MakeCamera();
    // Textures start readable, so asking for true needs no cache, while false does.
    EXPECT_TRUE(texture->CanSetReadable(true));
    EXPECT_FALSE(texture->CanSetReadable(false));
    EXPECT_TRUE(m_Log.Saw("Can't change readable state because CVOpenGLESTextureCache is not supported."));
    InstallTestCache();
    EXPECT_TRUE(texture->CanSetReadable(false));
    texture->Play();
    // Playing blocks the change even though the cache is now there and the texture is already
    // readable.
    EXPECT_FALSE(texture->CanSetReadable(true));
    EXPECT_TRUE(m_Log.Saw("Can't change readable state while already playing."));
}

class OrientedScreen : public ScreenManager
{
};

TEST_F(WebCamTextureTest, RotationFollowsTheScreenAndTheCamerasFacing)
{
    OrientedScreen screen;
    // The screen is a local object, so the interface has to be set back to null before the test
    // returns.
    SetScreenManagerInterface(&screen);
    // Facing turns the angle by 180 for orientations 3 and 4: 3 gives 0 for a back camera and 180
    // for a front one, and 4 gives the reverse. Orientation 0 gives 0.
    struct Case
    {
        int orientation;
        bool front;
        int angle;
    } cases[] = {{1, false, 90},  {2, true, 270}, {3, false, 0}, {3, true, 180},
                 {4, false, 180}, {4, true, 0},   {0, true, 0}};
    for (const Case& c : cases)
    {
        Platform::SetVideoCaptureDevices({Camera("Cam", c.front ? Platform::kCaptureDevicePositionFront
                                                                : Platform::kCaptureDevicePositionBack)});
        WebCamTexture* texture = MakeCamera();
        texture->Play();
        // Set after Play, so the angle has to follow the current orientation and not one
        // remembered from the start.
        screen.SetScreenOrientation(c.orientation);
        EXPECT_EQ(texture->GetVideoRotationAngle(), c.angle) << c.orientation << " " << c.front;
        texture->Stop();
    }
    SetScreenManagerInterface(nullptr);
}

TEST_F(WebCamTextureTest, MissingOrBusyCameraLeavesTheTextureStopped)
{
    Platform::CaptureDeviceDescription busy = Camera("Busy");
    // The camera is listed and can be found, but it cannot be opened. Play must then leave no
    // half-made controller behind.
    busy.inUse = true;
    Platform::SetVideoCaptureDevices({busy});
    WebCamTexture* texture = MakeCamera();
    texture->Play();
    EXPECT_EQ(texture->GetController(), nullptr);
    EXPECT_FALSE(texture->IsCaptureInitialized());

    // Here the lookup itself fails, which is logged, and the end state is the same as for a busy
    // camera.
    texture->SetDevice("Elsewhere");
    texture->Play();
    EXPECT_TRUE(m_Log.Saw("Cannot find webcam device Elsewhere."));
    EXPECT_EQ(texture->GetController(), nullptr);
}

TEST_F(WebCamTextureTest, FramesArriveOnTheCameraClock)
{
    // Overrides the fixture's manual mode; the next SetUp turns manual frames on again.
    Platform::SetManualCaptureFrames(false);
    InstallTestCache();
    WebCamTexture* texture = MakeCamera();
    texture->SetReadable(false); // frames then come through the main queue
    texture->SetRequestedFPS(60.0f);
    texture->Play();
    for (int frame = 0; frame < 2; ++frame)
    {
        // The wait is bounded, so a clock that delivers nothing fails the test instead of hanging
        // it. Two rounds are needed because the first frame only prepares the cache.
        ASSERT_TRUE(Platform::WaitForMainThreadCalls(10.0));
        Platform::RunMainThreadCalls();
        AudioModule().UpdateVideoTextures();
    }
    EXPECT_EQ(texture->GetDataWidth(), 192);
    EXPECT_NE(texture->GetController()->GetTextureCacheTexture(), nullptr);

    // A readable camera on its clock, destroyed while frames are coming.
    WebCamTexture* readable = MakeCamera();
    // Never stopped here: TearDown deletes it while it plays, and runs the queued main-thread
    // calls only after the textures are gone.
    readable->Play();
    texture->Stop();
}
} // namespace
