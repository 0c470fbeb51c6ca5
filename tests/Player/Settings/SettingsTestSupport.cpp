// The player's settings managers are real classes in the player tests, not stand-ins.
#include "Core/Objects/ObjectTestSupport.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
const bool g_SettingsAreReal = UseRealClassForTests(ClassID_PlayerSettings, &RegisterClass_PlayerSettings) &&
                               UseRealClassForTests(ClassID_BuildSettings, &RegisterClass_BuildSettings) &&
                               UseRealClassForTests(ClassID_QualitySettings, &RegisterClass_QualitySettings);
} // namespace
