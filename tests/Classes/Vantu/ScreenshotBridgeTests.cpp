/*
 * Paints a small framebuffer in two colours, has the bridge write it out as a screenshot, then
 * decodes the PNG and checks its size and row order. The fixture puts a real GLES device and a
 * camera manager in place before it installs the bridge, and takes them down again afterwards. The
 * test must request, capture and wait for the writer in that order before it opens the file. A log
 * line left over at the end also fails it.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Vantu/ScreenshotBridge.h"
#include "Core/Files/TempFolder.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Screenshots/Screenshot.h"

namespace
{
// The RGB rows of a PNG file, first row first; empty when it cannot be read.
std::vector<std::vector<uint8_t>> ReadPNGRows(const std::string& path, int& width)
{
    std::vector<std::vector<uint8_t>> rows;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a decoding error by jumping back to this point with a nonzero value. Both
    // structs and the file are released here, and the caller gets no rows, though width may
    // already be set.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(file);
        return {};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    // Another colour type, RGBA included, leaves the rows empty, so the caller's row count check
    // fails. A row takes three bytes a pixel: 24 for a width of 8.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB)
    {
        rows.assign(height, std::vector<uint8_t>(size_t(width) * 3));
        for (std::vector<uint8_t>& row : rows)
            png_read_row(png, row.data(), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return rows;
}

// GL counts y from the bottom, and glClear obeys the scissor box. With six rows, y 0 and height 3
// paint the lower half, y 3 and height 3 the upper one. The scissor test is switched off again so
// that later drawing is not clipped.
void ClearRows(int y, int height, int width, float r, float g, float b)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, y, width, height);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}
} // namespace

// The player's seams over a real device and the camera manager.
class ScreenshotBridgeTest : public ::testing::Test
{
  protected:
    static constexpr int kWidth = 8, kHeight = 6;

    void SetUp() override
    {
        m_Context = GLESTestContext::Get();
        ASSERT_NE(m_Context, nullptr) << GLESTestContext::Error();
        ASSERT_TRUE(m_Context->MakeFramebuffer(kWidth, kHeight));
        Platform::SetUserDomainRoot(m_Temp.Path());
        InitializeBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        SetGLESQueries(nullptr);
        m_Device.reset(CreateGLES20GfxDevice());
        ASSERT_NE(m_Device, nullptr);
        SetGfxDevice(m_Device.get());
        CreateCameraManager();
        GetCameraManagerPtr()->SetWindowRect(Rectf(0, 0, kWidth, kHeight));
        InstallScreenshotBridge();
        m_Log.Take(); // the device's start-up lines
    }
    void TearDown() override
    {
        // The writer must be done before the bridge, the device and the folder setting are taken
        // away.
        WaitForScreenshotWriter();
        RemoveScreenshotBridge();
        DestroyCameraManager();
        // The global pointer does not own the device, so it is cleared before m_Device destroys
        // it.
        SetGfxDevice(nullptr);
        m_Device.reset();
        CleanupBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        Platform::SetUserDomainRoot("");
    }

    GLESTestContext* m_Context = nullptr;
    TempFolder m_Temp;
    LogCapture m_Log;
    std::unique_ptr<GfxDevice> m_Device;
};

// A script's request is read back from the frame on Mesa and stored the right way up.
TEST_F(ScreenshotBridgeTest, CapturesTheRealFrameTopRowFirst)
{
    ClearRows(0, kHeight / 2, kWidth, 0, 0, 1);           // bottom half blue
    ClearRows(kHeight / 2, kHeight / 2, kWidth, 1, 0, 0); // top half red
    RequestScreenshot("frame.png", 1);
    CaptureRequestedScreenshot();
    WaitForScreenshotWriter();

    int width = 0;
    const std::vector<std::vector<uint8_t>> rows = ReadPNGRows(m_Temp.Path() + "/Documents/frame.png", width);
    ASSERT_EQ(rows.size(), size_t(kHeight));
    EXPECT_EQ(width, kWidth);
    const std::vector<uint8_t> red{255, 0, 0}, blue{0, 0, 255};
    for (int c = 0; c < kWidth; ++c)
    {
        // Three bytes a column: column 2 is bytes 6 to 8.
        EXPECT_EQ(std::vector<uint8_t>(rows.front().begin() + c * 3, rows.front().begin() + c * 3 + 3), red)
            << "the file's top row is the window's top, column " << c;
        EXPECT_EQ(std::vector<uint8_t>(rows.back().begin() + c * 3, rows.back().begin() + c * 3 + 3), blue)
            << "column " << c;
    }
    for (const std::string& line : m_Log.Take())
        ADD_FAILURE() << line;
}
