#pragma once
// The application-wide settings chosen when the game was built: names, default screen size
// and orientation, allowed autorotation, rendering path and colour space, the default cursor,
// and the switches of other platforms, which this player keeps (so they survive reading and
// writing) but does not act on. The first manager of the table, preloaded before the engine
// initialises. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferFlags.h"

// A reference to a texture. The texture classes belong to the renderer, so the reference is
// held by instance ID and stored as the renderer's texture reference type.
struct Texture2DReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Texture2D>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t newInstanceID = 0;
        if (TransferInstanceIDReference(instanceID, newInstanceID, transfer))
            instanceID = newInstanceID;
    }
};

// The screen aspect ratios a standalone build offers.
struct AspectRatios
{
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;
    bool others = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

// The current cursor: its texture's instance ID (0 for none) and hotspot.
struct CursorRecord
{
    int32_t textureInstanceID = 0;
    Vector2f hotspot;
};

class PlayerSettings : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
  public:
    explicit PlayerSettings(MemoryLabel label);

    // Installs the default cursor when a graphics device exists.
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;

    // Orientation 0 to 3: portrait, portrait upside down, landscape right, landscape left.
    bool GetAutorotationAllowed(int32_t orientation) const;
    // The stored colour space when the device can render linearly, else 0 (gamma).
    int32_t GetColorSpace() const;
    int32_t GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    bool GetRunInBackground() const { return runInBackground; }
    bool GetEnableHWStatistics() const { return enableHWStatistics; }
    bool GetGPUSkinning() const { return gpuSkinning; }
    void SetRunInBackground(bool run) { runInBackground = run; }
    // The audio session's choice: take the device for the game's music alone, or record too.
    bool GetOverrideIPodMusic() const { return m_OverrideIPodMusic; }
    bool GetPrepareIOSForRecording() const { return m_PrepareIOSForRecording; }
    void SetOverrideIPodMusic(bool value) { m_OverrideIPodMusic = value; }
    void SetPrepareIOSForRecording(bool value) { m_PrepareIOSForRecording = value; }
    int32_t GetDefaultScreenOrientation() const { return defaultScreenOrientation; }
    int32_t GetTargetResolution() const { return targetResolution; }
    int32_t GetAccelerometerFrequency() const { return accelerometerFrequency; }
    int32_t GetTargetGlesGraphics() const { return targetGlesGraphics; }
    bool GetUse32BitDisplayBuffer() const { return use32BitDisplayBuffer; }
    bool GetUse24BitDepthBuffer() const { return use24BitDepthBuffer; }
    bool GetUseOSAutorotation() const { return useOSAutorotation; }
    int32_t GetIOSShowActivityIndicatorOnLoading() const { return iosShowActivityIndicatorOnLoading; }
    const std::string& GetCompanyName() const { return companyName; }
    const std::string& GetProductName() const { return productName; }
    const std::string& GetBundleIdentifier() const { return iPhoneBundleIdentifier; }
    // The page that embeds the player: empty on this platform.
    const std::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
    const std::string& GetSrcValue() const { return m_SrcValue; }

    // Puts the default cursor texture and hotspot into the cursor record.
    void InstallDefaultCursor() const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The stored values, for tests and tools that make settings from code.
    int32_t& RenderingPathValue() { return m_RenderingPath; }
    int32_t& ActiveColorSpaceValue() { return m_ActiveColorSpace; }
    int32_t& TargetResolutionValue() { return targetResolution; }
    bool& GPUSkinningValue() { return gpuSkinning; }
    // Orientation 0 to 3 as GetAutorotationAllowed takes it (others: landscape left).
    bool& AutorotationAllowedValue(int32_t orientation)
    {
        return orientation == 0   ? allowedAutorotateToPortrait
               : orientation == 1 ? allowedAutorotateToPortraitUpsideDown
               : orientation == 2 ? allowedAutorotateToLandscapeRight
                                  : allowedAutorotateToLandscapeLeft;
    }
    std::string& ProductNameValue() { return productName; }
    Texture2DReference& DefaultCursorValue() { return defaultCursor; }
    Vector2f& CursorHotspotValue() { return cursorHotspot; }

  private:
    bool AndroidProfiler;
    int32_t defaultScreenOrientation;
    int32_t targetDevice;
    int32_t targetGlesGraphics;
    int32_t targetResolution;
    int32_t accelerometerFrequency;
    std::string companyName;
    std::string productName;
    Texture2DReference defaultCursor;
    Vector2f cursorHotspot;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t m_RenderingPath;
    int32_t m_MobileRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_UseDX11;
    bool m_Stereoscopic3D;
    int32_t iosShowActivityIndicatorOnLoading;
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t displayResolutionDialog;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool m_OverrideIPodMusic;
    bool m_PrepareIOSForRecording;
    bool enableHWStatistics;
    bool usePlayerLog;
    bool stripPhysics;
    bool forceSingleInstance;
    bool resizableWindow;
    bool useMacAppStoreValidation;
    bool gpuSkinning;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    int32_t macFullscreenMode;
    int32_t d3d9FullscreenMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    int32_t videoMemoryForVertexBuffers;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier;
    bool metroEnableIndependentInputSource;
    bool metroEnableLowLatencyPresentationAPI;

    std::string m_AbsoluteURL;
    std::string m_SrcValue;
};

// The manager of slot 0; it must exist.
PlayerSettings& GetPlayerSettings();
// The same, or null before the managers exist.
PlayerSettings* GetPlayerSettingsPtr();

// Stores the texture's instance ID (0 for no texture) and the hotspot in the cursor record.
void SetCursor(const Object* texture, float hotspotX, float hotspotY);
// The record, created on first use.
const CursorRecord& GetCursorRecord();
// The settings class's part of the engine's graphics initialisation: installs the default
// cursor of the loaded settings (nothing without them).
void InitializePlayerSettingsGraphics();

void RegisterClass_PlayerSettings();

template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(AndroidProfiler);
    transfer.Align();
    TRANSFER(defaultScreenOrientation);
    TRANSFER(targetDevice);
    TRANSFER(targetGlesGraphics);
    TRANSFER(targetResolution);
    // Older resolution choices map onto the current ones.
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
    TRANSFER(accelerometerFrequency);
    transfer.Align();
    TRANSFER(companyName);
    TRANSFER(productName);
    TRANSFER(defaultCursor);
    TRANSFER(cursorHotspot);
    TRANSFER(defaultScreenWidth);
    TRANSFER(defaultScreenHeight);
    TRANSFER(defaultScreenWidthWeb);
    TRANSFER(defaultScreenHeightWeb);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_MobileRenderingPath);
    TRANSFER(m_ActiveColorSpace);
    TRANSFER(m_MTRendering);
    TRANSFER(m_MobileMTRendering);
    TRANSFER(m_UseDX11);
    TRANSFER(m_Stereoscopic3D);
    transfer.Align();
    TRANSFER(iosShowActivityIndicatorOnLoading);
    TRANSFER(androidShowActivityIndicatorOnLoading);
    TRANSFER(displayResolutionDialog);
    TRANSFER(allowedAutorotateToPortrait);
    TRANSFER(allowedAutorotateToPortraitUpsideDown);
    TRANSFER(allowedAutorotateToLandscapeRight);
    TRANSFER(allowedAutorotateToLandscapeLeft);
    TRANSFER(useOSAutorotation);
    TRANSFER(use32BitDisplayBuffer);
    TRANSFER(use24BitDepthBuffer);
    transfer.Align();
    TRANSFER(defaultIsFullScreen);
    TRANSFER(defaultIsNativeResolution);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    transfer.Transfer(m_OverrideIPodMusic, "Override IPod Music");
    transfer.Transfer(m_PrepareIOSForRecording, "Prepare IOS For Recording");
    TRANSFER(enableHWStatistics);
    TRANSFER(usePlayerLog);
    TRANSFER(stripPhysics);
    TRANSFER(forceSingleInstance);
    TRANSFER(resizableWindow);
    TRANSFER(useMacAppStoreValidation);
    TRANSFER(gpuSkinning);
    TRANSFER(xboxPIXTextureCapture);
    TRANSFER(xboxEnableAvatar);
    TRANSFER(xboxEnableKinect);
    TRANSFER(xboxEnableKinectAutoTracking);
    TRANSFER(xboxEnableFitness);
    TRANSFER(visibleInBackground);
    transfer.Align();
    TRANSFER(macFullscreenMode);
    TRANSFER(d3d9FullscreenMode);
    TRANSFER(xboxSpeechDB);
    TRANSFER(xboxEnableHeadOrientation);
    TRANSFER(xboxEnableGuest);
    transfer.Align();
    TRANSFER(videoMemoryForVertexBuffers);
    TRANSFER(m_SupportedAspectRatios);
    TRANSFER(iPhoneBundleIdentifier);
    TRANSFER(metroEnableIndependentInputSource);
    TRANSFER(metroEnableLowLatencyPresentationAPI);
    transfer.Align();
}
