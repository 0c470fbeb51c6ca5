/*
 * Runs leaderboard queries and score reports through the game kit and turns the results into
 * managed objects. Both kinds of load end in LoadLeaderboardScores, whose completion attaches its
 * thread, builds a managed array of scores and detaches again. A query hands that array and the
 * board's details to its owner by method name, then queues a callback with 1, or with 0 on
 * failure; a plain load passes the array straight to a static callback. A GameCenterLeaderboard
 * needs Create or CreateForPlayers before LoadScores.
 */
#include "Runtime/iOS/GameCenterLeaderboards.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/NativeMessages.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/iOS/GameCenterPlayer.h"

using Platform::GameKitErrorPtr;
using Platform::GKLeaderboard;
using Platform::GKScore;

namespace
{
// Text the kit left empty reaches the scripts as null, not as an empty string.
MonoString* StringOrNull(const std::string& text)
{
    return text.empty() ? nullptr : NewScriptingString(text);
}

// References go through the write barrier: the record may be an element of a managed array.
void FillScoreData(const GKScore& score, GcScoreData& record)
{
    record.value = score.value;
    record.date = int32_t(score.date);
    record.rank = score.rank;
    mono_gc_wbarrier_generic_store(&record.category,
                                   reinterpret_cast<MonoObject*>(StringOrNull(score.category)));
    mono_gc_wbarrier_generic_store(&record.formattedValue,
                                   reinterpret_cast<MonoObject*>(StringOrNull(score.formattedValue)));
    mono_gc_wbarrier_generic_store(&record.playerID,
                                   reinterpret_cast<MonoObject*>(StringOrNull(score.playerID)));
}

// One method of the owner's class by name, with one argument; an exception is logged. A
// parameter of another class than the argument's is not called.
// The kit completes on a thread of its own, and the scripting host's invocation finds its
// methods through the method registry, which belongs to the main thread: so the owner's method
// is found with the runtime's own lookup, safe on any thread, and called as the host would.
void CallOwner(MonoObject* owner, const char* name, void* argument, MonoClass* argumentClass)
{
    MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(owner), name, 1);
    if (!method)
    {
        PrintConsole("Couldn't call method %s because it wasn't found.\n", name);
        return;
    }
    // A null class skips the check. That suits value arguments, which arrive as bare addresses and
    // carry no class to compare.
    if (argumentClass)
    {
        void* iterator = nullptr;
        MonoType* parameter = mono_signature_get_params(mono_method_signature(method), &iterator);
        if (!parameter || mono_class_from_mono_type(parameter) != argumentClass)
            return;
    }
    // The runtime expects the object pointer itself for a reference parameter and the address of
    // the data for a value type, so the same slot serves an array, a string and a GcScoreData.
    void* arguments[1] = {argument};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, owner, arguments, &exception);
    if (exception)
    {
        MonoString* text;
        {
            // Runs the exception's managed ToString without switching states by itself.
            MonoGCUnsafeRegion managedState;
            text = mono_object_to_string(exception, nullptr);
        }
        // If the exception yields no text, the method's name is logged instead. The converted
        // string lives until the call ends, so its c_str() stays valid.
        ReportLogMessage(text ? ScriptingStringToUTF8(text).c_str() : name, 0, "", 0, LogModeScriptingError,
                         0, 0);
    }
}

void SetLeaderboardDetails(const GKLeaderboard::Results& results, MonoObject* owner)
{
    if (results.hasLocalPlayerScore)
    {
        GcScoreData local = {};
        FillScoreData(results.localPlayerScore, local);
        CallOwner(owner, "SetLocalScore", &local, nullptr);
    }
    else
        PrintConsole("No local player score found\n");
    MonoManager* manager = GetMonoManagerIfExists();
    uint32_t maxRange = uint32_t(results.maxRange);
    MonoObject* boxed =
        manager ? mono_value_box(mono_domain_get(), manager->GetCommonClasses().uInt32, &maxRange) : nullptr;
    // A value-type parameter is passed as the address of the boxed value.
    if (boxed)
        CallOwner(owner, "SetMaxRange", mono_object_unbox(boxed), nullptr);
    CallOwner(owner, "SetTitle", NewScriptingString(results.title), nullptr);
}

// Loads the leaderboard's scores; the completion holds the leaderboard and the owner (by a
// handle of its own) until it has run.
void LoadLeaderboardScores(std::shared_ptr<GKLeaderboard> leaderboard, MonoObject* owner, bool forQuery)
{
    // Fetched before the load starts, because the first call makes the player record and captures
    // the domain of the thread it runs on; inside the completion that could be a kit thread.
    MonoDomain* domain = GetGameCenterCallbackDomain();
    // Separate from the record's m_OwnerHandle, so SetOwner or the destructor can free that one
    // while this load is still running.
    const uint32_t ownerHandle = owner ? ScriptingGCHandleNewPinned(owner) : 0;
    leaderboard->LoadScores(
        [leaderboard, ownerHandle, forQuery, domain](const GKLeaderboard::Results* results,
                                                     GameKitErrorPtr error)
        {
            void* token = AttachThreadUnlessMain(domain);
            MonoManager* manager = GetMonoManagerIfExists();
            MonoClass* klass = manager ? manager->GetCommonClasses().gcScoreData : nullptr;
            // An error counts as zero scores, so with the class at hand a failed load still yields
            // an array, an empty one.
            const size_t count = results && !error ? results->scores.size() : 0;
            MonoArray* array = klass ? mono_array_new(mono_domain_get(), klass, count) : nullptr;
            MonoObject* owner = ownerHandle ? ScriptingGCHandleGetTarget(ownerHandle) : nullptr;
            if (error || !results)
            {
                PrintConsole("Failed to load scores %s\n", error ? error->localizedDescription.c_str() : "");
                if (forQuery)
                    QueuePlatformCallback("LeaderboardCallbackWrapper", 0);
            }
            else
            {
                for (size_t i = 0; i < count && array; ++i)
                {
                    const GKScore& score = results->scores[i];
                    PrintConsole("Nr %d: %s - %s - %s\n", int(i), score.playerID.c_str(),
                                 score.formattedValue.c_str(), GameCenterDateDescription(score.date).c_str());
                    // The record is filled in place. With 8-byte pointers GcScoreData takes 48
                    // bytes, so score 2 is written 96 bytes after score 0.
                    FillScoreData(score, *static_cast<GcScoreData*>(GetScriptingArrayElementAddress(
                                             array, uint32_t(i), sizeof(GcScoreData))));
                }
                if (forQuery && owner)
                {
                    // The owner gets its scores and details before the callback is queued, so the
                    // scripts find them in place when the player loop runs it. A null array passes
                    // with no class, which skips the parameter check.
                    CallOwner(owner, "SetScores", array,
                              array ? mono_object_get_class(reinterpret_cast<MonoObject*>(array)) : nullptr);
                    SetLeaderboardDetails(*results, owner);
                    QueuePlatformCallback("LeaderboardCallbackWrapper", 1);
                }
            }
            // Runs after a failure too, since the zero queued above is for queries only.
            if (!forQuery)
                InvokeGameCenterCallbackWithArray("ScoreLoaderCallbackWrapper", array);
            // No path above returns early, so the handle is freed on success and on failure, while
            // the thread is still attached.
            if (ownerHandle)
                ScriptingGCHandleFree(ownerHandle);
            DetachThreadToken(token);
        });
}
} // namespace

GameCenterLeaderboard::~GameCenterLeaderboard()
{
    Release();
    if (m_OwnerHandle)
        ScriptingGCHandleFree(m_OwnerHandle);
}

void GameCenterLeaderboard::Create()
{
    m_Leaderboard = std::make_shared<GKLeaderboard>();
}

void GameCenterLeaderboard::CreateForPlayers(MonoArray* playerIDs)
{
    Create();
    if (playerIDs)
        for (uint32_t i = 0; i < GetScriptingArrayLength(playerIDs); ++i)
            m_Leaderboard->playerIDs.push_back(
                ScriptingStringToUTF8(reinterpret_cast<MonoString*>(GetScriptingArrayElement(playerIDs, i))));
}

void GameCenterLeaderboard::SetOwner(MonoObject* owner)
{
    if (m_OwnerHandle)
        ScriptingGCHandleFree(m_OwnerHandle);
    m_OwnerHandle = owner ? ScriptingGCHandleNewPinned(owner) : 0;
}

void GameCenterLeaderboard::LoadScores(const std::string& leaderboardID, int32_t rangeStart,
                                       int32_t rangeLength, int32_t playerScope, int32_t timeScope)
{
    // Before Create or after Release the request is dropped without a callback.
    if (!m_Leaderboard)
        return;
    m_Leaderboard->category = leaderboardID;
    m_Leaderboard->timeScope = timeScope;
    m_Leaderboard->playerScope = playerScope;
    m_Leaderboard->rangeLocation = rangeStart;
    m_Leaderboard->rangeLength = rangeLength;
    LoadLeaderboardScores(m_Leaderboard, m_OwnerHandle ? ScriptingGCHandleGetTarget(m_OwnerHandle) : nullptr,
                          true);
}

bool GameCenterLeaderboard::IsLoading() const
{
    return m_Leaderboard && m_Leaderboard->IsLoading();
}

// Drops only the record's share: a running load holds its own and still delivers to its owner. The
// owner handle stays until SetOwner or the destructor.
void GameCenterLeaderboard::Release()
{
    m_Leaderboard.reset();
}

void GameCenterReportScore(int64_t score, const std::string& leaderboardID)
{
    GKScore report;
    report.category = leaderboardID;
    report.value = score;
    report.ReportScore([](GameKitErrorPtr error)
                       { QueuePlatformCallback("ScoreCallbackWrapper", error ? 0 : 1); });
}

void GameCenterLoadScores(const std::string& leaderboardID)
{
    auto leaderboard = std::make_shared<GKLeaderboard>();
    leaderboard->category = leaderboardID;
    leaderboard->timeScope = GKLeaderboard::kTimeScopeAllTime;
    // Ranks start at 1, so location 1 with length 1 asks for the single best score.
    leaderboard->rangeLocation = 1;
    leaderboard->rangeLength = 1;
    LoadLeaderboardScores(leaderboard, nullptr, false);
}
