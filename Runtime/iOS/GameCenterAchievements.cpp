#include "Runtime/iOS/GameCenterAchievements.h"

#include <atomic>
#include <map>
#include <memory>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <mutex>
#include <vector>

#include "Platform/GameCenter/GameKit.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/NativeMessages.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/iOS/GameCenterPlayer.h"

using Platform::GameKitErrorPtr;
using Platform::GKAchievement;
using Platform::GKAchievementDescription;

namespace
{
// Completions run on the kit's threads while reports come from the main thread: the cache has
// a lock of its own, and the flag and the counter are atomic.
std::mutex g_CacheMutex;
std::unique_ptr<std::map<std::string, GKAchievement>> g_AchievementCache;
std::atomic<bool> g_ShowCompletionBanner{false};
std::atomic<int32_t> g_DescriptionImageCounter{0};

MonoString* StringOrNull(const std::string& text)
{
    return text.empty() ? nullptr : NewScriptingString(text);
}

MonoClass* AchievementDataClass()
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager ? manager->GetCommonClasses().gcAchievementData : nullptr;
}

// A managed array of achievement records; the identifiers are stored with the write barrier.
MonoArray* NewAchievementArray(const std::vector<GKAchievement>& achievements)
{
    MonoClass* klass = AchievementDataClass();
    if (!klass)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, achievements.size());
    for (size_t i = 0; i < achievements.size(); ++i)
    {
        const GKAchievement& achievement = achievements[i];
        auto* element = static_cast<GcAchievementData*>(
            GetScriptingArrayElementAddress(array, uint32_t(i), sizeof(GcAchievementData)));
        element->percentCompleted = achievement.percentComplete;
        element->completed = achievement.IsCompleted() ? 1 : 0;
        element->hidden = achievement.hidden ? 1 : 0;
        element->lastReportedDate = int32_t(achievement.lastReportedDate);
        mono_gc_wbarrier_generic_store(&element->identifier,
                                       reinterpret_cast<MonoObject*>(StringOrNull(achievement.identifier)));
    }
    return array;
}

void Report(GKAchievement achievement)
{
    PrintConsole("Reporting achievement %s, with %f\n", achievement.identifier.c_str(),
                 achievement.percentComplete);
    achievement.ReportAchievement([](GameKitErrorPtr error)
                                  { QueuePlatformCallback("ProgressCallbackWrapper", error ? 0 : 1); });
}
} // namespace

void ClearAchievementCache()
{
    std::lock_guard<std::mutex> hold(g_CacheMutex);
    g_AchievementCache.reset();
}

void GameCenterSetShowCompletionBanner(bool show)
{
    g_ShowCompletionBanner.store(show);
}

void GameCenterLoadAchievementDescriptions()
{
    MonoDomain* domain = GetGameCenterCallbackDomain();
    GKAchievementDescription::LoadAchievementDescriptions(
        [domain](const std::vector<GKAchievementDescription>* descriptions, GameKitErrorPtr error)
        {
            if (error || !descriptions)
            {
                PrintConsole("Failed to load achievement descriptions %s\n",
                             error ? error->localizedDescription.c_str() : "");
                QueuePlatformCallback("ClearAchievementDescriptions", 0);
                QueuePlatformCallbackNoArgument("TriggerAchievementDescriptionCallback");
                return;
            }
            const int32_t count = int32_t(descriptions->size());
            InvokeGameCenterCallback("ClearAchievementDescriptions", count);
            if (count == 0)
            {
                PrintConsole("Achievement description loading was successful but none were returned\n");
                QueuePlatformCallbackNoArgument("TriggerAchievementDescriptionCallback");
                return;
            }
            for (int32_t i = 0; i < count; ++i)
            {
                const GKAchievementDescription& description = (*descriptions)[size_t(i)];
                {
                    void* token = AttachThreadUnlessMain(domain);
                    GcAchievementDescriptionData record = {StringOrNull(description.identifier),
                                                           StringOrNull(description.title),
                                                           nullptr,
                                                           StringOrNull(description.achievedDescription),
                                                           StringOrNull(description.unachievedDescription),
                                                           description.hidden ? 1 : 0,
                                                           description.maximumPoints};
                    InvokeGameCenterCallbackWithData("SetAchievementDescription", &record, i);
                    DetachThreadToken(token);
                }
                description.LoadImage(
                    [i, count](const void* image, GameKitErrorPtr imageError)
                    {
                        // The kit keeps no images: every load fails, and counts all the same.
                        // The line is printed before the load counts, so that the trigger sent by
                        // the last load comes after every image's line.
                        if (imageError || !image)
                            PrintConsole("Failed to load achievement image nr %d\n", i);
                        const int32_t handled = g_DescriptionImageCounter.fetch_add(1) + 1;
                        if (handled == count)
                        {
                            g_DescriptionImageCounter.store(0);
                            QueuePlatformCallbackNoArgument("TriggerAchievementDescriptionCallback");
                        }
                    });
            }
        });
}

void GameCenterLoadAchievements()
{
    MonoDomain* domain = GetGameCenterCallbackDomain();
    GKAchievement::LoadAchievements(
        [domain](const std::vector<GKAchievement>* achievements, GameKitErrorPtr error)
        {
            void* token = AttachThreadUnlessMain(domain);
            if (error || !achievements)
            {
                PrintConsole("Failed to load achievements %s\n",
                             error ? error->localizedDescription.c_str() : "");
                InvokeGameCenterCallbackWithArray("AchievementCallbackWrapper",
                                                  NewAchievementArray(std::vector<GKAchievement>()));
                DetachThreadToken(token);
                return;
            }
            PrintConsole("Achievements loaded %d\n", int(achievements->size()));
            {
                std::lock_guard<std::mutex> hold(g_CacheMutex);
                g_AchievementCache = std::make_unique<std::map<std::string, GKAchievement>>();
                int index = 0;
                for (const GKAchievement& achievement : *achievements)
                {
                    PrintConsole("Nr %d: %s - %d - %s\n", index++, achievement.identifier.c_str(),
                                 achievement.IsCompleted() ? 1 : 0,
                                 GameCenterDateDescription(achievement.lastReportedDate).c_str());
                    (*g_AchievementCache)[achievement.identifier] = achievement;
                }
            }
            InvokeGameCenterCallbackWithArray("AchievementCallbackWrapper",
                                              NewAchievementArray(*achievements));
            DetachThreadToken(token);
        });
}

void GameCenterReportProgress(const std::string& identifier, double progress)
{
    std::unique_lock<std::mutex> hold(g_CacheMutex);
    if (!g_AchievementCache)
    {
        hold.unlock();
        GKAchievement::LoadAchievements(
            [identifier, progress](const std::vector<GKAchievement>* achievements, GameKitErrorPtr error)
            {
                if (error || !achievements)
                {
                    PrintConsole("Failed to populate achievement cache\n");
                    return;
                }
                {
                    std::lock_guard<std::mutex> fill(g_CacheMutex);
                    g_AchievementCache = std::make_unique<std::map<std::string, GKAchievement>>();
                    for (const GKAchievement& achievement : *achievements)
                    {
                        PrintConsole("Adding to cache %s - %f\n", achievement.identifier.c_str(),
                                     achievement.percentComplete);
                        (*g_AchievementCache)[achievement.identifier] = achievement;
                    }
                }
                GameCenterReportProgress(identifier, progress);
            });
        return;
    }
    PrintConsole("Looking for %s, cache count is %d\n", identifier.c_str(), int(g_AchievementCache->size()));
    auto found = g_AchievementCache->find(identifier);
    if (found != g_AchievementCache->end())
    {
        GKAchievement& cached = found->second;
        if (cached.percentComplete >= 100.0 || !(progress > cached.percentComplete))
        {
            PrintConsole("Already reported %s\n", identifier.c_str());
            QueuePlatformCallback("ProgressCallbackWrapper", 0);
            return;
        }
        // The cache holds the new value before the kit answers.
        cached.percentComplete = progress;
        const GKAchievement report = cached;
        hold.unlock();
        return Report(report);
    }
    GKAchievement achievement;
    achievement.identifier = identifier;
    achievement.percentComplete = progress;
    if (IsGameCenterSystemAtLeast("5.0"))
        achievement.showsCompletionBanner = g_ShowCompletionBanner.load();
    (*g_AchievementCache)[identifier] = achievement;
    hold.unlock();
    Report(achievement);
}

void GameCenterResetAllAchievements()
{
    GKAchievement::ResetAchievements(
        [](GameKitErrorPtr error)
        { QueuePlatformCallback("TriggerResetAchievementCallback", error ? 0 : 1); });
}
