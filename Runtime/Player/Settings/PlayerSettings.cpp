/*
 * Gives the application-wide settings their defaults, answers the queries that depend on the
 * device or the orientation, and owns the single cursor record. The default cursor reaches that
 * record through InstallDefaultCursor, called on loading if a graphics device exists and again
 * from the graphics initialisation. The class callbacks registered at the end connect the colour
 * space query, declare renamed fields and, at cleanup, disconnect the query and free the record.
 */
#include "Runtime/Player/Settings/PlayerSettings.h"

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"

namespace
{
CursorRecord* g_CursorRecord = nullptr;

// Creates the record on first use, for reading as well as writing. The reference is good until
// FreeCursorRecord runs.
CursorRecord& CursorRecordForWriting()
{
    if (!g_CursorRecord)
    {
        void* memory = MemoryAllocate(sizeof(CursorRecord), 16, kMemManager, 0, __FILE__, __LINE__);
        if (!memory)
        {
            // Without memory the cursor cannot be kept; a record of no cursor stands in.
            static CursorRecord noCursor;
            // Reset on every call, so a cursor set while memory is short is not seen by the next
            // reader.
            noCursor = CursorRecord();
            return noCursor;
        }
        g_CursorRecord = new (memory) CursorRecord();
    }
    return *g_CursorRecord;
}

void FreeCursorRecord()
{
    if (!g_CursorRecord)
        return;
    // The record was built by placement new in memory from MemoryAllocate, so it is destroyed by
    // hand and freed under the same label.
    g_CursorRecord->~CursorRecord();
    MemoryFree(g_CursorRecord, kMemManager);
    // Lets a later use create a new record and makes a second call do nothing.
    g_CursorRecord = nullptr;
}

int32_t ActiveColorSpaceOfSettings()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // -1 tells "no settings yet" apart from 0, which is gamma.
    return settings ? settings->GetColorSpace() : -1;
}

void InitializePlayerSettingsClass()
{
    // Only the function is registered. It looks the settings up at each call, so they need not
    // exist yet.
    SetColorSpaceQuery(&ActiveColorSpaceOfSettings);
}

void PostInitializePlayerSettingsClass()
{
    // Content written before the web screen size fields were renamed.
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    // In both pairs the second name is the one Transfer uses now.
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void CleanupPlayerSettingsClass()
{
    // Disconnected first, so that the query no longer leads to this class once it is cleaned up.
    SetColorSpaceQuery(nullptr);
    FreeCursorRecord();
}

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

// These values hold until content is read. Members not listed use their own defaults: empty
// company and product names, no cursor texture, all aspect ratios offered.
PlayerSettings::PlayerSettings(MemoryLabel label)
    : GlobalGameManager(label), AndroidProfiler(false), defaultScreenOrientation(4), targetDevice(2),
      targetGlesGraphics(1), targetResolution(0), accelerometerFrequency(60), defaultScreenWidth(1024),
      defaultScreenHeight(768), defaultScreenWidthWeb(960), defaultScreenHeightWeb(600), m_RenderingPath(1),
      m_MobileRenderingPath(1), m_ActiveColorSpace(0), m_MTRendering(true), m_MobileMTRendering(false),
      m_UseDX11(true), m_Stereoscopic3D(false), iosShowActivityIndicatorOnLoading(-1),
      androidShowActivityIndicatorOnLoading(-1), displayResolutionDialog(1),
      allowedAutorotateToPortrait(true), allowedAutorotateToPortraitUpsideDown(true),
      allowedAutorotateToLandscapeRight(true), allowedAutorotateToLandscapeLeft(true),
      useOSAutorotation(true), use32BitDisplayBuffer(true), use24BitDepthBuffer(true),
      defaultIsFullScreen(true), defaultIsNativeResolution(true), runInBackground(false),
      captureSingleScreen(false), m_OverrideIPodMusic(false), m_PrepareIOSForRecording(false),
      enableHWStatistics(true), usePlayerLog(true), stripPhysics(false), forceSingleInstance(false),
      resizableWindow(false), useMacAppStoreValidation(false), gpuSkinning(false),
      xboxPIXTextureCapture(false), xboxEnableAvatar(false), xboxEnableKinect(false),
      xboxEnableKinectAutoTracking(false), xboxEnableFitness(false), visibleInBackground(false),
      macFullscreenMode(2), d3d9FullscreenMode(1), xboxSpeechDB(0), xboxEnableHeadOrientation(false),
      xboxEnableGuest(false), videoMemoryForVertexBuffers(0),
      iPhoneBundleIdentifier("com.Company.ProductName"), metroEnableIndependentInputSource(false),
      metroEnableLowLatencyPresentationAPI(false)
{
}

void PlayerSettings::AwakeAfterLoad(int32_t awakeMode)
{
    // If the settings load before the device exists, the cursor is left to
    // InitializePlayerSettingsGraphics.
    if ((awakeMode == 1 || awakeMode == 2) && GetGraphicsDeviceInterface().HasGraphicsDevice())
        InstallDefaultCursor();
}

void PlayerSettings::CheckConsistency()
{
    // Values outside the range move to its nearer end: a rendering path of 5 becomes 2, a colour
    // space of -1 becomes 0.
    m_RenderingPath = ClampInt(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = ClampInt(m_ActiveColorSpace, 0, 1);
}

bool PlayerSettings::GetAutorotationAllowed(int32_t orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        // Any other orientation is reported and counts as not allowed.
        ErrorString("orientation out of range");
        return false;
    }
}

int32_t PlayerSettings::GetColorSpace() const
{
    // The stored choice is left as it is: a stored 1 reads as 0 on a device without linear
    // support, but is still written back as 1.
    return GetGraphicsDeviceInterface().SupportsLinearColorSpace() ? m_ActiveColorSpace : 0;
}

// The hotspot is stored even when the texture is missing.
void PlayerSettings::InstallDefaultCursor() const
{
    // Through the cursor call with the texture itself: a reference that does not resolve (the
    // texture is missing) leaves no cursor texture.
    SetCursor(Object::IDToPointer(defaultCursor.instanceID), cursorHotspot.x, cursorHotspot.y);
}

void InitializePlayerSettingsGraphics()
{
    // Called once the device exists and the settings are loaded: the class initialisation
    // runs before either, so the default cursor cannot be installed there.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->InstallDefaultCursor();
}

PlayerSettings* GetPlayerSettingsPtr()
{
    // The cast is unchecked: the slot must hold a PlayerSettings or null.
    return static_cast<PlayerSettings*>(GlobalManagerTable::GetSlot(kPlayerSettingsSlot));
}

PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsPtr();
}

void SetCursor(const Object* texture, float hotspotX, float hotspotY)
{
    CursorRecord& record = CursorRecordForWriting();
    // Keeps the ID and not the pointer, so the record never points to a texture that has since
    // been destroyed.
    record.textureInstanceID = texture ? texture->GetInstanceID() : 0;
    record.hotspot = Vector2f(hotspotX, hotspotY);
}

const CursorRecord& GetCursorRecord()
{
    // Before any cursor is set, this creates the record and returns texture ID 0.
    return CursorRecordForWriting();
}

void RegisterClass_PlayerSettings()
{
    // After the registration function come the initialise, post-initialise and cleanup callbacks,
    // in that order.
    RegisterClassCallbacks(ClassID_PlayerSettings, &RegisterObjectClass<PlayerSettings>,
                           &InitializePlayerSettingsClass, &PostInitializePlayerSettingsClass,
                           &CleanupPlayerSettingsClass);
}
