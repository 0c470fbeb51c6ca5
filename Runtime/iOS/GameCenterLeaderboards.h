#pragma once
// The native half of the scripts' game-centre scores over the platform's game kit: reporting a
// score, the top score of a leaderboard for the game-centre class, and leaderboard queries whose
// results (a range of scores, the local player's score, the board's size and title) go to the
// managed query object that owns the record.
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/GameCenter/GameKit.h"
#include "Runtime/Mono/MonoTypes.h"

// The managed value type for one score; its layout is checked against the managed one in a test.
struct GcScoreData
{
    MonoString* category;
    int64_t value;
    int32_t date;
    MonoString* formattedValue;
    MonoString* playerID;
    int32_t rank;
};

// The record behind one managed leaderboard query object.
class GameCenterLeaderboard
{
  public:
    ~GameCenterLeaderboard();
    void Create();
    void CreateForPlayers(MonoArray* playerIDs);
    // The owner receives the results; it is held while the record refers to it.
    void SetOwner(MonoObject* owner);
    void LoadScores(const std::string& leaderboardID, int32_t rangeStart, int32_t rangeLength,
                    int32_t playerScope, int32_t timeScope);
    bool IsLoading() const;
    void Release();

  private:
    std::shared_ptr<Platform::GKLeaderboard> m_Leaderboard;
    uint32_t m_OwnerHandle = 0;
};

void GameCenterReportScore(int64_t score, const std::string& leaderboardID);
void GameCenterLoadScores(const std::string& leaderboardID);
