// The video texture base under a camera texture: texture and padded sizes with and without
// non-power-of-two support, the padding that repeats the video's edge pixels, the buffer-size
// overflow messages, image extraction, and how the audio module walks the video textures.
#include <climits>
#include <cstring>

#include "Audio/VideoTestSupport.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// The registrations are side effects of this initializer. && stops at the first call that returns
// false, so the camera class is registered only after its base texture class succeeded.
const bool g_VideoTextureRealClasses =
    UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
    UseRealClassForTests(ClassID_WebCamTexture, &RegisterClass_WebCamTexture);
} // namespace

// The fixture's SetUp calls this before it produces a texture. Using the flag does no work here:
// the real classes were chosen when this file's globals were initialized, which comes before the
// object model is ensured below.
void EnsureVideoTextureClassesForTests()
{
    (void)g_VideoTextureRealClasses;
    EnsureObjectModelForTests();
}

namespace
{
// One video size under one npotSupport value, with the sizes expected for it. The scales are video
// size over texture size, so 640 / 1024 gives 0.625 and 480 / 512 gives 0.9375.
struct SizeCase
{
    int npot, width, height;
    int textureWidth, textureHeight, paddedWidth, paddedHeight;
    float scaleX, scaleY;
};

TEST_F(VideoTextureTest, VideoMemoryTakesTheDevicesSizesAndScalesTheCoordinates)
{
    // With support 0, 640 x 480 goes into a 1024 x 512 texture and gains one padding column and
    // row. 8 x 4 is already a power of two, so it gets no padding even then. Values 1 and 2 take
    // the video size as it is.
    const SizeCase cases[] = {
        {0, 640, 480, 1024, 512, 641, 481, 0.625f, 0.9375f},
        {2, 640, 480, 640, 480, 640, 480, 1.0f, 1.0f},
        {0, 8, 4, 8, 4, 8, 4, 1.0f, 1.0f},
        {1, 6, 3, 6, 3, 6, 3, 1.0f, 1.0f},
    };
    for (const SizeCase& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.npot;
        WebCamTexture* texture = MakeCamera();
        texture->InitVideoMemory(c.width, c.height);
        EXPECT_EQ(texture->GetDataWidth(), c.width);
        EXPECT_EQ(texture->GetGLWidth(), c.textureWidth);
        EXPECT_EQ(texture->GetGLHeight(), c.textureHeight);
        EXPECT_EQ(texture->GetPaddedWidth(), c.paddedWidth);
        EXPECT_EQ(texture->GetPaddedHeight(), c.paddedHeight);
        EXPECT_FLOAT_EQ(texture->GetUVScaleXValue(), c.scaleX);
        EXPECT_FLOAT_EQ(texture->GetUVScaleYValue(), c.scaleY);
        // The data size counts the whole texture, not the padded area: 1024 * 512 * 4 = 2097152
        // bytes in the first case.
        EXPECT_EQ(texture->GetDataSize(), c.textureWidth * c.textureHeight * 4);
        ASSERT_NE(texture->GetImageBuffer(), nullptr);
        // The last padded pixel still holds the initial fill, as no frame has been written.
        EXPECT_EQ(texture->GetImageBuffer()[c.paddedWidth * c.paddedHeight - 1], 255u);
        EXPECT_TRUE(texture->DidUpdateThisFrame());
        EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
    }
}

TEST_F(VideoTextureTest, PaddingRepeatsTheEdgePixelsAfterEachUpload)
{
    GetGraphicsCaps().npotSupport = 0;
    WebCamTexture* texture = MakeCamera();
    texture->InitVideoMemory(6, 3); // texture 8 x 4, padded 7 x 4
    uint32_t* pixels = texture->GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    // Rows in the CPU buffer are one padded width apart, 7 pixels here, not 6 or 8. Only the 6 x 3
    // video is written, which leaves column 6 and row 3 for the upload to fill.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            pixels[y * 7 + x] = 0xff000000u | uint32_t(x * 40) << 16 | uint32_t(y * 80) << 8 | 0x20u; // BGRA
    texture->UploadTextureData();

    // The read-back covers the full texture, so its row stride is 8 where the buffer's was 7.
    const std::vector<uint32_t> read = ReadTexture(texture->GetTextureID(), 8, 4);
    auto video = [](int x, int y) { return RGBA(uint8_t(x * 40), uint8_t(y * 80), 0x20, 0xff); };
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(read[y * 8 + x], video(x, y)) << x << "," << y;
        EXPECT_EQ(read[y * 8 + 6], video(5, y)) << "column right of the video, row " << y;
    }
    // The corner at x = 6 clamps to the video's last pixel (5, 2), which is red 200, green 160,
    // blue 32.
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(read[3 * 8 + x], video(std::min(x, 5), 2)) << "row below the video, column " << x;
    // Outside the padded area the texture keeps the fill: the 32-bit value 255 as BGRA bytes.
    EXPECT_EQ(read[0 * 8 + 7], RGBA(0, 0, 255, 0));

    // A new frame: the padding follows it.
    pixels[2 * 7 + 5] = 0xff0000ffu;
    // Only the video's corner pixel (5, 2) changed, yet both the padding beside it and the padding
    // diagonally below must turn blue. Padding made once at allocation would fail here.
    texture->UploadTextureData();
    const std::vector<uint32_t> again = ReadTexture(texture->GetTextureID(), 8, 4);
    EXPECT_EQ(again[2 * 8 + 6], RGBA(0, 0, 255, 255));
    EXPECT_EQ(again[3 * 8 + 6], RGBA(0, 0, 255, 255));
}

TEST_F(VideoTextureTest, OversizedBuffersAreRefusedWithTheirMessage)
{
    GetGraphicsCaps().npotSupport = 2;
    WebCamTexture* texture = MakeCamera();
    // Width 1 keeps any product small, so this size reaches the addition check and not the
    // multiplication one.
    texture->InitVideoMemory(1, INT_MAX);
    EXPECT_TRUE(m_Log.Saw("integer overflow in addition"));
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    // 70000 * 70000 is 4,900,000,000, which does not fit in 32 bits, signed or unsigned.
    texture->InitVideoMemory(70000, 70000);
    EXPECT_TRUE(m_Log.Saw("integer overflow in multiplication"));
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    // Without a CPU copy nothing is uploaded from it, and nothing can be extracted.
    texture->UploadTextureData();
    // A successful InitVideoMemory raises this flag, so a refused one must not leave it set.
    EXPECT_FALSE(texture->DidUpdateThisFrame());
    Image image(4, 4, kTexFormatRGBA32);
    EXPECT_FALSE(texture->ExtractImage(image));
    // A usable size afterwards gets its buffer again.
    texture->InitVideoMemory(4, 4);
    EXPECT_NE(texture->GetImageBuffer(), nullptr);
}

TEST_F(VideoTextureTest, ExtractImageGivesTheVideoAreaOnly)
{
    GetGraphicsCaps().npotSupport = 0;
    WebCamTexture* texture = MakeCamera();
    texture->InitVideoMemory(3, 2); // padded 4 x 2
    uint32_t* pixels = texture->GetImageBuffer();
    // Fills both padded rows of 4. Indices 3 and 7 are the padding column, so blue values 4 and 8
    // must be absent from the extracted image.
    for (int i = 0; i < 8; ++i)
        pixels[i] = 0xff000000u | uint32_t(i + 1); // blue = index + 1
    Image image(3, 2, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(image));
    const uint8_t* out = image.GetImageData();
    const uint8_t expectedBlue[] = {1, 2, 3, 5, 6, 7};
    for (int i = 0; i < 6; ++i)
    {
        // The buffer is BGRA and the image RGBA, so blue moves from byte 0 to byte 2 of the pixel.
        EXPECT_EQ(out[i * 4 + 2], expectedBlue[i]) << i;
        EXPECT_EQ(out[i * 4 + 3], 255) << i;
    }
}

TEST_F(VideoTextureTest, AudioModuleUpdatesPausesAndStopsEveryVideoTexture)
{
    AudioModule module;
    WebCamTexture* playing = MakeCamera();
    WebCamTexture* idle = MakeCamera();
    playing->Play();
    ASSERT_NE(playing->GetController(), nullptr);
    playing->GetController()->captureSession()->EmitFrame();
    // The idle texture starts with a stale flag, so the update has to clear it and not merely
    // leave it alone.
    idle->SetDidUpdateThisFrame(true);

    module.UpdateVideoTextures();
    EXPECT_TRUE(playing->DidUpdateThisFrame());
    EXPECT_FALSE(idle->DidUpdateThisFrame());
    EXPECT_EQ(playing->GetDataWidth(), 192); // no requested width: the low preset's frame

    // A pause stops the session but keeps the controller and the capture setup, so Play can start
    // the same texture again. A stop, further down, drops the controller and the CPU buffer.
    module.PauseVideoTextures();
    EXPECT_FALSE(playing->IsPlaying());
    EXPECT_TRUE(playing->IsCaptureInitialized());
    EXPECT_FALSE(playing->GetController()->captureSession()->IsRunning());
    // No frame was emitted since the last update, so the flag that frame raised must fall again.
    module.UpdateVideoTextures();
    EXPECT_FALSE(playing->DidUpdateThisFrame());

    playing->Play();
    EXPECT_TRUE(playing->GetController()->captureSession()->IsRunning());
    module.StopVideoTextures();
    EXPECT_FALSE(playing->IsPlaying());
    EXPECT_EQ(playing->GetController(), nullptr);
    EXPECT_EQ(playing->GetImageBuffer(), nullptr);
}

TEST_F(VideoTextureTest, AQuitStopsTheVideoTexturesThroughThePlayersHookWhileTheModuleIsInstalled)
{
    // Remembers whether a module was already installed, because the cleanup at the end removes it
    // and later tests may count on it.
    IAudio* const installed = GetAudioModule();
    InitializeAudioModule();
    WebCamTexture* playing = MakeCamera();
    playing->Play();
    ASSERT_TRUE(playing->IsPlaying());
    ASSERT_NE(GetPlayerModuleHooks().stopVideoTextures, nullptr);
    // Goes through the hook pointer rather than the module, since this is the path a quit takes.
    // Cleanup must then clear the pointer, or it would outlive the module.
    GetPlayerModuleHooks().stopVideoTextures();
    EXPECT_FALSE(playing->IsPlaying());
    EXPECT_EQ(playing->GetController(), nullptr);
    CleanupAudioModule();
    EXPECT_EQ(GetPlayerModuleHooks().stopVideoTextures, nullptr);
    if (installed)
        InitializeAudioModule();
}
} // namespace
