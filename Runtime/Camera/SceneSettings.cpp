/*
 * Holds a scene's baked occlusion data and tells the scene registry when it changes. Reading a
 * scene fills the bytes and builds the kit's data from them; after load and on destruction the
 * registry is asked to drop its occlusion state and set it up again later. The registry itself is
 * created and destroyed through this class's registration callbacks.
 */
#include "Runtime/Camera/SceneSettings.h"

#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

SceneSettings::~SceneSettings()
{
    Platform::Occlusion::ReleaseData(m_OcclusionData);
    if (SceneRegistry* registry = GetSceneRegistryPtr())
        registry->RequestOcclusionInit();
}

void SceneSettings::BuildOcclusionData()
{
    // Reading again replaces earlier data, so the old object is released first.
    Platform::Occlusion::ReleaseData(m_OcclusionData);
    m_OcclusionData = nullptr;
    if (m_PVSData.empty())
        return;
    bool oldFormat = false;
    m_OcclusionData = Platform::Occlusion::CreateData(m_PVSData.data(), m_PVSData.size(), oldFormat);
    if (oldFormat)
    {
        ReportLogMessage("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion "
                         "culling data.",
                         0, "Runtime/Camera/SceneSettings", __LINE__, LogModeWarning, GetInstanceID(), 0);
        Platform::Occlusion::ReleaseData(m_OcclusionData);
        m_OcclusionData = nullptr;
        // Old-format bytes are dropped too, so a later write stores none of them.
        m_PVSData.clear();
    }
}

void SceneSettings::AwakeAfterLoad(int32_t awakeMode)
{
    LevelGameManager::AwakeAfterLoad(awakeMode);
    if (SceneRegistry* registry = GetSceneRegistryPtr())
        registry->RequestOcclusionInit();
}

namespace
{
void RegisterSceneSettingsClass()
{
    RegisterObjectClass<SceneSettings>();
    RegisterObjectTransfers<SceneSettings>();
}
} // namespace

void RegisterClass_SceneSettings()
{
    RegisterClassCallbacks(ClassID_SceneSettings, &RegisterSceneSettingsClass, &CreateSceneRegistry, nullptr,
                           &DestroySceneRegistry);
}
