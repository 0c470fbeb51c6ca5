/*
 * Requests a screenshot, captures it and reads the stored PNG back, with the graphics device and
 * the renderer replaced by fakes. A request only records a path and a factor; the capture reads
 * pixels from the device, rendering once per pass for larger factors, and hands the picture to a
 * writer that must be waited for before the file is opened. The fake device paints each pixel with
 * its own row, column and pass number, so a stored pixel tells where it came from. The fake
 * renderer keeps the state it was rendered with, which lets the tests check both the temporary
 * changes and their undoing.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "Classes/Vantu/ScreenshotBridge.h"
#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Player/Screenshots/GfxCaptureScreenshot.h"
#include "Runtime/Player/Screenshots/Screenshot.h"
#include "Runtime/Player/Screenshots/ScreenshotRenderingInterface.h"

namespace
{
// Every read-back gives pixel (row r, column c) of pass p the colour (r, c, p); alpha 255. Rows
// count from the bottom of the window, as the device reads them.
struct FakeDevice : GfxCaptureScreenshotInterface
{
    // While set, a read-back returns before it touches the buffer, the counter or the recorded
    // origin.
    bool fail = false;
    // Counts successful read-backs and doubles as the blue value of the next one, so a test that
    // expects blue 0 must set it back first.
    int passes = 0;
    int lastX = -1, lastY = -1;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override
    {
        if (fail)
            return false;
        lastX = x;
        lastY = y;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                // Rows are tightly packed at 4 bytes a pixel: in a window 100 wide, row 1, column
                // 2 starts at byte (100 + 2) * 4 = 408.
                uint8_t* p = rgba + (size_t(r) * width + c) * 4;
                p[0] = uint8_t(r), p[1] = uint8_t(c), p[2] = uint8_t(passes), p[3] = 255;
            }
        ++passes;
        return true;
    }
};

// One perspective camera (1) and one orthographic camera (2), two textures (10 with mipmaps,
// 11 without); records the projection each camera rendered with.
struct FakeRendering : ScreenshotRenderingInterface
{
    // The origin is away from (0, 0) so that a capture that ignored it would show up in lastX and
    // lastY.
    ScreenshotRect window{3, 4, 100, 50};
    std::map<int, ScreenshotRect> viewports{{1, {0, 0, 1, 1}}, {2, {0.5f, 0, 0.5f, 1}}};
    // A camera's original projection stays in own, while current is what the code under test sets;
    // a reset copies the first over the second.
    std::map<int, Matrix4x4f> own, current;
    std::map<int, float> bias{{10, 0.25f}, {11, 0.5f}};
    // Gets one entry for each render, as do the two projection lists below, so their sizes give
    // the number of passes rendered.
    std::vector<float> biasWhileRendering;
    std::vector<Matrix4x4f> perspectiveRendered, orthoRendered;
    int anisoMin = 1, anisoMax = 9, anisoWhileRendering = 0;

    FakeRendering()
    {
        for (int id : {1, 2})
        {
            // Element k holds k + id, so the elements of a matrix all differ and a shift written
            // to the wrong one is noticed.
            Matrix4x4f m;
            for (int k = 0; k < 16; ++k)
                m[k] = float(k + id);
            own[id] = current[id] = m;
        }
    }
    ScreenshotRect GetWindowRect() override { return window; }
    // Id 99 is listed but has no viewport, so CameraExists answers false for it: a listed camera
    // may be gone.
    void GetCameras(std::vector<int>& ids) override { ids = {1, 2, 99}; }
    bool CameraExists(int id) override { return viewports.count(id) != 0; }
    // Indexing the map inserts an entry for an unknown id, after which CameraExists would answer
    // true for it; ask CameraExists first.
    ScreenshotRect GetCameraNormalizedViewport(int id) override { return viewports[id]; }
    void SetCameraNormalizedViewport(int id, const ScreenshotRect& r) override { viewports[id] = r; }
    void ResetCameraProjection(int id) override { current[id] = own[id]; }
    // Fixed at 100 x 50 whatever the viewport is; the divisors 50 and 25 in the projection test
    // are half of these sizes.
    ScreenshotRect GetCameraPixelRect(int id) override { return {0, 0, 100, 50}; }
    bool IsCameraOrthographic(int id) override { return id == 2; }
    Matrix4x4f GetCameraProjection(int id) override { return current[id]; }
    void SetCameraProjection(int id, const Matrix4x4f& m) override { current[id] = m; }
    void GetTextures(std::vector<int>& ids) override { ids = {10, 11}; }
    bool TextureHasMipMaps(int id) override { return id == 10; }
    float GetTextureMipBias(int id) override { return bias[id]; }
    void SetTextureMipBias(int id, float b) override { bias[id] = b; }
    void GetAnisoLimits(int& lo, int& hi) override { lo = anisoMin, hi = anisoMax; }
    void SetAnisoLimits(int lo, int hi) override { anisoMin = lo, anisoMax = hi; }
    // Renders nothing and only notes the state in force at this moment, before the capture puts it
    // back.
    void RenderCamerasAndRepaintGUI() override
    {
        biasWhileRendering.push_back(bias[10]);
        anisoWhileRendering = anisoMax;
        perspectiveRendered.push_back(current[1]);
        orthoRendered.push_back(current[2]);
    }
};

// A decoded picture. The ok flag stays false when the file can't be opened, when libpng reports an
// error, or when the colour type is not plain RGB.
struct PNGFile
{
    bool ok = false;
    int width = 0, height = 0, colorType = -1;
    std::vector<uint8_t> rgb;
    // Row 0 is the top of the picture here, unlike in the device. Nothing checks the indices, so
    // assert ok before calling it.
    uint8_t At(int r, int c, int k) const { return rgb[(size_t(r) * width + c) * 3 + k]; }
};

PNGFile ReadPNG(const std::string& path)
{
    PNGFile out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a failure by jumping back to this point. A fresh PNGFile is returned there
    // because locals changed after setjmp have no dependable value once the jump is taken.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return PNGFile();
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.colorType = png_get_color_type(png, info);
    out.rgb.resize(size_t(out.width) * out.height * 3);
    for (int r = 0; r < out.height; ++r)
        png_read_row(png, out.rgb.data() + size_t(r) * out.width * 3, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    out.ok = out.colorType == PNG_COLOR_TYPE_RGB;
    return out;
}

struct ScreenshotFixture : ::testing::Test
{
    TempFolder temp;
    FakeDevice device;
    FakeRendering rendering;
    LogCapture log;
    std::string documents;

    void SetUp() override
    {
        // Stored files go below the temporary folder instead of the user's own documents.
        Platform::SetUserDomainRoot(temp.Path());
        documents = temp.Path() + "/Documents/";
        // The player's image codec stores the pictures; the device and the renderer are fakes.
        InstallScreenshotBridge();
        SetGfxCaptureScreenshotInterface(&device);
        SetScreenshotRenderingInterface(&rendering);
    }
    void TearDown() override
    {
        // The writer may still be storing a file, so it has to finish before the bridge goes and
        // before the fixture's temporary folder is destroyed.
        WaitForScreenshotWriter();
        RemoveScreenshotBridge();
        Platform::SetUserDomainRoot("");
    }
    // Runs one whole cycle. Without the wait, the file could be opened before the writer has
    // finished it.
    PNGFile CaptureAndRead(const std::string& name, int superSize)
    {
        RequestScreenshot(name, superSize);
        CaptureRequestedScreenshot();
        WaitForScreenshotWriter();
        return ReadPNG(documents + name);
    }
};
} // namespace

TEST_F(ScreenshotFixture, RequestIsRecordedUntilCaptured)
{
    EXPECT_FALSE(IsScreenshotRequested());
    CaptureRequestedScreenshot(); // nothing pending: nothing read
    EXPECT_EQ(device.passes, 0);

    RequestScreenshot("a.png", 1);
    EXPECT_TRUE(IsScreenshotRequested());
    // The name is resolved to a full path as soon as the request is made, not at capture.
    EXPECT_EQ(GetRequestedScreenshotPath(), documents + "a.png");
    EXPECT_EQ(device.passes, 0);
    CaptureRequestedScreenshot();
    EXPECT_FALSE(IsScreenshotRequested());
    EXPECT_EQ(GetRequestedScreenshotPath(), "");
}

TEST_F(ScreenshotFixture, SuperSizeIsClamped)
{
    // Pairs of the given and the kept factor: negative ones become 0 and those above 16 become 16,
    // so -3 gives 0 and 40 gives 16.
    const std::pair<int, int> cases[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {16, 16}, {40, 16}};
    for (auto [given, kept] : cases)
    {
        RequestScreenshot("x.png", given);
        EXPECT_EQ(GetRequestedScreenshotSuperSize(), kept) << given;
    }
}

TEST_F(ScreenshotFixture, FactorsBelowTwoStoreTheWindowAsRGB)
{
    for (int factor : {0, 1})
    {
        // Blue holds the pass number and is expected to be 0 for both factors.
        device.passes = 0;
        PNGFile png = CaptureAndRead("shot.png", factor);
        ASSERT_TRUE(png.ok) << factor;
        EXPECT_EQ(png.width, 100);
        EXPECT_EQ(png.height, 50);
        EXPECT_EQ(device.passes, 1);
        EXPECT_EQ(device.lastX, 3);
        EXPECT_EQ(device.lastY, 4);
        // The file's first row is the top of the window: the last row read back.
        for (auto [r, c] : {std::pair{0, 0}, {7, 42}, {49, 99}})
        {
            // Row 7, column 42 of the read-back is found in file row 42 with red 7 and green 42.
            EXPECT_EQ(png.At(49 - r, c, 0), r);
            EXPECT_EQ(png.At(49 - r, c, 1), c);
            EXPECT_EQ(png.At(49 - r, c, 2), 0);
        }
    }
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(ScreenshotFixture, SuperSizeInterleavesThePasses)
{
    PNGFile png = CaptureAndRead("big.png", 2);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 200);
    EXPECT_EQ(png.height, 100);
    EXPECT_EQ(device.passes, 4);
    // Pass p = i * 2 + j lands on rows r*2+i (from the bottom), columns c*2+j.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (auto [r, c] : {std::pair{0, 0}, {5, 17}, {49, 99}})
            {
                // For r = 5, c = 17, i = 1, j = 0 the row from the bottom is 11, so the pixel sits
                // in file row 88, column 34, with blue 2.
                const int fileRow = 99 - (r * 2 + i);
                EXPECT_EQ(png.At(fileRow, c * 2 + j, 0), r);
                EXPECT_EQ(png.At(fileRow, c * 2 + j, 1), c);
                EXPECT_EQ(png.At(fileRow, c * 2 + j, 2), i * 2 + j);
            }
}

TEST_F(ScreenshotFixture, SuperSizeShiftsProjectionsAndRestoresEverything)
{
    // Copied before the capture, to have the untouched state to compare with.
    FakeRendering before = rendering;
    CaptureAndRead("big.png", 2);

    ASSERT_EQ(rendering.perspectiveRendered.size(), 4u);
    // Pass (i, j): dx = (j/2 - 0.5) / 50, dy = (i/2 - 0.5) / 25.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
        {
            // Pass (0, 0) gives dx = -0.01 and dy = -0.02; with j = 1 or i = 1 the matching shift
            // is 0, so the last pass renders unshifted.
            float dx = (j / 2.0f - 0.5f) / 50.0f, dy = (i / 2.0f - 0.5f) / 25.0f;
            const Matrix4x4f& p = rendering.perspectiveRendered[i * 2 + j];
            const Matrix4x4f& o = rendering.orthoRendered[i * 2 + j];
            // In a usual perspective projection w is minus the view depth, so adding dx to the
            // depth column moves the picture by -dx. An orthographic one keeps w at 1, so the same
            // move is a subtraction in the translation column.
            EXPECT_FLOAT_EQ(p.Get(0, 2), before.own[1].Get(0, 2) + dx);
            EXPECT_FLOAT_EQ(p.Get(1, 2), before.own[1].Get(1, 2) + dy);
            EXPECT_FLOAT_EQ(p.Get(0, 3), before.own[1].Get(0, 3));
            EXPECT_FLOAT_EQ(o.Get(0, 3), before.own[2].Get(0, 3) - dx);
            EXPECT_FLOAT_EQ(o.Get(1, 3), before.own[2].Get(1, 3) - dy);
            EXPECT_FLOAT_EQ(o.Get(0, 2), before.own[2].Get(0, 2));
        }
    // Mipmapped textures are sharpened by 1 + log2(2) while rendering.
    for (float b : rendering.biasWhileRendering)
        EXPECT_FLOAT_EQ(b, 0.25f - 2.0f);
    EXPECT_EQ(rendering.anisoWhileRendering, 16);

    EXPECT_EQ(rendering.bias, before.bias);
    EXPECT_EQ(rendering.anisoMin, 1);
    EXPECT_EQ(rendering.anisoMax, 9);
    for (int id : {1, 2})
    {
        EXPECT_EQ(rendering.viewports[id].x, before.viewports[id].x);
        EXPECT_EQ(rendering.viewports[id].width, before.viewports[id].width);
        // Compared exactly: taking the shift off again by arithmetic could leave a rounding error.
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(rendering.current[id][k], before.own[id][k]);
    }
}

TEST_F(ScreenshotFixture, SecondRequestReplacesTheFirst)
{
    RequestScreenshot("first.png", 0);
    RequestScreenshot("second.png", 0);
    CaptureRequestedScreenshot();
    WaitForScreenshotWriter();
    EXPECT_FALSE(std::filesystem::exists(documents + "first.png"));
    EXPECT_TRUE(ReadPNG(documents + "second.png").ok);
}

TEST_F(ScreenshotFixture, BackToBackCapturesBothStore)
{
    RequestScreenshot("one.png", 0);
    CaptureRequestedScreenshot();
    // A different factor makes the widths 100 and 200, which tells the two files apart.
    RequestScreenshot("two.png", 2);
    CaptureRequestedScreenshot(); // waits for the first write
    WaitForScreenshotWriter();
    EXPECT_EQ(ReadPNG(documents + "one.png").width, 100);
    EXPECT_EQ(ReadPNG(documents + "two.png").width, 200);
}

TEST_F(ScreenshotFixture, FailuresAreReportedAndClearTheRequest)
{
    device.fail = true;
    // Factor 0 takes the single read-back and 3 the path with several passes. Either way one line
    // is logged for the whole picture, not one per pass.
    for (int factor : {0, 3})
    {
        RequestScreenshot("fail.png", factor);
        CaptureRequestedScreenshot();
        EXPECT_FALSE(IsScreenshotRequested());
        auto lines = log.Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Failed to capture screen shot"), std::string::npos);
    }
    // A capture that fails midway must still give the textures their own bias back.
    EXPECT_EQ(rendering.bias, FakeRendering().bias);

    rendering.window = {0, 0, 0, 0}; // nothing to read
    device.fail = false;
    RequestScreenshot("empty.png", 0);
    CaptureRequestedScreenshot();
    EXPECT_NE(log.Take().at(0).find("Failed to capture screen shot"), std::string::npos);

    rendering.window = {0, 0, 4, 4};
    RequestScreenshot("no-such-folder/x.png", 0);
    CaptureRequestedScreenshot();
    // This capture itself succeeds and the writer fails, so the message is certain to be there
    // only after the wait.
    WaitForScreenshotWriter();
    bool stored = false;
    for (const std::string& line : log.Take())
        stored |= line.find("Failed to store screen shot") != std::string::npos;
    EXPECT_TRUE(stored);
}
