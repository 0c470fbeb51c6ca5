#pragma once
// The build the player runs: its scenes in build order, a few build switches, the version of
// the engine that made the content and a hash per script-visible class (downloaded content is
// checked against them). Also the rules that turn a scene, by build index or by name, into the
// content files that hold it. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/TransferFlags.h"

class BuildSettings : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(BuildSettings, GlobalGameManager)
  public:
    typedef std::pair<int32_t, uint32_t> ClassHash;

    explicit BuildSettings(MemoryLabel label);

    // Derives the level file names and the numeric version from what was read.
    void AwakeAfterLoad(int32_t awakeMode) override;

    // "" when the index is outside the build.
    std::string GetLevelFileName(int32_t index) const;
    // The scene path's last component without its extension; "" when outside the build.
    std::string GetLevelName(int32_t index) const;
    // The first scene whose file name (no folders, no extension) equals the name, letter case
    // ignored; -1 when none does.
    int32_t GetLevelIndexByName(const std::string& name) const;
    int32_t GetLevelCount() const { return int32_t(levels.size()); }
    // 0 when the class has no stored hash.
    uint32_t GetRuntimeClassHash(int32_t classID) const;
    uint32_t GetNumericVersion() const { return m_NumericVersion; }
    bool IsDebugBuild() const { return isDebugBuild; }
    bool UsesOnMouseEvents() const { return usesOnMouseEvents; }
    bool GetEnableDynamicBatching() const { return enableDynamicBatching; }
    const std::string& GetVersion() const { return m_Version; }
    const std::string& GetAuthToken() const { return m_AuthToken; }

    // For tests and tools that make a build from code: keeps the pairs sorted by class ID.
    void SetRuntimeClassHashes(const std::map<int32_t, uint32_t>& hashes);
    void SetLevels(const std::vector<std::string>& scenePaths) { levels = scenePaths; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    std::vector<std::string> levels;
    std::vector<std::string> m_LevelFileNames;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    std::string m_Version;
    uint32_t m_NumericVersion;
    std::string m_AuthToken;
    // Sorted by class ID, for the binary search.
    std::vector<ClassHash> runtimeClassHashes;
};

// The manager of its global-manager slot, or null before the managers exist.
BuildSettings* GetBuildSettings();

// The persistent manager knows a file "BuildPlayer-<name>": the scene came with downloaded
// content.
bool IsStreamedLevelAvailable(const std::string& sceneName);

// The files that hold a scene: a downloaded one by name (index -1), else the build's by index
// or, for index -1, by name. False (reported) when the build has no such scene.
bool GetLevelPathAndSharedAssetsPath(const std::string& sceneName, int32_t buildIndex, std::string& levelPath,
                                     std::string& sharedAssetsPath, int32_t& outBuildIndex);

// Where a downloaded scene's name goes once it is chosen for loading: the loading code keeps
// it as the name of the level being loaded. Null (the default) drops it.
typedef void (*PendingLevelNameHandler)(const std::string& sceneName);
void SetPendingLevelNameHandler(PendingLevelNameHandler handler);

void RegisterClass_BuildSettings();

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(levels);
    TRANSFER(enableDynamicBatching);
    TRANSFER(isDebugBuild);
    TRANSFER(usesOnMouseEvents);
    transfer.Align();
    TRANSFER(m_Version);
    TRANSFER(m_AuthToken);
    // Stored as a map; kept in memory as the sorted pairs.
    std::map<int32_t, uint32_t> stored;
    if (!transfer.IsReading())
        stored.insert(runtimeClassHashes.begin(), runtimeClassHashes.end());
    transfer.Transfer(stored, "runtimeClassHashes");
    if (transfer.IsReading())
        runtimeClassHashes.assign(stored.begin(), stored.end());
}
