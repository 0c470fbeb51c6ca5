/*
 * Holds display requests until Update applies them, with -1 marking a field that has no request.
 * Setters here record state and then call virtual hooks such as SetResolutionImmediate,
 * SetShowCursor and OrientationsChanged, through which the platform's class acts. Player settings
 * enter through two small tables that convert their stored order, and the blit texture is made
 * when first asked for.
 */
#include "Runtime/Shaders/Textures/ScreenManager.h"

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::Update()
{
    // A size request carries its own full-screen value, so it is handled first and clears all four
    // fields; a lone full-screen request comes after it and keeps the current size.
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullScreen == 1,
                               m_RequestedRefreshRate);
        m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
        return true;
    }
    if (m_RequestedFullScreen != -1)
    {
        if ((m_RequestedFullScreen == 1) != IsFullScreen())
            SetResolutionImmediate(m_Width, m_Height, m_RequestedFullScreen == 1, 0);
        m_RequestedFullScreen = -1;
        return true;
    }
    return false;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Sends the unchanged visibility through the setter again, so that an override can act on the
    // new inside state.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetSizeFromView(float width, float height)
{
    m_Width = int32_t(uint32_t(width + 0.5f));
    m_Height = int32_t(uint32_t(height + 0.5f));
}

void ScreenManager::SetIsOrientationEnabled(uint32_t orientationBit, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientationBit;
    else
        m_EnabledOrientations &= ~orientationBit;
    OrientationsChanged();
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursor(false);
}

void ScreenManager::ApplyAutorotationSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!settings)
        return;
    // Landscape right is stored before landscape left: index 2 is orientation 4, bit 1 << 3 = 8,
    // and index 3 is orientation 3, bit 4.
    static const uint32_t kBits[4] = {1, 2, 8, 4};
    for (int i = 0; i < 4; ++i)
        SetIsOrientationEnabled(kBits[i], settings->GetAutorotationAllowed(i));
}

void ScreenManager::RequestDefaultOrientation(int setting)
{
    static const int32_t kOrientations[4] = {1, 2, 4, 3};
    if (setting >= 0 && setting < 4)
        RequestOrientation(kOrientations[setting]);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    // The texture is remembered by instance ID, so one that no longer resolves is made anew.
    if (Object* existing = m_BlitTexture ? Object::IDToPointer(m_BlitTexture) : nullptr)
        return static_cast<LowerResBlitTexture*>(existing);
    void* memory = MemoryAllocateNoOptions(sizeof(LowerResBlitTexture), kMemTexture, 16, __FILE__, __LINE__);
    if (!memory)
        return nullptr;
    LowerResBlitTexture* texture = new (memory) LowerResBlitTexture(kMemTexture);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(4);
    texture->SetHideFlags(13);
    m_BlitTexture = texture->GetInstanceID();
    return texture;
}
