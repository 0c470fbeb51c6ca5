#pragma once
// The phone's game kit, as a stand-in: the local player, other players, achievements and
// leaderboards, kept by a game-centre service that the kit reaches over HTTP.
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
//   GET  /achievements/descriptions   description  ID  TITLE  ACHIEVED  UNACHIEVED  HIDDEN  POINTS
//   GET  /achievements                achievement  ID  PERCENT  HIDDEN  DATE
//   POST /achievements/report         (form: id, percent, banner)      no records
//   POST /achievements/reset                                           no records
//   POST /scores/report               (form: category, value)          no records
//   GET  /scores?category=C&timeScope=T&playerScope=P&from=F&length=L[&players=ID,ID]
//        score  CATEGORY  VALUE  DATE  FORMATTED  PLAYERID  RANK       (any number)
//        local  CATEGORY  VALUE  DATE  FORMATTED  PLAYERID  RANK       (at most one)
//        board  TITLE  MAXRANGE                                        (at most one)
// DATE is whole seconds since 1970 UTC; an achievement of 100 percent or more is completed.
// An answer holds at most kMaximumAnswerBytes; its texts must be UTF-8 without control
// characters. The service keeps no photos or images: their loads end with the error
// kNoPhotoCode.
#include <atomic>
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

// The time-out of every request (20 s by default, as every outside service's); tests shorten it
// and restore it after.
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
// maxFields], the kind counted). A null kind takes records of any kind.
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

struct GKAchievementDescription
{
    std::string identifier, title, achievedDescription, unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;

    typedef std::function<void(const std::vector<GKAchievementDescription>* descriptions,
                               GameKitErrorPtr error)>
        LoadHandler;
    static void LoadAchievementDescriptions(LoadHandler handler);
    // Images: none is kept, so the completion always gets no image and kNoPhotoCode.
    void LoadImage(std::function<void(const void* image, GameKitErrorPtr error)> handler) const;
};

struct GKAchievement
{
    std::string identifier;
    double percentComplete = 0;
    bool hidden = false;
    int64_t lastReportedDate = 0; // seconds since 1970 UTC
    bool showsCompletionBanner = false;
    bool IsCompleted() const { return percentComplete >= 100.0; }

    typedef std::function<void(const std::vector<GKAchievement>* achievements, GameKitErrorPtr error)>
        LoadHandler;
    static void LoadAchievements(LoadHandler handler);
    void ReportAchievement(std::function<void(GameKitErrorPtr error)> handler) const;
    static void ResetAchievements(std::function<void(GameKitErrorPtr error)> handler);
};

struct GKScore
{
    std::string category;
    int64_t value = 0;
    int64_t date = 0; // seconds since 1970 UTC
    std::string formattedValue, playerID;
    int32_t rank = 0;

    void ReportScore(std::function<void(GameKitErrorPtr error)> handler) const;
};

// A query of one leaderboard's scores. Loading sets the results (scores, the local player's
// score, the title and the board's size) on a completion's thread before the handler runs.
class GKLeaderboard
{
  public:
    enum TimeScope
    {
        kTimeScopeToday = 0,
        kTimeScopeWeek = 1,
        kTimeScopeAllTime = 2
    };
    enum PlayerScope
    {
        kPlayerScopeGlobal = 0,
        kPlayerScopeFriendsOnly = 1
    };
    struct Results
    {
        std::vector<GKScore> scores;
        bool hasLocalPlayerScore = false;
        GKScore localPlayerScore;
        std::string title;
        int32_t maxRange = 0;
    };

    std::string category;
    int32_t timeScope = kTimeScopeAllTime;
    int32_t playerScope = kPlayerScopeGlobal;
    int32_t rangeLocation = 1, rangeLength = 10;
    // When not empty, the scores of these players only.
    std::vector<std::string> playerIDs;

    bool IsLoading() const;
    // The query as it stands is sent; a query still loading is not sent again (the handler gets
    // an error). The scores answered are at most the range's length.
    void LoadScores(std::function<void(const Results* results, GameKitErrorPtr error)> handler);

  private:
    std::shared_ptr<std::atomic<bool>> m_Loading = std::make_shared<std::atomic<bool>>(false);
};

// Answer readers, one per request kind; false with a reason for an answer that does not read.
bool ReadAuthenticationAnswer(const std::string& body, GKPlayer& player, bool& underage, std::string& reason);
bool ReadFriendsAnswer(const std::string& body, std::vector<std::string>& identifiers, std::string& reason);
bool ReadPlayersAnswer(const std::string& body, std::vector<GKPlayer>& players, std::string& reason);
bool ReadAchievementDescriptionsAnswer(const std::string& body,
                                       std::vector<GKAchievementDescription>& descriptions,
                                       std::string& reason);
bool ReadAchievementsAnswer(const std::string& body, std::vector<GKAchievement>& achievements,
                            std::string& reason);
bool ReadScoresAnswer(const std::string& body, GKLeaderboard::Results& results, std::string& reason);
} // namespace Platform
