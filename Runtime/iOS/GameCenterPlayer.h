#pragma once
// The native half of the scripts' game centre for the local player, other players and friends,
// over the platform's game kit. Results reach the managed GameCenterPlatform as calls of its
// static methods, made at once on the completing thread or queued for the player loop.
// Also what the achievement and leaderboard halves share: text conversions and textures made
// for player photos.
#include <cstdint>
#include <string>

#include "Platform/GameCenter/GameKit.h"
#include "Runtime/Mono/MonoTypes.h"

// The managed value type "SetFriends" and "SetUser" receive; its layout is checked against the
// managed one in a test.
struct GcUserProfileData
{
    MonoString* userName;
    MonoString* userID;
    int32_t isFriend;
    MonoObject* image;
};

// The one local-player record of the process.
class GameCenterPlayer
{
  public:
    void CheckSupport();
    void Authenticate();
    bool IsAuthenticated() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool IsUnderage() const;
    MonoObject* GetUserImage();
    void LoadFriends();

    bool IsSupported() const { return m_Supported; }
    // Keeps the image alive while the record refers to it.
    void SetImage(MonoObject* image);

  private:
    bool m_Supported = false;
    uint32_t m_ImageHandle = 0;
};

// Made on the first call; captures the calling thread's domain for the at-once callbacks.
GameCenterPlayer& GetGameCenterPlayer();
// The captured domain (the record is made first when there is none), which a kit thread that
// makes managed objects is attached to.
MonoDomain* GetGameCenterCallbackDomain();
void LoadGameCenterUsers(MonoArray* playerIDs);

// Whether the device's system version is at least the given one.
bool IsGameCenterSystemAtLeast(const char* version);
// A date of the kit (seconds since 1970 UTC) as the console lines show dates:
// "2023-11-14 22:13:20 +0000".
std::string GameCenterDateDescription(int64_t seconds);
// Main thread (making a texture uploads it): a new 76 x 76 texture without pixels written.
MonoObject* CreatePlaceholderUserImage();
// Main thread. The kit keeps no photos: a photo completion's texture is the placeholder, after
// the error's lines; the completions hand their photo to the main thread for it.
MonoObject* TextureFromPlayerPhoto(const void* photo, Platform::GameKitErrorPtr error);

// The friend and user list steps, with the callback names of friends or users.
struct PlayerWrapper
{
    static void LoadFriends();
    static void LoadUsersWithCondition(const std::vector<std::string>* playerIDs, bool isFriends);
    static void ProcessUsersWithCondition(const std::vector<Platform::GKPlayer>& players, bool isFriends);
    static void TriggerCallback(bool isFriends);
};
