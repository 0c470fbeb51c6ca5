/*
 * Turns scenes, given by build index or by name, into the content files that hold them.
 * AwakeAfterLoad derives one file name per scene path, and the index and name lookups work on
 * these two parallel lists. GetLevelPathAndSharedAssetsPath joins them up: for a scene asked for
 * by name it tries downloaded content first, through the persistent manager, and then the build's
 * own list. The class hashes are a separate table, sorted by class ID.
 */
#include "Runtime/Player/Settings/BuildSettings.h"

#include <algorithm>

#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/StringHelpers.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Player/Serialize/PersistentManager.h"

namespace
{
const char* const kDefaultVersion = "1.6.0";
PendingLevelNameHandler g_PendingLevelNameHandler = nullptr;

std::string SceneNameOfPath(const std::string& scenePath)
{
    // The folders go first, so a dot in a folder name cannot be taken for the start of the
    // extension.
    return StripPathExtension(GetLastPathComponent(scenePath));
}
} // namespace

BuildSettings::BuildSettings(MemoryLabel label)
    : GlobalGameManager(label), enableDynamicBatching(true), isDebugBuild(true), usesOnMouseEvents(true),
      m_Version(kDefaultVersion), m_NumericVersion(ParseVersionNumber(kDefaultVersion))
{
}

void BuildSettings::AwakeAfterLoad(int32_t awakeMode)
{
    // The copy only gives the list its length; each entry is replaced below. Three scenes become
    // "mainData", "level0" and "level1", so the number in a level file is the build index less
    // one.
    m_LevelFileNames = levels;
    if (levels.empty())
    {
        // A build without scene paths still has its first scene in the main data file.
        m_LevelFileNames.push_back("mainData");
        // Keeps both lists equally long, so that index 0 passes the range checks and the level
        // count is 1.
        levels.push_back(std::string());
    }
    else
    {
        m_LevelFileNames[0] = "mainData";
        for (size_t i = 1; i < m_LevelFileNames.size(); ++i)
            m_LevelFileNames[i] = FormatString("level%d", int(i - 1));
    }
    // The constructor parsed the default version; the one read from content may differ.
    m_NumericVersion = ParseVersionNumber(m_Version);
}

std::string BuildSettings::GetLevelFileName(int32_t index) const
{
    // Both lists are checked because SetLevels replaces the paths alone: until AwakeAfterLoad
    // runs, the file names may be fewer.
    if (index < 0 || size_t(index) >= levels.size() || size_t(index) >= m_LevelFileNames.size())
        return std::string();
    return m_LevelFileNames[size_t(index)];
}

std::string BuildSettings::GetLevelName(int32_t index) const
{
    if (index < 0 || size_t(index) >= levels.size())
        return std::string();
    return SceneNameOfPath(levels[size_t(index)]);
}

int32_t BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    // The first match wins: of two scenes with one file name, the earlier in build order.
    for (size_t i = 0; i < levels.size(); ++i)
        if (StrICmp(SceneNameOfPath(levels[i]).c_str(), name.c_str()) == 0)
            return int32_t(i);
    return -1;
}

uint32_t BuildSettings::GetRuntimeClassHash(int32_t classID) const
{
    // The search stops at the first ID not below the one wanted, so the ID must still be compared.
    // With 1, 4 and 28 stored, a search for 5 lands on 28 and returns 0.
    std::vector<ClassHash>::const_iterator found =
        std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
                         [](const ClassHash& entry, int32_t id) { return entry.first < id; });
    if (found == runtimeClassHashes.end() || found->first != classID)
        return 0;
    return found->second;
}

void BuildSettings::SetRuntimeClassHashes(const std::map<int32_t, uint32_t>& hashes)
{
    // A map iterates in ascending key order without duplicates, which is the order the binary
    // search needs.
    runtimeClassHashes.assign(hashes.begin(), hashes.end());
}

BuildSettings* GetBuildSettings()
{
    return static_cast<BuildSettings*>(GlobalManagerTable::GetSlot(kBuildSettingsSlot));
}

bool IsStreamedLevelAvailable(const std::string& sceneName)
{
    const std::string path = FormatString("BuildPlayer-%s", sceneName.c_str());
    PersistentManager* manager = GetPersistentManagerPtr();
    if (!manager)
        return false;
    manager->Lock();
    // The answer is kept in a local so that the lock can be released before returning.
    const bool known = manager->FindOrAddPath(path, false) != -1;
    manager->Unlock();
    return known;
}

void SetPendingLevelNameHandler(PendingLevelNameHandler handler)
{
    g_PendingLevelNameHandler = handler;
}

bool GetLevelPathAndSharedAssetsPath(const std::string& sceneName, int32_t buildIndex, std::string& levelPath,
                                     std::string& sharedAssetsPath, int32_t& outBuildIndex)
{
    levelPath.clear();
    sharedAssetsPath.clear();
    outBuildIndex = -1;
    // An explicit index skips downloaded content. A downloaded scene has no place in the build, so
    // outBuildIndex stays -1.
    if (buildIndex == -1 && IsStreamedLevelAvailable(sceneName))
    {
        levelPath = FormatString("BuildPlayer-%s", sceneName.c_str());
        sharedAssetsPath = FormatString("BuildPlayer-%s.sharedAssets", sceneName.c_str());
        if (g_PendingLevelNameHandler)
            g_PendingLevelNameHandler(sceneName);
        return true;
    }
    BuildSettings* settings = GetBuildSettings();
    if (buildIndex == -1)
        buildIndex = settings ? settings->GetLevelIndexByName(sceneName) : -1;
    // An unknown name leaves the index at -1, for which the file name is empty, so the call ends
    // in the error below.
    const std::string candidate = settings ? settings->GetLevelFileName(buildIndex) : std::string();
    // Being listed is not enough: a scene whose file is absent is reported with the same message.
    if (!candidate.empty() && IsRegularFile(candidate))
    {
        levelPath = candidate;
        outBuildIndex = buildIndex;
        // Numbered by the build index itself, unlike the level file: scene 2 is in "level1" with
        // "sharedassets2.assets".
        sharedAssetsPath = FormatString("sharedassets%d.assets", int(buildIndex));
        return true;
    }
    ErrorString(FormatString("Level '%s' (%d) couldn't be loaded because it has not been added to the "
                             "build settings.\nTo add a level to the build settings use the menu File->"
                             "Build Settings...",
                             sceneName.c_str(), int(buildIndex))
                    .c_str());
    return false;
}

void RegisterClass_BuildSettings()
{
    RegisterClassCallbacks(ClassID_BuildSettings, &RegisterObjectClass<BuildSettings>, nullptr, nullptr,
                           nullptr);
}
