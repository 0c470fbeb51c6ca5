#include "Runtime/iOS/GameCenterPlayer.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <optional>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <vector>

#include "Platform/Threads/MainQueue.h"
#include "Platform/UI/Device.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/NativeMessages.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

using Platform::GameKitErrorPtr;
using Platform::GKLocalPlayer;
using Platform::GKPlayer;

namespace
{
constexpr int32_t kPlaceholderSize = 76;
constexpr int32_t kPlaceholderFormat = 5;

// Counted where the photo completions' textures are made, on the main thread.
std::atomic<int32_t> g_PhotoCounter{0};
// The domain the record captured: a kit thread making managed objects is attached to it.
std::atomic<MonoDomain*> g_Domain{nullptr};

MonoString* StringOrNull(const std::string& text)
{
    return text.empty() ? nullptr : NewScriptingString(text);
}

// Making a texture uploads it through the one graphics device, whose context and state belong to
// the main thread; the kit completes on threads of its own. So a completion that ends in a texture
// hands its work to the main thread, as the platform's services deliver theirs, and the texture
// and the calls that carry it are made there.
void OnMainThread(std::function<void()> work)
{
    Platform::PostToMainThread(std::move(work));
}

// The photo completion's texture, made on the main thread and handed to the work. The error lives
// only for the completion, so it travels as a copy; of the photo only its presence is read.
void WithPhotoTextureOnMainThread(const void* photo, GameKitErrorPtr error,
                                  std::function<void(MonoObject*)> use)
{
    std::optional<Platform::GameKitError> kept;
    if (error)
        kept = *error;
    OnMainThread([photo, kept, use = std::move(use)]
                 { use(TextureFromPlayerPhoto(photo, kept ? &*kept : nullptr)); });
}
} // namespace

bool IsGameCenterSystemAtLeast(const char* version)
{
    return Platform::CompareVersionsNumerically(Platform::Device::Current().GetSystemVersion(), version) >= 0;
}

std::string GameCenterDateDescription(int64_t seconds)
{
    const time_t when = time_t(seconds);
    struct tm utc = {};
    char text[40] = {};
    if (!gmtime_r(&when, &utc) || !std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc))
        return std::string();
    return text;
}

// Not made through CreateTexture2DFromCode: the size goes in before the awake hook, so that the
// placeholder is uploaded like any other texture.
MonoObject* CreatePlaceholderUserImage()
{
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemTexture, kCreateObjectDefault));
    if (!texture)
        return nullptr;
    texture->Reset();
    if (!texture->InitTexture(kPlaceholderSize, kPlaceholderSize, kPlaceholderFormat, 0, 1, 0))
        ReportLogMessage("The placeholder player image could not be made", 0, __FILE__, __LINE__,
                         LogModeError, 0, 0);
    texture->AwakeAfterLoad(4);
    return GetScriptingWrapper(texture);
}

MonoObject* TextureFromPlayerPhoto(const void* photo, GameKitErrorPtr error)
{
    if (error)
    {
        PrintConsole("Failed to download image: %s\n", error->localizedDescription.c_str());
        if (error->domain == Platform::kGameKitErrorDomain && error->code == 3)
            PrintConsole("The user probably does not have a profile photo set up\n");
        if (photo)
            PrintConsole("Using cached image\n");
    }
    // The kit keeps no photos: whatever the completion brings, the player shows the placeholder.
    return CreatePlaceholderUserImage();
}

GameCenterPlayer& GetGameCenterPlayer()
{
    static GameCenterPlayer* player = []
    {
        g_Domain.store(mono_domain_get());
        SetGameCenterDomain(g_Domain.load());
        GameCenterPlayer* made = new GameCenterPlayer();
        made->CheckSupport();
        return made;
    }();
    return *player;
}

MonoDomain* GetGameCenterCallbackDomain()
{
    GetGameCenterPlayer();
    return g_Domain.load();
}

void GameCenterPlayer::CheckSupport()
{
    // The kit is linked in, so only the system version decides.
    m_Supported = IsGameCenterSystemAtLeast("4.1");
    if (!m_Supported)
        PrintConsole("Warning, GameCenter is not supported on this device\n");
}

void GameCenterPlayer::SetImage(MonoObject* image)
{
    const uint32_t old = m_ImageHandle;
    m_ImageHandle = image ? ScriptingGCHandleNewPinned(image) : 0;
    if (old)
        ScriptingGCHandleFree(old);
}

void GameCenterPlayer::Authenticate()
{
    if (!m_Supported)
        return InvokeGameCenterCallback("AuthenticateCallbackWrapper", 0);
    if (IsAuthenticated())
        return InvokeGameCenterCallback("AuthenticateCallbackWrapper", 1);
    GKLocalPlayer::Shared().Authenticate(
        [this](GameKitErrorPtr error)
        {
            // The state decides, not the error.
            if (!GKLocalPlayer::Shared().IsAuthenticated())
            {
                PrintConsole("Failed to authenticate local user %s\n",
                             error ? error->localizedDescription.c_str() : "");
                QueuePlatformCallback("AuthenticateCallbackWrapper", 0);
                return;
            }
            if (IsGameCenterSystemAtLeast("5.0"))
            {
                PrintConsole("User authenticated (>iOS5)\n");
                GKPlayer self;
                self.playerID = GKLocalPlayer::Shared().GetPlayerID();
                self.LoadPhoto(
                    [this](const void* photo, GameKitErrorPtr photoError)
                    {
                        WithPhotoTextureOnMainThread(photo, photoError,
                                                     [this](MonoObject* image)
                                                     {
                                                         SetImage(image);
                                                         QueuePlatformCallback("AuthenticateCallbackWrapper",
                                                                               1);
                                                     });
                    });
                return;
            }
            PrintConsole("User authenticated\n");
            OnMainThread(
                [this]
                {
                    SetImage(CreatePlaceholderUserImage());
                    QueuePlatformCallback("AuthenticateCallbackWrapper", 1);
                });
        });
}

bool GameCenterPlayer::IsAuthenticated() const
{
    return m_Supported && GKLocalPlayer::Shared().IsAuthenticated();
}

std::string GameCenterPlayer::GetUserName() const
{
    return m_Supported ? GKLocalPlayer::Shared().GetAlias() : std::string();
}

std::string GameCenterPlayer::GetUserID() const
{
    return m_Supported ? GKLocalPlayer::Shared().GetPlayerID() : std::string();
}

bool GameCenterPlayer::IsUnderage() const
{
    return m_Supported && GKLocalPlayer::Shared().IsUnderage();
}

MonoObject* GameCenterPlayer::GetUserImage()
{
    if (IsAuthenticated() && m_ImageHandle)
        return ScriptingGCHandleGetTarget(m_ImageHandle);
    MonoObject* placeholder = CreatePlaceholderUserImage();
    SetImage(placeholder);
    return placeholder;
}

void GameCenterPlayer::LoadFriends()
{
    if (IsAuthenticated())
        return PlayerWrapper::LoadFriends();
    PrintConsole("Must authenticate first\n");
    InvokeGameCenterCallback("FriendsCallbackWrapper", 0);
}

void LoadGameCenterUsers(MonoArray* playerIDs)
{
    std::vector<std::string> identifiers;
    if (playerIDs)
        for (uintptr_t i = 0; i < mono_array_length(playerIDs); ++i)
            identifiers.push_back(ScriptingStringToUTF8(mono_array_get(playerIDs, MonoString*, i)));
    PlayerWrapper::LoadUsersWithCondition(&identifiers, false);
}

void PlayerWrapper::LoadFriends()
{
    // The error itself is not examined: no identifiers end the list at once.
    GKLocalPlayer::Shared().LoadFriends([](const std::vector<std::string>* identifiers, GameKitErrorPtr)
                                        { LoadUsersWithCondition(identifiers, true); });
}

void PlayerWrapper::LoadUsersWithCondition(const std::vector<std::string>* playerIDs, bool isFriends)
{
    if (!playerIDs)
        return TriggerCallback(isFriends);
    GKPlayer::LoadPlayersForIdentifiers(
        *playerIDs,
        [isFriends](const std::vector<GKPlayer>* players, GameKitErrorPtr error)
        {
            if (error || !players)
            {
                PrintConsole("Error while loading user list\n");
                return TriggerCallback(isFriends);
            }
            ProcessUsersWithCondition(*players, isFriends);
        });
}

void PlayerWrapper::ProcessUsersWithCondition(const std::vector<GKPlayer>& players, bool isFriends)
{
    const bool photos = IsGameCenterSystemAtLeast("5.0");
    // Without photos every record carries a placeholder texture, which only the main thread makes.
    if (!photos && !CurrentThread::IsMainThread())
        return OnMainThread([players, isFriends] { ProcessUsersWithCondition(players, isFriends); });
    const int32_t count = int32_t(players.size());
    InvokeGameCenterCallback(isFriends ? "ClearFriends" : "ClearUsers", count);
    for (int32_t i = 0; i < count; ++i)
    {
        const GKPlayer& player = players[size_t(i)];
        {
            // The record's managed references live on this attached thread's stack for the call.
            void* token = AttachThreadUnlessMain(g_Domain.load());
            GcUserProfileData record = {StringOrNull(player.alias), StringOrNull(player.playerID),
                                        player.isFriend ? 1 : 0,
                                        photos ? nullptr : CreatePlaceholderUserImage()};
            InvokeGameCenterCallbackWithData(isFriends ? "SetFriends" : "SetUser", &record, i);
            DetachThreadToken(token);
        }
        if (!photos)
            continue;
        player.LoadPhoto(
            [i, count, isFriends](const void* photo, GameKitErrorPtr error)
            {
                WithPhotoTextureOnMainThread(photo, error,
                                             [i, count, isFriends](MonoObject* image)
                                             {
                                                 InvokeGameCenterCallbackWithData(
                                                     isFriends ? "SetFriendImage" : "SetUserImage", image, i);
                                                 if (g_PhotoCounter.fetch_add(1) + 1 == count)
                                                 {
                                                     g_PhotoCounter.store(0);
                                                     TriggerCallback(isFriends);
                                                 }
                                             });
            });
    }
    if (count == 0 || !photos)
        TriggerCallback(isFriends);
}

void PlayerWrapper::TriggerCallback(bool isFriends)
{
    if (isFriends)
        QueuePlatformCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueuePlatformCallbackNoArgument("TriggerUsersCallbackWrapper");
}
