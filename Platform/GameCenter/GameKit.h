#pragma once
// The phone's game kit, as a stand-in: the local player and other players, kept by a
// game-centre service that the kit reaches over HTTP.
//
// Setting (environment): VANTU_GAME_CENTER_URL, the service's base URL (http or https). Without
// it the kit is present but serves nothing: authentication fails with kNotConfiguredText and so
// does every other request. The setting is read for every request.
//
// Every request runs on a thread of its own and its completion runs on that thread, never on the
// caller's: nothing waits for the service. A request that gets no complete answer within the
// time-out ends with "The request timed out."; a refused connection, a status other than 2xx or
// an answer that does not read ends with an error whose description says so.
//
// Answers are text, one record per line ("\n", a "\r" before it is dropped), fields separated by
// tabs, the first field naming the record's kind:
//   GET  /authenticate                player  ID  ALIAS  UNDERAGE(0|1)
//   GET  /friends                     friend  ID                            (any number)
//   GET  /players?ids=ID,ID           player  ID  ALIAS  ISFRIEND(0|1)      (any number)
// An answer holds at most kMaximumAnswerBytes; its texts
// must be UTF-8 without control characters. The service keeps no photos: their loads end with
// the error kNoPhotoCode.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform
{
extern const char* const kGameKitErrorDomain; // "GKErrorDomain"
extern const char* const kNotConfiguredText;
constexpr int32_t kGameKitErrorUnknown = 1;
constexpr int32_t kGameKitErrorNotAuthenticated = 6;
constexpr int32_t kNoPhotoCode = 3; // nothing to load: no photo, no image
constexpr size_t kMaximumAnswerBytes = 1u << 20;
constexpr size_t kMaximumAnswerRecords = 4096;

struct GameKitError
{
    std::string domain = kGameKitErrorDomain;
    int32_t code = kGameKitErrorUnknown;
    std::string localizedDescription;
};
// Completions receive null for no error.
typedef const GameKitError* GameKitErrorPtr;

// The time-out of every request (60 s by default); tests shorten it and restore it after.
double GetGameKitTimeout();
void SetGameKitTimeout(double seconds);
// Blocks until no request is running or the seconds have passed; true when none is.
bool WaitForGameKitRequests(double seconds);
// "" when the setting is absent.
std::string GetGameKitEndpoint();

// One line split at its tabs.
typedef std::vector<std::string> GameKitRecord;
// Splits an answer into records; false, with the reason, for one that does not read (too large,
// too many records, a text that is not UTF-8 or holds control characters, an empty line in the
// middle, a record of another kind than `kind`, or one whose field count is not in [minFields,
// maxFields], the kind counted).
bool ParseGameKitRecords(const char* bytes, size_t length, const char* kind, size_t minFields,
                         size_t maxFields, std::vector<GameKitRecord>& records, std::string& reason);
// A decimal integer in [minimum, maximum]; false for anything else (signs, blanks, overflow).
bool ParseGameKitInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value);
// A finite decimal number.
bool ParseGameKitNumber(const std::string& text, double& value);

struct GKPlayer
{
    std::string playerID;
    std::string alias;
    bool isFriend = false;

    typedef std::function<void(const std::vector<GKPlayer>* players, GameKitErrorPtr error)> LoadHandler;
    static void LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers, LoadHandler handler);
    // Photos: none is kept, so the completion always gets no photo and kNoPhotoCode.
    void LoadPhoto(std::function<void(const void* photo, GameKitErrorPtr error)> handler) const;
};

// The one local player of the process; its state changes on a completion's thread.
class GKLocalPlayer
{
  public:
    static GKLocalPlayer& Shared();
    bool IsAuthenticated() const;
    std::string GetAlias() const;
    std::string GetPlayerID() const;
    bool IsUnderage() const;
    void Authenticate(std::function<void(GameKitErrorPtr error)> handler);
    void LoadFriends(
        std::function<void(const std::vector<std::string>* identifiers, GameKitErrorPtr error)> handler);
    // Tests: forget the authentication.
    void SignOut();
};

// Answer readers, one per request kind; false with a reason for an answer that does not read.
bool ReadAuthenticationAnswer(const std::string& body, GKPlayer& player, bool& underage, std::string& reason);
bool ReadFriendsAnswer(const std::string& body, std::vector<std::string>& identifiers, std::string& reason);
bool ReadPlayersAnswer(const std::string& body, std::vector<GKPlayer>& players, std::string& reason);
} // namespace Platform
